// The one table of the pack: where each of the nine resources lies, what form it has, how far it
// decodes, and the length and hold of every animation frame record. The engine, the pack tool,
// the pictures, the fuzzers and the tests all read it from here.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zarno {

enum class ResourceForm { Picture, Animation };

// The resources in pack order, as indices into PackLayout.
enum Resource : size_t {
    OpeningPicture,
    ScrollPicture,
    FirstAnimation,
    WidePicture,
    SecondAnimation,
    VersePicture1,
    VersePicture2,
    VersePicture3,
    VersePicture4,
};

struct ResourceLayout {
    const char* name;  // also the stem of its PNG files
    uint32_t offset;
    uint32_t packed;  // whole resource: tokens, or count byte and frame records
    ResourceForm form;
    const char* destination;  // for messages
    uint32_t start;           // the destination's byte where the decoder starts
    uint32_t room;            // bytes of the destination from the decoder's start
    uint32_t decoded;         // bytes a picture or key frame decodes to
    uint8_t deltaFrameCount;  // animations only
    int width, height;        // the picture (every frame of an animation) as drawn
};

inline constexpr uint32_t PackSize = 290824;
inline constexpr uint32_t FrameRoom = 16000;
inline constexpr uint16_t LongestHold = 65531;  // the tick counter, in steps of 6, tops out at 65,532

inline constexpr std::array<ResourceLayout, 9> PackLayout = {{
    {"OpeningPicture", 0, 9257, ResourceForm::Picture, "HalfFrame", 0, FrameRoom, 15968, 0, 160, 100},
    {"ScrollPicture", 9257, 24735, ResourceForm::Picture, "PictureBuffer from byte 32000", 32000, 33536, 31996, 0, 160,
     200},
    {"FirstAnimation", 33992, 61749, ResourceForm::Animation, "HalfFrame", 0, FrameRoom, 15947, 16, 160, 100},
    {"WidePicture", 95741, 28442, ResourceForm::Picture, "PictureBuffer", 0, 65536, 61926, 0, 358, 173},
    {"SecondAnimation", 124183, 125970, ResourceForm::Animation, "HalfFrame", 0, FrameRoom, 15947, 36, 160, 100},
    {"VersePicture_1", 250153, 1957, ResourceForm::Picture, "HalfFrame", 0, FrameRoom, 15975, 0, 160, 100},
    {"VersePicture_2", 252110, 3359, ResourceForm::Picture, "HalfFrame", 0, FrameRoom, 15966, 0, 160, 100},
    {"VersePicture_3", 255469, 16518, ResourceForm::Picture, "HalfFrame", 0, FrameRoom, 15999, 0, 160, 100},
    {"VersePicture_4", 271987, 18837, ResourceForm::Picture, "HalfFrame", 0, FrameRoom, 15999, 0, 160, 100},
}};

// One frame record of an animation: its token length and the ticks it is held for.
struct FrameLayout {
    uint16_t length;
    uint16_t hold;
};

// clang-format off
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
// clang-format on

// The frame records of an animation resource, the key frame first; empty for a picture.
constexpr std::span<const FrameLayout> animationFrames(Resource resource) {
    if (resource == FirstAnimation) return FirstAnimationFrames;
    if (resource == SecondAnimation) return SecondAnimationFrames;
    return {};
}

// Where the record of frame `frame` starts: after the count byte and the records before it.
constexpr uint32_t recordOffset(Resource animation, size_t frame) {
    uint32_t at = PackLayout[animation].offset + 1;
    for (size_t k = 0; k < frame; ++k) at += animationFrames(animation)[k].length + 4u;
    return at;
}

// The resources follow each other without a gap, and every animation's records fill it exactly.
constexpr bool layoutIsWhole() {
    for (size_t i = 0; i + 1 < PackLayout.size(); ++i)
        if (PackLayout[i].offset + PackLayout[i].packed != PackLayout[i + 1].offset) return false;
    for (Resource a : {FirstAnimation, SecondAnimation}) {
        if (animationFrames(a).size() != size_t(PackLayout[a].deltaFrameCount) + 1) return false;
        if (recordOffset(a, animationFrames(a).size()) != PackLayout[a].offset + PackLayout[a].packed) return false;
    }
    return PackLayout.back().offset + PackLayout.back().packed == PackSize;
}
static_assert(layoutIsWhole());
static_assert(recordOffset(FirstAnimation, 4) == 52932);
static_assert(recordOffset(SecondAnimation, 1) == 124953);
static_assert(recordOffset(SecondAnimation, 26) == 180008);
static_assert(recordOffset(SecondAnimation, 30) == 192470);
static_assert(recordOffset(SecondAnimation, 36) == 242198);

}  // namespace zarno
