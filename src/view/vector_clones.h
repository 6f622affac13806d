// Loops the compiler vectorises, built twice on x86-64: for AVX2 and for any processor, the one
// to run chosen when the program loads. Both give the same bytes: the loops are integer ones.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZARNO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZARNO_VECTOR_CLONES
#endif
