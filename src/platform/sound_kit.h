// The module-player kit: a table of two output devices, one S3M player record and a timer
// service that chains the tick handler. Where device 0's sound goes is the audio service's
// choice (audio_output.h). Every operation answers 0 for success and any other value for
// failure. The records hold plain function pointers, so a test can stand a recording kit of its
// own in for this one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zarno::platform {

inline constexpr uint16_t OutputMono = 1 << 0;
inline constexpr uint16_t OutputStereo = 1 << 1;

inline constexpr int AudioOutputDevice = 0;  // the card: the default audio device of the machine
inline constexpr int SilentDevice = 1;       // the player runs on its clock, the output is dropped

// The kit's record of a loaded module.
struct SoundModule {
    uint16_t channelCount = 0;  // the channels that the module's patterns use
    void* player = nullptr;     // the kit's own
};

struct SoundDevice {
    const char* name;
    // Kept as the card's address; they select nothing on this platform.
    int16_t port;
    uint8_t irq;
    uint8_t dma;
    int (*init)(SoundDevice* device, uint16_t mixingRate, uint16_t outputMode);
    int (*close)(SoundDevice* device);
    int (*openChannels)(SoundDevice* device, uint16_t count);
    int (*closeChannels)(SoundDevice* device);
};

struct SoundPlayer {
    const char* name;
    int (*init)(SoundPlayer* player, SoundDevice* device);
    int (*close)(SoundPlayer* player);
    // fileName is looked up in the current directory, then beside the executable.
    int (*loadModule)(SoundPlayer* player, const char* fileName, SoundDevice* device, SoundModule** module);
    int (*freeModule)(SoundPlayer* player, SoundModule* module, SoundDevice* device);
    // Plays positions firstPosition to lastPosition of the order list on channels firstChannel to
    // firstChannel + channelCount - 1; past the last position it goes on from the first.
    int (*playModule)(SoundPlayer* player, SoundModule* module, uint16_t firstChannel, uint16_t channelCount,
                      uint16_t firstPosition, uint16_t lastPosition);
    int (*stopModule)(SoundPlayer* player);
    // The periodic update: while it runs, the device's clock drives the player.
    int (*startUpdate)(SoundPlayer* player);
    int (*stopUpdate)(SoundPlayer* player);
};

struct SoundOptions {
    bool modulePanning = true;  // honour the module's panning commands
    bool surround = false;      // off: a surround command places the channel in the middle
    bool expandedMemory = false;
    bool requireExpandedMemory = false;
};

struct SoundKit {
    SoundDevice* devices;
    int deviceCount;
    SoundPlayer* s3mPlayer;
    SoundOptions* options;
    // Takes the timer over and keeps the handler it found, which it calls at every tick.
    int (*startTimerService)();
    // Hands the timer back to that handler.
    int (*stopTimerService)();
    // Why the kit's last failing operation failed.
    const std::string& (*lastError)();
};

const SoundKit& soundKit();

// For the viewer's pause and replays (driver/viewer.cpp): the player is held, and set where an
// uninterrupted run would be. Held, every mix is silence and the module stands where it was.
void holdMusic(bool held);
// The playing module from its first position again, and the share of `ticks` timer ticks at
// the mixing rate played and dropped: bit for bit what an uninterrupted run plays from there.
void setMusicPosition(uint64_t ticks);
// From now on everything the player mixes is kept, from the module's start (what was played
// already is mixed again), and mixed ahead up to `showTicks` ticks of the show as the music
// plays: setMusicPosition then puts the music at its place at once, wherever it was kept.
// Until the music stops.
void keepMusic(uint64_t showTicks);
// The memory the kept music holds.
size_t keptMusicBytes();

// Where the player looks for module files: "" is the current directory, then the executable's
// directory, then ../share/zarno2/ from there.
void setModuleDirectory(const std::string& directory);
std::string findModuleFile(const std::string& fileName);

// The most bytes a Scream Tracker 3 module can hold. Its header, instrument headers and patterns
// are reached through 16-bit pointers in 16-byte paragraphs, so they lie in the first 1 MiB;
// behind them come at most 99 instruments (the tracker's limit) of at most 64 KiB each (it
// reads a sample's length as a 16-bit word), twice that for 16-bit and again for stereo
// samples: 1 MiB + 99 x 256 KiB = 27,000,832 bytes.
inline constexpr uint64_t LargestModuleBytes = 0x10000 * 16 + 99 * 0x10000 * 4;

// The module file whole, refused when it is not a regular file or larger than any module can
// be; false with the reason (naming the file) otherwise.
bool readModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason);

// A Scream Tracker 3 module whose header, tables, parapointers and lengths all lie inside the
// bytes. reason names the first fault.
bool checkS3m(const std::vector<uint8_t>& bytes, std::string& reason);

// Rewrites the panning commands of the packed patterns of a checked module: surround commands
// (X with A4h, S91) become a centre pan unless surround is on; with modulePanning off every
// panning command becomes an empty command.
void applyPanningOptions(std::vector<uint8_t>& bytes, const SoundOptions& options);

}  // namespace zarno::platform
