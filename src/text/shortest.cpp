// SPDX-License-Identifier: MIT
// shortest.cpp - the shortest round-trip text of a double from printf's correctly rounded
// digits.
#include "text/shortest.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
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

// A nonnegative integer of up to 2048 bits: enough for 17 digits times 10^-340 set against
// a double's midpoints scaled to integers (about 850 bits at the extremes).
class Big {
 public:
  explicit Big(std::uint64_t v) : size_(2) {
    word_[0] = static_cast<std::uint32_t>(v);
    word_[1] = static_cast<std::uint32_t>(v >> 32);
  }
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t p = std::uint64_t{word_[i]} * factor + carry;
      word_[i] = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry != 0) word_[size_++] = static_cast<std::uint32_t>(carry);
  }
  void multiplyByPowerOf5(int n) {
    for (; n >= 13; n -= 13) multiply(1220703125u);  // 5^13, the largest below 2^32
    std::uint32_t rest = 1;
    for (; n > 0; --n) rest *= 5;
    multiply(rest);
  }
  void shiftLeft(int bits) {
    const int words = bits / 32;
    const int shift = bits % 32;
    word_[size_] = 0;
    for (int i = size_; i >= 0; --i) {
      const std::uint32_t low = (shift != 0 && i > 0) ? word_[i - 1] >> (32 - shift) : 0;
      word_[i + words] = (word_[i] << shift) | low;
    }
    for (int i = 0; i < words; ++i) word_[i] = 0;
    size_ += words + 1;
  }
  friend int compare(const Big& a, const Big& b) {
    const int n = a.size_ > b.size_ ? a.size_ : b.size_;
    for (int i = n - 1; i >= 0; --i) {
      const std::uint32_t x = i < a.size_ ? a.word_[i] : 0;
      const std::uint32_t y = i < b.size_ ? b.word_[i] : 0;
      if (x != y) return x < y ? -1 : 1;
    }
    return 0;
  }

 private:
  std::uint32_t word_[64];
  int size_;
};

// The sign of digits * 10^power - boundary * 2^twos, exactly.
int compareScaled(std::uint64_t digits, int power, std::uint64_t boundary, int twos) {
  Big left(digits);
  Big right(boundary);
  if (power >= 0)
    left.multiplyByPowerOf5(power);
  else
    right.multiplyByPowerOf5(-power);
  const int shift = power - twos;  // 10^power = 5^power * 2^power
  if (shift >= 0)
    left.shiftLeft(shift);
  else
    right.shiftLeft(-shift);
  return compare(left, right);
}

// The decimals that read back as a double (finite, not negative) under round-to-nearest-even:
// those between the midpoints to its neighbours. The value is m * 2^e; its neighbours lie one
// unit of m away, or half a unit below at a power of two.
struct Interval {
  std::uint64_t m;
  int e;
  bool lopsided;  // at a power of two: the lower neighbour is nearer
  bool zero;
};

Interval intervalOf(double magnitude) {
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  Interval i{};
  i.m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  i.e = biased == 0 ? -1074 : biased - 1075;
  i.lopsided = fraction == 0 && biased > 1;
  i.zero = magnitude == 0;
  return i;
}

// Whether d lies in the interval, worked out exactly rather than with strtod: some C
// runtimes' strtod rounds wrongly where the interval is lopsided (it read
// 3.839223843572815e-239 as 2^-792).
bool readsBack(const Decimal& d, const Interval& i) {
  std::uint64_t digits = 0;
  for (int k = 0; k < d.count; ++k)
    digits = digits * 10 + static_cast<std::uint64_t>(d.digits[k] - '0');
  if (i.zero) return digits == 0;
  const int power = d.exponent - (d.count - 1);
  const int below = i.lopsided ? compareScaled(digits, power, 4 * i.m - 1, i.e - 2)
                               : compareScaled(digits, power, 2 * i.m - 1, i.e - 1);
  const int above = compareScaled(digits, power, 2 * i.m + 1, i.e - 1);
  // A text on a midpoint reads as the neighbour with the even m; the neighbours' m is odd
  // when this one's is even.
  const bool even = (i.m & 1) == 0;
  return (below > 0 || (below == 0 && even)) && (above < 0 || (above == 0 && even));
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

// A decimal of precision + 1 significant digits that reads back as the value, as to_chars
// would pick it: printf's correctly rounded one, or where that falls just outside a lopsided
// interval, the neighbour of the same length on the other side. Elsewhere, every other
// decimal of that length lies farther away.
bool readingBack(double magnitude, const Interval& interval, int precision, Decimal& out) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*e", precision, magnitude);
  const Decimal d = parsed(text);
  if (readsBack(d, interval)) {
    out = d;
    return true;
  }
  if (!interval.lopsided) return false;
  const int directions[] = {-1, 1};
  for (int direction : directions) {
    Decimal neighbour = d;
    if (stepped(neighbour, direction) && readsBack(neighbour, interval)) {
      out = neighbour;
      return true;
    }
  }
  return false;
}

// The fewest significant digits that read back as the value. Where some decimal of n digits
// reads back, one of n + 1 does too (the same with a 0 appended), so the fewest are found by
// bisection; 17 correctly rounded digits always read back.
Decimal shortestDigits(double magnitude) {
  const Interval interval = intervalOf(magnitude);
  char text[48];
  std::snprintf(text, sizeof text, "%.16e", magnitude);
  Decimal best = parsed(text);
  int low = 0, high = 16;  // precisions: digits after the first
  while (low < high) {
    const int middle = (low + high) / 2;
    Decimal d;
    if (readingBack(magnitude, interval, middle, d)) {
      high = middle;
      best = d;
    } else {
      low = middle + 1;
    }
  }
  while (best.count > 1 && best.digits[best.count - 1] == '0') --best.count;
  return best;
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
      at = fixedFormLength(d) <= scientificLength ? fixedForm(d, magnitude, out, at)
                                                  : scientific(d, out, at);
    }
  }
  out[at] = '\0';
  return at;
}

}  // namespace corvane
