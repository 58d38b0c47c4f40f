// SPDX-License-Identifier: MIT
// previous_writer.h - the record's text writer of release 1.0, kept unchanged so that the
// current one is measured against it in the same run: each field made a 15-byte string, its
// characters written with overlapping 8-byte stores, then cut to length; the separator's
// length and each value's range checked per field; digits by magnitude, in branches.
#ifndef CORVANE_BENCH_PREVIOUS_WRITER_H
#define CORVANE_BENCH_PREVIOUS_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "model/reductions.h"

namespace corvane::bench::previous {

// Turns numbers into text inside std::string fields, building the characters in 64-bit words where
// the value is short enough. TextWriter prepares the separator and zeros once; fixed and integer
// then take the magnitude, split it into digits, rebuild the field at 15 characters, store over it
// and erase the surplus. Longer values go to spelledText. The first character sits in the lowest
// byte of a word, so the stores need a little-endian machine. Separator only points at its bytes,
// which must outlive the writer.
struct Separator {
  const char* bytes;
  std::size_t length;
};

// Negating as unsigned keeps the lowest int32_t defined: it gives 2147483648.
inline std::uint32_t magnitude(std::int32_t n) {
  std::uint32_t u = static_cast<std::uint32_t>(n);
  return n < 0 ? 0u - u : u;
}

constexpr char kZeros[] = "000000000000000";
constexpr std::size_t kShort = 15;

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline std::uint64_t pair(std::uint32_t u) {
  return static_cast<std::uint64_t>(static_cast<unsigned char>(kPairs[2 * u])) |
         static_cast<std::uint64_t>(static_cast<unsigned char>(kPairs[2 * u + 1])) << 8;
}

struct Digits {
  std::uint64_t bytes;
  std::size_t length;
};

inline Digits asciiDigits(std::uint32_t u) {
  if (u < 10) return {'0' + std::uint64_t{u}, 1};
  if (u < 100) return {pair(u), 2};
  if (u < 10000) {
    const std::uint32_t high = u / 100;
    const std::uint64_t low = pair(u % 100);
    if (high < 10) return {('0' + high) | low << 8, 3};
    return {pair(high) | low << 16, 4};
  }
  // Splits the number in lanes of one word: 12345 becomes 1 and 2345, then the pairs 0, 1, 23, 45,
  // then the digits 0 0 0 1 2 3 4 5. This holds only below 100000000, which both callers check
  // first.
  const std::uint64_t merged = (u / 10000) | (static_cast<std::uint64_t>(u % 10000) << 32);
  const std::uint64_t hundreds = ((merged * 10486) >> 20) & 0x0000007F0000007Full;
  const std::uint64_t pairs = ((merged - 100 * hundreds) << 16) + hundreds;
  std::uint64_t digits = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
  digits += (pairs - 10 * digits) << 8;
  // u is at least 10000 here, so digits is not zero, as the builtin requires; 12345 has three zero
  // bytes to shift out.
  const std::size_t leading = static_cast<std::size_t>(__builtin_ctzll(digits)) / 8;
  return {(digits | 0x3030303030303030ull) >> (8 * leading), 8 - leading};
}

inline void store8(char* out, std::uint64_t bytes) { std::memcpy(out, &bytes, sizeof bytes); }

// Whatever the field held, it ends as a string of size 15, so the 8-byte stores that follow stay
// within its characters and terminator.
inline char* freshShortString(std::string& field) {
  field.~basic_string();
  std::string* fresh = ::new (static_cast<void*>(&field)) std::string(kZeros, kShort);
  return &(*fresh)[0];
}

// Out of line, as it was: any length, any separator, byte by byte.
std::string spelledText(bool negative, std::uint32_t whole, const Separator* separator,
                        std::uint32_t tenth);

class TextWriter {
 public:
  explicit TextWriter(const Separator& separator) noexcept : separator_(separator) {
    // tail_ stays 0 for these lengths, which sends every fixed call to spelledText.
    if (separator.length == 0 || separator.length > 2) return;
    std::uint64_t tail = static_cast<unsigned char>(separator.bytes[0]);
    if (separator.length == 2)
      tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(separator.bytes[1])) << 8;
    tenthShift_ = static_cast<unsigned>(8 * separator.length);
    tail_ = tail | 0x303030303030ull << tenthShift_;
  }

  void fixed(std::string& field, Tenths value) const {
    const std::uint32_t tenths = magnitude(value.count);
    if (tail_ != 0 && tenths < 1000000000) {
      const Digits digits = asciiDigits(tenths / 10);
      const std::size_t sign = value.count < 0 ? 1 : 0;
      const std::size_t head = sign + digits.length;
      // For -177 tenths and a one-byte separator: sign 1, two digits, head 3, length 10, as in
      // -17.700000.
      const std::size_t length = head + separator_.length + 6;
      if (length <= kShort) {
        const std::uint64_t tail = tail_ + (std::uint64_t{tenths % 10} << tenthShift_);
        char* out = freshShortString(field);
        // Needs no test: when sign is 0, the first digit overwrites it.
        out[0] = '-';
        store8(out + sign, digits.bytes);
        store8(out + head, tail);
        field.erase(length);
        return;
      }
    }
    field = spelledText(value.count < 0, tenths / 10, &separator_, tenths % 10);
  }

  static void integer(std::string& field, std::int32_t n) {
    const std::uint32_t u = magnitude(n);
    if (u < 100000000) {
      const Digits digits = asciiDigits(u);
      const std::size_t sign = n < 0 ? 1 : 0;
      char* out = freshShortString(field);
      out[0] = '-';
      store8(out + sign, digits.bytes);
      field.erase(sign + digits.length);
      return;
    }
    field = spelledText(n < 0, u, nullptr, 0);
  }

 private:
  Separator separator_;
  std::uint64_t tail_ = 0;
  unsigned tenthShift_ = 0;
};

}  // namespace corvane::bench::previous

#endif  // CORVANE_BENCH_PREVIOUS_WRITER_H
