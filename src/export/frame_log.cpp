#include "export/frame_log.h"

#include <cinttypes>
#include <cstdio>

namespace zarno::exports {

uint64_t fnv1a64(const uint8_t* bytes, size_t count) {
    uint64_t hash = FnvOffsetBasis;
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= FnvPrime;
    }
    return hash;
}

std::string sceneToken(std::string_view name) {
    if (name.empty()) return "-";
    std::string token(name);
    for (char& c : token)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127) c = '_';
    return token;
}

std::string frameLogLine(uint64_t frame, uint16_t tickCount, uint64_t hash, std::string_view scene, int64_t micros) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%" PRIu64 " %u %016" PRIx64 " ", frame, unsigned{tickCount}, hash);
    return numbers + sceneToken(scene) + " " + std::to_string(micros);
}

}  // namespace zarno::exports
