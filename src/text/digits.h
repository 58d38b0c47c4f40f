// SPDX-License-Identifier: MIT
// digits.h - decimal digits of the model's values, shared by every text writer.
#ifndef CORVANE_TEXT_DIGITS_H
#define CORVANE_TEXT_DIGITS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if (defined(__GNUC__) || defined(__clang__)) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define CORVANE_PACKED_TEXTS 1
#endif

namespace corvane {
namespace text_detail {

inline std::uint32_t magnitude(std::int32_t n) {
  std::uint32_t u = static_cast<std::uint32_t>(n);
  return n < 0 ? 0u - u : u;
}

inline std::size_t digitCount(std::uint32_t u) {
  std::size_t n = 1;
  while (u >= 10) {
    u /= 10;
    ++n;
  }
  return n;
}

// The digits of u, right-aligned to end: writes digitCount(u) bytes before end.
inline void spellDigits(char* end, std::uint32_t u) {
  do {
    *--end = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
}

#if defined(CORVANE_PACKED_TEXTS)

// "00" to "99": the model's values are mostly one or two pairs, and a table load is shorter
// on the call's critical path than the multiplications of the general case.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline std::uint64_t pair(std::uint32_t u) {
  return static_cast<std::uint64_t>(static_cast<unsigned char>(kPairs[2 * u])) |
         static_cast<std::uint64_t>(static_cast<unsigned char>(kPairs[2 * u + 1])) << 8;
}

// Up to eight ASCII digits in a register, the first in the lowest byte.
struct Digits {
  std::uint64_t bytes;
  std::size_t length;
};

// The decimal digits of u < 10^8.
inline Digits asciiDigits(std::uint32_t u) {
  if (u < 10) return {'0' + std::uint64_t{u}, 1};
  if (u < 100) return {pair(u), 2};
  if (u < 10000) {
    const std::uint32_t high = u / 100;
    const std::uint64_t low = pair(u % 100);
    if (high < 10) return {('0' + high) | low << 8, 3};
    return {pair(high) | low << 16, 4};
  }
  // Two groups of four, split into pairs, then into digits, in parallel lanes.
  const std::uint64_t merged = (u / 10000) | (static_cast<std::uint64_t>(u % 10000) << 32);
  const std::uint64_t hundreds = ((merged * 10486) >> 20) & 0x0000007F0000007Full;
  const std::uint64_t pairs = ((merged - 100 * hundreds) << 16) + hundreds;
  std::uint64_t digits = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
  digits += (pairs - 10 * digits) << 8;
  // Leading zeros are the low zero bytes; u >= 10^4 has at most three.
  const std::size_t leading = static_cast<std::size_t>(__builtin_ctzll(digits)) / 8;
  return {(digits | 0x3030303030303030ull) >> (8 * leading), 8 - leading};
}

inline void store4(char* out, std::uint32_t bytes) { std::memcpy(out, &bytes, sizeof bytes); }
inline void store8(char* out, std::uint64_t bytes) { std::memcpy(out, &bytes, sizeof bytes); }

// The decimal text of every whole number below 1000 as little-endian bytes: the digits from
// the lowest byte on, the number of digits in the highest ("7" is '7' | 1 << 24). One load
// gives a value's whole part and its length, with no branch on the number of digits: the
// model's values change it from call to call, and a mispredicted branch costs more than a
// whole text. 4 KiB.
struct WholeNumbers {
  std::uint32_t text[1000];
};

constexpr WholeNumbers makeWholeNumbers() {
  WholeNumbers table{};
  for (std::uint32_t n = 0; n < 1000; ++n) {
    const std::uint32_t length = n >= 100 ? 3 : n >= 10 ? 2 : 1;
    std::uint32_t bytes = 0;
    std::uint32_t rest = n;
    for (std::uint32_t i = length; i-- > 0;) {
      bytes |= ('0' + rest % 10) << (8 * i);
      rest /= 10;
    }
    table.text[n] = bytes | length << 24;
  }
  return table;
}

inline constexpr WholeNumbers kWholeNumbers = makeWholeNumbers();

// The separator, the tenths digit's place and "00000" as little-endian bytes, at most 8; 0
// when the separator is longer than two bytes, which only the byte-by-byte path handles.
inline std::uint64_t packedTail(const char* separator, std::size_t length) {
  if (length == 0 || length > 2) return 0;
  std::uint64_t tail = static_cast<unsigned char>(separator[0]);
  if (length == 2)
    tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(separator[1])) << 8;
  return tail | 0x303030303030ull << (8 * length);
}

#endif  // CORVANE_PACKED_TEXTS

}  // namespace text_detail
}  // namespace corvane

#endif  // CORVANE_TEXT_DIGITS_H
