// SPDX-License-Identifier: MIT
// visceral_rate_age.h - visceral fat level, basal metabolic rate and body age.
//
// One operation per statement, in the order of the formula (see water_fat.h). Each result
// ends the same way: 0.5 added on its own, then a cut toward zero, so negative sums move up.
#ifndef CORVANE_MODEL_VISCERAL_RATE_AGE_H
#define CORVANE_MODEL_VISCERAL_RATE_AGE_H

#include "model/formulas.h"
#include "model/tables.h"

namespace corvane {

CORVANE_INLINE std::int32_t roundHalfTowardZero(double sum) {
  sum = sum + 0.5;
  return static_cast<std::int32_t>(sum);
}

CORVANE_INLINE std::int32_t visceralFatLevel(double weight, double heightMetres, std::int32_t age,
                                             std::int32_t adc, Sex sex) {
  const bool male = sex == Sex::male;
  double sum = weight * (male ? 0.224 : 0.183);
  const double heightTerm = heightMetres * (male ? 25.58 : 15.34);
  sum = sum - heightTerm;
  const double ageTerm = static_cast<double>(age) * (male ? 0.151 : 0.063);
  sum = sum + ageTerm;
  const double impedanceTerm = static_cast<double>(adc) * 0.005;
  sum = sum + impedanceTerm;
  sum = sum + (male ? 29 : 14.2);
  std::int32_t level = roundHalfTowardZero(sum);
  if (level < 1) {
    level = 1;
  } else if (level > 20) {
    level = 20;
  }
  return level;
}

CORVANE_INLINE std::int32_t basalMetabolicRate(double weight, double heightMetres, std::int32_t age,
                                               std::int32_t adc, Sex sex) {
  const double a = adc;
  const bool male = sex == Sex::male;
  double heightFactor = a * (male ? 0.88 : 0.989);
  heightFactor = (male ? 1350 : 1459) - heightFactor;
  double weightFactor = a * (male ? 0.0015 : 0.00307);
  weightFactor = weightFactor + (male ? 9.937 : 7.194);
  double sum = heightFactor * heightMetres;
  const double weightTerm = weightFactor * weight;
  sum = sum + weightTerm;
  const double ageTerm = tables::kAgeTable.metabolic[male ? 0 : 1][age];  // (3088 or 3105) / age
  sum = sum + ageTerm;
  const double impedanceTerm = a * (male ? 0.748 : 0.923);
  sum = sum + impedanceTerm;
  sum = sum - (male ? 1263 : 1386);
  // No clamp: small, light, old bodies with a high adc get a negative rate.
  return roundHalfTowardZero(sum);
}

CORVANE_INLINE std::int32_t bodyAge(double bmi, std::int32_t age, Sex sex) {
  const double reference = sex == Sex::male ? 22 : 21.2;
  const double difference = bmi - reference;
  const double slope = reference > bmi ? 0.04 : 0.02;
  double estimate = difference * slope;
  estimate = estimate + 1;
  estimate = estimate * static_cast<double>(age);
  const double lower = static_cast<double>(age - 10);
  const double upper = static_cast<double>(age + 10);
  if (lower > estimate) estimate = lower;
  if (upper < estimate) estimate = upper;
  return roundHalfTowardZero(estimate);
}

}  // namespace corvane

#endif  // CORVANE_MODEL_VISCERAL_RATE_AGE_H
