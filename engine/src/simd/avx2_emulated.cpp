// The AVX2 kernels with every instruction built by SIMDe from SSE2: for the
// tests, on machines without AVX2.
#define QUILDOR_AVX2_EMULATED 1
#include "avx2_kernels.cpp"
