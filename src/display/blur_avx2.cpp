// The chain in sixteen lanes of AVX2.
#include "display/blur_kernels.h"

#ifdef ZARNO_BLUR_X86
#include <immintrin.h>

#define ZARNO_LANES_TARGET __attribute__((target("avx2")))
#include "display/blur_lanes.h"

namespace zarno::blur {

namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr int Count = 16;
    ZARNO_LANES_TARGET static V load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    ZARNO_LANES_TARGET static void store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    ZARNO_LANES_TARGET static V load16(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    ZARNO_LANES_TARGET static void store16(int16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    ZARNO_LANES_TARGET static V low(V w) { return _mm256_and_si256(w, _mm256_set1_epi16(0xFF)); }
    ZARNO_LANES_TARGET static V high(V w) { return _mm256_srli_epi16(w, 8); }
    ZARNO_LANES_TARGET static V join(V low, V high) { return _mm256_or_si256(low, _mm256_slli_epi16(high, 8)); }
    ZARNO_LANES_TARGET static V zero() { return _mm256_setzero_si256(); }
    ZARNO_LANES_TARGET static V splat(int16_t x) { return _mm256_set1_epi16(x); }
    ZARNO_LANES_TARGET static V add(V a, V b) { return _mm256_add_epi16(a, b); }
    ZARNO_LANES_TARGET static V sub(V a, V b) { return _mm256_sub_epi16(a, b); }
    ZARNO_LANES_TARGET static V max(V a, V b) { return _mm256_max_epi16(a, b); }
    ZARNO_LANES_TARGET static V shiftRight2(V a) { return _mm256_srai_epi16(a, 2); }
    ZARNO_LANES_TARGET static V shiftRight4(V a) { return _mm256_srai_epi16(a, 4); }
    ZARNO_LANES_TARGET static V shiftLeft2(V a) { return _mm256_slli_epi16(a, 2); }
    // x / 3 for 0 <= x < 1,000: the high half of x * 21,846.
    ZARNO_LANES_TARGET static V third(V a) { return _mm256_mulhi_epi16(a, _mm256_set1_epi16(21846)); }
    // The byte shift works within each 128-bit half, so the upper half of `before` and the lower
    // half of `current` are put side by side first.
    template <int J>
    ZARNO_LANES_TARGET static V shiftIn(V before, V current) {
        static_assert(J < 8);
        return _mm256_alignr_epi8(current, _mm256_permute2x128_si256(before, current, 0x21), 16 - 2 * J);
    }
    ZARNO_LANES_TARGET static uint32_t differ(V a, V b) {
        // Packed within each half: lanes 0 to 7 land in bits 0 to 7, lanes 8 to 15 in bits 16 to 23.
        const V same = _mm256_cmpeq_epi16(a, b);
        const auto bits = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(same, same)));
        return (bits & 0xFFu) | ((bits >> 8) & 0xFF00u);
    }
};

}  // namespace

void decayBlurAvx2(uint8_t* block) { chainInLanes<Avx2, FrameWidth>(block, DecayChain); }

void blurHalfFrameAvx2(uint8_t* picture) { chainInLanes<Avx2, PictureWidth>(picture, SoftChain); }

}  // namespace zarno::blur

#endif
