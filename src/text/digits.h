// SPDX-License-Identifier: MIT
// digits.h - decimal digits of the model's values: one by one, and as bytes in a register.
#ifndef CORVANE_TEXT_DIGITS_H
#define CORVANE_TEXT_DIGITS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// A register of text bytes holds the first byte lowest: a store writes them in order on a
// little-endian target, and swaps them first on a big-endian one.
inline void store4(char* out, std::uint32_t bytes) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  bytes = __builtin_bswap32(bytes);
#endif
  std::memcpy(out, &bytes, sizeof bytes);
}

inline void store8(char* out, std::uint64_t bytes) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  bytes = __builtin_bswap64(bytes);
#endif
  std::memcpy(out, &bytes, sizeof bytes);
}

// The decimal text of every whole number below 1000 as a register of bytes: the digits from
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

}  // namespace text_detail
}  // namespace corvane

#endif  // CORVANE_TEXT_DIGITS_H
