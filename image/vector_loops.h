// Marks a function whose loops the compiler vectorises: with GCC on x86-64 it is compiled
// for AVX2 as well as for the baseline, and the loader picks the version the processor runs.
// Both versions compute the same results (no fused multiply-add is enabled).
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define LENSORA_VECTOR_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define LENSORA_VECTOR_LOOP
#endif
