// SPDX-License-Identifier: MIT
// text_forms.cpp - fixedText and integerText through the record's own writers.
#include "api/text_forms.h"

namespace corvane {

std::string spelledFixed(Tenths value, const DecimalSeparator& separator) {
  std::string text(fixedLength(value, separator), '\0');
  // The string's own terminator receives the writer's NUL.
  spellFixed(&text[0], value, separator);
  return text;
}

std::string spelledInteger(std::int32_t n) {
  std::string text(integerLength(n), '\0');
  spellInteger(&text[0], n);
  return text;
}

std::string fixedText(Tenths value) { return fixedText(value, decimalSeparator()); }

// Packed where the record's writer would pack it, so that the tests of these reach both forms.
std::string fixedText(Tenths value, const DecimalSeparator& separator) {
  if (packedFits(value.count, true)) {
    const std::uint32_t tenths = text_detail::magnitude(value.count);
    const std::size_t sign = value.count < 0 ? 1u : 0u;
    if (separator.length == 1)
      return packedString(PackedWriter<1>(separator.bytes).fixed(tenths, sign));
    if (separator.length == 2)
      return packedString(PackedWriter<2>(separator.bytes).fixed(tenths, sign));
  }
  return spelledFixed(value, separator);
}

std::string integerText(std::int32_t n) {
  if (packedFits(n, true))
    return packedString(packedInteger(text_detail::magnitude(n), n < 0 ? 1u : 0u));
  return spelledInteger(n);
}

}  // namespace corvane
