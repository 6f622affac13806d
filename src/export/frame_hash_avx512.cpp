// FNV-1a in AVX-512. Each step is h <- (h xor b) * P mod 2^64. Only the low byte l of h meets
// the byte, so h xor b = h + d with d = (l xor b) - l, and the hash of n bytes is
// h0 * P^n + sum of d_i * P^(n - i): a sum that lanes may take in any order, once every l_i is
// known. The low bytes make a chain of their own, l' = ((l xor b) * P) mod 256, and as P is odd
// bit k of l' is bit k of (l xor b), flipped by bit k of ((l xor b) mod 2^k) * P, which the bits
// below k decide. So the low bytes are found one bit at a time from bit 0 up, for 64 positions
// at once: with the bits below k known everywhere, bit k of each l_i is the running xor of the
// flips and bits of the bytes before it, a carry-less multiply of their mask by all ones.
#include "export/frame_hash.h"

#ifdef ZARNO_HASH_X86
#include <immintrin.h>

#include <algorithm>

#include "export/frame_log.h"

#define ZARNO_HASH_TARGET __attribute__((target("avx512f,avx512bw,avx512dq,pclmul")))

namespace zarno::exports {

namespace {

constexpr size_t Vector = 64;
// The low bytes of this many positions are worked out, bit by bit, while they stay in the cache
// nearest the core.
constexpr size_t Chunk = 1024;

constexpr uint64_t primePower(uint64_t exponent) {
    uint64_t result = 1, square = FnvPrime;
    for (; exponent; exponent >>= 1) {
        if (exponent & 1) result *= square;
        square *= square;
    }
    return result;
}

// Bit k of l_i for 64 positions from bit k of (l xor b) and its flips, `e` (bit j for position
// j): l_i's bit is the carry in, xor every e_j with j < i. The carry goes on to the next 64.
ZARNO_HASH_TARGET inline uint64_t runningXor(uint64_t e, uint64_t& carry) {
    const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(e)), _mm_set1_epi64x(-1), 0);
    const uint64_t upTo = static_cast<uint64_t>(_mm_cvtsi128_si64(product));  // e_0 xor ... xor e_i
    const uint64_t before = (upTo << 1) ^ (0 - carry);
    carry ^= upTo >> 63;
    return before;
}

// The low bytes of `count` positions (a multiple of 64) into low, from the bytes and the low
// byte's bits at the first of them, carry[k] for bit k.
ZARNO_HASH_TARGET void lowBytes(const uint8_t* bytes, size_t count, uint8_t* low, uint64_t* carry) {
    const uint8_t p = FnvPrime & 0xFF;
    alignas(64) uint8_t lowNibble[64], highNibble[64];
    for (int i = 0; i < 64; ++i) {
        lowNibble[i] = static_cast<uint8_t>((i & 15) * p);
        highNibble[i] = static_cast<uint8_t>((i & 15) * 16 * p);
    }
    const __m512i timesLow = _mm512_load_si512(lowNibble), timesHigh = _mm512_load_si512(highNibble);
    const __m512i nibble = _mm512_set1_epi8(15), one = _mm512_set1_epi8(1);
    // Bit 0 is never flipped.
    for (size_t v = 0; v < count; v += Vector) {
        const uint64_t e = _mm512_test_epi8_mask(_mm512_loadu_si512(bytes + v), one);
        _mm512_store_si512(low + v, _mm512_maskz_mov_epi8(runningXor(e, carry[0]), one));
    }
    for (int k = 1; k < 8; ++k) {
        const __m512i below = _mm512_set1_epi8(static_cast<char>((1 << k) - 1));
        const __m512i bit = _mm512_set1_epi8(static_cast<char>(1 << k));
        for (size_t v = 0; v < count; v += Vector) {
            const __m512i l = _mm512_load_si512(low + v), b = _mm512_loadu_si512(bytes + v);
            const __m512i x = _mm512_and_si512(_mm512_xor_si512(l, b), below);
            // x * P mod 256, by the products of its nibbles.
            __m512i flips = _mm512_shuffle_epi8(timesLow, _mm512_and_si512(x, nibble));
            if (k > 4)
                flips = _mm512_add_epi8(
                    flips, _mm512_shuffle_epi8(timesHigh, _mm512_and_si512(_mm512_srli_epi16(x, 4), nibble)));
            const uint64_t e = _mm512_test_epi8_mask(_mm512_xor_si512(b, flips), bit);
            _mm512_store_si512(low + v, _mm512_mask_add_epi8(l, runningXor(e, carry[k]), l, bit));
        }
    }
}

}  // namespace

ZARNO_HASH_TARGET uint64_t fnv1a64Avx512(const uint8_t* bytes, size_t count) {
    const size_t whole = count / Vector * Vector;
    uint64_t carry[8];
    for (int k = 0; k < 8; ++k) carry[k] = (FnvOffsetBasis >> k) & 1;
    // Lane r of sum[a] takes the d of positions 64 m + 8 a + r, times P^64 for each 64 after.
    __m512i sum[8];
    for (__m512i& s : sum) s = _mm512_setzero_si512();
    const __m512i step = _mm512_set1_epi64(static_cast<long long>(primePower(Vector)));
    alignas(64) uint8_t low[Chunk];
    for (size_t start = 0; start < whole; start += Chunk) {
        const size_t length = std::min(Chunk, whole - start);
        lowBytes(bytes + start, length, low, carry);
        for (size_t v = 0; v < length; v += Vector)
            for (int a = 0; a < 8; ++a) {
                const __m128i l = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(low + v + 8 * a));
                const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + start + v + 8 * a));
                const __m512i d = _mm512_sub_epi64(_mm512_maskz_cvtepu8_epi64(0xFF, _mm_xor_si128(l, b)),
                                                   _mm512_maskz_cvtepu8_epi64(0xFF, l));
                sum[a] = _mm512_add_epi64(_mm512_mullo_epi64(sum[a], step), d);
            }
    }
    alignas(64) uint64_t lanes[8][8];
    for (int a = 0; a < 8; ++a) _mm512_store_si512(lanes[a], sum[a]);
    uint64_t hash = FnvOffsetBasis * primePower(whole);
    for (int a = 0; a < 8; ++a)
        for (int r = 0; r < 8; ++r) hash += lanes[a][r] * primePower(Vector - 8 * a - r);
    for (size_t i = whole; i < count; ++i) {
        hash ^= bytes[i];
        hash *= FnvPrime;
    }
    return hash;
}

}  // namespace zarno::exports

#endif
