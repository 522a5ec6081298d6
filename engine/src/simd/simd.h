#pragma once

// The one way the engine reaches vector instructions: SSE2's, through
// SIMDe, which maps each to the processor's own instruction on x86-64
// (where SSE2 is always there) and builds it from other instructions, or
// plain C, elsewhere. So every kernel is written once, with the usual _mm_
// names, and runs on any machine, in the tests too.

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/sse2.h>
