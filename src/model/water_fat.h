// SPDX-License-Identifier: MIT
// water_fat.h - body water and body fat percentages.
//
// One operation per statement: each rounds to double on its own, in the order of the formula,
// and no compiler can fuse a product into the sum that follows it.
#ifndef CORVANE_MODEL_WATER_FAT_H
#define CORVANE_MODEL_WATER_FAT_H

#include "model/formulas.h"

namespace corvane {

CORVANE_INLINE double waterPercent(double bmi, std::int32_t adc, std::int32_t age, Sex sex) {
  const double a = adc;
  const double y = age;
  const bool male = sex == Sex::male;
  // A zero bmi makes the divisor 0 and the quotient infinite: the clamp takes the bound.
  double divisor = a * (male ? 2.688 : 2.467);
  divisor = divisor - (male ? 78.28 : 75.37);
  divisor = divisor * bmi;
  double raw = 1000000 / divisor;
  const double impedanceTerm = (male ? 10058 : 14215) / a;
  raw = raw - impedanceTerm;
  const double ageTerm = y * (male ? 0.05 : 0.034);
  raw = raw - ageTerm;
  raw = raw + (male ? 47.1 : 43.2);
  if (raw < 20) raw = 20;
  if (raw > 70) raw = 70;
  return raw;
}

CORVANE_INLINE double fatPercent(double bmi, std::int32_t adc, std::int32_t age, Sex sex) {
  const double a = adc;
  const double y = age;
  const bool male = sex == Sex::male;
  double common = (male ? 13176 : 18911) / a;
  double divisor = a * (male ? 1.966 : 1.803);
  divisor = divisor - (male ? 58.46 : 45.22);
  divisor = divisor * bmi;
  const double impedanceTerm = 1000000 / divisor;
  common = common - impedanceTerm;
  double raw;
  if (age < 15) {
    const double ageTerm = y * (male ? 1.8 : 0.485);
    raw = common - ageTerm;
    raw = raw + (male ? 67.04 : 49.1);
  } else {
    const double ageTerm = y * (male ? 0.067 : 0.046);
    raw = common + ageTerm;
    raw = raw + (male ? 36.79 : 41.5);
  }
  if (raw > 50) raw = 50;
  if (raw < 5) raw = 5;
  return raw;
}

}  // namespace corvane

#endif  // CORVANE_MODEL_WATER_FAT_H
