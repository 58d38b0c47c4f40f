// SPDX-License-Identifier: MIT
// text.h - a value's text into a caller's char buffer, the one writer of every text the
// library makes: the C record's slots, corvane_format, corvane_format_row and the C++
// record's strings. fixedText is "%f" of a count of tenths, integerText a whole number; both
// NUL-terminated, with no heap, no exceptions and no C++ runtime.
#ifndef CORVANE_TEXT_TEXT_H
#define CORVANE_TEXT_TEXT_H

#include <cstddef>
#include <cstdint>

#include "model/inline.h"
#include "model/reductions.h"
#include "text/digits.h"
#include "text/packed.h"
#include "text/separator.h"

namespace corvane {

// The bytes of a slot: every text of any 32-bit value with a separator of up to
// kMaxSeparator bytes ("-214748364.800000" is 16 bytes besides the separator), its NUL, and
// the overrun of the 8-byte stores the packed form writes with.
constexpr std::size_t kTextSlot = 32;
constexpr std::size_t kMaxSeparator = kTextSlot - 17;

// The separator the C interface's texts use: the thread's, or "." when asked or when it is
// longer than kMaxSeparator bytes (no locale's is: a UTF-8 character has at most 4), so a text
// always fits its slot.
DecimalSeparator textSeparator(bool point);

// The length of a text, without its NUL.
std::size_t fixedLength(Tenths value, const DecimalSeparator& separator);
std::size_t integerLength(std::int32_t n);

// Writes the text and its NUL into out, which holds at least the length + 1 bytes, byte by
// byte, with any separator and any value; nothing after the NUL. Returns the length.
std::size_t spellFixed(char* out, Tenths value, const DecimalSeparator& separator);
std::size_t spellInteger(char* out, std::int32_t n);

// Writes one text and its NUL into slot, which holds kTextSlot bytes: packed where the value
// and the separator allow it, else spelled. The bytes it writes after the NUL are 0, so a slot
// that was zeroed holds nothing but the text and zeros. Returns the length.
CORVANE_INLINE std::size_t slotFixed(char* slot, Tenths value, const DecimalSeparator& separator) {
  const std::size_t sign = value.count < 0 ? 1u : 0u;
  if (packedFits(value.count, true) && (separator.length == 1 || separator.length == 2)) {
    const std::uint32_t tenths = text_detail::magnitude(value.count);
    const PackedFixed text = separator.length == 1
                                 ? PackedWriter<1>(separator.bytes).fixed(tenths, sign)
                                 : PackedWriter<2>(separator.bytes).fixed(tenths, sign);
    text.store(slot);
    slot[text.length] = '\0';
    return text.length;
  }
  return spellFixed(slot, value, separator);
}

CORVANE_INLINE std::size_t slotInteger(char* slot, std::int32_t n) {
  if (packedFits(n, true)) {
    const PackedInteger text = packedInteger(text_detail::magnitude(n), n < 0 ? 1u : 0u);
    text.store(slot);
    return text.length;
  }
  return spellInteger(slot, n);
}

}  // namespace corvane

#endif  // CORVANE_TEXT_TEXT_H
