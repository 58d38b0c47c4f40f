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

void SpelledTexts::fixed(std::string& field, Tenths value) const {
  const std::uint32_t tenths = text_detail::magnitude(value.count);
  field = spelledText(value.count < 0, tenths / 10, &separator_, tenths % 10);
}

void SpelledTexts::integer(std::string& field, std::int32_t n) {
  field = spelledText(n < 0, text_detail::magnitude(n), nullptr, 0);
}

std::string fixedText(Tenths value) { return fixedText(value, decimalSeparator()); }

// One text through the record's own writers, so that their tests reach both.
std::string fixedText(Tenths value, const DecimalSeparator& separator) {
  std::string text;
#if defined(CORVANE_PACKED_TEXTS)
  if (kPackedTexts && separator.length == 1 && packedFits(value.count, true)) {
    const PackedTexts<1> packed(separator.bytes);
    value.count < 0 ? packed.signedFixed(text, value) : packed.fixed(text, value);
    return text;
  }
  if (kPackedTexts && separator.length == 2 && packedFits(value.count, true)) {
    const PackedTexts<2> packed(separator.bytes);
    value.count < 0 ? packed.signedFixed(text, value) : packed.fixed(text, value);
    return text;
  }
#endif
  SpelledTexts(separator).fixed(text, value);
  return text;
}

std::string integerText(std::int32_t n) {
  std::string text;
#if defined(CORVANE_PACKED_TEXTS)
  if (kPackedTexts && packedFits(n, true)) {
    n < 0 ? PackedTexts<1>::signedInteger(text, n) : PackedTexts<1>::integer(text, n);
    return text;
  }
#endif
  SpelledTexts::integer(text, n);
  return text;
}

}  // namespace corvane
