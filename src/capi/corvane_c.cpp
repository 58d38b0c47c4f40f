// SPDX-License-Identifier: MIT
// corvane_c.cpp - the C front end: the record of corvane_c.h from the model, the field table
// and the text layer. Built without exceptions and RTTI; it needs no C++ runtime.
#include "corvane_c.h"

#include <cstring>

#include "batch/paths.h"
#include "corvane_version.h"
#include "model/body_composition.h"
#include "model/fields.h"
#include "text/record_texts.h"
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

// Any record, text by text, each packed where it fits.
void slotTexts(corvane_record& out, const DecimalSeparator& separator) {
  for (std::size_t r = 0; r < kResultCount; ++r) {
    char* slot = zeroedSlot(out, r);
    if (kTextForms[r].whole) {
      slotInteger(slot, out.value[r]);
    } else {
      slotFixed(slot, Tenths{out.value[r]}, separator);
    }
  }
}

template <std::size_t kSeparator>
void packedRecordTexts(corvane_record& out, const char* separator) {
  RecordTexts<kSeparator>(out.value, separator).each([&](std::size_t r, const auto& text) {
    text.store(zeroedSlot(out, r));
  });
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
  RecordTexts<kSeparator>(values, separator).each([&](std::size_t, const auto& text) {
    text.store(at);
    at += text.length;
    *at++ = delimiter;
  });
  return static_cast<std::size_t>(at - out);
}

void writeRecord(corvane_record& out, const ShownValues& shown, const DecimalSeparator& separator,
                 double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                 std::int32_t sex) {
  shownCounts(shown, out.value);
  if (separator.length == 1 && packedFits(out.value)) {
    packedRecordTexts<1>(out, separator.bytes);
  } else if (separator.length == 2 && packedFits(out.value)) {
    packedRecordTexts<2>(out, separator.bytes);
  } else {
    slotTexts(out, separator);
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

bool csvSpecial(char c, char delimiter) {
  return c == delimiter || c == '"' || c == '\n' || c == '\r';
}

// Any row, text by text through a slot, quoted where asked and needed. out holds
// CORVANE_ROW_SIZE bytes.
std::size_t slotRow(const std::int32_t* values, const DecimalSeparator& separator, bool quote,
                    char delimiter, char* out) {
  char* at = out;
  for (std::size_t r = 0; r < kResultCount; ++r) {
    char slot[kTextSlot];
    const std::size_t n = kTextForms[r].whole ? slotInteger(slot, values[r])
                                              : slotFixed(slot, Tenths{values[r]}, separator);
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
  if (n == 0) return 0;
  return batch::activePath().rows({weight, height, age, adc, sex},
                                  {values, obesity_level, status}, 0, n);
}

CORVANE_C_API size_t CORVANE_C_CALL corvane_compute_columns(size_t n, const double* weight,
                                                            const int32_t* height,
                                                            const int32_t* age, const int32_t* adc,
                                                            const int32_t* sex, unsigned flags,
                                                            double* const* results,
                                                            int8_t* obesity_level,
                                                            uint8_t* status) {
  (void)flags;
  if (n == 0) return 0;
  return batch::activePath().columns({weight, height, age, adc, sex},
                                     {results, obesity_level, status}, 0, n);
}

// Not declared in corvane_c.h: which batch path this process uses, for tests and benchmarks.
CORVANE_C_API const char* CORVANE_C_CALL corvane_internal_kernel(void) {
  return batch::activePathName();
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
  if (!quote && size >= kPackedRow && packedFits(values)) {
    if (separator.length == 1) return packedRow<1>(values, separator.bytes, delimiter, buffer);
    if (separator.length == 2) return packedRow<2>(values, separator.bytes, delimiter, buffer);
  }
  char row[CORVANE_ROW_SIZE];
  const std::size_t length = slotRow(values, separator, quote, delimiter, row);
  if (length <= size) std::memcpy(buffer, row, length);
  return length;
}

CORVANE_C_API const char* CORVANE_C_CALL corvane_version(void) { return CORVANE_VERSION_STRING; }

CORVANE_C_API unsigned CORVANE_C_CALL corvane_version_number(void) {
  return CORVANE_VERSION_NUMBER;
}

}  // extern "C"
