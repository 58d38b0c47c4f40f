// SPDX-License-Identifier: MIT
// fields.cpp - the results' names, units and scales.
#include "model/fields.h"

namespace corvane {

// One result a line, as in the record.
// clang-format off
const ResultInfo kResults[kResultCount] = {
    {"bmi", "kg/m2", 10},
    {"boneMass", "kg", 10},
    {"musclePercent", "%", 10},
    {"waterPercent", "%", 10},
    {"fatPercent", "%", 10},
    {"subcutaneousFatPercent", "%", 10},
    {"proteinPercent", "%", 10},
    {"visceralFatLevel", "", 1},
    {"bmr", "kcal/day", 1},
    {"bodyAge", "years", 1},
    {"standardWeight", "kg", 10},
    {"weightDifference", "kg", 10},
    {"fatMass", "kg", 10},
    {"leanBodyMass", "kg", 10},
    {"muscleMass", "kg", 10},
    {"proteinMass", "kg", 10},
};
// clang-format on

}  // namespace corvane
