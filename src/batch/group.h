// SPDX-License-Identifier: MIT
// group.h - a vector path's two functions: kLanes rows at a time read, checked and computed,
// then written as corvane_compute_many's rows or corvane_compute_columns's columns; the rows
// after the last whole group go to the scalar path.
#ifndef CORVANE_BATCH_GROUP_H
#define CORVANE_BATCH_GROUP_H

#include <cstddef>

#include "batch/model_lanes.h"
#include "batch/paths.h"
#include "model/fields.h"

namespace corvane {
namespace batch {
namespace {

// One group's inputs: accepted lanes as given, rejected ones replaced by an accepted body so
// that no lane computes with a NaN or a height of two billion; their results are masked.
struct Group {
  Body body;
  Mask accepted;
  Whole status;  // the bits of rejectedInputs
};

inline Mask outside(Real x, double low, double high) { return (x < low) | (x > high); }

inline Group readGroup(const Inputs& in, std::size_t i) {
  const Real weight = loadReal(in.weight + i);
  const Real height = toReal(loadWhole(in.height + i));
  const Real age = toReal(loadWhole(in.age + i));
  const Real adc = toReal(loadWhole(in.adc + i));
  const Real sex = toReal(loadWhole(in.sex + i));
  // The ranges of rejectedInputs, compared as doubles, which hold every int32 exactly.
  const Mask badWeight = ~((weight > 0) & (weight <= 220));
  const Mask badHeight = outside(height, 1, 270);
  const Mask badAge = outside(age, 1, 120);
  const Mask badAdc = outside(adc, 1, 1000);
  const Mask badSex = outside(sex, 1, 2);
  const auto bit = [](InputBit b) { return static_cast<std::int64_t>(b); };
  const Mask bits = (badWeight & bit(corvane::badWeight)) | (badHeight & bit(corvane::badHeight)) |
                    (badAge & bit(corvane::badAge)) | (badAdc & bit(corvane::badAdc)) |
                    (badSex & bit(corvane::badSex));
  Group g;
  g.accepted = bits == 0;
  g.status = narrowMask(bits);
  g.body.weight = where(g.accepted, weight, splat(70));
  g.body.height = where(g.accepted, height, splat(170));
  g.body.age = where(g.accepted, age, splat(30));
  g.body.adc = where(g.accepted, adc, splat(500));
  g.body.sex = sexes(where(g.accepted, sex, splat(1)) == 1);
  return g;
}

// Two vectors interleaved in units of kUnit integers: the units of the first halves, then
// those of the second halves.
template <int kUnit>
inline void interleave(Whole& x, Whole& y) {
  Whole lo, hi;
#if CORVANE_BATCH_LANES == 2
  lo = __builtin_shufflevector(x, y, 0, 2);
  hi = __builtin_shufflevector(x, y, 1, 3);
#elif CORVANE_BATCH_LANES == 4
  if constexpr (kUnit == 1) {
    lo = __builtin_shufflevector(x, y, 0, 4, 1, 5);
    hi = __builtin_shufflevector(x, y, 2, 6, 3, 7);
  } else {
    lo = __builtin_shufflevector(x, y, 0, 1, 4, 5);
    hi = __builtin_shufflevector(x, y, 2, 3, 6, 7);
  }
#elif CORVANE_BATCH_LANES == 8
  if constexpr (kUnit == 1) {
    lo = __builtin_shufflevector(x, y, 0, 8, 1, 9, 2, 10, 3, 11);
    hi = __builtin_shufflevector(x, y, 4, 12, 5, 13, 6, 14, 7, 15);
  } else if constexpr (kUnit == 2) {
    lo = __builtin_shufflevector(x, y, 0, 1, 8, 9, 2, 3, 10, 11);
    hi = __builtin_shufflevector(x, y, 4, 5, 12, 13, 6, 7, 14, 15);
  } else {
    lo = __builtin_shufflevector(x, y, 0, 1, 2, 3, 8, 9, 10, 11);
    hi = __builtin_shufflevector(x, y, 4, 5, 6, 7, 12, 13, 14, 15);
  }
#else
  if constexpr (kUnit == 1) {
    lo = __builtin_shufflevector(x, y, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    hi =
        __builtin_shufflevector(x, y, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
  } else if constexpr (kUnit == 2) {
    lo = __builtin_shufflevector(x, y, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23);
    hi =
        __builtin_shufflevector(x, y, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31);
  } else if constexpr (kUnit == 4) {
    lo = __builtin_shufflevector(x, y, 0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
    hi =
        __builtin_shufflevector(x, y, 8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31);
  } else {
    lo = __builtin_shufflevector(x, y, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
    hi =
        __builtin_shufflevector(x, y, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
  }
#endif
  x = lo;
  y = hi;
}

// One round of the transposition: v[block * kSubsets + subset] holds, for each lane of the
// subset in order, the kUnit consecutive results of the block; neighbouring blocks merge
// into blocks twice as long over subsets half as wide.
template <int kUnit>
inline void mergeBlocks(Whole (&v)[kResultCount]) {
  constexpr int kSubsets = kUnit;  // lane subsets so far: one per halving
  constexpr int kBlocks = static_cast<int>(kResultCount) / kUnit;
  Whole next[kResultCount];
  for (int block = 0; block < kBlocks; block += 2) {
    for (int subset = 0; subset < kSubsets; ++subset) {
      Whole x = v[block * kSubsets + subset];
      Whole y = v[(block + 1) * kSubsets + subset];
      interleave<kUnit>(x, y);
      next[block / 2 * 2 * kSubsets + 2 * subset] = x;
      next[block / 2 * 2 * kSubsets + 2 * subset + 1] = y;
    }
  }
  for (std::size_t k = 0; k < kResultCount; ++k) v[k] = next[k];
}

// Sixteen vectors of counts, result by result, as kLanes rows of corvane_compute_many's values.
inline void storeRows(Whole (&v)[kResultCount], std::int32_t* values) {
#if CORVANE_BATCH_LANES == 4
  // Four rows: results r and r + 4 side by side in a vector of eight, then the usual 4 x 4
  // transposition within each half, which leaves a row's results r to r + 7 in one vector.
  typedef std::int32_t Eight __attribute__((vector_size(32)));
  for (std::size_t half = 0; half < 2; ++half) {
    Eight y[4];
    for (std::size_t k = 0; k < 4; ++k) {
      y[k] = __builtin_shufflevector(v[8 * half + k], v[8 * half + k + 4], 0, 1, 2, 3, 4, 5, 6, 7);
    }
    const Eight t0 = __builtin_shufflevector(y[0], y[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const Eight t1 = __builtin_shufflevector(y[0], y[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const Eight t2 = __builtin_shufflevector(y[2], y[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const Eight t3 = __builtin_shufflevector(y[2], y[3], 2, 10, 3, 11, 6, 14, 7, 15);
    const Eight rows[4] = {__builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13),
                           __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15),
                           __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13),
                           __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15)};
    for (std::size_t lane = 0; lane < 4; ++lane) {
      std::memcpy(values + lane * kResultCount + 8 * half, &rows[lane], sizeof rows[lane]);
    }
  }
#else
  mergeBlocks<1>(v);
  if constexpr (kLanes >= 4) mergeBlocks<2>(v);
  if constexpr (kLanes >= 8) mergeBlocks<4>(v);
  if constexpr (kLanes >= 16) mergeBlocks<8>(v);
  // Now v[block * kLanes + lane] holds results block * kLanes on of the lane's row.
  for (int block = 0; block < static_cast<int>(kResultCount) / kLanes; ++block) {
    for (int lane = 0; lane < kLanes; ++lane) {
      store(values + static_cast<std::size_t>(lane) * kResultCount +
                static_cast<std::size_t>(block * kLanes),
            v[block * kLanes + lane]);
    }
  }
#endif
}

// Groups are computed in blocks, each stage of the model over the block's groups before the
// next (model_lanes.h), and a block's rows are written after its last group: a group's
// transposition waits for its last result.
constexpr std::size_t kBlockGroups = 8;

// The rows [i, i + groups * kLanes) through the four stages; out(k, group, shown) takes each
// group's results.
template <typename Out>
inline std::size_t computeBlock(const Inputs& in, std::size_t i, std::size_t groups, Out out) {
  Group g[kBlockGroups];
  BodyIndex x[kBlockGroups];
  Formulas f[kBlockGroups];
  Percentages p[kBlockGroups];
  std::size_t computed = 0;
  for (std::size_t k = 0; k < groups; ++k) {
    g[k] = readGroup(in, i + k * kLanes);
    x[k] = bodyIndex(g[k].body);
    computed += countSet(g[k].accepted);
  }
  for (std::size_t k = 0; k < groups; ++k) f[k] = formulas(g[k].body, x[k]);
  for (std::size_t k = 0; k < groups; ++k) p[k] = percentages(g[k].body, f[k]);
  for (std::size_t k = 0; k < groups; ++k) out(k, g[k], shownValues(g[k].body, x[k], f[k], p[k]));
  return computed;
}

std::size_t groupRows(const Inputs& in, const RowOutputs& out, std::size_t begin, std::size_t end) {
  std::size_t computed = 0;
  std::size_t i = begin;
  while (end - i >= kLanes) {
    const std::size_t groups =
        (end - i) / kLanes < kBlockGroups ? (end - i) / kLanes : kBlockGroups;
    Whole counts[kBlockGroups][kResultCount];
    computed +=
        computeBlock(in, i, groups, [&](std::size_t k, const Group& g, const ShownLanes& shown) {
          const std::size_t at = i + k * kLanes;
          const Whole keep = narrowMask(g.accepted);
          for (std::size_t r = 0; r < kResultCount; ++r)
            counts[k][r] = truncateToWhole(shown.count[r]) & keep;
          if (out.obesity) store(out.obesity + at, shown.obesityLevel & keep);
          if (out.status) store(out.status + at, g.status);
        });
    if (out.values) {
      for (std::size_t k = 0; k < groups; ++k) {
        storeRows(counts[k], out.values + (i + k * kLanes) * kResultCount);
      }
    }
    i += groups * kLanes;
  }
  return computed + scalarRows(in, out, i, end);
}

std::size_t groupColumns(const Inputs& in, const ColumnOutputs& out, std::size_t begin,
                         std::size_t end) {
  const Real rejected = splat(__builtin_nan(""));
  std::size_t computed = 0;
  std::size_t i = begin;
  while (end - i >= kLanes) {
    const std::size_t groups =
        (end - i) / kLanes < kBlockGroups ? (end - i) / kLanes : kBlockGroups;
    computed +=
        computeBlock(in, i, groups, [&](std::size_t k, const Group& g, const ShownLanes& shown) {
          const std::size_t at = i + k * kLanes;
          // Most groups have no rejected row, and their values need no choice per lane.
          const bool all = countSet(g.accepted) == kLanes;
#pragma GCC unroll 16
          // Unrolled, so that each result's scale is a constant: Clang for WebAssembly keeps
          // the loop otherwise, and divides by a scale loaded from the table.
          for (std::size_t r = 0; r < kResultCount; ++r) {
            if (!out.results || !out.results[r]) continue;
            // Adding 0 makes a count of -0 the 0 that converting the integer gives.
            Real value = shown.count[r] + 0.0;
            // The division by 10 that Tenths::value() makes, for the counts of tenths.
            if (kResults[r].scale != 1) value = value / kResults[r].scale;
            store(out.results[r] + at, all ? value : where(g.accepted, value, rejected));
          }
          if (out.obesity) {
            const Whole level = narrowMask(g.accepted) ? shown.obesityLevel : splatWhole(-1);
            store(out.obesity + at, __builtin_convertvector(level, Narrow));
          }
          if (out.status) store(out.status + at, __builtin_convertvector(g.status, Narrow));
        });
    i += groups * kLanes;
  }
  return computed + scalarColumns(in, out, i, end);
}

}  // namespace
}  // namespace batch
}  // namespace corvane

#endif  // CORVANE_BATCH_GROUP_H
