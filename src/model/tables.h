// SPDX-License-Identifier: MIT
// tables.h - quotients of the model that depend only on a whole input or a reduced value,
// made by the compiler. A division costs more than a table load on the call's critical path,
// and holds the divider that every row of a batch needs: these take about half the model's
// divisions. Each entry is the double the division at run time gives (IEEE division is
// correctly rounded, at compile time as at run time); a test checks every one.
#ifndef CORVANE_MODEL_TABLES_H
#define CORVANE_MODEL_TABLES_H

#include <cstdint>

namespace corvane {
namespace tables {

constexpr std::int32_t kHeights = 271;  // heights 0..270 cm
constexpr std::int32_t kAges = 121;     // ages 0..120
// Counts of tenths 0..kTenths-1: every percentage and fat mass, and the bmi of most bodies.
constexpr std::int32_t kTenths = 2048;

// A count of tenths as the value it stands for.
constexpr double tenthsValue(std::int32_t count) {
  double v = static_cast<double>(count);
  v = v / 10;
  return v;
}

// A height in centimetres in metres: a division, since multiplying by 0.01 rounds otherwise.
constexpr double heightMetres(std::int32_t height) {
  double metres = static_cast<double>(height);
  metres = metres / 100;
  return metres;
}

struct Heights {
  double metres[kHeights];  // height / 100
  double square[kHeights];  // metres * metres
};

constexpr Heights makeHeights() {
  Heights t{};
  for (std::int32_t h = 0; h < kHeights; ++h) {
    t.metres[h] = heightMetres(h);
    t.square[h] = t.metres[h] * t.metres[h];
  }
  return t;
}

struct TenthsValues {
  double value[kTenths];  // count / 10
};

constexpr TenthsValues makeTenths() {
  TenthsValues t{};
  for (std::int32_t n = 0; n < kTenths; ++n) t.value[n] = tenthsValue(n);
  return t;
}

// The metabolic rate's age term, by sex (0 male, 1 female) and age.
struct AgeTerms {
  double metabolic[2][kAges];  // 3088 / age, 3105 / age
};

constexpr AgeTerms makeAgeTerms() {
  AgeTerms t{};
  for (std::int32_t age = 1; age < kAges; ++age) {
    t.metabolic[0][age] = 3088 / static_cast<double>(age);
    t.metabolic[1][age] = 3105 / static_cast<double>(age);
  }
  return t;
}

inline constexpr Heights kHeightTable = makeHeights();
inline constexpr TenthsValues kTenthsTable = makeTenths();
inline constexpr AgeTerms kAgeTable = makeAgeTerms();

}  // namespace tables
}  // namespace corvane

#endif  // CORVANE_MODEL_TABLES_H
