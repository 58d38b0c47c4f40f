// SPDX-License-Identifier: MIT
// formulas.h - one function per result of the body-composition model.
//
// Each function is the formula for the ages where it applies; the fixed values of younger ages
// are set by evaluateShownValues. Inputs are validated: weight in (0, 220], height 1..270,
// age 1..120, adc 1..1000.
#ifndef CORVANE_MODEL_FORMULAS_H
#define CORVANE_MODEL_FORMULAS_H

#include <cstdint>

#include "model/reductions.h"

namespace corvane {

enum class Sex : std::int32_t { male = 1, female = 2 };

// bmi, from the height's metres squared (tables.h)
Tenths bodyMassIndex(double weight, std::int32_t height);

// water_fat.cpp: age 5 and over, age 10 and over; clamped, not reduced
double waterPercent(double bmi, std::int32_t adc, std::int32_t age, Sex sex);
double fatPercent(double bmi, std::int32_t adc, std::int32_t age, Sex sex);

// bone_muscle_protein.cpp: age 10, 10, 5 and 5 and over; clamped, not reduced
double boneMass(double weight, double heightMetres, std::int32_t adc, std::int32_t age, Sex sex);
double musclePercent(double weight, double heightMetres, std::int32_t adc, std::int32_t age,
                     Sex sex);
double subcutaneousFatPercent(double fatPercent, Sex sex);
double proteinPercent(double fatPercent, double waterPercent, double boneMass, double weight,
                      Sex sex);

// visceral_rate_age.cpp: age 5, 5 and 18 and over
std::int32_t visceralFatLevel(double weight, double heightMetres, std::int32_t age,
                              std::int32_t adc, Sex sex);
std::int32_t basalMetabolicRate(double weight, double heightMetres, std::int32_t age,
                                std::int32_t adc, Sex sex);
std::int32_t bodyAge(double bmi, std::int32_t age, Sex sex);

// weight_masses.cpp: every age
Tenths standardWeight(std::int32_t height, Sex sex);
double weightDifference(double weight, Tenths standardWeight);
double weightDeviation(double difference, Tenths standardWeight);
std::int32_t obesityLevel(double weightDeviation);
Tenths massFromPercent(double weight, Tenths percent);
Tenths leanBodyMass(double weight, Tenths fatMass);

}  // namespace corvane

#endif  // CORVANE_MODEL_FORMULAS_H
