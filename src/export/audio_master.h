// The mixed sound alone, sample for sample as the tick audio output mixed it (what the video
// carries and what --audio-hash hashes): a WAV file, or FLAC made by the encoder program.
// Written whole or not at all, once the show is over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zarno::exports {

// Whether file can take the sound: a name ending in .wav or .flac (the encoder there for FLAC)
// in a directory that takes new files. False with a one-line message.
bool checkAudioMaster(const std::string& file, std::string& error);
bool openAudioMaster(const std::string& file, std::string& error);
// A tick's samples, channels interleaved.
void writeAudioMaster(uint32_t rate, int channels, const int16_t* samples, size_t count);
// Writes the file. False with a message, the file then untouched.
bool finishAudioMaster(std::string& error);
void abandonAudioMaster();

}  // namespace zarno::exports
