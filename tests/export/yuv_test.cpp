// The standard video's pictures in Y'CbCr: BT.709's matrix in the limited range, each chroma
// sample the mean of its four pixels.
#include <gtest/gtest.h>

#include <vector>

#include "export/yuv.h"

namespace zarno::exports {
namespace {

TEST(Yuv420, TakesTheHighDefinitionMatrixInTheLimitedRange) {
    struct Case {
        uint32_t colour;
        int y, cb, cr;
    };
    // Y' = 16 + 219 (0.2126 R + 0.7152 G + 0.0722 B); Cb and Cr 128 + 224 times the differences.
    const Case cases[] = {{0x000000, 16, 128, 128}, {0xFFFFFF, 235, 128, 128}, {0xFF0000, 63, 102, 240},
                          {0x00FF00, 173, 42, 26},   {0x0000FF, 32, 240, 118}, {0x808080, 126, 128, 128}};
    for (const Case& c : cases) {
        const std::vector<uint32_t> pixels(4, c.colour);
        std::vector<uint8_t> yuv(yuv420Bytes(2, 2));
        toYuv420(pixels.data(), 2, 2, yuv.data());
        EXPECT_EQ(yuv, (std::vector<uint8_t>{uint8_t(c.y), uint8_t(c.y), uint8_t(c.y), uint8_t(c.y), uint8_t(c.cb),
                                             uint8_t(c.cr)}))
            << std::hex << c.colour;
    }
}

TEST(Yuv420, EachChromaSampleIsTheMeanOfItsFourPixels) {
    // 4x2: the left block half white and half black, the right block all blue.
    const std::vector<uint32_t> pixels = {0xFFFFFF, 0x000000, 0x0000FF, 0x0000FF,
                                          0x000000, 0xFFFFFF, 0x0000FF, 0x0000FF};
    std::vector<uint8_t> yuv(yuv420Bytes(4, 2));
    toYuv420(pixels.data(), 4, 2, yuv.data());
    EXPECT_EQ(yuv, (std::vector<uint8_t>{235, 16, 32, 32, 16, 235, 32, 32, 128, 240, 128, 118}));
}

}  // namespace
}  // namespace zarno::exports
