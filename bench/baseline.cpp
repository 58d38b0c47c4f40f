// baseline.cpp - the model's arithmetic replayed outside the library, with snprintf texts or none.
#include "baseline.h"

#include <cstdio>
#include <memory>
#include <string>

#include "api/entry.h"
#include "model/formulas.h"

namespace corvane::bench {
namespace {

std::string printfFixed(Tenths value) {
  const double x = value.value();
  const int length = std::snprintf(nullptr, 0, "%f", x);
  std::string text(static_cast<std::size_t>(length), '\0');
  // length + 1: the string's own terminator slot receives snprintf's '\0'.
  std::snprintf(&text[0], text.size() + 1, "%f", x);
  return text;
}

void writeNumbers(BodyfatResults& record, std::int32_t obesityLevel, double weight,
                  std::int32_t height, std::int32_t age, std::int32_t adc, std::int32_t sex) {
  record.obesityLevel = obesityLevel;
  record.weight = weight;
  record.height = static_cast<double>(height);
  record.age = age;
  record.adc = adc;
  record.sex = sex;
}

}  // namespace

ModelValues evaluateValues(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                           std::int32_t sexCode) {
  // Mirrors evaluateBodyComposition; main() checks that both give the same record.
  const Sex sex = static_cast<Sex>(sexCode);
  const double metres = heightMetres(height);
  ModelValues v{};
  v.bmi = bodyMassIndex(weight, metres);
  const double bmiValue = v.bmi.value();
  double bone = 1, muscle = 5, fat = 5, water = 60, subcutaneousFat = 10, protein = 10;
  v.visceralFatLevel = 1;
  v.bmr = 0;
  v.bodyAge = age;
  if (age >= 10) {
    bone = boneMass(weight, metres, adc, age, sex);
    muscle = musclePercent(weight, metres, adc, age, sex);
  }
  if (age >= 5) water = waterPercent(bmiValue, adc, age, sex);
  if (age >= 10) fat = fatPercent(bmiValue, adc, age, sex);
  if (age >= 5) {
    subcutaneousFat = subcutaneousFatPercent(fat, sex);
    protein = proteinPercent(fat, water, bone, weight, sex);
    v.visceralFatLevel = visceralFatLevel(weight, metres, age, adc, sex);
    v.bmr = basalMetabolicRate(weight, metres, age, adc, sex);
    if (age >= 18) v.bodyAge = bodyAge(bmiValue, age, sex);
  }
  v.fatPercent = roundToTenth(fat);
  v.boneMass = truncateToTenth(bone);
  v.musclePercent = truncateToTenth(muscle);
  v.waterPercent = truncateToTenth(water);
  v.subcutaneousFatPercent = truncateToTenth(subcutaneousFat);
  v.proteinPercent = truncateToTenth(protein);

  v.standardWeight = standardWeight(height, sex);
  const double difference = weightDifference(weight, v.standardWeight);
  const double deviation = weightDeviation(difference, v.standardWeight);
  v.weightDifference = roundToTenth(difference);
  v.fatMass = massFromPercent(weight, v.fatPercent);
  v.leanBodyMass = leanBodyMass(weight, v.fatMass);
  v.muscleMass = massFromPercent(weight, v.musclePercent);
  v.proteinMass = massFromPercent(weight, v.proteinPercent);
  v.obesityLevel = obesityLevel(deviation);
  return v;
}

BodyfatResults* snprintfCall(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                             std::int32_t sex) {
  std::unique_ptr<BodyfatResults> record(new BodyfatResults);
  if (!inputsAccepted(weight, height, age, adc, sex)) return record.release();
  const ModelValues v = evaluateValues(weight, height, age, adc, sex);
  BodyfatResults& r = *record;
  r.bmi = printfFixed(v.bmi);
  r.fatPercent = printfFixed(v.fatPercent);
  r.boneMass = printfFixed(v.boneMass);
  r.musclePercent = printfFixed(v.musclePercent);
  r.waterPercent = printfFixed(v.waterPercent);
  r.subcutaneousFatPercent = printfFixed(v.subcutaneousFatPercent);
  r.proteinPercent = printfFixed(v.proteinPercent);
  r.visceralFatLevel = std::to_string(v.visceralFatLevel);
  r.bmr = std::to_string(v.bmr);
  r.bodyAge = std::to_string(v.bodyAge);
  r.standardWeight = printfFixed(v.standardWeight);
  r.weightDifference = printfFixed(v.weightDifference);
  r.fatMass = printfFixed(v.fatMass);
  r.leanBodyMass = printfFixed(v.leanBodyMass);
  r.muscleMass = printfFixed(v.muscleMass);
  r.proteinMass = printfFixed(v.proteinMass);
  writeNumbers(r, v.obesityLevel, weight, height, age, adc, sex);
  return record.release();
}

BodyfatResults* modelOnlyCall(double weight, std::int32_t height, std::int32_t age,
                              std::int32_t adc, std::int32_t sex, ModelValues& values) {
  std::unique_ptr<BodyfatResults> record(new BodyfatResults);
  if (!inputsAccepted(weight, height, age, adc, sex)) return record.release();
  values = evaluateValues(weight, height, age, adc, sex);
  writeNumbers(*record, values.obesityLevel, weight, height, age, adc, sex);
  return record.release();
}

}  // namespace corvane::bench
