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

// PackedTexts' longest text is 12 bytes ("-819.100000" with a two-byte separator) and its
// stores end at byte 12: a string whose inline buffer holds them takes it (not 32-bit libc++,
// where the record's texts take SpelledTexts).
constexpr bool kPackedTexts = text_detail::kShort >= 12;

namespace text_detail {

// Sixteen texts per call: a call of each costs more than the text.
#define CORVANE_TEXT_INLINE inline __attribute__((always_inline))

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

// The values PackedTexts takes: counts below kPackedBound (a whole part below 819.2 or 8192
// for an integer), and for a field that may be negative, counts from -kPackedBound on. A power
// of two, so that the record's writer can test all its values at once with ORs.
constexpr std::uint32_t kPackedBound = 8192;
inline std::int32_t countOf(Tenths value) { return value.count; }
inline std::int32_t countOf(std::int32_t n) { return n; }
inline bool packedFits(std::int32_t count, bool maybeNegative) {
  const std::uint32_t bits = static_cast<std::uint32_t>(count);
  return maybeNegative ? bits + kPackedBound < 2 * kPackedBound : bits < kPackedBound;
}

// Writes the texts of one record straight into its fields, empty strings of a new record (the
// string is not destroyed first, so one that allocated would leak), each of which then holds
// a string of exactly the text's length, as if the returned string had been moved into it.
// Only for what fits: a separator of kSeparator bytes (1 or 2) and values for which
// packedFits holds, which is nearly every record; the record's writer checks the separator
// and all its values once, so no field checks a length, a range or, unless it may be
// negative, a sign. Every text fits the string's inline buffer: nothing allocates.
template <std::size_t kSeparator>
class PackedTexts {
  static_assert(kSeparator == 1 || kSeparator == 2, "one or two bytes");

 public:
  explicit PackedTexts(const char* separator) noexcept {
    std::uint64_t tail = static_cast<unsigned char>(separator[0]);
    if (kSeparator == 2) tail |= std::uint64_t{static_cast<unsigned char>(separator[1])} << 8;
    // The separator, the tenths digit's '0', "00000", and with one byte of separator the
    // terminator.
    tail_ = tail | std::uint64_t{0x303030303030} << (8 * kSeparator);
  }

  // The whole digits, then the tail from their end on, over the whole number table's length
  // byte. Nothing is read back.
  CORVANE_TEXT_INLINE void fixed(std::string& field, Tenths value) const {
    write(field, static_cast<std::uint32_t>(value.count), 0);
  }
  CORVANE_TEXT_INLINE void signedFixed(std::string& field, Tenths value) const {
    write(field, text_detail::magnitude(value.count), value.count < 0 ? 1u : 0u);
  }
  CORVANE_TEXT_INLINE static void integer(std::string& field, std::int32_t n) {
    writeInteger(field, static_cast<std::uint32_t>(n), 0);
  }
  CORVANE_TEXT_INLINE static void signedInteger(std::string& field, std::int32_t n) {
    writeInteger(field, text_detail::magnitude(n), n < 0 ? 1u : 0u);
  }

 private:
  CORVANE_TEXT_INLINE void write(std::string& field, std::uint32_t tenths,
                                 std::size_t sign) const {
    using namespace text_detail;
    const std::uint32_t whole = tenths / 10;
    const std::uint32_t tenth = tenths - 10 * whole;
    const std::uint32_t digits = kWholeNumbers.text[whole];
    // "& 3" shows the compiler what the table holds, so that it drops the string's bound check.
    const std::size_t head = sign + ((digits >> 24) & 3);
    char* out = freshShortString(field, head + kSeparator + 6);
    out[0] = '-';
    store4(out + sign, digits);
    store8(out + head, tail_ + (std::uint64_t{tenth} << (8 * kSeparator)));
  }

  // The whole number table holds n / 10; the last digit follows it. Below 10, n / 10 is 0
  // and gives no digit.
  CORVANE_TEXT_INLINE static void writeInteger(std::string& field, std::uint32_t n,
                                               std::size_t sign) {
    using namespace text_detail;
    const std::uint32_t tens = n / 10;
    const std::uint32_t last = n - 10 * tens;
    const std::uint32_t digits = kWholeNumbers.text[tens];
    // Arithmetic, not a branch: the visceral fat level crosses 10 from call to call.
    const std::size_t head = sign + ((digits >> 24) & 3) - (tens == 0 ? 1u : 0u);
    char* out = freshShortString(field, head + 1);
    out[0] = '-';
    store4(out + sign, digits);
    out[head] = static_cast<char>('0' + last);
  }

  std::uint64_t tail_;
};

#endif  // CORVANE_PACKED_TEXTS

}  // namespace corvane

#endif  // CORVANE_API_TEXT_FORMS_H
