// Inside the blurs: both are one in-place chain over a run of positions,
//
//     out[i] = max(0, (out[i-1] + c[i]) >> 2),  c[i] = up[i] + old[i+1] + old[i+width] - bias,
//
// with signed arithmetic, where up[i] is the output one row above (in the first row the
// position's own old value) and out[-1] is the old value at `left`. The decay folds its
// "minus 5 unless below 5" into the bias: max(0, s/4 - 5) = max(0, (s - 20) / 4), rounded down.
// A row's c needs none of that row's outputs, so the chain runs row by row: c of a whole row
// first, then the row's outputs, which are the next row's up.
#pragma once
#include <cstdint>

namespace zarno::blur {

struct ChainShape {
    int first;  // offset of the first position
    int count;  // positions in the chain; the last row holds the remainder
    int left;   // the offset whose old value stands left of the first position
    int bias;
    int size;  // bytes in the buffer
};

inline constexpr int FrameWidth = 320;
inline constexpr int PictureWidth = 160;

// The frame runs 319 bytes into the tail; the block's last byte is pixel 0's left neighbour.
inline constexpr ChainShape DecayChain{0, 64319, 65535, 20, 65536};
// Pixel 0 and the last row keep their values.
inline constexpr ChainShape SoftChain{1, 15839, 0, 0, 16000};

void decayBlurScalar(uint8_t* block);
void blurHalfFrameScalar(uint8_t* picture);

#if defined(__x86_64__) || defined(__i386__)
#define ZARNO_BLUR_X86 1
void decayBlurSse41(uint8_t* block);
void blurHalfFrameSse41(uint8_t* picture);
void decayBlurAvx2(uint8_t* block);
void blurHalfFrameAvx2(uint8_t* picture);
void decayBlurAvx512(uint8_t* block);
void blurHalfFrameAvx512(uint8_t* picture);
#endif

#ifdef __wasm_simd128__
#define ZARNO_BLUR_WASM_SIMD 1
void decayBlurSimd128(uint8_t* block);
void blurHalfFrameSimd128(uint8_t* picture);
#endif

}  // namespace zarno::blur
