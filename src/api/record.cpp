// SPDX-License-Identifier: MIT
// record.cpp - the shown values of one measurement written into the C++ record.
#include "api/record.h"

#include "api/text_forms.h"
#include "model/body_composition.h"

namespace corvane {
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
  const auto bits = [](std::int32_t n) { return static_cast<std::uint32_t>(n); };
  const std::uint32_t positive =
      bits(v.bmi.count) | bits(v.boneMass.count) | bits(v.musclePercent.count) |
      bits(v.waterPercent.count) | bits(v.fatPercent.count) |
      bits(v.subcutaneousFatPercent.count) | bits(v.proteinPercent.count) |
      bits(v.visceralFatLevel) | bits(v.bodyAge) | bits(v.fatMass.count) |
      bits(v.leanBodyMass.count) | bits(v.muscleMass.count) | bits(v.proteinMass.count);
  const std::uint32_t shifted = (bits(v.bmr) + kPackedBound) |
                                (bits(v.standardWeight.count) + kPackedBound) |
                                (bits(v.weightDifference.count) + kPackedBound);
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
  if (kPackedTexts && separator.length == 1 && packedFits(shown)) {
    writeTexts(record, shown, PackedTexts<1>(separator.bytes));
  } else if (kPackedTexts && separator.length == 2 && packedFits(shown)) {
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
