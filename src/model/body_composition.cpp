// SPDX-License-Identifier: MIT
// body_composition.cpp - evaluation order, age bands and writing the record.
#include "model/body_composition.h"

#include "api/text_forms.h"
#include "model/formulas.h"

namespace corvane {
namespace {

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

}  // namespace

double heightMetres(std::int32_t height) {
  double metres = static_cast<double>(height);
  metres = metres / 100;  // a division: multiplying by 0.01 rounds differently
  return metres;
}

Tenths bodyMassIndex(double weight, double heightMetres) {
  // The square first: dividing by the height twice gives 25.0 for 64 kg at 160 cm, not 24.9.
  const double square = heightMetres * heightMetres;
  const double index = weight / square;
  return truncateToTenth(index);
}

ShownValues evaluateShownValues(double weight, std::int32_t height, std::int32_t age,
                                std::int32_t adc, std::int32_t sexCode) {
  const Sex sex = static_cast<Sex>(sexCode);
  const double metres = heightMetres(height);
  ShownValues shown;
  shown.bmi = bodyMassIndex(weight, metres);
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

namespace {

// The signed forms for the three results that may be negative: the metabolic rate of some
// extreme bodies, the standard weight of the shortest heights, and the weight difference. No
// other result goes below 0.
template <class Texts>
void writeTexts(BodyfatResults& record, const ShownValues& shown, const Texts& text) {
  text.fixed(record.bmi, shown.bmi);
  text.fixed(record.boneMass, shown.boneMass);
  text.fixed(record.musclePercent, shown.musclePercent);
  text.fixed(record.waterPercent, shown.waterPercent);
  text.fixed(record.fatPercent, shown.fatPercent);
  text.fixed(record.subcutaneousFatPercent, shown.subcutaneousFatPercent);
  text.fixed(record.proteinPercent, shown.proteinPercent);
  text.integer(record.visceralFatLevel, shown.visceralFatLevel);
  text.signedInteger(record.bmr, shown.bmr);
  text.integer(record.bodyAge, shown.bodyAge);
  text.signedFixed(record.standardWeight, shown.standardWeight);
  text.signedFixed(record.weightDifference, shown.weightDifference);
  text.fixed(record.fatMass, shown.fatMass);
  text.fixed(record.leanBodyMass, shown.leanBodyMass);
  text.fixed(record.muscleMass, shown.muscleMass);
  text.fixed(record.proteinMass, shown.proteinMass);
}

#if defined(CORVANE_PACKED_TEXTS)
// Whether the packed writer takes every text of the record, as writeTexts calls it: checked
// once here, so that no field checks its own range or, where it cannot be negative, its sign.
// Every record the model makes passes but those with a bmi of 819.2 or more (heights under
// 17 cm), which take the spelled path. ORs of the values, not one comparison each, and no
// vector loads: the values were just stored one by one, and a wider load of them could not
// be forwarded from those stores, holding up the whole call.
bool packedFits(const ShownValues& v) {
  const auto bits = [](auto value) { return static_cast<std::uint32_t>(countOf(value)); };
  const std::uint32_t positive =
      bits(v.bmi) | bits(v.boneMass) | bits(v.musclePercent) | bits(v.waterPercent) |
      bits(v.fatPercent) | bits(v.subcutaneousFatPercent) | bits(v.proteinPercent) |
      bits(v.visceralFatLevel) | bits(v.bodyAge) | bits(v.fatMass) | bits(v.leanBodyMass) |
      bits(v.muscleMass) | bits(v.proteinMass);
  const std::uint32_t shifted = (bits(v.bmr) + kPackedBound) |
                                (bits(v.standardWeight) + kPackedBound) |
                                (bits(v.weightDifference) + kPackedBound);
  return (positive | shifted >> 1) < kPackedBound;
}
#endif

}  // namespace

void evaluateBodyComposition(BodyfatResults& record, double weight, std::int32_t height,
                             std::int32_t age, std::int32_t adc, std::int32_t sex) {
  const ShownValues shown = evaluateShownValues(weight, height, age, adc, sex);
  // Read once: the thread's numeric locale cannot change during the call.
  const DecimalSeparator separator = decimalSeparator();
#if defined(CORVANE_PACKED_TEXTS)
  if (separator.length == 1 && packedFits(shown)) {
    writeTexts(record, shown, PackedTexts<1>(separator.bytes));
  } else if (separator.length == 2 && packedFits(shown)) {
    writeTexts(record, shown, PackedTexts<2>(separator.bytes));
  } else {
    writeTexts(record, shown, SpelledTexts(separator));
  }
#else
  writeTexts(record, shown, SpelledTexts(separator));
#endif

  record.obesityLevel = shown.obesityLevel;
  record.weight = weight;
  record.height = static_cast<double>(height);
  record.age = age;
  record.adc = adc;
  record.sex = sex;
}

}  // namespace corvane
