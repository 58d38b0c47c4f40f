// SPDX-License-Identifier: MIT
// text.cpp - the text forms into char buffers.
#include "text/text.h"

#include <cstring>

#include "text/digits.h"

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
  return sign + digitCount(magnitude(value.count) / 10) + separator.length + 6;
}

std::size_t integerLength(std::int32_t n) { return (n < 0 ? 1u : 0u) + digitCount(magnitude(n)); }

std::size_t spellFixed(char* out, Tenths value, const DecimalSeparator& separator) {
  const std::uint32_t tenths = magnitude(value.count);
  std::size_t at = value.count < 0 ? 1u : 0u;
  out[0] = '-';
  at += digitCount(tenths / 10);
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
  spellDigits(out + length, magnitude(n));
  out[length] = '\0';
  return length;
}

SlotWriter::SlotWriter(const DecimalSeparator& separator) noexcept : separator_(separator) {
#if defined(CORVANE_PACKED_TEXTS)
  tail_ = text_detail::packedTail(separator.bytes, separator.length);
  tenthShift_ = static_cast<unsigned>(8 * separator.length);
#endif
}

// Overlapping 8-byte stores, as the record's writer does: '-', the digits from the sign on,
// the tail from the digits' end on. The digits' high bytes and, with a one-byte separator,
// the tail's eighth byte are 0: the terminator comes with the stores.
std::size_t SlotWriter::fixed(char* slot, Tenths value) const {
#if defined(CORVANE_PACKED_TEXTS)
  using namespace text_detail;
  const std::uint32_t tenths = magnitude(value.count);
  if (tail_ != 0 && tenths < 1000000000) {
    const Digits digits = asciiDigits(tenths / 10);
    const std::size_t sign = value.count < 0 ? 1u : 0u;
    const std::size_t head = sign + digits.length;
    slot[0] = '-';
    store8(slot + sign, digits.bytes);
    store8(slot + head, tail_ + (std::uint64_t{tenths % 10} << tenthShift_));
    const std::size_t length = head + separator_.length + 6;
    slot[length] = '\0';
    return length;
  }
#endif
  return spellFixed(slot, value, separator_);
}

std::size_t SlotWriter::integer(char* slot, std::int32_t n) {
#if defined(CORVANE_PACKED_TEXTS)
  using namespace text_detail;
  const std::uint32_t u = magnitude(n);
  if (u < 100000000) {
    const Digits digits = asciiDigits(u);
    const std::size_t sign = n < 0 ? 1u : 0u;
    slot[0] = '-';
    store8(slot + sign, digits.bytes);
    return sign + digits.length;
  }
#endif
  return spellInteger(slot, n);
}

}  // namespace corvane
