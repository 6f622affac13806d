/*
 * Hashes a frame's bytes and formats the log line that carries the hash. fnv1a64 chooses between
 * the vector routine and the byte loop; both give the same value, so logs made on different
 * processors can be compared.
 */
#include "export/frame_log.h"

#include <cinttypes>
#include <cstdio>

#include "export/frame_hash.h"

namespace zarno::exports {

uint64_t fnv1a64Bytewise(const uint8_t* bytes, size_t count) {
    uint64_t hash = FnvOffsetBasis;
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= FnvPrime;
    }
    return hash;
}

bool fnv1a64VectorRuns() {
#ifdef ZARNO_HASH_X86
    static const bool runs = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("pclmul");
    }();
    return runs;
#else
    return false;
#endif
}

uint64_t fnv1a64(const uint8_t* bytes, size_t count) {
#ifdef ZARNO_HASH_X86
    // Under 64 bytes the vector routine has no whole block and would only run its own byte loop.
    if (count >= 64 && fnv1a64VectorRuns()) return fnv1a64Avx512(bytes, count);
#endif
    return fnv1a64Bytewise(bytes, count);
}

std::string sceneToken(std::string_view name) {
    if (name.empty()) return "-";
    std::string token(name);
    // The cast matters where char is signed: bytes from 128 up would be negative and count as
    // blanks.
    for (char& c : token)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127) c = '_';
    return token;
}

std::string frameLogLine(uint64_t frame, uint16_t tickCount, uint64_t hash, std::string_view scene, int64_t micros) {
    // At most 20 + 5 + 16 digits, three spaces and the terminator: 45 bytes, so nothing is cut.
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%" PRIu64 " %u %016" PRIx64 " ", frame, unsigned{tickCount}, hash);
    return numbers + sceneToken(scene) + " " + std::to_string(micros);
}

}  // namespace zarno::exports
