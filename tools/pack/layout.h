// What the pack tool lays down beyond the engine's table: every frame record's length and hold.
#pragma once
#include <array>
#include <cstdint>

#include "store/pack_layout.h"

namespace zarno::pack {

struct FrameLayout {
    uint16_t length;
    uint16_t hold;
};

inline constexpr int KeyFramePixels = 15947;
// The one pixel of the second animation's key frame that keeps value 1: the last one it codes,
// in the bottom row that the film look never shows.
inline constexpr int OnePixel = KeyFramePixels - 1;

inline constexpr std::array<FrameLayout, 17> FirstAnimationFrames = {{
    {7907, 400}, {3810, 15}, {3721, 15}, {3485, 15}, {3559, 150}, {2037, 15}, {4979, 15}, {4926, 15}, {5391, 15},
    {5591, 15}, {2340, 15}, {2876, 15}, {2901, 15}, {2808, 15}, {2320, 15}, {1787, 15}, {1242, 15},
}};

inline constexpr std::array<FrameLayout, 37> SecondAnimationFrames = {{
    {765, 15},                                                    // key, record at 124,184
    {922, 15},                                                    // 1, at 124,953
    {2252, 15}, {2252, 15}, {2252, 15}, {2252, 15}, {2252, 15},   // 2-6
    {2252, 15}, {2252, 15}, {2252, 15}, {2252, 15}, {2251, 15},   // 7-11
    {2251, 15}, {2251, 15}, {2251, 15}, {2251, 15}, {2251, 15},   // 12-16
    {2251, 15}, {2251, 15}, {2251, 15}, {2251, 15}, {2251, 15},   // 17-21
    {2251, 15}, {2251, 15}, {2251, 15}, {2251, 15},               // 22-25
    {4433, 255},                                                  // 26, at 180,008
    {2671, 15}, {2671, 15}, {2671, 15},                           // 27-29
    {8062, 15},                                                   // 30, at 192,470
    {8916, 15}, {8182, 15}, {8182, 15}, {8181, 15}, {8181, 15},   // 31 the longest, 32-35
    {7951, 15},                                                   // 36, at 242,198
}};

template <size_t N>
constexpr uint32_t recordOffset(const std::array<FrameLayout, N>& frames, uint32_t animation, size_t frame) {
    uint32_t at = animation + 1;
    for (size_t k = 0; k < frame; ++k) at += frames[k].length + 4u;
    return at;
}

static_assert(recordOffset(FirstAnimationFrames, PackLayout[2].offset, 4) == 52932);
static_assert(recordOffset(FirstAnimationFrames, PackLayout[2].offset, 17) == PackLayout[3].offset);
static_assert(recordOffset(SecondAnimationFrames, PackLayout[4].offset, 1) == 124953);
static_assert(recordOffset(SecondAnimationFrames, PackLayout[4].offset, 26) == 180008);
static_assert(recordOffset(SecondAnimationFrames, PackLayout[4].offset, 30) == 192470);
static_assert(recordOffset(SecondAnimationFrames, PackLayout[4].offset, 36) == 242198);
static_assert(recordOffset(SecondAnimationFrames, PackLayout[4].offset, 37) == PackLayout[5].offset);

}  // namespace zarno::pack
