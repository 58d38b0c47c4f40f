// SPDX-License-Identifier: MIT
// inline.h - CORVANE_INLINE, for the small functions that must vanish into their caller.
#ifndef CORVANE_MODEL_INLINE_H
#define CORVANE_MODEL_INLINE_H

// The formulas and the text writer are called a few times per record from one function each.
// A call leaves no vector register to the caller's doubles (each one live across it is stored
// and loaded back) and costs more than a short text: they are written in headers, so every
// compiler sees them whatever the build system, and forced inline, so no heuristic turns one
// back into a call. Inlining moves no rounding: each operation is still its own statement.
#if defined(_MSC_VER) && !defined(__clang__)
#define CORVANE_INLINE __forceinline
#elif defined(__GNUC__) || defined(__clang__)
#define CORVANE_INLINE inline __attribute__((always_inline))
#else
#define CORVANE_INLINE inline
#endif

#endif  // CORVANE_MODEL_INLINE_H
