// The frame log's 64-bit FNV-1a, two ways that give the same hash: byte by byte, and many bytes
// at once in AVX-512 for the processors that have it (about four times as fast on a frame).
#pragma once
#include <cstddef>
#include <cstdint>

namespace zarno::exports {

uint64_t fnv1a64Bytewise(const uint8_t* bytes, size_t count);

#if defined(__x86_64__) || defined(__i386__)
#define ZARNO_HASH_X86 1
// Only where fnv1a64VectorRuns().
uint64_t fnv1a64Avx512(const uint8_t* bytes, size_t count);
#endif

// Whether this processor runs the vector way.
bool fnv1a64VectorRuns();

}  // namespace zarno::exports
