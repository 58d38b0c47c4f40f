// SPDX-License-Identifier: MIT
// corvane_c.cpp - the C front end: the record of corvane_c.h from the model, the field table
// and the text layer. Built without exceptions and RTTI; it needs no C++ runtime.
#include "corvane_c.h"

#include <cstring>

#include "corvane_version.h"
#include "model/body_composition.h"
#include "model/fields.h"
#include "text/packed.h"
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
char* zeroedSlot(corvane_record& out, std::size_t r) {
  std::memset(out.text[r], 0, kTextSlot);
  return out.text[r];
}

void spelledTexts(corvane_record& out, const DecimalSeparator& separator) {
  const SlotWriter text(separator);
  // In the field table's order: seven fixed texts, the three whole numbers, six fixed texts.
  for (std::size_t r = CORVANE_BMI; r <= CORVANE_PROTEIN_PERCENT; ++r)
    text.fixed(zeroedSlot(out, r), Tenths{out.value[r]});
  for (std::size_t r = CORVANE_VISCERAL_FAT_LEVEL; r <= CORVANE_BODY_AGE; ++r)
    SlotWriter::integer(zeroedSlot(out, r), out.value[r]);
  for (std::size_t r = CORVANE_STANDARD_WEIGHT; r <= CORVANE_PROTEIN_MASS; ++r)
    text.fixed(zeroedSlot(out, r), Tenths{out.value[r]});
}

#if defined(CORVANE_PACKED_TEXTS)
// Whether every text of the record takes the packed form, tested once for the record with
// ORs of its values: the metabolic rate, the standard weight and the weight difference may be
// negative, no other result can be.
bool packedFits(const std::int32_t* v) {
  const auto bits = [](std::int32_t n) { return static_cast<std::uint32_t>(n); };
  const std::uint32_t positive = bits(v[CORVANE_BMI]) | bits(v[CORVANE_BONE_MASS]) |
                                 bits(v[CORVANE_MUSCLE_PERCENT]) | bits(v[CORVANE_WATER_PERCENT]) |
                                 bits(v[CORVANE_FAT_PERCENT]) |
                                 bits(v[CORVANE_SUBCUTANEOUS_FAT_PERCENT]) |
                                 bits(v[CORVANE_PROTEIN_PERCENT]) |
                                 bits(v[CORVANE_VISCERAL_FAT_LEVEL]) | bits(v[CORVANE_BODY_AGE]) |
                                 bits(v[CORVANE_FAT_MASS]) | bits(v[CORVANE_LEAN_BODY_MASS]) |
                                 bits(v[CORVANE_MUSCLE_MASS]) | bits(v[CORVANE_PROTEIN_MASS]);
  const std::uint32_t shifted = (bits(v[CORVANE_BMR]) + kPackedBound) |
                                (bits(v[CORVANE_STANDARD_WEIGHT]) + kPackedBound) |
                                (bits(v[CORVANE_WEIGHT_DIFFERENCE]) + kPackedBound);
  return (positive | shifted >> 1) < kPackedBound;
}

template <std::size_t kSeparator>
void packedTexts(corvane_record& out, const char* separator) {
  const PackedWriter<kSeparator> text(separator);
  const auto positive = [&](std::size_t r) {
    text.fixed(static_cast<std::uint32_t>(out.value[r]), 0).store(zeroedSlot(out, r));
  };
  const auto any = [&](std::size_t r) {
    const std::int32_t n = out.value[r];
    text.fixed(text_detail::magnitude(n), n < 0 ? 1u : 0u).store(zeroedSlot(out, r));
  };
  for (std::size_t r = CORVANE_BMI; r <= CORVANE_PROTEIN_PERCENT; ++r) positive(r);
  PackedWriter<kSeparator>::integer(static_cast<std::uint32_t>(out.value[CORVANE_VISCERAL_FAT_LEVEL]), 0)
      .store(zeroedSlot(out, CORVANE_VISCERAL_FAT_LEVEL));
  const std::int32_t bmr = out.value[CORVANE_BMR];
  PackedWriter<kSeparator>::integer(text_detail::magnitude(bmr), bmr < 0 ? 1u : 0u)
      .store(zeroedSlot(out, CORVANE_BMR));
  PackedWriter<kSeparator>::integer(static_cast<std::uint32_t>(out.value[CORVANE_BODY_AGE]), 0)
      .store(zeroedSlot(out, CORVANE_BODY_AGE));
  any(CORVANE_STANDARD_WEIGHT);
  any(CORVANE_WEIGHT_DIFFERENCE);
  for (std::size_t r = CORVANE_FAT_MASS; r <= CORVANE_PROTEIN_MASS; ++r) positive(r);
}
#endif

void writeRecord(corvane_record& out, const ShownValues& shown, const DecimalSeparator& separator,
                 double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                 std::int32_t sex) {
  shownCounts(shown, out.value);
#if defined(CORVANE_PACKED_TEXTS)
  if (separator.length == 1 && packedFits(out.value)) {
    packedTexts<1>(out, separator.bytes);
  } else if (separator.length == 2 && packedFits(out.value)) {
    packedTexts<2>(out, separator.bytes);
  } else {
    spelledTexts(out, separator);
  }
#else
  spelledTexts(out, separator);
#endif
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
