// SPDX-License-Identifier: MIT
// format_row_test.cpp - corvane_format_row as batch writes a row with it: the texts quoted
// exactly when a delimiter or a quote would split them.
#include <corvane_c.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "unit.h"

namespace corvane::cli {
namespace {

// Sixteen values, a few of them negative, as corvane_record.value holds them.
constexpr std::int32_t kValues[CORVANE_RESULT_COUNT] = {228, 29, 524, 601, 177, 159, 176, 7,
                                                        -15, 30, 665, -59, 124, 576, 367, 123};

std::string row(unsigned flags, char delimiter) {
  char buffer[CORVANE_ROW_SIZE];
  const std::size_t n = corvane_format_row(kValues, flags, delimiter, buffer, sizeof buffer);
  return std::string(buffer, n);
}

TEST(FormatRow, QuotesTextsHoldingTheDelimiter) {
  struct Case {
    const char* name;
    unsigned flags;
    char delimiter;
    std::string expected;
  } cases[] = {
      {"comma", CORVANE_POINT | CORVANE_QUOTE, ',',
       "22.800000,2.900000,52.400000,60.100000,17.700000,15.900000,17.600000,7,-15,30,"
       "66.500000,-5.900000,12.400000,57.600000,36.700000,12.300000,"},
      {"without the quote flag", CORVANE_POINT, '7',
       "22.80000072.900000752.400000760.100000717.700000715.900000717.600000777-15730"
       "766.5000007-5.900000712.400000757.600000736.700000712.3000007"},
      // A digit for delimiter: every text holding it is quoted.
      {"a digit", CORVANE_POINT | CORVANE_QUOTE, '7',
       "22.8000007"
       "2.9000007"
       "52.4000007"
       "60.1000007"
       "\"17.700000\"7"
       "15.9000007"
       "\"17.600000\"7"
       "\"7\"7"
       "-157"
       "307"
       "66.5000007"
       "-5.9000007"
       "12.4000007"
       "\"57.600000\"7"
       "\"36.700000\"7"
       "12.3000007"},
      // '-' for delimiter: the negative texts are quoted.
      {"a minus", CORVANE_POINT | CORVANE_QUOTE, '-',
       "22.800000-2.900000-52.400000-60.100000-17.700000-15.900000-17.600000-7-\"-15\"-30-"
       "66.500000-\"-5.900000\"-12.400000-57.600000-36.700000-12.300000-"},
      {"the point itself", CORVANE_POINT | CORVANE_QUOTE, '.',
       "\"22.800000\".\"2.900000\".\"52.400000\".\"60.100000\".\"17.700000\".\"15.900000\"."
       "\"17.600000\".7.-15.30.\"66.500000\".\"-5.900000\".\"12.400000\".\"57.600000\"."
       "\"36.700000\".\"12.300000\"."},
  };
  for (const Case& c : cases) EXPECT_EQ(row(c.flags, c.delimiter), c.expected) << c.name;
}

// (POSIX locale names: the Windows runtime under wine has none with a decimal comma.)
#if !defined(_WIN32)
// A locale whose separator is the delimiter: the library's texts hold it, and only they are
// quoted; with CORVANE_POINT nothing is.
TEST(FormatRow, ALocaleSeparatorEqualToTheDelimiter) {
  const std::string old = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    FAIL() << "no de_DE.UTF-8 locale (ci/deps.sh generates it)";
  }
  const std::string comma = row(CORVANE_QUOTE, ',');
  const std::string semicolon = row(CORVANE_QUOTE, ';');
  const std::string point = row(CORVANE_POINT | CORVANE_QUOTE, ',');
  std::setlocale(LC_NUMERIC, old.c_str());
  EXPECT_EQ(comma,
            "\"22,800000\",\"2,900000\",\"52,400000\",\"60,100000\",\"17,700000\",\"15,900000\","
            "\"17,600000\",7,-15,30,\"66,500000\",\"-5,900000\",\"12,400000\",\"57,600000\","
            "\"36,700000\",\"12,300000\",");
  EXPECT_EQ(semicolon,
            "22,800000;2,900000;52,400000;60,100000;17,700000;15,900000;17,600000;7;-15;30;"
            "66,500000;-5,900000;12,400000;57,600000;36,700000;12,300000;");
  EXPECT_EQ(point,
            "22.800000,2.900000,52.400000,60.100000,17.700000,15.900000,17.600000,7,-15,30,"
            "66.500000,-5.900000,12.400000,57.600000,36.700000,12.300000,");
}
#endif

TEST(FormatRow, AShortBufferReceivesNothing) {
  const std::string whole = row(CORVANE_POINT | CORVANE_QUOTE, '-');
  std::string buffer(whole.size() - 1, 'x');
  EXPECT_EQ(
      corvane_format_row(kValues, CORVANE_POINT | CORVANE_QUOTE, '-', buffer.data(), buffer.size()),
      whole.size());
  EXPECT_EQ(buffer, std::string(whole.size() - 1, 'x'));
}

}  // namespace
}  // namespace corvane::cli
