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

// One bit per input, in the order of the call's parameters.
enum InputBit : unsigned {
  badWeight = 1,
  badHeight = 2,
  badAge = 4,
  badAdc = 8,
  badSex = 16,
};

// The bits of every input out of its range: 0 < weight <= 220 (a NaN weight is out: the
// model's integer truncations need a finite weight), height 1..270, age 1..120, adc 1..1000,
// sex 1 or 2. 0 when all are accepted.
inline unsigned rejectedInputs(double weight, std::int32_t height, std::int32_t age,
                               std::int32_t adc, std::int32_t sex) {
  unsigned bits = 0;
  if (!(weight > 0 && weight <= 220)) bits |= badWeight;
  if (height < 1 || height > 270) bits |= badHeight;
  if (age < 1 || age > 120) bits |= badAge;
  if (adc < 1 || adc > 1000) bits |= badAdc;
  if (sex < 1 || sex > 2) bits |= badSex;
  return bits;
}

constexpr std::size_t kResultCount = 16;

struct ResultInfo {
  const char* name;  // the C++ record's field name
  const char* unit;  // "" when the value has none
  int scale;         // 10: a count of tenths shown as fixedText; 1: a whole number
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
