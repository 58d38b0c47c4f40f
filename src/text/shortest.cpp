// SPDX-License-Identifier: MIT
// shortest.cpp - the shortest round-trip text of a double from printf's correctly rounded
// digits.
#include "text/shortest.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvane {
namespace {

struct Decimal {
  char digits[18];  // the significant digits, no trailing zero beyond the first
  int count;
  int exponent;  // of the first digit: the value is d.ddd * 10^exponent
};

// printf's "%.*e" text as digits and exponent; only ASCII digits are taken, so the locale's
// separator does not matter.
Decimal parsed(const char* text) {
  Decimal d{};
  const char* at = text;
  for (; *at != 'e'; ++at) {
    if (*at >= '0' && *at <= '9') d.digits[d.count++] = *at;
  }
  // printf writes at least two exponent digits, some C runtimes three.
  const bool negative = at[1] == '-';
  for (at += 2; *at >= '0' && *at <= '9'; ++at) d.exponent = d.exponent * 10 + (*at - '0');
  if (negative) d.exponent = -d.exponent;
  return d;
}

// The double d reads back as, from a text with no decimal separator ("177e-1"), so the
// locale cannot change it.
double readBack(const Decimal& d) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*se%d", d.count, d.digits, d.exponent - (d.count - 1));
  return std::strtod(text, nullptr);
}

// d one unit in its last digit up (+1) or down (-1), carrying; false when it has none below.
bool stepped(Decimal& d, int direction) {
  Decimal e = d;
  int i = e.count - 1;
  if (direction > 0) {
    while (i >= 0 && e.digits[i] == '9') e.digits[i--] = '0';
    if (i < 0) {
      e.digits[0] = '1';  // 999 + 1: 100 with the exponent one up
      ++e.exponent;
    } else {
      ++e.digits[i];
    }
  } else {
    while (i >= 0 && e.digits[i] == '0') e.digits[i--] = '9';
    if (i < 0) return false;
    --e.digits[i];
    if (e.digits[0] == '0') {  // 100 - 1: 99 with the exponent one down, and a 9 more
      std::memmove(e.digits, e.digits + 1, static_cast<std::size_t>(e.count - 1));
      e.digits[e.count - 1] = '9';
      --e.exponent;
    }
  }
  d = e;
  return true;
}

// The fewest significant digits that read back as the value, as to_chars picks them: printf's
// correctly rounded ones, or, where those fall just outside the interval that reads back (it
// is lopsided at a power of two), a neighbour of the same length that falls inside.
Decimal shortestDigits(double magnitude) {
  Decimal d{};
  char text[48];
  for (int precision = 0; precision < 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision, magnitude);
    d = parsed(text);
    if (readBack(d) == magnitude || precision == 16) break;
    bool found = false;
    const int directions[] = {-1, 1};
    for (int direction : directions) {
      Decimal neighbour = d;
      if (stepped(neighbour, direction) && readBack(neighbour) == magnitude) {
        d = neighbour;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

std::size_t put(char* out, std::size_t at, const char* text, std::size_t n) {
  std::memcpy(out + at, text, n);
  return at + n;
}

std::size_t scientific(const Decimal& d, char* out, std::size_t at) {
  out[at++] = d.digits[0];
  if (d.count > 1) {
    out[at++] = '.';
    at = put(out, at, d.digits + 1, static_cast<std::size_t>(d.count - 1));
  }
  char exponent[8];
  const int n = std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                              d.exponent < 0 ? -d.exponent : d.exponent);
  return put(out, at, exponent, static_cast<std::size_t>(n));
}

// The length of the fixed form of d: its integer digits (trailing zeros written out), a point
// and its fraction.
int fixedFormLength(const Decimal& d) {
  if (d.exponent >= 0) {
    const int integer = d.exponent + 1;
    return d.count <= integer ? integer : d.count + 1;
  }
  return 2 + (-d.exponent - 1) + d.count;
}

std::size_t fixedForm(const Decimal& d, double magnitude, char* out, std::size_t at) {
  if (d.exponent < 0) {
    out[at++] = '0';
    out[at++] = '.';
    for (int i = 0; i < -d.exponent - 1; ++i) out[at++] = '0';
    return put(out, at, d.digits, static_cast<std::size_t>(d.count));
  }
  const int integer = d.exponent + 1;
  if (d.count <= integer) {
    // A whole number is written with all its digits exact, not the shortest ones and zeros
    // (72476524414585151488, not ...150000); it has no separator for the locale to change.
    const int n = std::snprintf(out + at, kShortestSize - at, "%.0f", magnitude);
    return at + static_cast<std::size_t>(n);
  }
  for (int i = 0; i < integer; ++i) out[at++] = d.digits[i];
  {
    out[at++] = '.';
    at = put(out, at, d.digits + integer, static_cast<std::size_t>(d.count - integer));
  }
  return at;
}

}  // namespace

std::size_t shortestText(double value, char* out) {
  std::size_t at = 0;
  if (std::isnan(value)) {
    at = put(out, 0, "nan", 3);
  } else {
    if (std::signbit(value)) out[at++] = '-';
    const double magnitude = std::fabs(value);
    if (std::isinf(magnitude)) {
      at = put(out, at, "inf", 3);
    } else {
      const Decimal d = shortestDigits(magnitude);
      const int exponentDigits = (d.exponent <= -100 || d.exponent >= 100) ? 3 : 2;
      const int scientificLength = d.count + (d.count > 1 ? 1 : 0) + 2 + exponentDigits;
      // A tie goes to the fixed form, as to_chars has it.
      at = fixedFormLength(d) <= scientificLength ? fixedForm(d, magnitude, out, at) : scientific(d, out, at);
    }
  }
  out[at] = '\0';
  return at;
}

}  // namespace corvane
