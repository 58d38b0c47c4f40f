// SPDX-License-Identifier: MIT
// check_test.cpp - `corvane check` against device output, and `corvane explain`.
#include <gtest/gtest.h>

#include <string>

#include "process.h"

namespace corvane::test {
namespace {

TEST(Check, ReportsEachDifferenceAndASummaryPerField) {
  const RunResult r = corvane({"check", kData + "/device.csv"});
  EXPECT_EQ(r.status, 1);
  const char* expected[] = {
      "3         fatPercent              17.70e0         29.200000       -11.5\n",
      "4         bmr                     1036            1035            1\n",
      "5         fatPercent              23.4            23.500000       -0.1\n",
      "5         obesityLevel            x               4               not a number\n",
      "6         -                       -               -               rejected: height 300",
      // The largest difference keeps its sign.
      "fatPercent              4         2         0         0             -11.5\n",
      "bmr                     4         3         0         0             1\n",
      "musclePercent           3         3         0         0             0\n",
      "obesityLevel            4         3         0         1             0\n",
      "5 rows, 1 not computed; differences found\n",
  };
  for (const char* line : expected) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  // Equal values in other notations are not differences.
  EXPECT_EQ(r.out.find("52.400000 "), std::string::npos) << r.out;
}

TEST(Check, EverythingMatchingExitsZero) {
  const std::string path = writeTemp("match.csv",
                                     "weight,height,age,adc,sex,fatPercent,bmr,bmi,proteinMass\n"
                                     "70,175,30,500,1,17.7,1555,22.800000,1.23e1\n"
                                     "60,165,30,550,2,+29.20,1268.0,,8.5\n");
  const RunResult r = corvane({"check", path});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("everything matches"), std::string::npos) << r.out;

  const RunResult none = corvane({"check", writeTemp("none.csv", "weight,height,age,adc,sex\n")});
  EXPECT_EQ(none.status, 65);
  EXPECT_NE(none.err.find("no column holds a reported result"), std::string::npos);
}

TEST(Explain, EveryResultWithItsFacts) {
  const RunResult all = corvane({"explain"});
  EXPECT_EQ(all.status, 0);
  for (const char* name : {"bmi", "boneMass", "musclePercent", "waterPercent", "fatPercent",
                           "subcutaneousFatPercent", "proteinPercent", "visceralFatLevel", "bmr",
                           "bodyAge", "standardWeight", "weightDifference", "fatMass",
                           "leanBodyMass", "muscleMass", "proteinMass", "obesityLevel"}) {
    EXPECT_NE(all.out.find(std::string(name) + " - "), std::string::npos) << name;
  }
  const RunResult fat = corvane({"explain", "fatpercent"});
  EXPECT_EQ(fat.status, 0);
  EXPECT_NE(fat.out.find("rounded to one decimal"), std::string::npos) << fat.out;
  EXPECT_NE(fat.out.find("computed from age 10; 5 below that age"), std::string::npos) << fat.out;
  const RunResult obesity = corvane({"explain", "obesityLevel"});
  EXPECT_NE(obesity.out.find("2  -10 <= d <= 10"), std::string::npos) << obesity.out;

  const RunResult unknown = corvane({"explain", "shoeSize"});
  EXPECT_EQ(unknown.status, 64);
  EXPECT_EQ(unknown.out, "");
}

TEST(Explain, ReadmeTableIsTheToolsOwnOutput) {
  const RunResult table = corvane({"explain", "--format", "markdown"});
  ASSERT_EQ(table.status, 0);
  EXPECT_NE(readFile(CORVANE_README).find(table.out), std::string::npos)
      << "README.md's results table differs from `corvane explain --format markdown`:\n"
      << table.out;
}

}  // namespace
}  // namespace corvane::test
