// SPDX-License-Identifier: MIT
// decimal.cpp - exact decimal subtraction on digit strings; the values check sees are short.
#include "decimal.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "numbers.h"

namespace corvane::cli {
namespace {

void normalize(Decimal& d) {
  std::size_t lead = 0;
  while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
  d.digits.erase(0, lead);
  while (!d.digits.empty() && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  if (d.digits.empty()) {
    d.negative = false;
    d.exponent = 0;
  }
}

// The digits of d with trailing zeros down to exponent (at most d.exponent).
std::string scaled(const Decimal& d, long exponent) {
  return d.digits + std::string(static_cast<std::size_t>(d.exponent - exponent), '0');
}

int compareDigits(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

// Written from the last digit, then turned around: a digit put in front each time made a
// 2 MB cell take 25 s.
std::string addDigits(const std::string& a, const std::string& b) {
  std::string sum;
  sum.reserve((a.size() > b.size() ? a.size() : b.size()) + 1);
  int carry = 0;
  for (std::size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
    int digit = carry;
    if (i < a.size()) digit += a[a.size() - 1 - i] - '0';
    if (i < b.size()) digit += b[b.size() - 1 - i] - '0';
    sum += static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return sum;
}

// a - b for a >= b.
std::string subtractDigits(const std::string& a, const std::string& b) {
  std::string difference = a;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t at = a.size() - 1 - i;
    int digit = (a[at] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = digit < 0;
    difference[at] = static_cast<char>('0' + (digit + 10) % 10);
  }
  return difference;
}

}  // namespace

bool parseDecimal(std::string_view text, Decimal& out) {
  double ignored;
  if (!parseNumber(text, ignored)) return false;  // the same grammar, and a finite double
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  out = Decimal();
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out.negative = text[i++] == '-';
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      point = true;
    } else if (c >= '0' && c <= '9') {
      out.digits += c;
      if (point) --out.exponent;
    } else {
      break;
    }
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    long exponent = 0;
    std::string_view rest = text.substr(i + 1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
    // A finite double bounds the exponent's size but not its digits (1e-0000001).
    const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), exponent);
    if (ec != std::errc() || std::labs(exponent) > 100000) return false;
    out.exponent += exponent;
  }
  normalize(out);
  return true;
}

Decimal subtract(const Decimal& a, const Decimal& b) {
  if (b.digits.empty()) return a;
  Decimal negated = b;
  negated.negative = !b.negative;
  if (a.digits.empty()) return negated;
  const long exponent = a.exponent < b.exponent ? a.exponent : b.exponent;
  const std::string x = scaled(a, exponent);
  const std::string y = scaled(negated, exponent);
  Decimal result;
  result.exponent = exponent;
  if (a.negative == negated.negative) {
    result.negative = a.negative;
    result.digits = addDigits(x, y);
  } else if (compareDigits(x, y) >= 0) {
    result.negative = a.negative;
    result.digits = subtractDigits(x, y);
  } else {
    result.negative = negated.negative;
    result.digits = subtractDigits(y, x);
  }
  normalize(result);
  return result;
}

int compareMagnitude(const Decimal& a, const Decimal& b) {
  if (a.digits.empty() || b.digits.empty()) {
    return a.digits.empty() ? (b.digits.empty() ? 0 : -1) : 1;
  }
  // The position of the leading digit decides, unless it is the same.
  const long aTop = a.exponent + static_cast<long>(a.digits.size());
  const long bTop = b.exponent + static_cast<long>(b.digits.size());
  if (aTop != bTop) return aTop < bTop ? -1 : 1;
  const long exponent = a.exponent < b.exponent ? a.exponent : b.exponent;
  return compareDigits(scaled(a, exponent), scaled(b, exponent));
}

std::string shortestText(const Decimal& value) {
  if (value.digits.empty()) return "0";
  const std::string text =
      (value.negative ? "-" : "") + value.digits + "e" + std::to_string(value.exponent);
  double nearest = 0;
  if (readDouble(text.data(), text.data() + text.size(), nearest)) return shortestText(nearest);
  // Beyond a double (1e-332, or 1e308 against -1e308): seventeen significant digits, rounded
  // half up, say it as well as any double would, in the exponent form to_chars uses.
  std::string digits = value.digits.substr(0, 17);
  long exponent = value.exponent + static_cast<long>(value.digits.size()) - 1;
  if (value.digits.size() > 17 && value.digits[17] >= '5') {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[i - 1];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = (value.negative ? "-" : "") + digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  return out + (exponent < 0 ? "e-" : "e+") + std::to_string(exponent < 0 ? -exponent : exponent);
}

}  // namespace corvane::cli
