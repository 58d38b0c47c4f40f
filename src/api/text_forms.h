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

// Writes the texts of one record straight into its fields, each of which then holds a string
// of exactly the text's length, as if the returned string had been moved into it. A text that
// fits the string's inline buffer allocates nothing (with a 15-byte or larger buffer, every
// text of the model); a longer one allocates once. The separator's part of every fixed text
// is made once, when the writer is.
class TextWriter {
 public:
  explicit TextWriter(const DecimalSeparator& separator) noexcept;

  void fixed(std::string& field, Tenths value) const;
  static void integer(std::string& field, std::int32_t n);  // no separator in it

 private:
  DecimalSeparator separator_;
#if defined(CORVANE_PACKED_TEXTS)
  // The separator and "000000" as little-endian bytes, at most 8; 0 when the separator is
  // longer than two bytes, which only the general path handles.
  std::uint64_t tail_ = 0;
  unsigned tenthShift_ = 0;  // bit position of the tenths digit in tail_
#endif
};

// Out of line: any length, any separator, byte by byte.
std::string spelledText(bool negative, std::uint32_t whole, const DecimalSeparator* separator,
                        std::uint32_t tenth);

namespace text_detail {

// The inline capacity of std::string: 15 in libstdc++ and MSVC's STL; in libc++ the object
// less its size byte and the terminator, 22 on 64-bit targets and 10 on 32-bit ones (there
// "2200000.000000", "-100.000000" and 100 with ps_AF's two-byte separator leave it). A field
// is first made a string of this length with a constant-length copy, which inlines, then cut.
#if defined(_LIBCPP_VERSION)
constexpr std::size_t kShort = sizeof(std::string) - 2;
#else
constexpr std::size_t kShort = 15;
#endif
constexpr char kZeros[] = "0000000000000000000000";
static_assert(sizeof kZeros - 1 >= kShort, "kZeros must fill the inline buffer");
// The 8-byte stores below end at most one byte past the text, and an integer text (sign and
// eight digits on the fast path) must fit: both hold for any buffer of 9 or more.
static_assert(kShort >= 9, "the packed stores need an inline buffer of at least 9 bytes");

#if defined(CORVANE_PACKED_TEXTS)

// Makes field a fresh string in its own inline buffer and returns that buffer: no temporary
// string, so no variable-length copy out of one (a call into memcpy per field was a third of
// the whole call). The string object is recreated in place, as a member may be; the
// constant-length constructor cannot allocate or throw.
inline char* freshShortString(std::string& field) {
  field.~basic_string();
  std::string* fresh = ::new (static_cast<void*>(&field)) std::string(kZeros, kShort);
  return &(*fresh)[0];
}

#endif  // CORVANE_PACKED_TEXTS

}  // namespace text_detail

inline TextWriter::TextWriter(const DecimalSeparator& separator) noexcept : separator_(separator) {
#if defined(CORVANE_PACKED_TEXTS)
  tail_ = text_detail::packedTail(separator.bytes, separator.length);
  tenthShift_ = static_cast<unsigned>(8 * separator.length);
#endif
}

// The text is written with overlapping 8-byte stores into the field's buffer: '-', the digits
// from the sign on, the tail from the digits' end on. Nothing reads it back, so no store
// waits to be forwarded. With a one-byte separator the tail's eighth byte is the terminator.
inline void TextWriter::fixed(std::string& field, Tenths value) const {
  using namespace text_detail;
  const std::uint32_t tenths = magnitude(value.count);
#if defined(CORVANE_PACKED_TEXTS)
  // Beyond 10^8 whole units the digits need a ninth byte. The digits' store ends at byte 9,
  // the tail's one byte past the text (on its terminator with a one-byte separator), so
  // both stay inside the kShort + 1 bytes of the buffer.
  if (tail_ != 0 && tenths < 1000000000) {
    const Digits digits = asciiDigits(tenths / 10);
    const std::size_t sign = value.count < 0 ? 1u : 0u;
    const std::size_t head = sign + digits.length;
    const std::size_t length = head + separator_.length + 6;
    if (length <= kShort) {
      const std::uint64_t tail = tail_ + (std::uint64_t{tenths % 10} << tenthShift_);
      char* out = freshShortString(field);
      out[0] = '-';
      store8(out + sign, digits.bytes);
      store8(out + head, tail);
      field.erase(length);
      return;
    }
  }
#endif
  field = spelledText(value.count < 0, tenths / 10, &separator_, tenths % 10);
}

inline void TextWriter::integer(std::string& field, std::int32_t n) {
  using namespace text_detail;
  const std::uint32_t u = magnitude(n);
#if defined(CORVANE_PACKED_TEXTS)
  if (u < 100000000) {
    const Digits digits = asciiDigits(u);
    const std::size_t sign = n < 0 ? 1u : 0u;
    char* out = freshShortString(field);
    out[0] = '-';
    store8(out + sign, digits.bytes);
    field.erase(sign + digits.length);
    return;
  }
#endif
  field = spelledText(n < 0, u, nullptr, 0);
}

}  // namespace corvane

#endif  // CORVANE_API_TEXT_FORMS_H
