// SPDX-License-Identifier: MIT
// packed.h - the fast form of a value's text: a whole part from one table load, the tail of a
// fixed text from one register, a few stores, no branch on the number of digits and no check
// per text. The caller checks once, for a text or for a whole record, that the values fit.
#ifndef CORVANE_TEXT_PACKED_H
#define CORVANE_TEXT_PACKED_H

#include <cstddef>
#include <cstdint>

#include "model/inline.h"
#include "text/digits.h"

namespace corvane {

// The values the packed form takes: counts below kPackedBound (a whole part below 819.2, or
// 8192 for a whole number), and for a result that may be negative, counts from -kPackedBound
// on. Every record the model makes fits but those with a bmi of 819.2 or more (heights under
// 17 cm). A power of two, so that a record's values can be tested at once with ORs.
constexpr std::uint32_t kPackedBound = 8192;
inline bool packedFits(std::int32_t count, bool maybeNegative) {
  const std::uint32_t bits = static_cast<std::uint32_t>(count);
  return maybeNegative ? bits + kPackedBound < 2 * kPackedBound : bits < kPackedBound;
}

// A fixed text: '-' (overwritten unless negative), the whole digits from the sign on, then
// the tail (separator, tenths digit, "00000") from their end on, over the table's length
// byte. The stores end at the text's end, or with a one-byte separator on its terminator,
// which the tail's eighth byte is (with a two-byte one the caller provides the terminator);
// nothing is read back.
struct PackedFixed {
  std::uint32_t digits;
  std::uint64_t tail;
  std::size_t sign;
  std::size_t head;    // sign and whole digits
  std::size_t length;  // of the text

  CORVANE_INLINE void store(char* out) const {
    out[0] = '-';
    text_detail::store4(out + sign, digits);
    text_detail::store8(out + head, tail);
  }
};

// A whole number: '-', then its digits and zeros after them as one 8-byte store from the
// sign on, so the stores reach byte sign + 8 and the terminator comes with them.
struct PackedInteger {
  std::uint64_t text;
  std::size_t sign;
  std::size_t length;

  CORVANE_INLINE void store(char* out) const {
    out[0] = '-';
    text_detail::store8(out + sign, text);
  }
};

// The whole number n < kPackedBound, sign 1 when it is the magnitude of a negative one. The
// table holds n / 10 and the last digit follows it; below 10, n / 10 is 0 and gives no digit:
// arithmetic, not a branch, since the visceral fat level crosses 10 from call to call.
CORVANE_INLINE PackedInteger packedInteger(std::uint32_t n, std::size_t sign) {
  const std::uint32_t tens = n / 10;
  const std::uint32_t last = n - 10 * tens;
  const std::uint32_t digits = text_detail::kWholeNumbers.text[tens];
  const std::uint32_t count = ((digits >> 24) & 3) - (tens == 0 ? 1u : 0u);
  const std::uint64_t kept = digits & ((std::uint32_t{1} << (8 * count)) - 1);
  return {kept | std::uint64_t{'0' + last} << (8 * count), sign, sign + count + 1};
}

// The fixed texts with a separator of kSeparator bytes (1 or 2), the separator's part of
// every text made once, when the writer is. Values must fit (packedFits); magnitude and sign
// as the caller splits them, so that a result that cannot be negative skips the sign.
template <std::size_t kSeparator>
class PackedWriter {
  static_assert(kSeparator == 1 || kSeparator == 2, "one or two bytes");

 public:
  explicit PackedWriter(const char* separator) noexcept {
    std::uint64_t tail = static_cast<unsigned char>(separator[0]);
    if (kSeparator == 2) tail |= std::uint64_t{static_cast<unsigned char>(separator[1])} << 8;
    tail_ = tail | std::uint64_t{0x303030303030} << (8 * kSeparator);
  }

  CORVANE_INLINE PackedFixed fixed(std::uint32_t tenths, std::size_t sign) const {
    const std::uint32_t whole = tenths / 10;
    const std::uint32_t tenth = tenths - 10 * whole;
    const std::uint32_t digits = text_detail::kWholeNumbers.text[whole];
    // "& 3" shows the compiler what the table holds, so that it drops bound checks after it.
    const std::size_t head = sign + ((digits >> 24) & 3);
    return {digits, tail_ + (std::uint64_t{tenth} << (8 * kSeparator)), sign, head,
            head + kSeparator + 6};
  }

 private:
  std::uint64_t tail_;
};

}  // namespace corvane

#endif  // CORVANE_TEXT_PACKED_H
