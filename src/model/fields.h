// SPDX-License-Identifier: MIT
// fields.h - the one table of what goes in and what comes out: the accepted range of each
// input, and each result's name, unit and scale, in the record's order. Both front ends and,
// through them, every host read these; none keeps a copy.
#ifndef CORVANE_MODEL_FIELDS_H
#define CORVANE_MODEL_FIELDS_H

#include <cstddef>
#include <cstdint>

#include "model/body_composition.h"

namespace corvane {

// The inputs in the order of the call's parameters; input i's status bit is 1 << i.
enum Input : unsigned { weightInput, heightInput, ageInput, adcInput, sexInput, kInputCount };

enum InputBit : unsigned {
  badWeight = 1u << weightInput,
  badHeight = 1u << heightInput,
  badAge = 1u << ageInput,
  badAdc = 1u << adcInput,
  badSex = 1u << sexInput,
};

struct InputInfo {
  const char* name;   // the parameter's name
  const char* unit;   // "" when the value has none
  const char* range;  // the accepted values in words, as every rejection names them
  double lowest;      // the accepted bounds, inclusive unless lowestExcluded
  double highest;
  bool lowestExcluded;
  bool whole;  // an integer parameter
};

// The accepted ranges, which rejectedInputs applies and every host names.
constexpr InputInfo kInputs[kInputCount] = {
    {"weight", "kg", "greater than 0 and at most 220 kg", 0, 220, true, false},
    {"height", "cm", "1 to 270 cm", 1, 270, false, true},
    {"age", "years", "1 to 120 years", 1, 120, false, true},
    {"adc", "", "1 to 1000", 1, 1000, false, true},
    {"sex", "", "1 or 2, male or female", 1, 2, false, true},
};

constexpr std::int32_t wholeBound(double bound) { return static_cast<std::int32_t>(bound); }

constexpr bool outside(std::int32_t value, Input input) {
  return value < wholeBound(kInputs[input].lowest) || value > wholeBound(kInputs[input].highest);
}

// The bits of every input out of its range (a NaN weight is out: the model's integer
// truncations need a finite weight). 0 when all are accepted.
inline unsigned rejectedInputs(double weight, std::int32_t height, std::int32_t age,
                               std::int32_t adc, std::int32_t sex) {
  static_assert(kInputs[weightInput].lowestExcluded, "the weight's lower bound is excluded");
  unsigned bits = 0;
  if (!(weight > kInputs[weightInput].lowest && weight <= kInputs[weightInput].highest)) {
    bits |= badWeight;
  }
  if (outside(height, heightInput)) bits |= badHeight;
  if (outside(age, ageInput)) bits |= badAge;
  if (outside(adc, adcInput)) bits |= badAdc;
  if (outside(sex, sexInput)) bits |= badSex;
  return bits;
}

constexpr std::size_t kResultCount = 16;

enum class Reduction { truncated = 1, rounded = 2, whole = 3 };

struct ResultInfo {
  const char* name;  // the C++ record's field name
  const char* unit;  // "" when the value has none
  int scale;         // 10: a count of tenths shown as fixedText; 1: a whole number
  Reduction reduction;
  bool mayBeNegative;
  int formulaFrom;          // the age the formula starts at; 1 when it applies at every age
  const char* fixedValue;   // the value below formulaFrom, in words ("" when formulaFrom is 1)
  const char* title;        // short, for a table
  const char* meaning;
  const char* range;        // the values valid inputs give, in words
  // The same range as numbers where it holds for every measurement ("15 to 75"); NaN where
  // it follows the measurement (bone mass, subcutaneous fat, body age) or has no bound (bmr).
  double lowest;
  double highest;
};

// In the record's order, bmi to proteinMass.
extern const ResultInfo kResults[kResultCount];

// The shown values in the record's order: counts of tenths, or the whole numbers.
inline void shownCounts(const ShownValues& v, std::int32_t* out) {
  out[0] = v.bmi.count;
  out[1] = v.boneMass.count;
  out[2] = v.musclePercent.count;
  out[3] = v.waterPercent.count;
  out[4] = v.fatPercent.count;
  out[5] = v.subcutaneousFatPercent.count;
  out[6] = v.proteinPercent.count;
  out[7] = v.visceralFatLevel;
  out[8] = v.bmr;
  out[9] = v.bodyAge;
  out[10] = v.standardWeight.count;
  out[11] = v.weightDifference.count;
  out[12] = v.fatMass.count;
  out[13] = v.leanBodyMass.count;
  out[14] = v.muscleMass.count;
  out[15] = v.proteinMass.count;
}

}  // namespace corvane

#endif  // CORVANE_MODEL_FIELDS_H
