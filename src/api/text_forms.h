// SPDX-License-Identifier: MIT
// text_forms.h - the two text forms of the record's results.
#ifndef CORVANE_API_TEXT_FORMS_H
#define CORVANE_API_TEXT_FORMS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "model/reductions.h"
#include "text/digits.h"
#include "text/packed.h"
#include "text/separator.h"

namespace corvane {

// The bytes printf("%f") gives for value.value(), with the calling thread's numeric-locale
// decimal separator: sign, integer digits, separator, the tenths digit, "00000". Exact for any
// count, because a count of tenths below 2^31 prints with no rounding error at six decimals.
// No grouping: "%f" has none. The second form takes a separator read once for a whole record.
std::string fixedText(Tenths value);
std::string fixedText(Tenths value, const DecimalSeparator& separator);

// Decimal text of n: "-" when negative, no leading zeros or blanks.
std::string integerText(std::int32_t n);

// Out of line: any length, any separator, byte by byte.
std::string spelledText(bool negative, std::uint32_t whole, const DecimalSeparator* separator,
                        std::uint32_t tenth);

// Writes texts one by one into strings, any value, any separator: what PackedTexts does not
// take. A text that fits the string's inline buffer allocates nothing; a longer one allocates
// once. The signed forms are the same functions, for the record writer's sake.
class SpelledTexts {
 public:
  explicit SpelledTexts(const DecimalSeparator& separator) noexcept : separator_(separator) {}

  void fixed(std::string& field, Tenths value) const;
  void signedFixed(std::string& field, Tenths value) const { fixed(field, value); }
  static void integer(std::string& field, std::int32_t n);
  static void signedInteger(std::string& field, std::int32_t n) { integer(field, n); }

 private:
  DecimalSeparator separator_;
};

namespace text_detail {

// The inline capacity of std::string: 15 in libstdc++ and MSVC's STL; in libc++ the object
// less its size byte and the terminator, 22 on 64-bit targets and 10 on 32-bit ones. A field
// is first made a string of this length with a constant-length copy, which inlines, then cut.
#if defined(_LIBCPP_VERSION)
constexpr std::size_t kShort = sizeof(std::string) - 2;
#else
constexpr std::size_t kShort = 15;
#endif
constexpr char kZeros[] = "0000000000000000000000";
static_assert(sizeof kZeros - 1 >= kShort, "kZeros must fill the inline buffer");

}  // namespace text_detail

#if defined(CORVANE_PACKED_TEXTS)

// The packed form's longest text is 12 bytes ("-819.100000" with a two-byte separator) and
// its stores end at byte 12: a string whose inline buffer holds them takes it (not 32-bit
// libc++, where the record's texts take SpelledTexts).
constexpr bool kPackedTexts = text_detail::kShort >= 12;

namespace text_detail {

// Makes field, an empty string that never allocated (as a new record's are), a string of
// `length` zeros in its inline buffer, and returns that buffer. It is created anew in place:
// the empty string's destructor would do nothing, and only the constant-length constructor
// inlines (one of any length calls memcpy). The length is set before any character is
// written: a char store may alias the string object, so cutting it afterwards would reload
// it and check the bound again.
CORVANE_TEXT_INLINE char* freshShortString(std::string& field, std::size_t length) {
  std::string* fresh = ::new (static_cast<void*>(&field)) std::string(kZeros, kShort);
  fresh->erase(length);
  return &(*fresh)[0];
}

}  // namespace text_detail

// Writes the texts of one record straight into its fields, empty strings of a new record (the
// string is not destroyed first, so one that allocated would leak), each of which then holds
// a string of exactly the text's length, as if the returned string had been moved into it.
// Only for what fits: a separator of kSeparator bytes and values for which packedFits holds,
// which is nearly every record; the record's writer checks the separator and all its values
// once, so no field checks a length, a range or, unless it may be negative, a sign. Every
// text fits the string's inline buffer: nothing allocates.
template <std::size_t kSeparator>
class PackedTexts {
 public:
  explicit PackedTexts(const char* separator) noexcept : writer_(separator) {}

  CORVANE_TEXT_INLINE void fixed(std::string& field, Tenths value) const {
    write(field, writer_.fixed(static_cast<std::uint32_t>(value.count), 0));
  }
  CORVANE_TEXT_INLINE void signedFixed(std::string& field, Tenths value) const {
    write(field, writer_.fixed(text_detail::magnitude(value.count), value.count < 0 ? 1u : 0u));
  }
  CORVANE_TEXT_INLINE static void integer(std::string& field, std::int32_t n) {
    write(field, PackedWriter<kSeparator>::integer(static_cast<std::uint32_t>(n), 0));
  }
  CORVANE_TEXT_INLINE static void signedInteger(std::string& field, std::int32_t n) {
    write(field, PackedWriter<kSeparator>::integer(text_detail::magnitude(n), n < 0 ? 1u : 0u));
  }

 private:
  template <class Text>
  CORVANE_TEXT_INLINE static void write(std::string& field, const Text& text) {
    text.store(text_detail::freshShortString(field, text.length));
  }

  PackedWriter<kSeparator> writer_;
};

#endif  // CORVANE_PACKED_TEXTS

}  // namespace corvane

#endif  // CORVANE_API_TEXT_FORMS_H
