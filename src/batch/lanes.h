// SPDX-License-Identifier: MIT
// lanes.h - kLanes rows side by side in GCC/Clang vector types: the types, the conversions and
// the per-lane choices the model needs, for the instruction set the including file is built for.
//
// Included by one kernel_*.cpp per instruction set, which defines CORVANE_BATCH_LANES first. Everything here
// and in the headers built on it has internal linkage: an inline function with external linkage,
// compiled with AVX-512 in one file and without it in another, could be the copy the linker
// keeps for callers on a processor without AVX-512.
#ifndef CORVANE_BATCH_LANES_H
#define CORVANE_BATCH_LANES_H

#include <cstdint>
#include <cstring>

#include "model/fp_guard.h"

#if defined(__AVX__)
#include <immintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace corvane {
namespace batch {
namespace {

#if CORVANE_BATCH_LANES != 2 && CORVANE_BATCH_LANES != 4 && CORVANE_BATCH_LANES != 8
#error "a group is two, four or eight rows"
#endif
constexpr int kLanes = CORVANE_BATCH_LANES;

// kLanes doubles; the integers of the inputs and of the reductions, converted exactly; and the
// masks comparisons of doubles give (all ones where true).
typedef double Real __attribute__((vector_size(8 * kLanes)));
typedef std::int64_t Mask __attribute__((vector_size(8 * kLanes)));
typedef std::int32_t Whole __attribute__((vector_size(4 * kLanes)));
typedef std::int8_t Narrow __attribute__((vector_size(kLanes)));

inline Real splat(double x) {
  Real v;
  for (int i = 0; i < kLanes; ++i) v[i] = x;
  return v;
}

inline Whole splatWhole(std::int32_t x) {
  Whole v;
  for (int i = 0; i < kLanes; ++i) v[i] = x;
  return v;
}

// Per lane: a where the mask is set, else b. The operands are computed in every lane; a
// branch of the scalar model becomes a choice between its two results.
inline Real where(Mask m, Real a, Real b) { return m ? a : b; }

// A group's sexes, as the choice between a male and a female constant takes them.
struct Sexes {
  Mask male;
#if defined(__AVX2__) && !defined(__AVX512F__) && CORVANE_BATCH_LANES == 4
  // Per lane, the indices of the two 32-bit halves of the double to take from a pair of
  // constants {male, female, male, female}: one permutation, with the pair as its memory
  // operand, where a blend needs both constants broadcast into registers first.
  __m256i index;
#endif
};

inline Sexes sexes(Mask male) {
  Sexes s;
  s.male = male;
#if defined(__AVX2__) && !defined(__AVX512F__) && CORVANE_BATCH_LANES == 4
  const Mask female = ~male & 0x0000000200000002;
  s.index = (__m256i)(female + 0x0000000100000000);
#endif
  return s;
}

// The male constant in the lanes of sex 1, the female one in the others.
inline Real pick(const Sexes& sex, double m, double f) {
#if defined(__AVX2__) && !defined(__AVX512F__) && CORVANE_BATCH_LANES == 4
  const Real pair = {m, f, m, f};
  return (Real)_mm256_permutevar8x32_ps((__m256)pair, sex.index);
#else
  return sex.male ? splat(m) : splat(f);
#endif
}

// Lanes from columns at any alignment.
inline Real loadReal(const double* p) {
  Real v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline Whole loadWhole(const std::int32_t* p) {
  Whole v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T, typename V>
inline void store(T* p, const V& v) {
  static_assert(sizeof(V) == kLanes * sizeof(T), "one element a lane");
  std::memcpy(p, &v, sizeof v);
}

// An integer as a double: exact.
inline Real toReal(Whole w) {
  // GCC converts four or eight lanes as two halves and joins them; Clang needs no help.
#if !defined(__clang__) && defined(__AVX512F__) && CORVANE_BATCH_LANES == 8
  // _mm512_cvtepi32_pd starts from _mm512_undefined_pd(), which GCC 12 warns about.
  return (Real)__builtin_ia32_cvtdq2pd512_mask((__v8si)w, (__v8df)_mm512_setzero_pd(), 0xff);
#elif !defined(__clang__) && defined(__AVX__) && CORVANE_BATCH_LANES == 4
  return (Real)_mm256_cvtepi32_pd((__m128i)w);
#else
  return __builtin_convertvector(w, Real);
#endif
}

// A double cut toward zero to a 32-bit integer, as static_cast<std::int32_t> does: the
// caller keeps every lane inside the 32-bit range.
inline Whole truncateToWhole(Real x) { return __builtin_convertvector(x, Whole); }

// A double cut toward zero, as a double: the value static_cast<std::int32_t> gives, for every
// lane in the 32-bit range, but for the sign of a zero (-0.3 gives -0, the integer 0). One
// rounding instruction where the processor has it, rather than a conversion there and back.
inline Real truncate(Real x) {
#if defined(__AVX512F__) && CORVANE_BATCH_LANES == 8
  return (Real)_mm512_roundscale_pd((__m512d)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#elif defined(__AVX__) && CORVANE_BATCH_LANES == 4
  return (Real)_mm256_round_pd((__m256d)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#elif defined(__ARM_NEON) && defined(__aarch64__) && CORVANE_BATCH_LANES == 2
  return (Real)vrndq_f64((float64x2_t)x);
#elif defined(__wasm_simd128__) && CORVANE_BATCH_LANES == 2
  return (Real)wasm_f64x2_trunc((v128_t)x);
#else
  return toReal(truncateToWhole(x));
#endif
}

inline Whole narrowMask(Mask m) { return __builtin_convertvector(m, Whole); }
inline Mask widenMask(Whole m) { return __builtin_convertvector(m, Mask); }

// How many lanes of a mask are set.
inline std::size_t countSet(Mask m) {
  std::size_t n = 0;
  for (int i = 0; i < kLanes; ++i) n += m[i] != 0;
  return n;
}

}  // namespace
}  // namespace batch
}  // namespace corvane

#endif  // CORVANE_BATCH_LANES_H
