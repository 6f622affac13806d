// A small writer of Scream Tracker 3 modules: 8-bit unsigned samples, packed 64-row patterns.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zarno::compose {

inline constexpr uint8_t NoNote = 255;
inline constexpr uint8_t NoteOff = 254;
inline constexpr uint8_t NoVolume = 255;
inline constexpr int Rows = 64;
inline constexpr int MaxChannels = 16;

// Command letters as the format numbers them: A = 1.
constexpr uint8_t command(char letter) { return uint8_t(letter - 'A' + 1); }

// Octave 4 holds middle C, which a sample plays at its c2spd rate.
constexpr uint8_t note(int octave, int semitone) { return uint8_t((octave << 4) | semitone); }

struct Cell {
    uint8_t note = NoNote;
    uint8_t instrument = 0;  // from 1; 0 keeps the channel's sample
    uint8_t volume = NoVolume;
    uint8_t command = 0;
    uint8_t info = 0;

    bool empty() const { return note == NoNote && instrument == 0 && volume == NoVolume && command == 0; }
};

struct Pattern {
    std::array<std::array<Cell, MaxChannels>, Rows> rows{};
};

struct Sample {
    std::string name;           // up to 27 characters
    std::vector<uint8_t> data;  // unsigned 8-bit, 80h is silence
    bool loop = false;
    uint32_t loopStart = 0, loopEnd = 0;
    uint8_t volume = 64;
    uint32_t c2spd = 8363;
};

struct Module {
    std::string title;  // up to 27 characters
    uint8_t globalVolume = 64;
    uint8_t speed = 6;
    uint8_t tempo = 125;
    uint8_t masterVolume = 0xB0;      // bit 7: stereo
    std::vector<uint8_t> channelPan;  // one 0-15 value per used channel
    std::vector<Sample> samples;
    std::vector<Pattern> patterns;
    std::vector<uint8_t> orders;
};

std::vector<uint8_t> writeS3m(const Module& module);

}  // namespace zarno::compose
