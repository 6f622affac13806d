// The widening in AVX2: eight pixels at a time, two lanes of four, each picking its bytes from
// four source pixels and mixing them with one multiply-add.
#include "view/line_scale.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace zarno::view {

bool lineLanesAvailable() { return __builtin_cpu_supports("avx2"); }

__attribute__((target("avx2"))) void scaleLineLanes(const LineScaler::Octet* octets, size_t count, const uint32_t* in,
                                                    uint32_t* out) {
    const __m256i half = _mm256_set1_epi16(MixOne / 2);
    for (size_t i = 0; i < count; ++i) {
        const LineScaler::Octet& o = octets[i];
        const __m256i source = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(in + o.base[1]),
                                                   reinterpret_cast<const __m128i*>(in + o.base[0]));
        __m256i mixed[2];
        for (int k = 0; k < 2; ++k) {
            const __m256i pairs =
                _mm256_shuffle_epi8(source, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o.pick[k])));
            const __m256i sums =
                _mm256_maddubs_epi16(pairs, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o.weight[k])));
            mixed[k] = _mm256_srli_epi16(_mm256_add_epi16(sums, half), 6);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * i), _mm256_packus_epi16(mixed[0], mixed[1]));
    }
}

}  // namespace zarno::view

#endif
