// SPDX-License-Identifier: MIT
// text.cpp - the text forms into char buffers.
#include "text/text.h"

#include <cstring>

namespace corvane {

using text_detail::digitCount;
using text_detail::magnitude;
using text_detail::spellDigits;

DecimalSeparator textSeparator(bool point) {
  if (point) return kPoint;
  const DecimalSeparator separator = decimalSeparator();
  if (separator.length > kMaxSeparator) return kPoint;
  return separator;
}

std::size_t fixedLength(Tenths value, const DecimalSeparator& separator) {
  const std::size_t sign = value.count < 0 ? 1u : 0u;
  // The 6 is the tenths digit and the five zeros after it: -705 tenths gives 1 + 2 + 1 + 6 = 10
  // with a one-byte separator, "-70.500000".
  return sign + digitCount(magnitude(value.count) / 10) + separator.length + 6;
}

std::size_t integerLength(std::int32_t n) { return (n < 0 ? 1u : 0u) + digitCount(magnitude(n)); }

std::size_t spellFixed(char* out, Tenths value, const DecimalSeparator& separator) {
  const std::uint32_t tenths = magnitude(value.count);
  std::size_t at = value.count < 0 ? 1u : 0u;
  // Stored whatever the sign: for a nonnegative value the digits start at byte 0 and overwrite it.
  out[0] = '-';
  at += digitCount(tenths / 10);
  // spellDigits takes the end of the digits, not their start, so at moves past them first.
  spellDigits(out + at, tenths / 10);
  std::memcpy(out + at, separator.bytes, separator.length);
  at += separator.length;
  out[at++] = static_cast<char>('0' + tenths % 10);
  for (int i = 0; i < 5; ++i) out[at++] = '0';
  out[at] = '\0';
  return at;
}

std::size_t spellInteger(char* out, std::int32_t n) {
  const std::size_t length = integerLength(n);
  out[0] = '-';
  // For -42 the length is 3: the digits fill bytes 1 and 2, and the '-' stays.
  spellDigits(out + length, magnitude(n));
  out[length] = '\0';
  return length;
}

}  // namespace corvane
