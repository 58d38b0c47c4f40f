// SPDX-License-Identifier: MIT
// age_bands.h - the ages the formulas start at, and the fixed values below them.
#ifndef CORVANE_MODEL_AGE_BANDS_H
#define CORVANE_MODEL_AGE_BANDS_H

#include <cstdint>

namespace corvane {

// Below the age a formula starts at, its result takes one of these values, whatever the other
// inputs. They bypass the clamps (a muscle percentage of 5 is under the computed range).
namespace fixed {
constexpr int boneFrom = 10;  // bone mass, muscle and fat percentages
constexpr double bone = 1;
constexpr double muscle = 5;
constexpr double fat = 5;
constexpr int waterFrom = 5;  // water, subcutaneous fat, protein, visceral fat, metabolic rate
constexpr double water = 60;
constexpr double subcutaneousFat = 10;
constexpr double protein = 10;
constexpr std::int32_t visceralFat = 1;
constexpr std::int32_t metabolicRate = 0;
constexpr int bodyAgeFrom = 18;  // below it the body age is the age
}  // namespace fixed

}  // namespace corvane

#endif  // CORVANE_MODEL_AGE_BANDS_H
