// SPDX-License-Identifier: MIT
// body_composition.h - the whole model for one accepted measurement: inputs in, shown values out.
#ifndef CORVANE_MODEL_BODY_COMPOSITION_H
#define CORVANE_MODEL_BODY_COMPOSITION_H

#include <cstdint>

#include "model/reductions.h"

namespace corvane {

// Every value one accepted measurement shows, reduced, before it becomes text.
struct ShownValues {
  Tenths bmi, fatPercent, boneMass, musclePercent, waterPercent, subcutaneousFatPercent,
      proteinPercent;
  std::int32_t visceralFatLevel, bmr, bodyAge;
  Tenths standardWeight, weightDifference, fatMass, leanBodyMass, muscleMass, proteinMass;
  std::int32_t obesityLevel;
};

// The model's arithmetic in its order, with the age bands, for validated inputs (weight in
// (0, 220], height 1..270, age 1..120, adc 1..1000, sex 1 or 2).
ShownValues evaluateShownValues(double weight, std::int32_t height, std::int32_t age,
                                std::int32_t adc, std::int32_t sex);

}  // namespace corvane

#endif  // CORVANE_MODEL_BODY_COMPOSITION_H
