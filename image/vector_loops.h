// Marks a function whose loops the compiler vectorises: with GCC on x86-64 it is compiled
// for AVX-512 (x86-64-v4) and AVX2 as well as for the baseline, and the loader picks the
// version the processor runs. Every version computes the same results: the files that use
// float arithmetic are compiled without fused multiply-add contraction.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define LENSORA_VECTOR_LOOP __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define LENSORA_VECTOR_LOOP
#endif
