// SPDX-License-Identifier: MIT
// weight_masses.h - standard weight, weight difference, obesity level and the four masses.
//
// One operation per statement, in the order of the formula (see water_fat.h). The masses use
// the percentages as the record shows them, so they agree with the shown texts.
#ifndef CORVANE_MODEL_WEIGHT_MASSES_H
#define CORVANE_MODEL_WEIGHT_MASSES_H

#include "model/formulas.h"

namespace corvane {

CORVANE_INLINE Tenths standardWeight(std::int32_t height, Sex sex) {
  // The subtraction is on integers; only its result becomes a double.
  const bool male = sex == Sex::male;
  const std::int32_t aboveBase = height - (male ? 80 : 70);
  double raw = static_cast<double>(aboveBase);
  raw = raw * (male ? 0.7 : 0.6);
  return roundToTenth(raw);
}

CORVANE_INLINE double weightDifference(double weight, Tenths standardWeight) {
  return weight - standardWeight.value();
}

CORVANE_INLINE double weightDeviation(double difference, Tenths standardWeight) {
  // A zero standard weight (height 80 male, 70 female) gives +infinity: class 4.
  double deviation = difference / standardWeight.value();
  deviation = deviation * 100;
  return deviation;
}

CORVANE_INLINE std::int32_t obesityLevel(double d) {
  // Written as the five bands so that a NaN, which satisfies none, falls into class 4.
  if (d < -20) return 0;
  if (-20 <= d && d < -10) return 1;
  if (-10 <= d && d <= 10) return 2;
  if (10 < d && d <= 20) return 3;
  return 4;
}

CORVANE_INLINE Tenths massFromPercent(double weight, Tenths percent) {
  double mass = weight * percent.value();
  mass = mass / 100;
  return roundToTenth(mass);
}

CORVANE_INLINE Tenths leanBodyMass(double weight, Tenths fatMass) {
  const double lean = weight - fatMass.value();
  return roundToTenth(lean);
}

}  // namespace corvane

#endif  // CORVANE_MODEL_WEIGHT_MASSES_H
