// SPDX-License-Identifier: MIT
// bone_muscle_protein.h - bone mass, muscle, subcutaneous fat and protein percentages.
//
// One operation per statement, in the order of the formula (see water_fat.h).
#ifndef CORVANE_MODEL_BONE_MUSCLE_PROTEIN_H
#define CORVANE_MODEL_BONE_MUSCLE_PROTEIN_H

#include "model/formulas.h"

namespace corvane {

CORVANE_INLINE double boneMass(double weight, double heightMetres, std::int32_t adc,
                               std::int32_t age, Sex sex) {
  const double a = adc;
  double raw;
  if (sex == Sex::male) {
    double t = a * 0.00055;
    t = 2 - t;
    t = t * heightMetres;
    const double weightTerm = weight * 0.015;
    t = t + weightTerm;
    if (age < 15) {
      const double ageTerm = static_cast<double>(age) * 0.035;
      t = t + ageTerm;
      raw = t - 1.79;
    } else {
      raw = t - 1.15;
    }
  } else {
    double t = a * 0.00284;
    t = 4.99 - t;
    t = t * heightMetres;
    double weightTerm = a * 0.000022;
    weightTerm = weightTerm * weight;
    t = t + weightTerm;
    const double impedanceTerm = a * 0.0012;
    t = t + impedanceTerm;
    raw = t - 4.45;
  }
  const double lower = weight * 0.02;
  if (raw < lower) raw = lower;
  const double upper = weight * 0.15;
  if (raw > upper) raw = upper;
  // The 1 kg floor comes last, so it wins over the upper bound for bodies under 6.67 kg.
  if (raw < 1) raw = 1;
  return raw;
}

CORVANE_INLINE double musclePercent(double weight, double heightMetres, std::int32_t adc,
                                    std::int32_t age, Sex sex) {
  const double a = adc;
  const bool male = sex == Sex::male;
  // The younger band here is 10..15, while bone mass and fat put 15 in the older one.
  const bool younger = age < 16;
  double t = a * (male ? 0.031 : 0.032);
  t = (male ? 49.64 : 55.76) - t;
  t = t * heightMetres;
  double weightTerm = a * (male ? 0.0001262 : 0.0001555);
  weightTerm = weightTerm + (male ? 0.2196 : 0.0448);
  weightTerm = weightTerm * weight;
  t = t + weightTerm;
  double raw;
  if (male) {
    const double impedanceTerm = a * 0.018;
    t = t + impedanceTerm;
    if (younger) {
      const double ageTerm = static_cast<double>(age) * 0.52;
      t = t + ageTerm;
      raw = t - 46.5;
    } else {
      raw = t - 36.12;
    }
  } else {
    const double impedanceTerm = a * (younger ? 0.0225 : 0.026);
    t = t + impedanceTerm;
    raw = t - (younger ? 44.41 : 45.51);
  }
  if (raw > 75) raw = 75;
  if (raw < 15) raw = 15;
  return raw;
}

CORVANE_INLINE double subcutaneousFatPercent(double fatPercent, Sex sex) {
  double raw;
  if (sex == Sex::male) {
    raw = fatPercent * 0.898;
  } else {
    raw = fatPercent * 0.876;
    raw = raw + 1.66;
  }
  if (raw < 10) raw = 10;
  return raw;
}

CORVANE_INLINE double proteinPercent(double fatPercent, double waterPercent, double boneMass,
                                     double weight, Sex sex) {
  // Bone enters as a ratio of the weight, not as a percentage.
  const double boneRatio = boneMass / weight;
  double t = 100 - fatPercent;
  t = t - waterPercent;
  t = t - boneRatio;
  double raw = t * (sex == Sex::male ? 0.8 : 0.75);
  if (raw < 10) raw = 10;
  if (raw > 50) raw = 50;
  return raw;
}

}  // namespace corvane

#endif  // CORVANE_MODEL_BONE_MUSCLE_PROTEIN_H
