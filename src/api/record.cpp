// SPDX-License-Identifier: MIT
// record.cpp - the shown values of one measurement written into the C++ record.
#include "api/record.h"

#include "api/text_forms.h"
#include "model/body_composition.h"

namespace corvane {

void evaluateBodyComposition(BodyfatResults& record, double weight, std::int32_t height,
                             std::int32_t age, std::int32_t adc, std::int32_t sex) {
  const ShownValues shown = evaluateShownValues(weight, height, age, adc, sex);
  // Read once: the thread's numeric locale cannot change during the call.
  const TextWriter text(decimalSeparator());
  text.fixed(record.bmi, shown.bmi);
  text.fixed(record.boneMass, shown.boneMass);
  text.fixed(record.musclePercent, shown.musclePercent);
  text.fixed(record.waterPercent, shown.waterPercent);
  text.fixed(record.fatPercent, shown.fatPercent);
  text.fixed(record.subcutaneousFatPercent, shown.subcutaneousFatPercent);
  text.fixed(record.proteinPercent, shown.proteinPercent);
  TextWriter::integer(record.visceralFatLevel, shown.visceralFatLevel);
  TextWriter::integer(record.bmr, shown.bmr);
  TextWriter::integer(record.bodyAge, shown.bodyAge);
  text.fixed(record.standardWeight, shown.standardWeight);
  text.fixed(record.weightDifference, shown.weightDifference);
  text.fixed(record.fatMass, shown.fatMass);
  text.fixed(record.leanBodyMass, shown.leanBodyMass);
  text.fixed(record.muscleMass, shown.muscleMass);
  text.fixed(record.proteinMass, shown.proteinMass);

  record.obesityLevel = shown.obesityLevel;
  record.weight = weight;
  record.height = static_cast<double>(height);
  record.age = age;
  record.adc = adc;
  record.sex = sex;
}

}  // namespace corvane
