// SPDX-License-Identifier: MIT
// mixed_set.cpp - the benchmarks' measurements.
#include "mixed_set.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace corvane::bench {
namespace {

// Draws 4096 people from one fixed-seed generator and keeps them for the life of the process. The
// first mixedSet call builds the set and later calls return the same vector. All draws share the
// generator, so adding, dropping or reordering one changes the values after it.
std::vector<Inputs> makeMixedSet() {
  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<int> sexes(1, 2), adultAges(18, 90), childAges(3, 17);
  std::bernoulli_distribution child(0.15);
  std::normal_distribution<double> spread(0, 1);
  std::vector<Inputs> set;
  for (int i = 0; i < 4096; ++i) {
    Inputs in{};
    in.sex = sexes(random);
    const bool young = child(random);
    in.age = young ? childAges(random) : adultAges(random);
    double height = young ? 85 + 5.5 * in.age : (in.sex == 1 ? 176 : 163);
    height += 7 * spread(random);
    in.height = std::clamp(static_cast<std::int32_t>(std::lround(height)), 80, 210);
    const double bmi = std::clamp((young ? 17 : 25) + 4 * spread(random), 12.0, 45.0);
    const double metres = in.height / 100.0;
    // Weight comes from the height and a drawn body mass index, so the two fit: 176 cm at 25 gives
    // 77.44, kept as 77.4.
    in.weight = std::clamp(std::round(bmi * metres * metres * 10) / 10, 8.0, 220.0);
    in.adc =
        std::clamp(static_cast<std::int32_t>(std::lround(500 + 60 * spread(random))), 300, 800);
    set.push_back(in);
  }
  return set;
}

}  // namespace

const std::vector<Inputs>& mixedSet() {
  static const std::vector<Inputs> set = makeMixedSet();
  return set;
}

}  // namespace corvane::bench
