// The chain in thirty-two lanes of AVX-512BW. A row of the half-size picture is two and a half
// chunks of 64 positions, so the soft blur takes the sixteen lanes of AVX2, which every
// processor with AVX-512BW also has.
#include "display/blur_kernels.h"

#ifdef ZARNO_BLUR_X86
#include <immintrin.h>

#define ZARNO_LANES_TARGET __attribute__((target("avx512f,avx512bw")))
#include "display/blur_lanes.h"

namespace zarno::blur {

namespace {

struct Avx512 {
    using V = __m512i;
    static constexpr int Count = 32;
    ZARNO_LANES_TARGET static V load(const uint8_t* p) { return _mm512_loadu_si512(p); }
    ZARNO_LANES_TARGET static void store(uint8_t* p, V v) { _mm512_storeu_si512(p, v); }
    ZARNO_LANES_TARGET static V load16(const int16_t* p) { return _mm512_loadu_si512(p); }
    ZARNO_LANES_TARGET static void store16(int16_t* p, V v) { _mm512_storeu_si512(p, v); }
    ZARNO_LANES_TARGET static V low(V w) { return _mm512_and_si512(w, _mm512_set1_epi16(0xFF)); }
    ZARNO_LANES_TARGET static V high(V w) { return _mm512_srli_epi16(w, 8); }
    ZARNO_LANES_TARGET static V join(V low, V high) { return _mm512_or_si512(low, _mm512_slli_epi16(high, 8)); }
    ZARNO_LANES_TARGET static V zero() { return _mm512_setzero_si512(); }
    ZARNO_LANES_TARGET static V splat(int16_t x) { return _mm512_set1_epi16(x); }
    ZARNO_LANES_TARGET static V add(V a, V b) { return _mm512_add_epi16(a, b); }
    ZARNO_LANES_TARGET static V sub(V a, V b) { return _mm512_sub_epi16(a, b); }
    ZARNO_LANES_TARGET static V max(V a, V b) { return _mm512_max_epi16(a, b); }
    ZARNO_LANES_TARGET static V shiftRight2(V a) { return _mm512_srai_epi16(a, 2); }
    ZARNO_LANES_TARGET static V shiftRight4(V a) { return _mm512_srai_epi16(a, 4); }
    ZARNO_LANES_TARGET static V shiftLeft2(V a) { return _mm512_slli_epi16(a, 2); }
    // x / 3 for 0 <= x < 1,000: the high half of x * 21,846.
    ZARNO_LANES_TARGET static V third(V a) { return _mm512_mulhi_epi16(a, _mm512_set1_epi16(21846)); }
    // Lane m takes lane m - J of `current`, or lane 32 + m - J of `before`: by whole 32-bit lanes
    // where J is even, else index m + 32 - J into the pair.
    template <int J>
    ZARNO_LANES_TARGET static V shiftIn(V before, V current) {
        if constexpr (J % 2 == 0) {
            return _mm512_maskz_alignr_epi32(0xFFFF, current, before, 16 - J / 2);
        } else {
            const V index =
                _mm512_add_epi16(_mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                                  14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
                                 _mm512_set1_epi16(32 - J));
            return _mm512_permutex2var_epi16(before, index, current);
        }
    }
    ZARNO_LANES_TARGET static uint32_t differ(V a, V b) { return _mm512_cmpneq_epi16_mask(a, b); }
};

}  // namespace

void decayBlurAvx512(uint8_t* block) { chainInLanes<Avx512, FrameWidth>(block, DecayChain); }

void blurHalfFrameAvx512(uint8_t* picture) { blurHalfFrameAvx2(picture); }

}  // namespace zarno::blur

#endif
