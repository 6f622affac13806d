// The chain in eight lanes of WebAssembly SIMD. The page's program is built twice, with and
// without SIMD, and the page loads this one where the browser takes its instructions.
#include "display/blur_kernels.h"

#ifdef ZARNO_BLUR_WASM_SIMD
#include <wasm_simd128.h>

#define ZARNO_LANES_TARGET __attribute__((target("simd128")))
#include "display/blur_lanes.h"

namespace zarno::blur {

namespace {

struct Simd128 {
    using V = v128_t;
    static constexpr int Count = 8;
    ZARNO_LANES_TARGET static V load(const uint8_t* p) { return wasm_v128_load(p); }
    ZARNO_LANES_TARGET static void store(uint8_t* p, V v) { wasm_v128_store(p, v); }
    ZARNO_LANES_TARGET static V load16(const int16_t* p) { return wasm_v128_load(p); }
    ZARNO_LANES_TARGET static void store16(int16_t* p, V v) { wasm_v128_store(p, v); }
    ZARNO_LANES_TARGET static V low(V w) { return wasm_v128_and(w, wasm_i16x8_splat(0xFF)); }
    ZARNO_LANES_TARGET static V high(V w) { return wasm_u16x8_shr(w, 8); }
    ZARNO_LANES_TARGET static V join(V low, V high) { return wasm_v128_or(low, wasm_i16x8_shl(high, 8)); }
    ZARNO_LANES_TARGET static V zero() { return wasm_i16x8_splat(0); }
    ZARNO_LANES_TARGET static V splat(int16_t x) { return wasm_i16x8_splat(x); }
    ZARNO_LANES_TARGET static V add(V a, V b) { return wasm_i16x8_add(a, b); }
    ZARNO_LANES_TARGET static V sub(V a, V b) { return wasm_i16x8_sub(a, b); }
    ZARNO_LANES_TARGET static V max(V a, V b) { return wasm_i16x8_max(a, b); }
    ZARNO_LANES_TARGET static V shiftRight2(V a) { return wasm_i16x8_shr(a, 2); }
    ZARNO_LANES_TARGET static V shiftRight4(V a) { return wasm_i16x8_shr(a, 4); }
    ZARNO_LANES_TARGET static V shiftLeft2(V a) { return wasm_i16x8_shl(a, 2); }
    // x / 3 for 0 <= x < 1,000: the high half of x * 21,846, taken from the 32-bit products.
    ZARNO_LANES_TARGET static V third(V a) {
        const V k = wasm_i16x8_splat(21846);
        return wasm_i16x8_shuffle(wasm_i32x4_extmul_low_i16x8(a, k), wasm_i32x4_extmul_high_i16x8(a, k), 1, 3, 5, 7, 9,
                                  11, 13, 15);
    }
    // Lane m takes lane m - J of `current`, or lane 8 + m - J of `before`.
    template <int J>
    ZARNO_LANES_TARGET static V shiftIn(V before, V current) {
        return wasm_i16x8_shuffle(before, current, 8 - J, 9 - J, 10 - J, 11 - J, 12 - J, 13 - J, 14 - J, 15 - J);
    }
    ZARNO_LANES_TARGET static uint32_t differ(V a, V b) { return ~wasm_i16x8_bitmask(wasm_i16x8_eq(a, b)) & 0xFFu; }
};

}  // namespace

void decayBlurSimd128(uint8_t* block) { chainInLanes<Simd128, FrameWidth>(block, DecayChain); }

void blurHalfFrameSimd128(uint8_t* picture) { chainInLanes<Simd128, PictureWidth>(picture, SoftChain); }

}  // namespace zarno::blur

#endif
