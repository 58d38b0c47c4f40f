// SPDX-License-Identifier: MIT
// body_composition.cpp - evaluation order and age bands.
#include "model/body_composition.h"

#include "model/age_bands.h"
#include "model/bone_muscle_protein.h"
#include "model/formulas.h"
#include "model/tables.h"
#include "model/visceral_rate_age.h"
#include "model/water_fat.h"
#include "model/weight_masses.h"

namespace corvane {
namespace {

CORVANE_INLINE Tenths bodyMassIndex(double weight, std::int32_t height) {
  // The square first: dividing by the height twice gives 25.0 for 64 kg at 160 cm, not 24.9.
  const double square = tables::kHeightTable.square[height];
  const double index = weight / square;
  return truncateToTenth(index);
}

}  // namespace

// Every formula is inlined here, the largest too (model/inline.h).
ShownValues evaluateShownValues(double weight, std::int32_t height, std::int32_t age,
                                std::int32_t adc, std::int32_t sexCode) {
  const Sex sex = static_cast<Sex>(sexCode);
  const double metres = tables::kHeightTable.metres[height];
  ShownValues shown;
  shown.bmi = bodyMassIndex(weight, height);
  const double bmiValue = shown.bmi.value();

  // Values pass between formulas clamped but unreduced; the reductions serve the texts.
  double bone = fixed::bone;
  double muscle = fixed::muscle;
  double fat = fixed::fat;
  if (age >= fixed::boneFrom) {
    bone = boneMass(weight, metres, adc, age, sex);
    muscle = musclePercent(weight, metres, adc, age, sex);
  }
  double water = fixed::water;
  if (age >= fixed::waterFrom) water = waterPercent(bmiValue, adc, age, sex);
  if (age >= fixed::boneFrom) fat = fatPercent(bmiValue, adc, age, sex);

  double subcutaneousFat = fixed::subcutaneousFat;
  double protein = fixed::protein;
  shown.visceralFatLevel = fixed::visceralFat;
  shown.bmr = fixed::metabolicRate;
  shown.bodyAge = age;
  if (age >= fixed::waterFrom) {
    subcutaneousFat = subcutaneousFatPercent(fat, sex);
    protein = proteinPercent(fat, water, bone, weight, sex);
    shown.visceralFatLevel = visceralFatLevel(weight, metres, age, adc, sex);
    shown.bmr = basalMetabolicRate(weight, metres, age, adc, sex);
    if (age >= fixed::bodyAgeFrom) shown.bodyAge = bodyAge(bmiValue, age, sex);
  }

  // Fat is the one percentage that is rounded; every other one is truncated.
  shown.fatPercent = roundToTenth(fat);
  shown.boneMass = truncateToTenth(bone);
  shown.musclePercent = truncateToTenth(muscle);
  shown.waterPercent = truncateToTenth(water);
  shown.subcutaneousFatPercent = truncateToTenth(subcutaneousFat);
  shown.proteinPercent = truncateToTenth(protein);

  // The masses come from the percentages as shown, not from the unreduced values.
  shown.standardWeight = standardWeight(height, sex);
  const double difference = weightDifference(weight, shown.standardWeight);
  const double deviation = weightDeviation(difference, shown.standardWeight);
  shown.weightDifference = roundToTenth(difference);
  shown.fatMass = massFromPercent(weight, shown.fatPercent);
  shown.leanBodyMass = leanBodyMass(weight, shown.fatMass);
  shown.muscleMass = massFromPercent(weight, shown.musclePercent);
  shown.proteinMass = massFromPercent(weight, shown.proteinPercent);
  shown.obesityLevel = obesityLevel(deviation);
  return shown;
}

}  // namespace corvane
