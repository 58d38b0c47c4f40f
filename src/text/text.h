// SPDX-License-Identifier: MIT
// text.h - a value's text into a caller's char buffer: fixedText ("%f" of a count of tenths)
// and integerText, NUL-terminated, with no heap, no exceptions and no C++ runtime.
#ifndef CORVANE_TEXT_TEXT_H
#define CORVANE_TEXT_TEXT_H

#include <cstddef>
#include <cstdint>

#include "model/reductions.h"
#include "text/digits.h"
#include "text/separator.h"

namespace corvane {

// The bytes of a slot: every text of any 32-bit value with a separator of up to
// kMaxSeparator bytes ("-214748364.800000" is 16 bytes besides the separator), its NUL, and
// the overrun of the 8-byte stores the fast path writes with.
constexpr std::size_t kTextSlot = 32;
constexpr std::size_t kMaxSeparator = kTextSlot - 17;

// The separator texts use: the thread's, or "." when asked or when it is longer than
// kMaxSeparator bytes (no locale's is: a UTF-8 character has at most 4), so a text always
// fits its slot.
DecimalSeparator textSeparator(bool point);

// The length of a text, without its NUL.
std::size_t fixedLength(Tenths value, const DecimalSeparator& separator);
std::size_t integerLength(std::int32_t n);

// Writes the text and its NUL into out, which holds at least the length + 1 bytes, byte by
// byte, with any separator. Returns the length.
std::size_t spellFixed(char* out, Tenths value, const DecimalSeparator& separator);
std::size_t spellInteger(char* out, std::int32_t n);

// Writes texts into slots of kTextSlot bytes. The bytes after the NUL that it writes are 0,
// so a slot that was zeroed holds nothing but the text and zeros. The separator's part of
// every fixed text is made once, when the writer is.
class SlotWriter {
 public:
  explicit SlotWriter(const DecimalSeparator& separator) noexcept;

  std::size_t fixed(char* slot, Tenths value) const;
  static std::size_t integer(char* slot, std::int32_t n);

 private:
  DecimalSeparator separator_;
  std::uint64_t tail_ = 0;  // the packed separator and zeros; 0: byte by byte
  unsigned tenthShift_ = 0;
};

inline SlotWriter::SlotWriter(const DecimalSeparator& separator) noexcept : separator_(separator) {
#if defined(CORVANE_PACKED_TEXTS)
  tail_ = text_detail::packedTail(separator.bytes, separator.length);
  tenthShift_ = static_cast<unsigned>(8 * separator.length);
#endif
}

// Overlapping 8-byte stores, as the record's writer does: '-', the digits from the sign on,
// the tail from the digits' end on. The digits' high bytes and, with a one-byte separator,
// the tail's eighth byte are 0: the terminator comes with the stores.
inline std::size_t SlotWriter::fixed(char* slot, Tenths value) const {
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

inline std::size_t SlotWriter::integer(char* slot, std::int32_t n) {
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

#endif  // CORVANE_TEXT_TEXT_H
