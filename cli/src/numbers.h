// SPDX-License-Identifier: MIT
// numbers.h - the grammar of the numbers the tool reads: decimal or exponent notation, a sign,
// blanks around; a partial parse, "nan", "inf" or a hexadecimal form is never a number. A
// number beyond what its type holds (1e999, 1e-400, 99999999999999999999) is a number out of
// range, not a malformed text.
#ifndef CORVANE_CLI_NUMBERS_H
#define CORVANE_CLI_NUMBERS_H

#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::cli {

enum class Reading { number, notANumber, outOfRange };

// A decimal number as the nearest double. outOfRange for a number beyond a double's range, whose
// value is then the infinity (1e999) or the zero (1e-400) of its sign; a subnormal such as
// 1e-320 is a number.
Reading readDecimal(std::string_view text, double& value);

// A whole number ("175", "+3", "175.0" or "175.000000", since spreadsheets and printf write
// integers that way, but not "1.000": three zeros after the point are how some languages
// group thousands, and 1,000 or 1.000 is no number to guess at). outOfRange beyond 64 bits,
// whose value is then the largest or smallest 64-bit integer.
Reading readWhole(std::string_view text, std::int64_t& value);

// Digits, a point or a comma, and three digits ("1.000", "2,500"): a thousands grouping,
// perhaps.
bool groupedLikeThousands(std::string_view text);

// readDecimal's numbers that are finite doubles: "17.7", "17.700000", "1.77e1", "+3".
bool parseNumber(std::string_view text, double& out);

// The double nearest to the decimal text [first, last), which it must fill: from_chars, or
// strtod in the C locale where the standard library lacks it for double (libc++ before 17).
// False for a hexadecimal form, a value out of range, or text left over.
bool readDouble(const char* first, const char* last, double& out);

// The shortest text that reads back as the same double ("70", "0.1", "1e-05").
std::string shortestText(double value);

// The same text written at first, which has room for kShortestSize bytes: std::to_chars's
// shortest form (the fewest digits that read back, in fixed or exponent notation, whichever
// is shorter, fixed on a tie). Returns the end.
constexpr std::size_t kShortestSize = 32;
char* writeShortest(char* first, double value);
// The same bytes found with snprintf and strtod, for a standard library without to_chars for
// doubles (emscripten's libc++); its test holds it against to_chars.
char* writeShortestByPrintf(char* first, double value);

// Blanks (spaces, tabs) around a text removed.
inline std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The quick forms of the usual rows, inline in the row loop; each false for any other text,
// which the full grammar then reads.

// "70", "70.5", "130.25", the usual forms, read without from_chars. With at most 15 digits
// both the digits and the power of ten are exact doubles, so one correctly rounded division
// gives the correctly rounded value, the one from_chars gives. That holds only where doubles
// are evaluated as doubles: with x87 extended precision the quotient would be rounded twice.
inline bool parseShortDecimal(std::string_view text, double& out) {
#if FLT_EVAL_METHOD == 0
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = text.data();
  const char* end = p + text.size();
  std::uint64_t digits = 0;
  int count = 0;
  while (p != end && static_cast<unsigned>(*p - '0') < 10 && count <= 15) {
    digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    ++count;
  }
  if (count == 0) return false;
  int decimals = 0;
  if (p != end && *p == '.') {
    ++p;
    while (p != end && static_cast<unsigned>(*p - '0') < 10 && count <= 15) {
      digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
      ++count;
      ++decimals;
    }
    if (decimals == 0) return false;
  }
  if (p != end || count > 15) return false;
  out = static_cast<double>(digits) / kPowersOfTen[decimals];
  return true;
#else
  (void)text;
  (void)out;
  return false;
#endif
}

// Plain digits, the usual case, without from_chars; 18 of them cannot overflow.
inline bool parseDigits(std::string_view text, std::int64_t& out) {
  if (text.empty() || text.size() > 18) return false;
  std::int64_t value = 0;
  for (char c : text) {
    if (static_cast<unsigned>(c - '0') >= 10) return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

}  // namespace corvane::cli

#endif  // CORVANE_CLI_NUMBERS_H
