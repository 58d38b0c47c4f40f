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

// Every text of a record in the packed form, each handed to put(r, text) in the field
// table's order: the record's writer stores it into its slot, the row writer after the last.
template <std::size_t kSeparator, typename Put>
CORVANE_TEXT_INLINE void packedTexts(const std::int32_t* v, const char* separator, Put put) {
  const PackedWriter<kSeparator> text(separator);
  const auto positive = [&](std::size_t r) { put(r, text.fixed(static_cast<std::uint32_t>(v[r]), 0)); };
  const auto any = [&](std::size_t r) {
    put(r, text.fixed(text_detail::magnitude(v[r]), v[r] < 0 ? 1u : 0u));
  };
  for (std::size_t r = CORVANE_BMI; r <= CORVANE_PROTEIN_PERCENT; ++r) positive(r);
  put(CORVANE_VISCERAL_FAT_LEVEL,
      PackedWriter<kSeparator>::integer(static_cast<std::uint32_t>(v[CORVANE_VISCERAL_FAT_LEVEL]), 0));
  const std::int32_t bmr = v[CORVANE_BMR];
  put(CORVANE_BMR, PackedWriter<kSeparator>::integer(text_detail::magnitude(bmr), bmr < 0 ? 1u : 0u));
  put(CORVANE_BODY_AGE,
      PackedWriter<kSeparator>::integer(static_cast<std::uint32_t>(v[CORVANE_BODY_AGE]), 0));
  any(CORVANE_STANDARD_WEIGHT);
  any(CORVANE_WEIGHT_DIFFERENCE);
  for (std::size_t r = CORVANE_FAT_MASS; r <= CORVANE_PROTEIN_MASS; ++r) positive(r);
}

template <std::size_t kSeparator>
void packedRecordTexts(corvane_record& out, const char* separator) {
  packedTexts<kSeparator>(out.value, separator,
                          [&](std::size_t r, const auto& text) { text.store(zeroedSlot(out, r)); });
}

// A packed text takes at most 12 bytes (sign, three digits, two separator bytes, six
// digits) and its stores reach no further; a row of them with delimiters at most this many.
constexpr std::size_t kPackedRow = kResultCount * 13;

// Each text's stores end within the next text or the delimiter after it, so nothing is
// written past the row.
template <std::size_t kSeparator>
std::size_t packedRow(const std::int32_t* values, const char* separator, char delimiter,
                      char* out) {
  char* at = out;
  packedTexts<kSeparator>(values, separator, [&](std::size_t, const auto& text) {
    text.store(at);
    at += text.length;
    *at++ = delimiter;
  });
  return static_cast<std::size_t>(at - out);
}
#endif

void writeRecord(corvane_record& out, const ShownValues& shown, const DecimalSeparator& separator,
                 double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                 std::int32_t sex) {
  shownCounts(shown, out.value);
#if defined(CORVANE_PACKED_TEXTS)
  if (separator.length == 1 && packedFits(out.value)) {
    packedRecordTexts<1>(out, separator.bytes);
  } else if (separator.length == 2 && packedFits(out.value)) {
    packedRecordTexts<2>(out, separator.bytes);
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

bool csvSpecial(char c, char delimiter) {
  return c == delimiter || c == '"' || c == '\n' || c == '\r';
}

// Any row, text by text through a slot, quoted where asked and needed. out holds
// CORVANE_ROW_SIZE bytes.
std::size_t spelledRow(const std::int32_t* values, const DecimalSeparator& separator, bool quote,
                       char delimiter, char* out) {
  const SlotWriter text(separator);
  char* at = out;
  for (std::size_t r = 0; r < kResultCount; ++r) {
    char slot[kTextSlot];
    const std::size_t n = kResults[r].scale == 1 ? SlotWriter::integer(slot, values[r])
                                                 : text.fixed(slot, Tenths{values[r]});
    bool quoted = false;
    for (std::size_t i = 0; quote && i < n; ++i) quoted = quoted || csvSpecial(slot[i], delimiter);
    if (quoted) {
      *at++ = '"';
      for (std::size_t i = 0; i < n; ++i) {
        if (slot[i] == '"') *at++ = '"';
        *at++ = slot[i];
      }
      *at++ = '"';
    } else {
      std::memcpy(at, slot, n);
      at += n;
    }
    *at++ = delimiter;
  }
  return static_cast<std::size_t>(at - out);
}

// Whether a row's texts can need quotes: only through a byte of the separator, or a
// delimiter that is a digit or '-'.
bool rowMayNeedQuotes(const DecimalSeparator& separator, char delimiter) {
  if ((delimiter >= '0' && delimiter <= '9') || delimiter == '-') return true;
  for (std::size_t i = 0; i < separator.length; ++i) {
    if (csvSpecial(separator.bytes[i], delimiter)) return true;
  }
  return false;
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

CORVANE_C_API size_t CORVANE_C_CALL corvane_format_row(const int32_t* values, unsigned flags,
                                                       char delimiter, char* buffer, size_t size) {
  const DecimalSeparator separator = textSeparator((flags & CORVANE_POINT) != 0);
  const bool quote = (flags & CORVANE_QUOTE) != 0 && rowMayNeedQuotes(separator, delimiter);
#if defined(CORVANE_PACKED_TEXTS)
  if (!quote && size >= kPackedRow && packedFits(values)) {
    if (separator.length == 1) return packedRow<1>(values, separator.bytes, delimiter, buffer);
    if (separator.length == 2) return packedRow<2>(values, separator.bytes, delimiter, buffer);
  }
#endif
  char row[CORVANE_ROW_SIZE];
  const std::size_t length = spelledRow(values, separator, quote, delimiter, row);
  if (length <= size) std::memcpy(buffer, row, length);
  return length;
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_version(void) { return CORVANE_VERSION_STRING; }

CORVANE_C_API unsigned CORVANE_C_CALL corvane_version_number(void) {
  return CORVANE_VERSION_NUMBER;
}

}  // extern "C"
