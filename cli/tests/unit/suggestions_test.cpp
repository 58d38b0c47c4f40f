// SPDX-License-Identifier: MIT
// suggestions_test.cpp - the names a typo is taken for, the time left on the progress line.
#include "suggestions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress.h"

namespace corvane::cli {
namespace {

// Checks how a mistyped word is matched to an option or a column header, how a word is quoted for
// the shell, and how progress and remaining time are worded. Most tests walk a table of inputs and
// expected results and print the failing row. They share no state, so the order they run in does
// not matter.
TEST(Suggestions, EditDistanceCountsASwapAsOne) {
  const struct {
    const char* a;
    const char* b;
    std::size_t distance;
  } cases[] = {
      {"weight", "weight", 0}, {"wieght", "weight", 1},   {"Weight", "weight", 0},
      {"wight", "weight", 1},  {"weightt", "weight", 1},  {"wgieht", "weight", 2},
      {"", "sex", 3},          {"verison", "version", 1}, {"ca", "abc", 3},
  };
  // Case is ignored, so Weight is 0 from weight. The pair ca and abc is 3 apart, not 2: letters
  // once swapped cannot have another put between them.
  for (const auto& c : cases) {
    EXPECT_EQ(editDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(editDistance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
}

TEST(Suggestions, NearestIsAFewEditsAwayOrBegunWith) {
  const std::vector<std::string> options = {"output",           "format",    "jobs", "numbers",
                                            "output-delimiter", "delimiter", "quiet"};
  const struct {
    const char* typed;
    const char* meant;
  } cases[] = {
      {"ouptut", "output"},
      {"jbos", "jobs"},
      {"quite", "quiet"},
      {"num", "numbers"},
      {"out", "output"},
      {"delimeter", "delimiter"},
      {"fromat", "format"},
      {"bogus", ""},
      {"x", ""},
      {"", ""},
      {"o", ""},
      // One edit only for a short word: "job" is one from jobs, "ab" from nothing.
      {"job", "jobs"},
      {"ab", ""},
  };
  // A prefix counts however much is missing, as num for numbers, but the single letter o is too
  // short to suggest output.
  for (const auto& c : cases) EXPECT_EQ(nearest(c.typed, options), c.meant) << c.typed;
}

TEST(Suggestions, NearestColumnIsASpellingOrAWordOfItsOwn) {
  const struct {
    const char* name;
    std::vector<std::string> headers;
    const char* column;
  } cases[] = {
      {"weight", {"id", "weigth"}, "weigth"},
      {"weight", {"id", "weight_kg"}, "weight_kg"},
      {"weight", {"Body weight (kg)"}, "Body weight (kg)"},
      {"age", {"page", "agency", "usage"}, ""},
      {"age", {"Age_years"}, "Age_years"},
      {"sex", {"Sexe"}, "Sexe"},
      {"adc", {"impedance"}, ""},
  };
  // The header comes back in its own spelling, ready to use as a column name. For age, page is
  // refused although one edit away, and agency although it begins with it; Age_years has it as a
  // separate word.
  for (const auto& c : cases) EXPECT_EQ(nearestColumn(c.name, c.headers), c.column) << c.name;
}

TEST(Suggestions, ShellWordsAreQuotedWhenTheyNeedIt) {
  EXPECT_EQ(shellWord("weight=weigth"), "weight=weigth");
  EXPECT_EQ(shellWord("height=Größe"), "height=Größe");
  EXPECT_EQ(shellWord("weight=Body weight"), "'weight=Body weight'");
  // Single quotes cannot hold a single quote, so the quoting closes, adds an escaped quote and
  // reopens.
  EXPECT_EQ(shellWord("sex=it's"), "'sex=it'\\''s'");
  EXPECT_EQ(shellWord("a=$x"), "'a=$x'");
  // Unquoted, an empty word would vanish from the command line.
  EXPECT_EQ(shellWord(""), "''");
}

TEST(Progress, TimeLeftScalesTheTimeSoFarByWhatIsLeft) {
  const struct {
    std::uint64_t rows, bytes;
    long long size;
    double seconds;
    const char* line;
  } cases[] = {
      {1000, 0, -1, 0, "corvane batch: 1000 rows, 0 rows/s"},
      {120000, 400, -1, 2, "corvane batch: 120000 rows, 60000 rows/s"},
      // The first second forecasts nothing.
      {5000, 100, 1000, 0.5, "corvane batch: 5000 rows, 10000 rows/s, 10 %"},
      {120000, 400, 1000, 2, "corvane batch: 120000 rows, 60000 rows/s, 40 %, 3 s left"},
      {10, 1, 100, 10, "corvane batch: 10 rows, 1 rows/s, 1 %, 16 min 30 s left"},
      {10, 1, 1000, 10, "corvane batch: 10 rows, 1 rows/s, 0 %, 2 h 46 min left"},
      {10, 1000, 1000, 10, "corvane batch: 10 rows, 1 rows/s, 100 %"},
  };
  // Time left is seconds * (size - bytes) / bytes: 2 * 600 / 400 gives 3 s. A size of -1 leaves
  // out both percentage and forecast.
  for (const auto& c : cases) {
    EXPECT_EQ(progressText(c.rows, c.bytes, c.size, c.seconds), c.line) << c.line;
  }
  EXPECT_EQ(timeLeftText(59.4), "59 s left");
  // Rounding comes before the split into minutes, so 59.6 becomes 1 min 00 s, never 60 s.
  EXPECT_EQ(timeLeftText(59.6), "1 min 00 s left");
  EXPECT_EQ(timeLeftText(3600), "1 h 00 min left");
}

}  // namespace
}  // namespace corvane::cli
