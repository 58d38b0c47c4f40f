// text_forms.cpp - fixedText and integerText without the printf family.
#include "api/text_forms.h"

#include <cstring>
#include <new>

#if defined(_WIN32)
#include <clocale>
#else
#include <langinfo.h>
#endif

#if (defined(__GNUC__) || defined(__clang__)) && defined(__SIZEOF_INT128__) && \
    defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define CORVANE_PACKED_TEXTS 1
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#endif

namespace corvane {
namespace {

std::uint32_t magnitude(std::int32_t n) {
  std::uint32_t u = static_cast<std::uint32_t>(n);
  return n < 0 ? 0u - u : u;
}

std::size_t digitCount(std::uint32_t u) {
  std::size_t n = 1;
  while (u >= 10) {
    u /= 10;
    ++n;
  }
  return n;
}

// A short text starts as a constant-length copy of these: that string constructor is inlined,
// where (count, char) calls into the standard library.
constexpr char kZeros[] = "000000000000000";
constexpr std::size_t kShort = 15;  // the inline capacity of std::string; every model text fits

// Any length and any separator: the text is written into its string byte by byte.
std::string spelledText(bool negative, std::uint32_t whole, const DecimalSeparator* separator,
                        std::uint32_t tenth) {
  const std::size_t headLength = (negative ? 1 : 0) + digitCount(whole);
  const std::size_t length = headLength + (separator ? separator->length + 6 : 0);
  std::string text = length <= kShort ? std::string(kZeros, kShort) : std::string(length, '0');
  char* out = &text[0];
  if (negative) out[0] = '-';
  char* digit = out + headLength;
  do {
    *--digit = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (separator) {
    std::memcpy(out + headLength, separator->bytes, separator->length);
    out[headLength + separator->length] = static_cast<char>('0' + tenth);
  }
  text.erase(length);
  return text;
}

#if defined(CORVANE_PACKED_TEXTS)

// "00" to "99": the model's values are mostly one or two pairs, and a table load is shorter
// on the call's critical path than the multiplications of the general case.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

std::uint64_t pair(std::uint32_t u) {
  return static_cast<std::uint64_t>(static_cast<unsigned char>(kPairs[2 * u])) |
         static_cast<std::uint64_t>(static_cast<unsigned char>(kPairs[2 * u + 1])) << 8;
}

// Up to eight ASCII digits in a register, the first in the lowest byte. (A struct holding a
// 128-bit text was copied through the stack as two 8-byte stores and one 16-byte load, which
// cannot be forwarded.)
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

// A text of at most 15 bytes in registers: byte i of the text is bits 8i..8i+7. Each packer
// returns the length, or 0 when the text does not fit (or the separator is over two bytes).
__extension__ typedef unsigned __int128 Packed;  // __extension__: quiet under -pedantic

inline std::size_t packFixed(Tenths value, const DecimalSeparator& separator, Packed& text) {
  const std::uint32_t tenths = magnitude(value.count);
  if (tenths >= 1000000000 || separator.length > 2) return 0;
  const Digits digits = asciiDigits(tenths / 10);
  const std::size_t sign = value.count < 0 ? 1 : 0;
  const std::size_t length = sign + digits.length + separator.length + 6;
  if (length > kShort) return 0;
  // The tail, separator to the last zero, is at most 8 bytes.
  std::uint64_t tail = static_cast<unsigned char>(separator.bytes[0]);
  if (separator.length == 2)
    tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(separator.bytes[1])) << 8;
  tail |= (0x303030303000ull | ('0' + tenths % 10)) << (8 * separator.length);
  text = static_cast<Packed>(tail) << (8 * digits.length) | digits.bytes;
  if (sign) text = text << 8 | '-';
  return length;
}

inline std::size_t packInteger(std::int32_t n, Packed& text) {
  const std::uint32_t u = magnitude(n);
  if (u >= 100000000) return 0;
  const Digits digits = asciiDigits(u);
  text = digits.bytes;
  if (n >= 0) return digits.length;
  text = text << 8 | '-';
  return digits.length + 1;
}

// Makes `field` a string of exactly `length` bytes in its own inline buffer: no temporary
// string, so no variable-length copy out of one (a call into memcpy per field, a third of the
// whole call's time). The string object is recreated in place, as a member may be; the
// constant-length constructor cannot allocate or throw, and the text is one 16-byte store.
inline void storeText(std::string& field, Packed text, std::size_t length) {
  field.~basic_string();
  std::string* fresh = ::new (static_cast<void*>(&field)) std::string(kZeros, kShort);
  char* out = &(*fresh)[0];  // 15 bytes and the terminator: byte 15 of `text` is always 0
#if defined(__SSE2__)
  const auto high = static_cast<long long>(static_cast<std::uint64_t>(text >> 64));
  const auto low = static_cast<long long>(static_cast<std::uint64_t>(text));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_set_epi64x(high, low));
#else
  std::memcpy(out, &text, sizeof text);
#endif
  fresh->erase(length);
}

#endif  // CORVANE_PACKED_TEXTS

}  // namespace

DecimalSeparator decimalSeparator() {
#if defined(_WIN32)
  const char* bytes = std::localeconv()->decimal_point;
#else
  const char* bytes = nl_langinfo(RADIXCHAR);
#endif
  // One byte in nearly every locale: strlen only for the others.
  if (bytes[0] != '\0' && bytes[1] == '\0') return {bytes, 1};
  return {bytes, std::strlen(bytes)};
}

std::string fixedText(Tenths value) { return fixedText(value, decimalSeparator()); }

std::string fixedText(Tenths value, const DecimalSeparator& separator) {
  std::string text;
  writeFixedText(text, value, separator);
  return text;
}

std::string integerText(std::int32_t n) {
  std::string text;
  writeIntegerText(text, n);
  return text;
}

void writeFixedText(std::string& field, Tenths value, const DecimalSeparator& separator) {
#if defined(CORVANE_PACKED_TEXTS)
  Packed text;
  if (const std::size_t length = packFixed(value, separator, text)) {
    storeText(field, text, length);
    return;
  }
#endif
  const std::uint32_t tenths = magnitude(value.count);
  field = spelledText(value.count < 0, tenths / 10, &separator, tenths % 10);
}

void writeIntegerText(std::string& field, std::int32_t n) {
#if defined(CORVANE_PACKED_TEXTS)
  Packed text;
  if (const std::size_t length = packInteger(n, text)) {
    storeText(field, text, length);
    return;
  }
#endif
  field = spelledText(n < 0, magnitude(n), nullptr, 0);
}

}  // namespace corvane
