// text_forms.cpp - fixedText and integerText without the printf family.
#include "api/text_forms.h"

#include <cstring>

#if defined(_WIN32)
#include <clocale>
#else
#include <langinfo.h>
#endif

namespace corvane {
namespace {

// The decimal separator of the calling thread's numeric locale; it may be several bytes (the
// Arabic decimal separator U+066B is two in UTF-8). nl_langinfo reads the thread's locale, unlike
// the shared buffer localeconv() fills on POSIX systems.
const char* decimalSeparator() {
#if defined(_WIN32)
  return std::localeconv()->decimal_point;
#else
  return nl_langinfo(RADIXCHAR);
#endif
}

// Writes the decimal digits of u so that they end just before `end`; returns their start.
char* writeDigits(std::uint32_t u, char* end) {
  do {
    *--end = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  return end;
}

std::uint32_t magnitude(std::int32_t n) {
  std::uint32_t u = static_cast<std::uint32_t>(n);
  return n < 0 ? 0u - u : u;
}

}  // namespace

std::string fixedText(Tenths value) {
  const char* separator = decimalSeparator();
  const std::size_t separatorLength = std::strlen(separator);
  const std::uint32_t tenths = magnitude(value.count);

  char head[12];  // sign and up to ten digits of the integer part
  char* headEnd = head + sizeof head;
  char* headStart = writeDigits(tenths / 10, headEnd);
  if (value.count < 0) *--headStart = '-';
  const std::size_t headLength = static_cast<std::size_t>(headEnd - headStart);

  std::string text(headLength + separatorLength + 6, '0');
  char* out = &text[0];
  std::memcpy(out, headStart, headLength);
  out += headLength;
  std::memcpy(out, separator, separatorLength);
  out += separatorLength;
  *out = static_cast<char>('0' + tenths % 10);
  return text;
}

std::string integerText(std::int32_t n) {
  char buffer[11];  // "-2147483648"
  char* end = buffer + sizeof buffer;
  char* start = writeDigits(magnitude(n), end);
  if (n < 0) *--start = '-';
  return std::string(start, end);
}

}  // namespace corvane
