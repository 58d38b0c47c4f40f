// SPDX-License-Identifier: MIT
// baseline.cpp - the library's model with its texts rendered through snprintf, or with none.
#include "baseline.h"

#include <cstdio>
#include <memory>
#include <string>

#include "api/entry.h"
#include "model/body_composition.h"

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

BodyfatResults* snprintfCall(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                             std::int32_t sex) {
  std::unique_ptr<BodyfatResults> record(new BodyfatResults);
  if (!inputsAccepted(weight, height, age, adc, sex)) return record.release();
  const ShownValues v = evaluateShownValues(weight, height, age, adc, sex);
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
                              std::int32_t adc, std::int32_t sex, ShownValues& values) {
  std::unique_ptr<BodyfatResults> record(new BodyfatResults);
  if (!inputsAccepted(weight, height, age, adc, sex)) return record.release();
  values = evaluateShownValues(weight, height, age, adc, sex);
  writeNumbers(*record, values.obesityLevel, weight, height, age, adc, sex);
  return record.release();
}

}  // namespace corvane::bench
