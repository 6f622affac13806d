// A sound kit that writes down every call the layer makes and fails the operation it is told to.
#pragma once
#include <string>
#include <vector>

#include "platform/sound_kit.h"

namespace zarno::test {

struct RecordingKit {
    std::vector<std::string> calls;
    std::vector<std::string> failing;  // operation names that answer 1
    uint16_t moduleChannels = 10;
};

// Installs the recording kit into the layer; the destructor
// puts the platform's kit back.
class RecordedSound {
public:
    RecordedSound();
    ~RecordedSound();
    RecordedSound(const RecordedSound&) = delete;
    RecordedSound& operator=(const RecordedSound&) = delete;

    RecordingKit& kit();
    platform::SoundDevice& device(int number);
    platform::SoundModule& module();
    platform::SoundOptions& options();
};

}  // namespace zarno::test
