// SPDX-License-Identifier: MIT
// baseline.cpp - the library's model with its texts made in other ways, or with none.
#include "baseline.h"

#include <cstdio>
#include <memory>
#include <string>

#include "api/entry.h"
#include "api/text_forms.h"
#include "model/body_composition.h"
#include "previous_writer.h"

namespace corvane::bench {
namespace {

// Formats in two passes: the first snprintf gets no buffer and only returns the character count,
// without the terminator, so the string is allocated once at its exact size. For 22.5 the count is
// 9, and the second pass writes "22.500000".
std::string twiceFixed(Tenths value) {
  const double x = value.value();
  const int length = std::snprintf(nullptr, 0, "%f", x);
  std::string text(static_cast<std::size_t>(length), '\0');
  // length + 1: the string's own terminator slot receives snprintf's '\0'.
  std::snprintf(&text[0], text.size() + 1, "%f", x);
  return text;
}

// One pass into the stack buffer. snprintf returns the length the whole text needs, even when it
// had to cut it, so the copy below relies on that text being at most 31 characters.
std::string onceFixed(Tenths value) {
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, "%f", value.value());
  return std::string(buffer, static_cast<std::size_t>(length));
}

// The record's sixteen texts in its order: fixed(field, value) for the counts of tenths,
// integer(field, n) for the three whole numbers.
template <class Fixed, class Integer>
void eachText(BodyfatResults& r, const ShownValues& v, Fixed fixed, Integer integer) {
  fixed(r.bmi, v.bmi);
  fixed(r.boneMass, v.boneMass);
  fixed(r.musclePercent, v.musclePercent);
  fixed(r.waterPercent, v.waterPercent);
  fixed(r.fatPercent, v.fatPercent);
  fixed(r.subcutaneousFatPercent, v.subcutaneousFatPercent);
  fixed(r.proteinPercent, v.proteinPercent);
  integer(r.visceralFatLevel, v.visceralFatLevel);
  integer(r.bmr, v.bmr);
  integer(r.bodyAge, v.bodyAge);
  fixed(r.standardWeight, v.standardWeight);
  fixed(r.weightDifference, v.weightDifference);
  fixed(r.fatMass, v.fatMass);
  fixed(r.leanBodyMass, v.leanBodyMass);
  fixed(r.muscleMass, v.muscleMass);
  fixed(r.proteinMass, v.proteinMass);
}

// The formatter is a template argument, so each instance calls it directly rather than through a
// run-time pointer. Each text is built as a temporary string and then move-assigned to its field.
template <std::string (*kFixed)(Tenths)>
void printfTexts(BodyfatResults& r, const ShownValues& v) {
  eachText(
      r, v, [](std::string& field, Tenths value) { field = kFixed(value); },
      [](std::string& field, std::int32_t n) { field = std::to_string(n); });
}

// The separator is looked up once per record and serves all thirteen tenths texts; the three whole
// numbers need none.
void previousTexts(BodyfatResults& r, const ShownValues& v) {
  const DecimalSeparator separator = decimalSeparator();
  const previous::TextWriter text({separator.bytes, separator.length});
  eachText(
      r, v, [&text](std::string& field, Tenths value) { text.fixed(field, value); },
      [](std::string& field, std::int32_t n) { previous::TextWriter::integer(field, n); });
}

// Shared by callWith and modelOnlyCall, so the numeric fields cost the same with and without
// texts.
void writeNumbers(BodyfatResults& record, std::int32_t obesityLevel, double weight,
                  std::int32_t height, std::int32_t age, std::int32_t adc, std::int32_t sex) {
  record.obesityLevel = obesityLevel;
  record.weight = weight;
  record.height = static_cast<double>(height);
  record.age = age;
  record.adc = adc;
  record.sex = sex;
}

// The library's own steps around the texts: the record first, the checks, the model, the
// texts, the numbers.
template <void (*kTexts)(BodyfatResults&, const ShownValues&)>
BodyfatResults* callWith(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                         std::int32_t sex) {
  // The unique_ptr frees the record if making a text throws; release() hands ownership to the
  // caller, who must delete it.
  std::unique_ptr<BodyfatResults> record(new BodyfatResults);
  if (!inputsAccepted(weight, height, age, adc, sex)) return record.release();
  const ShownValues v = evaluateShownValues(weight, height, age, adc, sex);
  kTexts(*record, v);
  writeNumbers(*record, v.obesityLevel, weight, height, age, adc, sex);
  return record.release();
}

}  // namespace

namespace previous {

// The sign comes separately because an unsigned whole part cannot carry it: -0.3 arrives as
// negative, 0 and 3, and becomes "-0.300000". A null separator gives a plain integer text. tenth
// must be 0 to 9, since it fills a single character.
std::string spelledText(bool negative, std::uint32_t whole, const Separator* separator,
                        std::uint32_t tenth) {
  std::size_t digitCount = 1;
  for (std::uint32_t u = whole; u >= 10; u /= 10) ++digitCount;
  const std::size_t headLength = (negative ? 1 : 0) + digitCount;
  // Six decimals follow the separator. For -12.3 with a one-byte separator: head 3, plus 1, plus
  // 6, makes 10.
  const std::size_t length = headLength + (separator ? separator->length + 6 : 0);
  // Filling with zeros first means the five decimals after the tenth need no writes of their own.
  std::string text = length <= kShort ? std::string(kZeros, kShort) : std::string(length, '0');
  char* out = &text[0];
  if (negative) out[0] = '-';
  char* digit = out + headLength;
  // Digits go in from the right, ending just after the sign; the do-while still writes one digit
  // when whole is 0.
  do {
    *--digit = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (separator) {
    std::memcpy(out + headLength, separator->bytes, separator->length);
    out[headLength + separator->length] = static_cast<char>('0' + tenth);
  }
  // Cuts a short text back from kShort characters to its real length; for a longer one this
  // removes nothing.
  text.erase(length);
  return text;
}

}  // namespace previous

BodyfatResults* snprintfTwiceCall(double weight, std::int32_t height, std::int32_t age,
                                  std::int32_t adc, std::int32_t sex) {
  return callWith<printfTexts<twiceFixed>>(weight, height, age, adc, sex);
}

BodyfatResults* snprintfOnceCall(double weight, std::int32_t height, std::int32_t age,
                                 std::int32_t adc, std::int32_t sex) {
  return callWith<printfTexts<onceFixed>>(weight, height, age, adc, sex);
}

BodyfatResults* previousWriterCall(double weight, std::int32_t height, std::int32_t age,
                                   std::int32_t adc, std::int32_t sex) {
  return callWith<previousTexts>(weight, height, age, adc, sex);
}

BodyfatResults* modelOnlyCall(double weight, std::int32_t height, std::int32_t age,
                              std::int32_t adc, std::int32_t sex, ShownValues& values) {
  std::unique_ptr<BodyfatResults> record(new BodyfatResults);
  // A rejected input returns before the assignment below, leaving the caller's values as they
  // were.
  if (!inputsAccepted(weight, height, age, adc, sex)) return record.release();
  values = evaluateShownValues(weight, height, age, adc, sex);
  writeNumbers(*record, values.obesityLevel, weight, height, age, adc, sex);
  return record.release();
}

}  // namespace corvane::bench
