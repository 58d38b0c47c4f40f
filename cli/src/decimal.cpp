// SPDX-License-Identifier: MIT
// decimal.cpp - exact decimal subtraction on digit strings of any length.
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

// The digit of d at the power of ten at, 0 outside its digits: the operations below read the
// operands aligned in place, with no padded copies (a 16 MiB cell would make several).
int digitAt(const Decimal& d, long at) {
  const long index = static_cast<long>(d.digits.size()) - 1 - (at - d.exponent);
  return index < 0 || index >= static_cast<long>(d.digits.size())
             ? 0
             : d.digits[static_cast<std::size_t>(index)] - '0';
}

// The power of ten just above d's leading digit.
long top(const Decimal& d) { return d.exponent + static_cast<long>(d.digits.size()); }

int compareDigits(const Decimal& a, const Decimal& b) {
  const long high = std::max(top(a), top(b));
  const long low = std::min(a.exponent, b.exponent);
  for (long at = high - 1; at >= low; --at) {
    const int x = digitAt(a, at), y = digitAt(b, at);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// |a| + |b|, or |a| - |b| for |a| >= |b|, as digits from the power low on. Written from the
// last digit, then turned around: a digit put in front each time made a 2 MB cell take 25 s.
std::string combine(const Decimal& a, const Decimal& b, bool add, long low) {
  const long high = std::max(top(a), top(b));
  std::string out;
  out.reserve(static_cast<std::size_t>(high - low) + 1);
  int carry = 0;
  for (long at = low; at < high || carry != 0; ++at) {
    int digit = digitAt(a, at) + (add ? digitAt(b, at) + carry : -digitAt(b, at) - carry);
    carry = add ? digit / 10 : digit < 0;
    digit = add ? digit % 10 : (digit + 10) % 10;
    out += static_cast<char>('0' + digit);
    if (!add && at + 1 >= high) break;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

bool parseDecimal(std::string_view text, Decimal& out) {
  double ignored;
  if (!parseNumber(text, ignored)) return false;  // the same grammar, and a finite double
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  out = Decimal();
  out.digits.reserve(text.size());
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
  Decimal result;
  result.exponent = std::min(a.exponent, b.exponent);
  if (a.negative == negated.negative) {
    result.negative = a.negative;
    result.digits = combine(a, b, true, result.exponent);
  } else if (compareDigits(a, b) >= 0) {
    result.negative = a.negative;
    result.digits = combine(a, b, false, result.exponent);
  } else {
    result.negative = negated.negative;
    result.digits = combine(b, a, false, result.exponent);
  }
  normalize(result);
  return result;
}

int compareMagnitude(const Decimal& a, const Decimal& b) {
  if (a.digits.empty() || b.digits.empty()) {
    return a.digits.empty() ? (b.digits.empty() ? 0 : -1) : 1;
  }
  // The position of the leading digit decides, unless it is the same.
  if (top(a) != top(b)) return top(a) < top(b) ? -1 : 1;
  return compareDigits(a, b);
}

std::string shortestText(const Decimal& value) {
  if (value.digits.empty()) return "0";
  // 800 digits decide the nearest double (767 may be needed at a halfway point); past them
  // only whether any is not 0 matters, which a last 1 stands for (the digits have no trailing
  // zero).
  constexpr std::size_t kDeciding = 800;
  const bool cut = value.digits.size() > kDeciding;
  const std::string deciding = cut ? value.digits.substr(0, kDeciding) + "1" : value.digits;
  const long scale =
      value.exponent + (cut ? static_cast<long>(value.digits.size() - kDeciding - 1) : 0);
  const std::string text = (value.negative ? "-" : "") + deciding + "e" + std::to_string(scale);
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
