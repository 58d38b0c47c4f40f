// SPDX-License-Identifier: MIT
// text_forms.cpp - fixedText and integerText without the printf family.
#include "api/text_forms.h"

namespace corvane {

std::string spelledText(bool negative, std::uint32_t whole, const DecimalSeparator* separator,
                        std::uint32_t tenth) {
  using text_detail::digitCount;
  using text_detail::kShort;
  using text_detail::kZeros;
  const std::size_t headLength = (negative ? 1 : 0) + digitCount(whole);
  const std::size_t length = headLength + (separator ? separator->length + 6 : 0);
  std::string text = length <= kShort ? std::string(kZeros, kShort) : std::string(length, '0');
  char* out = &text[0];
  if (negative) out[0] = '-';
  char* digit = out + headLength;
  do {
    *--digit = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (separator) {
    std::memcpy(out + headLength, separator->bytes, separator->length);
    out[headLength + separator->length] = static_cast<char>('0' + tenth);
  }
  text.erase(length);
  return text;
}

std::string fixedText(Tenths value) { return fixedText(value, decimalSeparator()); }

std::string fixedText(Tenths value, const DecimalSeparator& separator) {
  std::string text;
  TextWriter(separator).fixed(text, value);
  return text;
}

std::string integerText(std::int32_t n) {
  std::string text;
  TextWriter::integer(text, n);
  return text;
}

}  // namespace corvane
