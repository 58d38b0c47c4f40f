// SPDX-License-Identifier: MIT
// lanes.h - kLanes rows side by side in GCC/Clang vector types: the types, the conversions and
// the per-lane choices the model needs, for the instruction set the including file is built for.
//
// Included by one kernel_*.cpp per instruction set, which first defines
// CORVANE_BATCH_VECTOR_LANES, the doubles of one vector register, and CORVANE_BATCH_VECTORS,
// the registers a value spans: with two, each operation is made on both halves in turn, two
// independent chains in the order the processor reads them. A group's chain from the inputs
// to its last result is long (eight divisions deep), and one group's instructions fill the
// processor's window before its first results are known; two halves let it overlap them.
//
// Everything here and in the headers built on it has internal linkage: an inline function
// with external linkage, compiled with AVX-512 in one file and without it in another, could be
// the copy the linker keeps for callers on a processor without AVX-512.
#ifndef CORVANE_BATCH_LANES_H
#define CORVANE_BATCH_LANES_H

#include <cstddef>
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

#define CORVANE_BATCH_LANES (CORVANE_BATCH_VECTOR_LANES * CORVANE_BATCH_VECTORS)
#if CORVANE_BATCH_VECTOR_LANES != 2 && CORVANE_BATCH_VECTOR_LANES != 4 && \
    CORVANE_BATCH_VECTOR_LANES != 8
#error "a vector is two, four or eight doubles"
#endif
#if CORVANE_BATCH_VECTORS != 1 && CORVANE_BATCH_VECTORS != 2
#error "a value is one vector or two"
#endif

// The AVX2 path picks constants by a permutation (see Sexes).
#if defined(__AVX2__) && !defined(__AVX512F__) && CORVANE_BATCH_VECTOR_LANES == 4
#define CORVANE_BATCH_PICK_BY_PERMUTATION 1
#endif

namespace corvane {
namespace batch {
namespace {

constexpr int kVector = CORVANE_BATCH_VECTOR_LANES;
constexpr int kLanes = CORVANE_BATCH_LANES;

// ---------------------------------------------------------------------------------------
// One vector register.

typedef double VReal __attribute__((vector_size(8 * kVector)));
typedef std::int64_t VMask __attribute__((vector_size(8 * kVector)));
typedef std::int32_t VWhole __attribute__((vector_size(4 * kVector)));

// An integer as a double: exact.
inline VReal vToReal(VWhole w) {
  // GCC converts four or eight lanes as two halves and joins them; Clang needs no help.
#if !defined(__clang__) && defined(__AVX512F__) && CORVANE_BATCH_VECTOR_LANES == 8
  // _mm512_cvtepi32_pd starts from _mm512_undefined_pd(), which GCC 12 warns about.
  return (VReal)__builtin_ia32_cvtdq2pd512_mask((__v8si)w, (__v8df)_mm512_setzero_pd(), 0xff);
#elif !defined(__clang__) && defined(__AVX__) && CORVANE_BATCH_VECTOR_LANES == 4
  return (VReal)_mm256_cvtepi32_pd((__m128i)w);
#else
  return __builtin_convertvector(w, VReal);
#endif
}

// A double cut toward zero to a 32-bit integer, as static_cast<std::int32_t> does: the
// caller keeps every lane inside the 32-bit range.
inline VWhole vTruncateToWhole(VReal x) { return __builtin_convertvector(x, VWhole); }

// A double cut toward zero, as a double: the value static_cast<std::int32_t> gives, for every
// lane in the 32-bit range, but for the sign of a zero (-0.3 gives -0, the integer 0). One
// rounding instruction where the processor has it, rather than a conversion there and back.
inline VReal vTruncate(VReal x) {
#if defined(__AVX512F__) && CORVANE_BATCH_VECTOR_LANES == 8 && !defined(__clang__)
  // As _mm512_roundscale_pd, without the _mm512_undefined_pd() that GCC 12 warns about.
  return (VReal)__builtin_ia32_rndscalepd_mask((__v8df)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC,
                                               (__v8df)_mm512_setzero_pd(), -1,
                                               _MM_FROUND_CUR_DIRECTION);
#elif defined(__AVX512F__) && CORVANE_BATCH_VECTOR_LANES == 8
  return (VReal)_mm512_roundscale_pd((__m512d)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#elif defined(__AVX__) && CORVANE_BATCH_VECTOR_LANES == 4
  return (VReal)_mm256_round_pd((__m256d)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#elif defined(__ARM_NEON) && defined(__aarch64__) && CORVANE_BATCH_VECTOR_LANES == 2
  return (VReal)vrndq_f64((float64x2_t)x);
#elif defined(__wasm_simd128__) && CORVANE_BATCH_VECTOR_LANES == 2
  return (VReal)wasm_f64x2_trunc((v128_t)x);
#else
  return vToReal(vTruncateToWhole(x));
#endif
}

// x < bound ? bound : x, and x > bound ? bound : x: the scalar model's clamps. x86's max and
// min give their first operand only where the comparison holds and their second otherwise
// (equal values of either sign of zero, NaNs), which is these exactly; so do WebAssembly's
// pmax and pmin with the operands the other way round. One instruction for a comparison and
// a blend. (GCC 12 warns about the _mm512_undefined_pd() inside _mm512_max_pd and
// _mm512_min_pd, so there the builtins are called with a zero vector instead.)
inline VReal vRaiseTo(VReal x, VReal bound) {
#if defined(__AVX512F__) && CORVANE_BATCH_VECTOR_LANES == 8 && !defined(__clang__)
  return (VReal)__builtin_ia32_maxpd512_mask((__v8df)bound, (__v8df)x, (__v8df)_mm512_setzero_pd(),
                                             0xff, _MM_FROUND_CUR_DIRECTION);
#elif defined(__AVX512F__) && CORVANE_BATCH_VECTOR_LANES == 8
  return (VReal)_mm512_max_pd((__m512d)bound, (__m512d)x);
#elif defined(__AVX__) && CORVANE_BATCH_VECTOR_LANES == 4
  return (VReal)_mm256_max_pd((__m256d)bound, (__m256d)x);
#elif defined(__wasm_simd128__) && CORVANE_BATCH_VECTOR_LANES == 2
  return (VReal)wasm_f64x2_pmax((v128_t)x, (v128_t)bound);
#else
  return x < bound ? bound : x;
#endif
}

inline VReal vLowerTo(VReal x, VReal bound) {
#if defined(__AVX512F__) && CORVANE_BATCH_VECTOR_LANES == 8 && !defined(__clang__)
  return (VReal)__builtin_ia32_minpd512_mask((__v8df)bound, (__v8df)x, (__v8df)_mm512_setzero_pd(),
                                             0xff, _MM_FROUND_CUR_DIRECTION);
#elif defined(__AVX512F__) && CORVANE_BATCH_VECTOR_LANES == 8
  return (VReal)_mm512_min_pd((__m512d)bound, (__m512d)x);
#elif defined(__AVX__) && CORVANE_BATCH_VECTOR_LANES == 4
  return (VReal)_mm256_min_pd((__m256d)bound, (__m256d)x);
#elif defined(__wasm_simd128__) && CORVANE_BATCH_VECTOR_LANES == 2
  return (VReal)wasm_f64x2_pmin((v128_t)x, (v128_t)bound);
#else
  return x > bound ? bound : x;
#endif
}

inline VReal vSplat(double x) {
  VReal v;
  for (int i = 0; i < kVector; ++i) v[i] = x;
  return v;
}

#if defined(CORVANE_BATCH_PICK_BY_PERMUTATION)
// Per lane, the indices of the two 32-bit halves of the double to take from a pair of
// constants {male, female, male, female}: one permutation with the pair as its memory operand,
// where a blend needs both constants broadcast into registers first.
inline __m256i vPickIndex(VMask male) {
  const VMask female = ~male & 0x0000000200000002;
  return (__m256i)(female + 0x0000000100000000);
}

inline VReal vPick(__m256i index, double m, double f) {
  const VReal pair = {m, f, m, f};
  return (VReal)_mm256_permutevar8x32_ps((__m256)pair, index);
}
#endif

// ---------------------------------------------------------------------------------------
// A group of kLanes rows: one vector, or two halves.

typedef std::int32_t Whole __attribute__((vector_size(4 * kLanes)));
typedef std::int8_t Narrow __attribute__((vector_size(kLanes)));

#if CORVANE_BATCH_VECTORS == 1

typedef VReal Real;
typedef VMask Mask;

inline Real splat(double x) { return vSplat(x); }
inline Real toReal(Whole w) { return vToReal(w); }
inline Whole truncateToWhole(Real x) { return vTruncateToWhole(x); }
inline Real truncate(Real x) { return vTruncate(x); }
inline Whole narrowMask(Mask m) { return __builtin_convertvector(m, Whole); }

// Per lane: a where the mask is set, else b. The operands are computed in every lane; a
// branch of the scalar model becomes a choice between its two results.
inline Real where(Mask m, Real a, Real b) { return m ? a : b; }
inline Real raiseTo(Real x, Real bound) { return vRaiseTo(x, bound); }
inline Real lowerTo(Real x, Real bound) { return vLowerTo(x, bound); }

inline std::size_t countSet(Mask m) {
  std::size_t n = 0;
  for (int i = 0; i < kLanes; ++i) n += m[i] != 0;
  return n;
}

#else

// Two vectors, lanes 0 to kVector - 1 and the rest; every operation on both.
struct Real {
  VReal lo, hi;
};
struct Mask {
  VMask lo, hi;
};

#define CORVANE_BATCH_ARITHMETIC(OP)                                               \
  inline Real operator OP(Real a, Real b) { return {a.lo OP b.lo, a.hi OP b.hi}; } \
  inline Real operator OP(Real a, double b) { return {a.lo OP b, a.hi OP b}; }     \
  inline Real operator OP(double a, Real b) { return {a OP b.lo, a OP b.hi}; }
CORVANE_BATCH_ARITHMETIC(+)
CORVANE_BATCH_ARITHMETIC(-)
CORVANE_BATCH_ARITHMETIC(*)
CORVANE_BATCH_ARITHMETIC(/)
#undef CORVANE_BATCH_ARITHMETIC

#define CORVANE_BATCH_COMPARISON(OP)                                               \
  inline Mask operator OP(Real a, Real b) { return {a.lo OP b.lo, a.hi OP b.hi}; } \
  inline Mask operator OP(Real a, double b) { return {a.lo OP b, a.hi OP b}; }
CORVANE_BATCH_COMPARISON(<)
CORVANE_BATCH_COMPARISON(>)
CORVANE_BATCH_COMPARISON(<=)
CORVANE_BATCH_COMPARISON(>=)
CORVANE_BATCH_COMPARISON(==)
#undef CORVANE_BATCH_COMPARISON

inline Mask operator&(Mask a, Mask b) { return {a.lo & b.lo, a.hi & b.hi}; }
inline Mask operator|(Mask a, Mask b) { return {a.lo | b.lo, a.hi | b.hi}; }
inline Mask operator+(Mask a, Mask b) { return {a.lo + b.lo, a.hi + b.hi}; }
inline Mask operator&(Mask a, std::int64_t b) { return {a.lo & b, a.hi & b}; }
inline Mask operator==(Mask a, std::int64_t b) { return {a.lo == b, a.hi == b}; }
inline Mask operator~(Mask a) { return {~a.lo, ~a.hi}; }
inline Mask operator-(Mask a) { return {-a.lo, -a.hi}; }

// The halves of a group's integers, and a group's integers from halves.
#if CORVANE_BATCH_VECTOR_LANES == 2
#define CORVANE_BATCH_LOW(w) __builtin_shufflevector(w, w, 0, 1)
#define CORVANE_BATCH_HIGH(w) __builtin_shufflevector(w, w, 2, 3)
#define CORVANE_BATCH_JOIN(a, b) __builtin_shufflevector(a, b, 0, 1, 2, 3)
#elif CORVANE_BATCH_VECTOR_LANES == 4
#define CORVANE_BATCH_LOW(w) __builtin_shufflevector(w, w, 0, 1, 2, 3)
#define CORVANE_BATCH_HIGH(w) __builtin_shufflevector(w, w, 4, 5, 6, 7)
#define CORVANE_BATCH_JOIN(a, b) __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7)
#else
#define CORVANE_BATCH_LOW(w) __builtin_shufflevector(w, w, 0, 1, 2, 3, 4, 5, 6, 7)
#define CORVANE_BATCH_HIGH(w) __builtin_shufflevector(w, w, 8, 9, 10, 11, 12, 13, 14, 15)
#define CORVANE_BATCH_JOIN(a, b) \
  __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)
#endif

inline Real splat(double x) { return {vSplat(x), vSplat(x)}; }
inline Real toReal(Whole w) {
  return {vToReal(CORVANE_BATCH_LOW(w)), vToReal(CORVANE_BATCH_HIGH(w))};
}
inline Whole truncateToWhole(Real x) {
  return CORVANE_BATCH_JOIN(vTruncateToWhole(x.lo), vTruncateToWhole(x.hi));
}
inline Real truncate(Real x) { return {vTruncate(x.lo), vTruncate(x.hi)}; }
inline Whole narrowMask(Mask m) {
  return CORVANE_BATCH_JOIN(__builtin_convertvector(m.lo, VWhole),
                            __builtin_convertvector(m.hi, VWhole));
}

inline Real where(Mask m, Real a, Real b) { return {m.lo ? a.lo : b.lo, m.hi ? a.hi : b.hi}; }
inline Real raiseTo(Real x, Real bound) {
  return {vRaiseTo(x.lo, bound.lo), vRaiseTo(x.hi, bound.hi)};
}
inline Real lowerTo(Real x, Real bound) {
  return {vLowerTo(x.lo, bound.lo), vLowerTo(x.hi, bound.hi)};
}

inline std::size_t countSet(Mask m) {
  std::size_t n = 0;
  for (int i = 0; i < kVector; ++i) {
    n += m.lo[i] != 0;
    n += m.hi[i] != 0;
  }
  return n;
}

#endif

// The clamps with a constant bound.
inline Real raiseTo(Real x, double bound) { return raiseTo(x, splat(bound)); }
inline Real lowerTo(Real x, double bound) { return lowerTo(x, splat(bound)); }

inline Whole splatWhole(std::int32_t x) {
  Whole v;
  for (int i = 0; i < kLanes; ++i) v[i] = x;
  return v;
}

// A group's sexes, as the choice between a male and a female constant takes them.
struct Sexes {
  Mask male;
#if defined(CORVANE_BATCH_PICK_BY_PERMUTATION)
  __m256i index[CORVANE_BATCH_VECTORS];
#endif
};

inline Sexes sexes(Mask male) {
  Sexes s;
  s.male = male;
#if defined(CORVANE_BATCH_PICK_BY_PERMUTATION) && CORVANE_BATCH_VECTORS == 1
  s.index[0] = vPickIndex(male);
#elif defined(CORVANE_BATCH_PICK_BY_PERMUTATION)
  s.index[0] = vPickIndex(male.lo);
  s.index[1] = vPickIndex(male.hi);
#endif
  return s;
}

// The male constant in the lanes of sex 1, the female one in the others.
inline Real pick(const Sexes& sex, double m, double f) {
#if defined(CORVANE_BATCH_PICK_BY_PERMUTATION) && CORVANE_BATCH_VECTORS == 1
  return vPick(sex.index[0], m, f);
#elif defined(CORVANE_BATCH_PICK_BY_PERMUTATION)
  return {vPick(sex.index[0], m, f), vPick(sex.index[1], m, f)};
#else
  return where(sex.male, splat(m), splat(f));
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

}  // namespace
}  // namespace batch
}  // namespace corvane

#endif  // CORVANE_BATCH_LANES_H
