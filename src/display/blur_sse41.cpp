// The chain in eight lanes of SSE4.1.
#include "display/blur_kernels.h"

#ifdef ZARNO_BLUR_X86
#include <immintrin.h>

// The attribute turns on SSE4.1 for one function at a time, so the intrinsics compile even where
// the build targets an older x86. The processor must be known to have SSE4.1 before such a
// function runs.
#define ZARNO_LANES_TARGET __attribute__((target("sse4.1")))
#include "display/blur_lanes.h"

namespace zarno::blur {

namespace {

struct Sse41 {
    using V = __m128i;
    static constexpr int Count = 8;
    ZARNO_LANES_TARGET static V load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    ZARNO_LANES_TARGET static void store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    ZARNO_LANES_TARGET static V load16(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    ZARNO_LANES_TARGET static void store16(int16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    // Splits sixteen pixels into words: x86 is little-endian, so bytes 10, 20 load as 0x140A, low
    // gives 10 and high gives 20.
    ZARNO_LANES_TARGET static V low(V w) { return _mm_and_si128(w, _mm_set1_epi16(0xFF)); }
    ZARNO_LANES_TARGET static V high(V w) { return _mm_srli_epi16(w, 8); }
    // Both inputs must lie in 0 to 255; a larger value in low would spill into the neighbouring
    // pixel.
    ZARNO_LANES_TARGET static V join(V low, V high) { return _mm_or_si128(low, _mm_slli_epi16(high, 8)); }
    ZARNO_LANES_TARGET static V zero() { return _mm_setzero_si128(); }
    ZARNO_LANES_TARGET static V splat(int16_t x) { return _mm_set1_epi16(x); }
    ZARNO_LANES_TARGET static V add(V a, V b) { return _mm_add_epi16(a, b); }
    ZARNO_LANES_TARGET static V sub(V a, V b) { return _mm_sub_epi16(a, b); }
    ZARNO_LANES_TARGET static V max(V a, V b) { return _mm_max_epi16(a, b); }
    // Arithmetic shifts round down, not towards zero: -5 becomes -2.
    ZARNO_LANES_TARGET static V shiftRight2(V a) { return _mm_srai_epi16(a, 2); }
    ZARNO_LANES_TARGET static V shiftRight4(V a) { return _mm_srai_epi16(a, 4); }
    ZARNO_LANES_TARGET static V shiftLeft2(V a) { return _mm_slli_epi16(a, 2); }
    // x / 3 for 0 <= x < 1,000: the high half of x * 21,846.
    ZARNO_LANES_TARGET static V third(V a) { return _mm_mulhi_epi16(a, _mm_set1_epi16(21846)); }
    template <int J>
    ZARNO_LANES_TARGET static V shiftIn(V before, V current) {
        // Puts the last J lanes of before ahead of the first 8 - J of current: with J = 1 the
        // shift is 14 bytes and the result is before's lane 7, then current's lanes 0 to 6.
        return _mm_alignr_epi8(current, before, 16 - 2 * J);
    }
    ZARNO_LANES_TARGET static uint32_t differ(V a, V b) {
        const V same = _mm_cmpeq_epi16(a, b);
        // One bit per lane, set where the lanes differ: if only lane 2 does, the packed mask's low
        // byte is 0xFB and the result 0x04.
        return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(same, same))) & 0xFFu;
    }
};

}  // namespace

void decayBlurSse41(uint8_t* block) { chainInLanes<Sse41, FrameWidth>(block, DecayChain); }

void blurHalfFrameSse41(uint8_t* picture) { chainInLanes<Sse41, PictureWidth>(picture, SoftChain); }

}  // namespace zarno::blur

#endif
