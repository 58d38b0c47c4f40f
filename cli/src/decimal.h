// SPDX-License-Identifier: MIT
// decimal.h - numbers as the decimals they are written as, so that check compares 17.8 with
// 17.7 exactly: in binary their difference is 0.10000000000000142, more than a tolerance of 0.1.
#ifndef CORVANE_CLI_DECIMAL_H
#define CORVANE_CLI_DECIMAL_H

#include <string>
#include <string_view>

namespace corvane::cli {

// digits x 10^exponent, with a sign; digits has no leading or trailing zero ("" is zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};

// The forms parseNumber accepts ("17.7", "+3", "1.77e1", ".5", blanks around). False for any
// other text, or an exponent beyond what a double can hold.
bool parseDecimal(std::string_view text, Decimal& out);

Decimal subtract(const Decimal& a, const Decimal& b);  // exactly a - b

// Compares |a| with |b|: negative, 0 or positive.
int compareMagnitude(const Decimal& a, const Decimal& b);

// The double nearest to the decimal, in the shortest text that reads back as it ("0.1",
// "-11.5", "1e+308").
std::string shortestText(const Decimal& value);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_DECIMAL_H
