// SPDX-License-Identifier: MIT
// fp_guard.h - refuses to compile the model where its double arithmetic cannot be exact.
#ifndef CORVANE_MODEL_FP_GUARD_H
#define CORVANE_MODEL_FP_GUARD_H

#include <cfloat>

// -ffast-math (or -Ofast) reorders sums and merges constants; the build adds -fno-fast-math to
// every model source, so seeing this macro means that flag was lost.
#if defined(__FAST_MATH__)
#error "Corvane's model must not be compiled with -ffast-math/-Ofast: its results would change"
#endif

// -ffinite-math-only lets the compiler assume no infinities, but a bmi of 0 makes the water and
// fat divisors 0 and the clamps must see the infinite quotient.
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "Corvane's model must not be compiled with -ffinite-math-only: it relies on infinities"
#endif

// x87 arithmetic keeps intermediates in 80 bits: 50 * 0.898 then truncates to 44.8, not 44.9.
// Every operation must round to double on its own (SSE2 on 32-bit x86: -msse2 -mfpmath=sse).
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != -1
#error \
    "Corvane's model needs FLT_EVAL_METHOD == 0 (double evaluated as double); on 32-bit x86 build with -msse2 -mfpmath=sse"
#endif

#if defined(_MSC_VER) && !defined(__clang__) && defined(_M_FP_FAST)
#error "Corvane's model must not be compiled with /fp:fast; use /fp:precise"
#endif

// Clang honours the standard pragma; GCC ignores it and relies on -ffp-contract=off.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

#endif  // CORVANE_MODEL_FP_GUARD_H
