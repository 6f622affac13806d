// Arbitrary module files through the kit's check: it answers with one line of reason or passes,
// never reads outside the bytes; a module that passes still passes after its panning commands
// are rewritten, which walks every pattern again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarno::platform;
    const std::vector<uint8_t> file(data, data + size);
    std::string reason;
    if (!checkS3m(file, reason)) {
        if (reason.empty() || reason.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    for (const SoundOptions options :
         {SoundOptions{true, false}, SoundOptions{false, false}, SoundOptions{true, true}}) {
        std::vector<uint8_t> rewritten = file;
        applyPanningOptions(rewritten, options);
        if (rewritten.size() != file.size() || !checkS3m(rewritten, reason)) std::abort();
    }
    return 0;
}
