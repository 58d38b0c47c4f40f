// SPDX-License-Identifier: MIT
// record.cpp - the shown values of one measurement made into a new C++ record.
#include "api/record.h"

#include <string>
#include <utility>

#include "api/text_forms.h"
#include "model/body_composition.h"
#include "model/fields.h"
#include "text/record_texts.h"

namespace corvane {
namespace {

// The texts of a record whose values all fit the packed form.
template <std::size_t kSeparator>
class PackedStrings {
 public:
  PackedStrings(const std::int32_t* values, const char* separator) noexcept
      : texts_(values, separator) {}

  template <std::size_t r>
  CORVANE_INLINE std::string text() const {
    return packedString(texts_.template text<r>());
  }

 private:
  RecordTexts<kSeparator> texts_;
};

// Any record, with any separator: byte by byte.
class SpelledStrings {
 public:
  SpelledStrings(const std::int32_t* values, const DecimalSeparator& separator) noexcept
      : values_(values), separator_(separator) {}

  template <std::size_t r>
  std::string text() const {
    if (kTextForms[r].whole) return spelledInteger(values_[r]);
    return spelledFixed(Tenths{values_[r]}, separator_);
  }

 private:
  const std::int32_t* values_;
  DecimalSeparator separator_;
};

// The record is made at once, each text constructed in its field from the writer: the sixteen
// strings are the record's first members, in the field table's order. If a text's allocation
// throws, the fields made so far are destroyed and the record freed. Flattened, so that the
// strings' constructors inline at -O2 too (model/inline.h).
template <class Strings, std::size_t... r>
CORVANE_FLATTEN BodyfatResults* makeRecord(const Strings& strings, std::int32_t obesityLevel,
                                           double weight, std::int32_t height, std::int32_t age,
                                           std::int32_t adc, std::int32_t sex,
                                           std::index_sequence<r...>) {
  return new BodyfatResults{strings.template text<r>()...,
                            obesityLevel,
                            weight,
                            static_cast<double>(height),
                            age,
                            adc,
                            sex};
}

template <class Strings>
BodyfatResults* makeRecord(const Strings& strings, std::int32_t obesityLevel, double weight,
                           std::int32_t height, std::int32_t age, std::int32_t adc,
                           std::int32_t sex) {
  return makeRecord(strings, obesityLevel, weight, height, age, adc, sex,
                    std::make_index_sequence<kResultCount>());
}

}  // namespace

BodyfatResults* newRecord(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                          std::int32_t sex) {
  const ShownValues shown = evaluateShownValues(weight, height, age, adc, sex);
  std::int32_t values[kResultCount];
  shownCounts(shown, values);
  // Read once: the thread's numeric locale cannot change during the call.
  const DecimalSeparator separator = decimalSeparator();
  const std::int32_t level = shown.obesityLevel;
  if (separator.length == 1 && packedFits(values)) {
    return makeRecord(PackedStrings<1>(values, separator.bytes), level, weight, height, age, adc,
                      sex);
  }
  if (separator.length == 2 && packedFits(values)) {
    return makeRecord(PackedStrings<2>(values, separator.bytes), level, weight, height, age, adc,
                      sex);
  }
  return makeRecord(SpelledStrings(values, separator), level, weight, height, age, adc, sex);
}

}  // namespace corvane
