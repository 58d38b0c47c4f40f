// SPDX-License-Identifier: MIT
// numbers.cpp - strict number parsing: a partial parse, "nan" or "inf" is never a number.
#include "numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

// libc++ before 17 has no from_chars for double; strtod in the C locale stands in there.
#if !defined(__cpp_lib_to_chars)
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace corvane::cli {
namespace {

// A leading "+" is accepted; from_chars only takes "-".
std::string_view withoutPlus(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

// beyond, when given, is set for a whole number too large for 64 bits, which is then read as
// the largest (or smallest) one: out of range, not malformed.
bool parseInteger(std::string_view text, std::int64_t& out, bool* beyond) {
  if (parseDigits(text, out)) return true;
  text = withoutPlus(trimmed(text));
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  if (ec == std::errc::result_out_of_range && beyond && ptr != text.data()) {
    *beyond = true;
    out = text[0] == '-' ? INT64_MIN : INT64_MAX;
  } else if (ec != std::errc() || ptr == text.data()) {
    return false;
  }
  if (ptr != end && *ptr == '.') {
    const char* point = ptr++;
    while (ptr != end && *ptr == '0') ++ptr;
    // 1.000 is how thousands are grouped in some languages, and 1,000 in others.
    if (ptr - point == 4) return false;
  }
  return ptr == end;
}

// A number in the notation parseNumber takes, but beyond a double's range: 1e999, or 1e-400,
// which would read as 0. Sets out to the infinity or zero of its sign.
bool parseBeyondDouble(std::string_view text, double& out) {
  text = withoutPlus(trimmed(text));
  const bool negative = !text.empty() && text[0] == '-';
  // Digits with at most one point, then an exponent: the form of a number.
  std::size_t i = negative ? 1 : 0, digits = 0;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) {
    digits += text[i] != '.';
    ++i;
  }
  const std::string_view mantissa = text.substr(negative ? 1 : 0, i - (negative ? 1 : 0));
  if (digits == 0 || mantissa.find('.') != mantissa.rfind('.')) return false;
  if (i == text.size() || (text[i] != 'e' && text[i] != 'E')) return false;
  std::size_t e = ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  double value = 0;
  if (readDouble(text.data(), text.data() + text.size(), value)) return false;
  out = text[e] == '-' ? 0.0 : HUGE_VAL;
  if (negative) out = -out;
  return true;
}

}  // namespace

#if defined(__cpp_lib_to_chars)
bool readDouble(const char* first, const char* last, double& out) {
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}
#else
bool readDouble(const char* first, const char* last, double& out) {
  for (const char* p = first; p != last; ++p) {
    if (*p == 'x' || *p == 'X') return false;
  }
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  out = strtod_l(text.c_str(), &end, c);
  // strtod also flags a subnormal result, which from_chars returns as it is.
  if (errno == ERANGE && (out == 0 || std::isinf(out))) return false;
  return end == text.c_str() + text.size();
}
#endif

bool parseNumber(std::string_view text, double& out) {
  if (parseShortDecimal(text, out)) return true;
  text = withoutPlus(trimmed(text));
  if (text.empty()) return false;
  // from_chars takes "nan" and "inf"; a measurement never is either.
  const char c = text[0] == '-' ? (text.size() > 1 ? text[1] : '\0') : text[0];
  if (!((c >= '0' && c <= '9') || c == '.')) return false;
  return readDouble(text.data(), text.data() + text.size(), out) && std::isfinite(out);
}

Reading readDecimal(std::string_view text, double& value) {
  if (parseNumber(text, value)) return Reading::number;
  if (parseBeyondDouble(text, value)) return Reading::outOfRange;
  return Reading::notANumber;
}

bool groupedLikeThousands(std::string_view text) {
  text = withoutPlus(trimmed(text));
  const std::size_t point = text.find_first_of(".,");
  if (point == 0 || point == std::string_view::npos || text.size() - point != 4) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != point && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

Reading readWhole(std::string_view text, std::int64_t& value) {
  bool beyond = false;
  if (!parseInteger(text, value, &beyond)) return Reading::notANumber;
  return beyond ? Reading::outOfRange : Reading::number;
}

std::string shortestText(double value) {
  char buffer[kShortestSize];
  return std::string(buffer, writeShortest(buffer, value));
}

char* writeShortest(char* first, double value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, first + kShortestSize, value).ptr;
#else
  return writeShortestByPrintf(first, value);
#endif
}

namespace {

// The digits of value to precision significant digits, correctly rounded: sets digits (no
// point, no sign) and the decimal exponent of the first one.
void roundedDigits(double value, int precision, std::string& digits, int& exponent) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*e", precision - 1, std::fabs(value));
  digits.clear();
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  exponent = std::atoi(p + 1);
}

// digits * 10^(exponent + 1 - size) read back, with value's sign.
double readBack(bool negative, const std::string& digits, int exponent) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%se%d", negative ? "-" : "", digits.c_str(),
                exponent + 1 - static_cast<int>(digits.size()));
  double back = 0;
  readDouble(text, text + std::strlen(text), back);
  return back;
}

// One unit in the last place added (+1) or taken (-1), carrying through the digits.
bool stepDigits(std::string& digits, int& exponent, int step) {
  std::string d = digits;
  int i = static_cast<int>(d.size()) - 1;
  if (step > 0) {
    while (i >= 0 && d[static_cast<std::size_t>(i)] == '9') d[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      d.insert(d.begin(), '1');
      d.pop_back();
      ++exponent;
    } else {
      ++d[static_cast<std::size_t>(i)];
    }
  } else {
    while (i >= 0 && d[static_cast<std::size_t>(i)] == '0') d[static_cast<std::size_t>(i--)] = '9';
    if (i < 0) return false;
    --d[static_cast<std::size_t>(i)];
    if (d[0] == '0') {
      d.erase(d.begin());
      d.push_back('9');
      --exponent;
    }
  }
  digits = d;
  return true;
}

}  // namespace

char* writeShortestByPrintf(char* first, double value) {
  const bool negative = std::signbit(value);
  char* out = first;
  if (std::isnan(value)) return std::strcpy(out, negative ? "-nan" : "nan") + (negative ? 4 : 3);
  if (negative) *out++ = '-';
  if (std::isinf(value)) return std::strcpy(out, "inf") + 3;
  if (value == 0) {
    *out++ = '0';
    return out;
  }
  std::string digits;
  int exponent = 0;
  // The usual values (70, 78.4, 220.05) first, without printf: n / 10^k for the fewest
  // decimals k. An integer n below 2^53 over an exact power of ten is one correctly rounded
  // division, the double that the text "n e-k" reads back as; fewer significant digits would
  // need fewer decimals.
  static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  const double magnitude = std::fabs(value);
  for (int k = 0; k <= 8 && digits.empty(); ++k) {
    const double scaled = std::nearbyint(magnitude * kTens[k]);
    if (!(scaled < 9007199254740992.0) || scaled / kTens[k] != magnitude) continue;
    char whole[24];
    const char* end = std::to_chars(whole, whole + sizeof whole, static_cast<std::uint64_t>(scaled)).ptr;
    digits.assign(whole, static_cast<std::size_t>(end - whole));
    exponent = static_cast<int>(digits.size()) - 1 - k;
  }
  // Else the fewest significant digits that read back; of those of that length, the nearest
  // to value, which is the correctly rounded one unless it falls just outside the interval
  // that reads back (the interval is lopsided at a power of two), when a neighbour may be in.
  for (int precision = 1; precision <= 17 && digits.empty(); ++precision) {
    std::string rounded;
    roundedDigits(value, precision, rounded, exponent);
    if (readBack(negative, rounded, exponent) == value) {
      digits = rounded;
      break;
    }
    for (int step : {-1, 1}) {
      std::string d = rounded;
      int e = exponent;
      if (stepDigits(d, e, step) && readBack(negative, d, e) == value) {
        digits = d;
        exponent = e;
        break;
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());
  // Exponent notation: d[.ddd]e+XX, at least two exponent digits.
  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific += "." + digits.substr(1);
  char power[16];  // room for any int, which the compiler cannot see is at most 324
  std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += power;
  std::string fixed;
  if (exponent < 0) {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (count <= exponent + 1) {
    // As long as the digits padded with zeros, and nearer: the integer's exact digits
    // (2^55 is 36028797018963968, not 36028797018963970).
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
    fixed = whole;
  } else {
    fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<std::size_t>(exponent + 1));
  }
  const std::string& shortest = fixed.size() <= scientific.size() ? fixed : scientific;
  std::memcpy(out, shortest.data(), shortest.size());
  return out + shortest.size();
}

}  // namespace corvane::cli
