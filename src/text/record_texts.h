// SPDX-License-Identifier: MIT
// record_texts.h - the sixteen texts of one record in the field table's order, in the packed
// form with one check for the whole record: what both front ends' records are written with.
#ifndef CORVANE_TEXT_RECORD_TEXTS_H
#define CORVANE_TEXT_RECORD_TEXTS_H

#include <cstddef>
#include <cstdint>
#include <utility>

#include "model/fields.h"
#include "model/inline.h"
#include "text/digits.h"
#include "text/packed.h"

namespace corvane {

// How each result is written, in the field table's order: a whole number (scale 1 in
// kResults) or a fixed text, and whether its value may be negative (kResults' mayBeNegative:
// the metabolic rate, the standard weight and the weight difference). The writers need both
// at compile time, which the table is not; a test holds them against it.
struct TextForm {
  bool whole;
  bool maybeNegative;
};

// clang-format off
constexpr TextForm kTextForms[kResultCount] = {
    {false, false},  // bmi
    {false, false},  // boneMass
    {false, false},  // musclePercent
    {false, false},  // waterPercent
    {false, false},  // fatPercent
    {false, false},  // subcutaneousFatPercent
    {false, false},  // proteinPercent
    {true, false},   // visceralFatLevel
    {true, true},    // bmr
    {true, false},   // bodyAge
    {false, true},   // standardWeight
    {false, true},   // weightDifference
    {false, false},  // fatMass
    {false, false},  // leanBodyMass
    {false, false},  // muscleMass
    {false, false},  // proteinMass
};
// clang-format on

namespace text_detail {

template <std::size_t... r>
CORVANE_INLINE bool recordFits(const std::int32_t* v, std::index_sequence<r...>) {
  const auto bits = [](std::int32_t n) { return static_cast<std::uint32_t>(n); };
  const std::uint32_t positive = (0u | ... | (kTextForms[r].maybeNegative ? 0u : bits(v[r])));
  const std::uint32_t shifted =
      (0u | ... | (kTextForms[r].maybeNegative ? bits(v[r]) + kPackedBound : 0u));
  return (positive | shifted >> 1) < kPackedBound;
}

}  // namespace text_detail

// Whether the packed form takes every text of a record, its values in the field table's
// order: checked once, so that no text checks its own range or, where it cannot be negative,
// its sign. Every record the model makes passes but those with a bmi of 819.2 or more
// (heights under 17 cm). ORs of the values, not one comparison each, and no vector loads: the
// values were just stored one by one, and a wider load of them could not be forwarded from
// those stores, holding up the whole call.
CORVANE_INLINE bool packedFits(const std::int32_t* values) {
  return text_detail::recordFits(values, std::make_index_sequence<kResultCount>());
}

// The packed texts of a record whose values fit (packedFits), with a separator of kSeparator
// bytes (1 or 2). Each text is a few registers until stored: text<r>() for one result, each()
// for all of them in order.
template <std::size_t kSeparator>
class RecordTexts {
 public:
  RecordTexts(const std::int32_t* values, const char* separator) noexcept
      : values_(values), fixed_(separator) {}

  // A PackedInteger or a PackedFixed, as kTextForms[r] says.
  template <std::size_t r>
  CORVANE_INLINE auto text() const {
    constexpr TextForm form = kTextForms[r];
    const std::int32_t v = values_[r];
    const std::uint32_t magnitude =
        form.maybeNegative ? text_detail::magnitude(v) : static_cast<std::uint32_t>(v);
    const std::size_t sign = form.maybeNegative && v < 0 ? 1u : 0u;
    if constexpr (form.whole) {
      return packedInteger(magnitude, sign);
    } else {
      return fixed_.fixed(magnitude, sign);
    }
  }

  // Hands every text to put(r, text), in the field table's order.
  template <class Put>
  CORVANE_INLINE void each(Put put) const {
    each(put, std::make_index_sequence<kResultCount>());
  }

 private:
  template <class Put, std::size_t... r>
  CORVANE_INLINE void each(Put& put, std::index_sequence<r...>) const {
    (put(r, text<r>()), ...);
  }

  const std::int32_t* values_;
  PackedWriter<kSeparator> fixed_;
};

}  // namespace corvane

#endif  // CORVANE_TEXT_RECORD_TEXTS_H
