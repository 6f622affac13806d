// Helpers of the export tests: recognisable frames and palettes, and options with one sink on.
#pragma once
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/exports.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace zarno::test {

// Pixel i of frame `seed` is (i * 7 + i / 320 + seed) mod 256.
inline std::vector<uint8_t> patternFrame(int seed) {
    std::vector<uint8_t> pixels(64000);
    for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 320 + seed);
    return pixels;
}

inline std::vector<uint8_t> uniformFrame(uint8_t index) { return std::vector<uint8_t>(64000, index); }

// Entry i is (i mod 64, (i * 5) mod 64, 63 - i mod 64): every 6-bit value appears.
inline std::array<uint8_t, 768> rampDac() {
    std::array<uint8_t, 768> dac{};
    for (int i = 0; i < 256; ++i) {
        dac[3 * i] = static_cast<uint8_t>(i % 64);
        dac[3 * i + 1] = static_cast<uint8_t>(i * 5 % 64);
        dac[3 * i + 2] = static_cast<uint8_t>(63 - i % 64);
    }
    return dac;
}

enum class Sink { FrameLog, Frames, Record, ContactSheet };

// Options with just the one sink on.
inline exports::SinkOptions only(Sink sink, const std::string& path) {
    exports::SinkOptions options;
    (sink == Sink::FrameLog ? options.frameLog
     : sink == Sink::Frames ? options.framesDir
     : sink == Sink::Record ? options.record
                            : options.contactSheet) = path;
    return options;
}

}  // namespace zarno::test
