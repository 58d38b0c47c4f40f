// SPDX-License-Identifier: MIT
// numbers_test.cpp - the number grammar: text in; a value, "not a number" or "out of range"
// out, bit for bit.
#include "numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "unit.h"

namespace corvane::cli {
namespace {

const char* name(Reading reading) {
  switch (reading) {
    case Reading::number:
      return "number";
    case Reading::notANumber:
      return "not a number";
    case Reading::outOfRange:
      return "out of range";
  }
  return "?";
}

std::uint64_t bits(double value) {
  std::uint64_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

TEST(Numbers, DecimalsReadAsTheNearestDouble) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string text;
    Reading reading;
    double value;  // compared bit for bit: -0 is not 0
  } cases[] = {
      {"70", Reading::number, 70},
      {"70.5", Reading::number, 70.5},
      {"0.1", Reading::number, 0.1},
      {"17.700000", Reading::number, 17.7},
      {"1.77e1", Reading::number, 17.7},
      {"1.77E+1", Reading::number, 17.7},
      {".5", Reading::number, 0.5},
      {"5.", Reading::number, 5},
      {"+70", Reading::number, 70},
      {" \t70 ", Reading::number, 70},
      {"-0", Reading::number, -0.0},
      {"-5.9", Reading::number, -5.9},
      // The next double above 220: out of the weight's range, but a number, not 220.
      {"220.00000000000003", Reading::number, std::nextafter(220.0, 300.0)},
      {"219.99999999999997", Reading::number, std::nextafter(220.0, 0.0)},
      // More digits than the quick form reads, correctly rounded.
      {"70.00000000000000000001", Reading::number, 70},
      {"1234567890123456", Reading::number, 1234567890123456.0},
      {"9007199254740993", Reading::number, 9007199254740992.0},
      // A subnormal is a number; past the smallest it is out of range, read as a zero.
      {"1e-320", Reading::number, 1e-320},
      {"4.9e-324", Reading::number, 4.9e-324},
      {"1e-400", Reading::outOfRange, 0.0},
      {"-1e-400", Reading::outOfRange, -0.0},
      {"1e999", Reading::outOfRange, inf},
      {"-1.5e999", Reading::outOfRange, -inf},
      {"+1e999", Reading::outOfRange, inf},
      {"1.7976931348623157e308", Reading::number, 1.7976931348623157e308},
      {"1.8e308", Reading::outOfRange, inf},
      {"nan", Reading::notANumber, 0},
      {"NaN", Reading::notANumber, 0},
      {"-nan", Reading::notANumber, 0},
      {"inf", Reading::notANumber, 0},
      {"-Infinity", Reading::notANumber, 0},
      {"0x10", Reading::notANumber, 0},
      {"0x1p3", Reading::notANumber, 0},
      {"70kg", Reading::notANumber, 0},
      {"70 kg", Reading::notANumber, 0},
      {"7 0", Reading::notANumber, 0},
      {"", Reading::notANumber, 0},
      {" ", Reading::notANumber, 0},
      {"+", Reading::notANumber, 0},
      {"-", Reading::notANumber, 0},
      {"+-70", Reading::notANumber, 0},
      {"--70", Reading::notANumber, 0},
      {"70,5", Reading::notANumber, 0},
      {"1.2.3", Reading::notANumber, 0},
      {"1e", Reading::notANumber, 0},
      {"1e+", Reading::notANumber, 0},
      {"e5", Reading::notANumber, 0},
      {".", Reading::notANumber, 0},
      {"1..5e999", Reading::notANumber, 0},
  };
  for (const Case& c : cases) {
    double value = 0;
    const Reading reading = readDecimal(c.text, value);
    EXPECT_STREQ(name(reading), name(c.reading)) << "\"" << test::visible(c.text) << "\"";
    if (reading != Reading::notANumber && c.reading == reading) {
      EXPECT_EQ(bits(value), bits(c.value))
          << "\"" << c.text << "\" read as " << value << ", not " << c.value;
    }
  }
}

TEST(Numbers, WholeNumbersAndSixtyFourBits) {
  struct Case {
    std::string text;
    Reading reading;
    std::int64_t value;
  } cases[] = {
      {"175", Reading::number, 175},
      {"0", Reading::number, 0},
      {"-5", Reading::number, -5},
      {"+3", Reading::number, 3},
      {" 30 ", Reading::number, 30},
      {"175.0", Reading::number, 175},
      {"175.00", Reading::number, 175},
      {"175.000000", Reading::number, 175},
      // Three digits after the point group thousands in some languages.
      {"1.000", Reading::notANumber, 0},
      {"175.000", Reading::notANumber, 0},
      {"00000000000000000000175", Reading::number, 175},
      {"99999999999", Reading::number, 99999999999},
      {"9223372036854775807", Reading::number, INT64_MAX},
      {"-9223372036854775808", Reading::number, INT64_MIN},
      {"9223372036854775808", Reading::outOfRange, INT64_MAX},
      {"-9223372036854775809", Reading::outOfRange, INT64_MIN},
      {"99999999999999999999", Reading::outOfRange, INT64_MAX},
      {"175.5", Reading::notANumber, 0},
      {"175.", Reading::number, 175},
      {"1e3", Reading::notANumber, 0},
      {"0x1A", Reading::notANumber, 0},
      {"", Reading::notANumber, 0},
      {"+-3", Reading::notANumber, 0},
      {"3 3", Reading::notANumber, 0},
      {"m", Reading::notANumber, 0},
  };
  for (const Case& c : cases) {
    std::int64_t value = 0;
    const Reading reading = readWhole(c.text, value);
    EXPECT_STREQ(name(reading), name(c.reading)) << "\"" << c.text << "\"";
    if (reading != Reading::notANumber && c.reading == reading) {
      EXPECT_EQ(value, c.value) << "\"" << c.text << "\"";
    }
  }
}

// The quick form of the usual rows divides its digits by a power of ten: on every platform
// that must give the double the full parser gives (it would not with x87's double rounding).
TEST(Numbers, TheQuickFormAgreesWithTheFullParser) {
  std::mt19937_64 random(20261226);
  for (int i = 0; i < 40000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 15);
    const int decimals = static_cast<int>(random() % digits);
    std::string text = std::to_string(random() % 1000000000000000ull);
    text = text.substr(0, static_cast<std::size_t>(digits));
    if (decimals > 0 && static_cast<std::size_t>(decimals) < text.size()) {
      text.insert(text.size() - static_cast<std::size_t>(decimals), ".");
    }
    double quick = 0, full = 0;
    if (!parseShortDecimal(text, quick)) continue;
    ASSERT_TRUE(readDouble(text.data(), text.data() + text.size(), full)) << text;
    ASSERT_EQ(bits(quick), bits(full)) << text << " (seed 20261226, case " << i << ")";
  }
}

TEST(Numbers, ShortestTextReadsBack) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{70, "70"},         {0.1, "0.1"},
               {1e-5, "1e-05"},    {1e300, "1e+300"},
               {-0.0, "-0"},       {220.5, "220.5"},
               {1e-320, "1e-320"}, {std::nextafter(220.0, 300.0), "220.00000000000003"}};
  for (const Case& c : cases) EXPECT_EQ(shortestText(c.value), c.text);
}

// The WebAssembly build writes shortest texts without to_chars: the same bytes, for the cases
// above, every power of two (where the interval that reads back is lopsided), the ends of the
// range, subnormals, and seeded random doubles of every magnitude.
TEST(Numbers, ShortestByPrintfWritesWhatToCharsWrites) {
  std::vector<double> values = {70,     0.1,    1e-5,    1e300,   -0.0,   0.0,      220.5,
                                1e-320, 100000, 1234567, 1e21,    1e22,   123e-7,   5e-324,
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::nextafter(220.0, 300.0), 9.5, 0.3, 2.0 / 3.0};
  for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
  std::mt19937_64 random(20261226);
  for (int i = 0; i < 40000; ++i) {
    std::uint64_t b = random();
    double d;
    std::memcpy(&d, &b, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
  }
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<double>(random() % 2200001) / 10000);
  for (double value : values) {
    char expected[kShortestSize], got[kShortestSize];
    const char* end = std::to_chars(expected, expected + sizeof expected, value).ptr;
    const char* gotEnd = writeShortestByPrintf(got, value);
    ASSERT_EQ(std::string(got, static_cast<std::size_t>(gotEnd - got)),
              std::string(expected, static_cast<std::size_t>(end - expected)))
        << "bits " << bits(value) << " (seed 20261226)";
  }
}

}  // namespace
}  // namespace corvane::cli
