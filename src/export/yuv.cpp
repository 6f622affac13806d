/*
 * Converts RGB pixels to planar 4:2:0 in integer arithmetic, with coefficients worked out at
 * compile time. toYuv420 fills the Y plane pixel by pixel, then turns each two-by-two block into
 * one Cb and one Cr sample.
 */
#include "export/yuv.h"

namespace zarno::exports {

namespace {

// BT.709: Y' = 0.2126 R + 0.7152 G + 0.0722 B, Cb = (B - Y') / 1.8556, Cr = (R - Y') / 1.5748,
// to 16-235 and 16-240 from 0-255, in 1/65,536ths.
constexpr int32_t One = 65536;
constexpr double YScale = 219.0 / 255.0, CScale = 224.0 / 255.0;
// The cast cuts toward zero, so the half is added away from zero: YR comes to 11965.95 and becomes
// 11966.
constexpr int32_t fixed(double v) { return int32_t(v * One + (v < 0 ? -0.5 : 0.5)); }
constexpr int32_t YR = fixed(0.2126 * YScale), YG = fixed(0.7152 * YScale), YB = fixed(0.0722 * YScale);
constexpr int32_t UR = fixed(-0.2126 / 1.8556 * CScale), UG = fixed(-0.7152 / 1.8556 * CScale),
                  UB = fixed(0.5 * CScale);
constexpr int32_t VR = fixed(0.5 * CScale), VG = fixed(-0.7152 / 1.5748 * CScale),
                  VB = fixed(-0.0722 / 1.5748 * CScale);

int32_t red(uint32_t p) { return int32_t(p >> 16 & 255); }
int32_t green(uint32_t p) { return int32_t(p >> 8 & 255); }
int32_t blue(uint32_t p) { return int32_t(p & 255); }

// White adds up to 15,433,764, which the shift makes 235; black gives 16.
uint8_t luma(uint32_t p) { return uint8_t((16 * One + YR * red(p) + YG * green(p) + YB * blue(p) + One / 2) >> 16); }

}  // namespace

void toYuv420(const uint32_t* pixels, int width, int height, uint8_t* yuv) {
    const size_t w = size_t(width), h = size_t(height);
    uint8_t* y = yuv;
    for (size_t i = 0; i < w * h; ++i) y[i] = luma(pixels[i]);
    uint8_t* cb = yuv + w * h;
    // At 320x200, Cb starts at byte 64,000 and Cr at 80,000, and the picture ends at 96,000.
    uint8_t* cr = cb + (w / 2) * (h / 2);
    for (size_t row = 0; row < h / 2; ++row) {
        const uint32_t* top = pixels + 2 * row * w;
        const uint32_t* bottom = top + w;
        for (size_t x = 0; x < w / 2; ++x) {
            const uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
            // Sums of four: the coefficients' quarter is taken in the rounding shift.
            const int32_t r = red(a) + red(b) + red(c) + red(d), g = green(a) + green(b) + green(c) + green(d),
                          bl = blue(a) + blue(b) + blue(c) + blue(d);
            // Shifting by 18 divides by 4 * One, and 2 * One is half of that, for rounding. Four
            // pure blue pixels give bl = 1020 and Cb 240, four yellow ones 16, so the sum stays
            // positive and within 32 bits.
            cb[row * (w / 2) + x] = uint8_t((128 * 4 * One + UR * r + UG * g + UB * bl + 2 * One) >> 18);
            cr[row * (w / 2) + x] = uint8_t((128 * 4 * One + VR * r + VG * g + VB * bl + 2 * One) >> 18);
        }
    }
}

}  // namespace zarno::exports
