// SPDX-License-Identifier: MIT
// mixed_set.h - the measurements every benchmark computes: 4096 people as a fleet of scales
// sees them, mostly adults, some children.
#ifndef CORVANE_BENCH_MIXED_SET_H
#define CORVANE_BENCH_MIXED_SET_H

#include <cstdint>
#include <vector>

namespace corvane::bench {

struct Inputs {
  double weight;
  std::int32_t height, age, adc, sex;
};

// The same 4096 measurements in every run (a fixed seed).
const std::vector<Inputs>& mixedSet();

}  // namespace corvane::bench

#endif  // CORVANE_BENCH_MIXED_SET_H
