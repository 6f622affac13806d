// The frame log: one line per presented frame, for comparing runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarno::exports {

inline constexpr uint64_t FnvOffsetBasis = 14695981039346656037ull;
inline constexpr uint64_t FnvPrime = 1099511628211ull;

// 64-bit FNV-1a, by the fastest way this processor has (export/frame_hash.h).
uint64_t fnv1a64(const uint8_t* bytes, size_t count);

// The scene name as one blank-free token: blanks and control characters become '_', "" is "-".
std::string sceneToken(std::string_view name);

// "frame tick hash scene micros": frame counts from 1, hash is 16 lower-case hex digits.
std::string frameLogLine(uint64_t frame, uint16_t tickCount, uint64_t hash, std::string_view scene, int64_t micros);

}  // namespace zarno::exports
