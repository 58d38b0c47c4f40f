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

void evaluateBodyComposition(BodyfatResults& record, double weight, std::int32_t height,
                             std::int32_t age, std::int32_t adc, std::int32_t sexCode) {
  const Sex sex = static_cast<Sex>(sexCode);
  const double metres = heightMetres(height);
  const Tenths bmi = bodyMassIndex(weight, metres);
  const double bmiValue = bmi.value();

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
  std::int32_t visceralFat = fixed::visceralFat;
  std::int32_t metabolicRate = fixed::metabolicRate;
  std::int32_t shownBodyAge = age;
  if (age >= fixed::waterFrom) {
    subcutaneousFat = subcutaneousFatPercent(fat, sex);
    protein = proteinPercent(fat, water, bone, weight, sex);
    visceralFat = visceralFatLevel(weight, metres, age, adc, sex);
    metabolicRate = basalMetabolicRate(weight, metres, age, adc, sex);
    if (age >= fixed::bodyAgeFrom) shownBodyAge = bodyAge(bmiValue, age, sex);
  }

  // Fat is the one percentage that is rounded; every other one is truncated.
  const Tenths shownFat = roundToTenth(fat);
  const Tenths shownMuscle = truncateToTenth(muscle);
  const Tenths shownProtein = truncateToTenth(protein);
  // Read once: the thread's numeric locale cannot change during the call.
  const DecimalSeparator separator = decimalSeparator();
  writeFixedText(record.bmi, bmi, separator);
  writeFixedText(record.fatPercent, shownFat, separator);
  writeFixedText(record.boneMass, truncateToTenth(bone), separator);
  writeFixedText(record.musclePercent, shownMuscle, separator);
  writeFixedText(record.waterPercent, truncateToTenth(water), separator);
  writeFixedText(record.subcutaneousFatPercent, truncateToTenth(subcutaneousFat), separator);
  writeFixedText(record.proteinPercent, shownProtein, separator);
  writeIntegerText(record.visceralFatLevel, visceralFat);
  writeIntegerText(record.bmr, metabolicRate);
  writeIntegerText(record.bodyAge, shownBodyAge);

  const Tenths standard = standardWeight(height, sex);
  const double difference = weightDifference(weight, standard);
  const double deviation = weightDeviation(difference, standard);
  const Tenths fatMass = massFromPercent(weight, shownFat);
  writeFixedText(record.standardWeight, standard, separator);
  writeFixedText(record.weightDifference, roundToTenth(difference), separator);
  writeFixedText(record.fatMass, fatMass, separator);
  writeFixedText(record.leanBodyMass, leanBodyMass(weight, fatMass), separator);
  writeFixedText(record.muscleMass, massFromPercent(weight, shownMuscle), separator);
  writeFixedText(record.proteinMass, massFromPercent(weight, shownProtein), separator);

  record.obesityLevel = obesityLevel(deviation);
  record.weight = weight;
  record.height = static_cast<double>(height);
  record.age = age;
  record.adc = adc;
  record.sex = sexCode;
}

}  // namespace corvane
