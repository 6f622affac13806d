// Where each resource of the pack lies, what form it has and how far it decodes.
#pragma once
#include <array>
#include <cstdint>

namespace zarno {

enum class ResourceForm { Picture, Animation };

struct ResourceLayout {
    const char* name;
    uint32_t offset;
    uint32_t packed;          // whole resource: tokens, or count byte and frame records
    ResourceForm form;
    const char* destination;  // for messages
    uint32_t room;            // bytes of the destination from the decoder's start
    uint32_t decoded;         // bytes a picture or key frame decodes to
    uint8_t deltaFrameCount;  // animations only
};

inline constexpr uint32_t FrameRoom = 16000;
inline constexpr uint16_t LongestHold = 65531;  // the tick counter, in steps of 6, tops out at 65,532

inline constexpr std::array<ResourceLayout, 9> PackLayout = {{
    {"OpeningPicture", 0, 9257, ResourceForm::Picture, "HalfFrame", FrameRoom, 15968, 0},
    {"ScrollPicture", 9257, 24735, ResourceForm::Picture, "PictureBuffer from byte 32000", 33536, 31996, 0},
    {"FirstAnimation", 33992, 61749, ResourceForm::Animation, "HalfFrame", FrameRoom, 15947, 16},
    {"WidePicture", 95741, 28442, ResourceForm::Picture, "PictureBuffer", 65536, 61926, 0},
    {"SecondAnimation", 124183, 125970, ResourceForm::Animation, "HalfFrame", FrameRoom, 15947, 36},
    {"VersePicture_1", 250153, 1957, ResourceForm::Picture, "HalfFrame", FrameRoom, 15975, 0},
    {"VersePicture_2", 252110, 3359, ResourceForm::Picture, "HalfFrame", FrameRoom, 15966, 0},
    {"VersePicture_3", 255469, 16518, ResourceForm::Picture, "HalfFrame", FrameRoom, 15999, 0},
    {"VersePicture_4", 271987, 18837, ResourceForm::Picture, "HalfFrame", FrameRoom, 15999, 0},
}};

}  // namespace zarno
