#pragma once

// The one way the engine reaches vector instructions: SSE2's and AVX2's,
// through SIMDe, which maps each to the processor's own instruction where
// the file is built for it (SSE2 on every x86-64; AVX2 in avx2_kernels.cpp)
// and builds it from other instructions, or plain C, elsewhere. So every
// kernel is written once, with the usual _mm_ names, and runs on any
// machine, in the tests too.

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx2.h>
