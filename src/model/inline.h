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

// Everything the function calls inlined, the standard library's code too, which cannot be
// marked: GCC at -O2 leaves libstdc++'s constant-length std::string constructor out of line,
// a call and a memcpy for each of a record's texts (1.6 times the whole call; -O3 and clang
// inline it without being asked).
#if defined(__GNUC__) || defined(__clang__)
#define CORVANE_FLATTEN __attribute__((flatten))
#else
#define CORVANE_FLATTEN
#endif

#endif  // CORVANE_MODEL_INLINE_H
