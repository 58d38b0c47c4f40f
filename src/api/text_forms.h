// SPDX-License-Identifier: MIT
// text_forms.h - the C++ record's texts as std::strings, made by the text writer (text/).
#ifndef CORVANE_API_TEXT_FORMS_H
#define CORVANE_API_TEXT_FORMS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/inline.h"
#include "model/reductions.h"
#include "text/packed.h"
#include "text/separator.h"
#include "text/text.h"

namespace corvane {

// The bytes printf("%f") gives for value.value(), with the calling thread's numeric-locale
// decimal separator: sign, integer digits, separator, the tenths digit, "00000". Exact for any
// count, because a count of tenths below 2^31 prints with no rounding error at six decimals.
// No grouping: "%f" has none. The second form takes a separator read once for a whole record,
// of any length.
std::string fixedText(Tenths value);
std::string fixedText(Tenths value, const DecimalSeparator& separator);

// Decimal text of n: "-" when negative, no leading zeros or blanks.
std::string integerText(std::int32_t n);

// Byte by byte, any value and any separator: measured, then spelled into a string of that
// length. A text that fits the string's inline buffer allocates nothing; a longer one
// allocates once.
std::string spelledFixed(Tenths value, const DecimalSeparator& separator);
std::string spelledInteger(std::int32_t n);

namespace text_detail {

// The inline capacity of std::string: 15 in libstdc++ and MSVC's STL; in libc++ the object
// less its size byte and the terminator, 22 on 64-bit targets and 10 on 32-bit ones.
#if defined(_LIBCPP_VERSION)
constexpr std::size_t kShort = sizeof(std::string) - 2;
#else
constexpr std::size_t kShort = 15;
#endif
constexpr char kZeros[] = "0000000000000000000000";
static_assert(sizeof kZeros - 1 >= kShort, "kZeros must fill the inline buffer");

}  // namespace text_detail

// Whether a packed text is stored straight into a new string's inline buffer: its longest
// text is 12 bytes ("-819.100000" with a two-byte separator) and its stores end at byte 12.
// Not in 32-bit libc++, whose strings hold 10 bytes inline: there the text is stored into a
// slot first and the string made of it.
constexpr bool kStoredInString = text_detail::kShort >= 12;

namespace text_detail {

// The string is first made of kShort zeros, with the constant-length constructor, which
// inlines (one of any length calls memcpy), then cut to the text's length before any
// character is written: a char store may alias the string object, so cutting it afterwards
// would reload it and check the bound again.
template <class Text>
CORVANE_INLINE std::string storedInString(const Text& text) {
  std::string field(kZeros, kShort);
  field.erase(text.length);
  text.store(&field[0]);
  return field;
}

template <class Text>
CORVANE_INLINE std::string copiedFromSlot(const Text& text) {
  char slot[kTextSlot];
  text.store(slot);
  return std::string(slot, text.length);
}

}  // namespace text_detail

// A new string holding a packed text (a PackedFixed or a PackedInteger); nothing allocates.
// Each way in a function of its own: a second return statement, even a discarded one, keeps
// GCC from constructing the returned string in place, and then every text is moved once more.
template <class Text>
CORVANE_INLINE std::string packedString(const Text& text) {
  if constexpr (kStoredInString) {
    return text_detail::storedInString(text);
  } else {
    return text_detail::copiedFromSlot(text);
  }
}

}  // namespace corvane

#endif  // CORVANE_API_TEXT_FORMS_H
