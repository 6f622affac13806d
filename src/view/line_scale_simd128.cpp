// The widening in WebAssembly SIMD, for the page's program that the browser runs with it: the
// AVX2 lanes' layout taken one lane of four pixels at a time, the same bytes.
#include "view/line_scale.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

namespace zarno::view {

bool lineLanesAvailable() { return true; }

void scaleLineLanes(const LineScaler::Octet* octets, size_t count, const uint32_t* in, uint32_t* out) {
    const v128_t lowBytes = wasm_i16x8_splat(0xFF);
    const v128_t half = wasm_i16x8_splat(MixOne / 2);
    for (size_t i = 0; i < count; ++i) {
        const LineScaler::Octet& o = octets[i];
        for (int lane = 0; lane < 2; ++lane) {
            const v128_t source = wasm_v128_load(in + o.base[lane]);
            v128_t mixed[2];
            for (int k = 0; k < 2; ++k) {
                // Each 16-bit lane holds a byte's pair: the left pixel's in its low half, the right's above.
                const v128_t pairs = wasm_i8x16_swizzle(source, wasm_v128_load(o.pick[k] + 16 * lane));
                const v128_t weights = wasm_v128_load(o.weight[k] + 16 * lane);
                const v128_t sums =
                    wasm_i16x8_add(wasm_i16x8_mul(wasm_v128_and(pairs, lowBytes), wasm_v128_and(weights, lowBytes)),
                                   wasm_i16x8_mul(wasm_u16x8_shr(pairs, 8), wasm_u16x8_shr(weights, 8)));
                mixed[k] = wasm_u16x8_shr(wasm_i16x8_add(sums, half), 6);
            }
            wasm_v128_store(out + 8 * i + 4 * size_t(lane), wasm_u8x16_narrow_i16x8(mixed[0], mixed[1]));
        }
    }
}

}  // namespace zarno::view

#endif
