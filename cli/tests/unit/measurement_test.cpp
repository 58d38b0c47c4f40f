// SPDX-License-Identifier: MIT
// measurement_test.cpp - the five inputs judged and named by the library: the tool's sentence
// for a rejection is the library's, byte for byte, and the man page states the library's ranges.
#include "measurement.h"

#include <corvane_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace corvane::cli {
namespace {

std::string librarySentence(unsigned status, double weight, std::int32_t height, std::int32_t age,
                            std::int32_t adc, std::int32_t sex) {
  char buffer[1024];
  const std::size_t n =
      corvane_describe_rejection(status, weight, height, age, adc, sex, buffer, sizeof buffer);
  return std::string(buffer, n);
}

// The tool names a rejected weight itself, in the shortest form that reads back: it must be the
// library's form, for any weight.
TEST(Measurement, RejectionsAreTheLibrarysSentence) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double weight;
    std::int32_t height, age, adc, sex;
  } cases[] = {
      {0, 175, 30, 500, 1},
      {-0.0, 175, 30, 500, 1},
      {220.5, 175, 30, 500, 1},
      {std::nextafter(220.0, 300.0), 175, 30, 500, 1},
      {-1e-320, 175, 30, 500, 1},
      {-4.9e-324, 175, 30, 500, 1},
      {1e300, 175, 30, 500, 1},
      {1.7976931348623157e308, 175, 30, 500, 1},
      {220.30000000000001, 175, 30, 500, 1},
      {-1e-5, 175, 30, 500, 1},
      {1234567.125, 175, 30, 500, 1},
      {-inf, 175, 30, 500, 1},
      {70, 0, 0, 0, 0},
      {70, 271, 121, 1001, 3},
      {0, -2147483647 - 1, 2147483647, -1, 2},
      {300, 300, 300, 3000, -7},
  };
  for (const Case& c : cases) {
    Measurement m;
    m.weight = c.weight;
    m.height = c.height;
    m.age = c.age;
    m.adc = c.adc;
    m.sex = c.sex;
    const unsigned status = corvane_compute(c.weight, c.height, c.age, c.adc, c.sex, 0, nullptr);
    ASSERT_NE(status, 0u);
    EXPECT_EQ(rejectedInputs(m), status);
    EXPECT_EQ(describeRejection(m, status),
              librarySentence(status, c.weight, c.height, c.age, c.adc, c.sex));
  }
}

TEST(Measurement, ValuesBeyondTheParametersAreNamedAsWritten) {
  struct Case {
    std::string_view texts[kInputCount];
    const char* problems;  // parseMeasurement's
    const char* rejection;
  } cases[] = {
      {{"1e999", "99999999999", "30", "500", "1"},
       "",
       "weight 1e999 is out of range (greater than 0 and at most 220 kg); height 99999999999 is "
       "out of range (1 to 270 cm)"},
      {{" -1e-400 ", "175", "99999999999999999999", "500", "1"},
       "",
       "weight -1e-400 is out of range (greater than 0 and at most 220 kg); age "
       "99999999999999999999 is out of range (1 to 120 years)"},
      {{"70kg", "0", "30", "x", "3"},
       "weight \"70kg\" is not a number; adc \"x\" is not a whole number",
       "height 0 is out of range (1 to 270 cm); sex 3 is out of range (1 or 2, male or female)"},
      {{"70", "175", "30", "500", "female"}, "", ""},
  };
  for (const Case& c : cases) {
    Measurement m;
    EXPECT_EQ(parseMeasurement(c.texts, DecimalMark::point, m), c.problems) << c.texts[0];
    EXPECT_EQ(rangeProblems(m), c.rejection) << c.texts[0];
  }
}

// The man page may state the ranges in prose: in the library's words.
TEST(Measurement, TheManPageStatesTheLibrarysRanges) {
  std::ifstream file(CORVANE_MAN_PAGE);
  ASSERT_TRUE(file) << CORVANE_MAN_PAGE;
  std::stringstream text;
  text << file.rdbuf();
  std::string page = text.str();
  // Lines joined, so that a range broken over two lines still reads as one.
  for (char& c : page) c = c == '\n' ? ' ' : c;
  for (int i = 0; i < kInputCount; ++i) {
    const std::string range =
        std::string(inputName(i)) + " " + corvane_input_range(static_cast<corvane_input>(i));
    EXPECT_NE(page.find(range), std::string::npos) << "the man page lacks \"" << range << "\"";
  }
}

}  // namespace
}  // namespace corvane::cli
