// SPDX-License-Identifier: MIT
// decimal_test.cpp - check's exact decimal differences.
#include "decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::cli {
namespace {

// Checks decimal arithmetic that keeps digits a double would round away. Texts go through
// parseDecimal, pairs of results through subtract or compareMagnitude, and differences on through
// shortestText. exact spells out the stored form and not just the value, so 1200 has to be held as
// 12e2, its trailing zeros moved into the exponent. A Decimal without digits is zero, written 0
// whatever its sign or exponent.
std::string exact(const Decimal& d) {
  if (d.digits.empty()) return "0";
  return (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
}

// A written exponent is added to the one the decimal point gives: 0.1e-0000001 is 1e-1 moved one
// place further, 1e-2. Spaces around the number and a leading plus leave no trace, and -0 becomes
// plain zero.
TEST(Decimal, ParsedAsWritten) {
  struct Case {
    const char* text;
    const char* exact;  // digits x 10^exponent, no leading or trailing zero
  } cases[] = {
      {"17.7", "177e-1"}, {"17.700000", "177e-1"}, {"1.77e1", "177e-1"}, {"+3", "3e0"},
      {".5", "5e-1"},     {" 1555 ", "1555e0"},    {"-0", "0"},          {"0.000", "0"},
      {"1200", "12e2"},   {"-5.9", "-59e-1"},      {"1e-320", "1e-320"}, {"0.1e-0000001", "1e-2"},
  };
  for (const Case& c : cases) {
    Decimal d;
    ASSERT_TRUE(parseDecimal(c.text, d)) << c.text;
    EXPECT_EQ(exact(d), c.exact) << c.text;
  }
  Decimal d;
  // 1e999 and 1e-400 are well formed but lie outside a double's range and are refused, while the
  // subnormal 1e-320 above is accepted. A decimal comma is refused too.
  for (const char* bad : {"nan", "inf", "1e999", "17,7", "", "x", "1e-400"}) {
    EXPECT_FALSE(parseDecimal(bad, d)) << bad;
  }
}

// Operands with different exponents have to be brought to the smaller one: 1000 - 0.001 is 1000000
// - 1 in thousandths, hence 999999e-3. In the long cases the difference has 18 digits and its text
// 17, so 123456789012345678 ends in 68 after rounding, and eighteen nines carry all the way up to
// 1e-330.
TEST(Decimal, DifferencesAreExact) {
  struct Case {
    const char* a;
    const char* b;
    const char* exact;     // a - b
    const char* shortest;  // as check writes it
  } cases[] = {
      // In binary 17.8 - 17.7 is 0.10000000000000142, above a tolerance of 0.1.
      {"17.8", "17.7", "1e-1", "0.1"},
      {"17.7", "17.8", "-1e-1", "-0.1"},
      {"17.7", "17.700000", "0", "0"},
      {"1.77e1", "17.7", "0", "0"},
      // Signs that differ add the magnitudes.
      {"-17.7", "17.7", "-354e-1", "-35.4"},
      {"17.7", "-17.7", "354e-1", "35.4"},
      {"-5.9", "-6", "1e-1", "0.1"},
      {"0", "-12.3", "123e-1", "12.3"},
      {"1555", "1555", "0", "0"},
      {"1556", "1555", "1e0", "1"},
      // Borrows of every size.
      {"10", "1", "9e0", "9"},
      {"1000", "0.001", "999999e-3", "999.999"},
      {"-0.001", "-1000", "999999e-3", "999.999"},
      {"1e-320", "0", "1e-320", "1e-320"},
      {"100.05", "99.95", "1e-1", "0.1"},
      {"0.30000000000000004", "0.3", "4e-17", "4e-17"},
      // Beyond a double: seventeen digits, rounded, in exponent form.
      {"17.7000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000001",
       "17.7", "1e-332", "1e-332"},
      {"1.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000123456789012345678",
       "1", "123456789012345678e-348", "1.2345678901234568e-331"},
      {"1.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000999999999999999999",
       "1", "999999999999999999e-348", "1e-330"},
      {"1e308", "-1e308", "2e308", "2e+308"},
      {"-1.7976931348623157e308", "1.7976931348623157e308", "-35953862697246314e292",
       "-3.5953862697246314e+308"},
  };
  for (const Case& c : cases) {
    Decimal a, b;
    ASSERT_TRUE(parseDecimal(c.a, a)) << c.a;
    ASSERT_TRUE(parseDecimal(c.b, b)) << c.b;
    const Decimal difference = subtract(a, b);
    // The exact form is checked apart from the text, so that rounding in shortestText cannot hide
    // a wrong last digit from subtract.
    EXPECT_EQ(exact(difference), c.exact) << c.a << " - " << c.b;
    EXPECT_EQ(shortestText(difference), c.shortest) << c.a << " - " << c.b;
  }
}

// Signs are ignored, so -0.1 and 0.1 tie. The number of digits must not decide: 100 is held as the
// single digit 1 with exponent 2, and still exceeds 99.9 with its three digits.
// 0.10000000000000001 and 0.1 are the same double, but here the first is greater.
TEST(Decimal, MagnitudesCompare) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // the sign of |a| - |b|
  } cases[] = {
      {"0.1", "0.1", 0},   {"-0.1", "0.1", 0},  {"0.10000000000000001", "0.1", 1},
      {"0.09", "0.1", -1}, {"0", "0", 0},       {"0", "1e-320", -1},
      {"100", "99.9", 1},  {"1e5", "99999", 1}, {"12", "1.2e1", 0},
  };
  for (const Case& c : cases) {
    Decimal a, b;
    ASSERT_TRUE(parseDecimal(c.a, a) && parseDecimal(c.b, b));
    const int order = compareMagnitude(a, b);
    // Only the sign of the result is relied on: the subtraction turns any positive value into 1
    // and any negative one into -1.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " against " << c.b;
  }
}

}  // namespace
}  // namespace corvane::cli
