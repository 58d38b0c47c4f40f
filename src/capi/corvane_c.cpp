// SPDX-License-Identifier: MIT
// corvane_c.cpp - the C front end: the record of corvane_c.h from the model, the field table
// and the text layer. Built without exceptions and RTTI; it needs no C++ runtime.
#include "corvane_c.h"

#include <cstring>

#include "corvane_version.h"
#include "model/body_composition.h"
#include "model/fields.h"
#include "text/text.h"

namespace corvane {
namespace {

static_assert(CORVANE_RESULT_COUNT == kResultCount, "one value and one text per result");
static_assert(CORVANE_TEXT_SIZE == kTextSlot, "a record text is one slot of the text writer");
static_assert(CORVANE_BAD_WEIGHT == badWeight && CORVANE_BAD_HEIGHT == badHeight &&
                  CORVANE_BAD_AGE == badAge && CORVANE_BAD_ADC == badAdc &&
                  CORVANE_BAD_SEX == badSex,
              "the status bits are the field table's");

bool knownResult(corvane_result result) { return static_cast<unsigned>(result) < kResultCount; }

// Each slot is zeroed just before its text is written, so the bytes after every NUL are 0
// and equal records compare equal byte for byte. One memset of the whole record would be a
// `rep stos`, whose start-up alone took a tenth of the call.
void writeRecord(corvane_record& out, const ShownValues& shown, const DecimalSeparator& separator,
                 double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                 std::int32_t sex) {
  shownCounts(shown, out.value);
  const SlotWriter text(separator);
  // In the field table's order: seven fixed texts, the three whole numbers, six fixed texts.
  for (std::size_t r = CORVANE_BMI; r <= CORVANE_PROTEIN_PERCENT; ++r) {
    std::memset(out.text[r], 0, kTextSlot);
    text.fixed(out.text[r], Tenths{out.value[r]});
  }
  for (std::size_t r = CORVANE_VISCERAL_FAT_LEVEL; r <= CORVANE_BODY_AGE; ++r) {
    std::memset(out.text[r], 0, kTextSlot);
    SlotWriter::integer(out.text[r], out.value[r]);
  }
  for (std::size_t r = CORVANE_STANDARD_WEIGHT; r <= CORVANE_PROTEIN_MASS; ++r) {
    std::memset(out.text[r], 0, kTextSlot);
    text.fixed(out.text[r], Tenths{out.value[r]});
  }
  out.obesity_level = shown.obesityLevel;
  out.reserved0 = 0;
  out.weight = weight;
  out.height = static_cast<double>(height);
  out.age = age;
  out.adc = adc;
  out.sex = sex;
  out.reserved1 = 0;
}

}  // namespace
}  // namespace corvane

using namespace corvane;

extern "C" {

CORVANE_C_API unsigned CORVANE_C_CALL corvane_compute(double weight, int32_t height, int32_t age,
                                                      int32_t adc, int32_t sex, unsigned flags,
                                                      corvane_record* out) {
  const unsigned status = rejectedInputs(weight, height, age, adc, sex);
  if (out == nullptr) return status;
  if (status != 0) {
    std::memset(out, 0, sizeof *out);
    return status;
  }
  const ShownValues shown = evaluateShownValues(weight, height, age, adc, sex);
  writeRecord(*out, shown, textSeparator((flags & CORVANE_POINT) != 0), weight, height, age, adc,
              sex);
  return 0;
}

CORVANE_C_API size_t CORVANE_C_CALL corvane_compute_many(size_t n, const double* weight,
                                                         const int32_t* height, const int32_t* age,
                                                         const int32_t* adc, const int32_t* sex,
                                                         unsigned flags, int32_t* values,
                                                         int32_t* obesity_level, unsigned* status) {
  (void)flags;  // no texts, so no separator
  std::size_t computed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned bits = rejectedInputs(weight[i], height[i], age[i], adc[i], sex[i]);
    std::int32_t* row = values ? values + i * kResultCount : nullptr;
    std::int32_t level = 0;
    if (bits == 0) {
      const ShownValues shown = evaluateShownValues(weight[i], height[i], age[i], adc[i], sex[i]);
      if (row) shownCounts(shown, row);
      level = shown.obesityLevel;
      ++computed;
    } else if (row) {
      std::memset(row, 0, kResultCount * sizeof *row);
    }
    if (obesity_level) obesity_level[i] = level;
    if (status) status[i] = bits;
  }
  return computed;
}

CORVANE_C_API size_t CORVANE_C_CALL corvane_format(enum corvane_result result, int32_t value,
                                                   unsigned flags, char* buffer, size_t size) {
  if (!knownResult(result)) {
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  const bool whole = kResults[result].scale == 1;
  const DecimalSeparator separator = textSeparator((flags & CORVANE_POINT) != 0);
  const std::size_t length = whole ? integerLength(value) : fixedLength(Tenths{value}, separator);
  if (size <= length) {
    if (size > 0) buffer[0] = '\0';
    return length;
  }
  return whole ? spellInteger(buffer, value) : spellFixed(buffer, Tenths{value}, separator);
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_result_name(enum corvane_result result) {
  return knownResult(result) ? kResults[result].name : nullptr;
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_result_unit(enum corvane_result result) {
  return knownResult(result) ? kResults[result].unit : nullptr;
}

CORVANE_C_API int CORVANE_C_CALL corvane_result_scale(enum corvane_result result) {
  return knownResult(result) ? kResults[result].scale : 0;
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_version(void) { return CORVANE_VERSION_STRING; }

CORVANE_C_API unsigned CORVANE_C_CALL corvane_version_number(void) {
  return CORVANE_VERSION_NUMBER;
}

}  // extern "C"
