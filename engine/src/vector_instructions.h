#pragma once

// The processor's vector instructions, for the readers that choose among
// SSE2, AVX2 and AVX-512 at run time: QUILDOR_X86 is defined where the
// compiler can emit them.

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#define QUILDOR_X86 1
// GCC 12's AVX-512 header warns of its own placeholder variables; clang
// knows neither the warning nor the need.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
#endif
