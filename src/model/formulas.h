// SPDX-License-Identifier: MIT
// formulas.h - what every formula of the body-composition model shares.
//
// One function per result, in a header of its group (water_fat.h, bone_muscle_protein.h,
// visceral_rate_age.h, weight_masses.h), each for the ages where it applies; the fixed values
// of younger ages are set by evaluateShownValues. Inputs are validated: weight in (0, 220],
// height 1..270, age 1..120, adc 1..1000. They are inline in headers, so that the evaluation
// gets every formula inlined with any build system (model/inline.h).
#ifndef CORVANE_MODEL_FORMULAS_H
#define CORVANE_MODEL_FORMULAS_H

#include <cstdint>

#include "model/inline.h"
#include "model/reductions.h"

namespace corvane {

enum class Sex : std::int32_t { male = 1, female = 2 };

}  // namespace corvane

#endif  // CORVANE_MODEL_FORMULAS_H
