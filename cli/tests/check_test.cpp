// SPDX-License-Identifier: MIT
// check_test.cpp - `corvane check` against device output, and `corvane explain`.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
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
  // Each line is looked up on its own, so the test fixes the text and column spacing but not the
  // order of the lines.
  for (const char* line : expected) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  // Equal values in other notations are not differences.
  EXPECT_EQ(r.out.find("52.400000 "), std::string::npos) << r.out;
}

TEST(Check, EverythingMatchingExitsZero) {
  // The cells vary in notation on purpose: 1.23e1, +29.20 and 1268.0 must compare by value. The
  // empty bmi in the second row is skipped rather than counted as a mismatch, so the status stays
  // 0.
  const std::string path = writeTemp("match.csv",
                                     "weight,height,age,adc,sex,fatPercent,bmr,bmi,proteinMass\n"
                                     "70,175,30,500,1,17.7,1555,22.800000,1.23e1\n"
                                     "60,165,30,550,2,+29.20,1268.0,,8.5\n");
  const RunResult r = corvane({"check", path});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("everything matches"), std::string::npos) << r.out;

  // A header with input columns alone leaves nothing to check. That gets its own status and an
  // error message, so it can't pass for a successful match.
  const RunResult none = corvane({"check", writeTemp("none.csv", "weight,height,age,adc,sex\n")});
  EXPECT_EQ(none.status, 65);
  EXPECT_NE(none.err.find("no column holds a reported result"), std::string::npos);
}

// Each difference is the decimal difference of the two texts, rounded once to a double and
// written in the shortest form that reads back as it.
TEST(Check, DifferencesAreExactDecimals) {
  // The row's sixth cell is the reported value and field becomes its column heading, so one input
  // file exercises one subtraction.
  struct Case {
    const char* row;  // weight..sex, then the reported value
    const char* field;
    const char* difference;
  };
  // Against a library value of 17.7, 17.8 must give 0.1; subtracting two doubles would leave
  // binary noise in the last digits. At the extremes, 1e308 - 17.7 rounds back to 1e+308, while
  // -4.9e-324 is the smallest subnormal, whose shortest form is -5e-324.
  const Case cases[] = {
      {"70,175,30,500,1,6.2", "fatPercent", "-11.5"},
      {"70,175,30,500,1,17.8", "fatPercent", "0.1"},
      {"70,175,30,500,1,17.70000000000001", "fatPercent", "1e-14"},
      {"70,175,30,500,1,1e308", "fatPercent", "1e+308"},
      {"70,175,30,500,1,-1.7976931348623157e308", "fatPercent", "-1.7976931348623157e+308"},
      {"70,175,30,500,1,0.000000000000000000000000000001", "fatPercent", "-17.7"},
      {"70,175,30,500,1,-0.0", "fatPercent", "-17.7"},
      {"70,175,30,500,1,1.5555e3", "bmr", "0.5"},
      {"20,100,3,500,1,1e-320", "bmr", "1e-320"},  // bmr 0 below age 5
      {"20,100,3,500,1,-4.9e-324", "bmr", "-5e-324"},
  };
  for (const Case& c : cases) {
    const std::string path = writeTemp(
        "difference.csv", std::string("weight,height,age,adc,sex,") + c.field + "\n" + c.row + "\n");
    const RunResult r = corvane({"check", path});
    EXPECT_EQ(r.status, 1) << c.row;
    // The first blank line ends the list of differences and the summary follows it. With one data
    // row, the text before it ends in that row's difference, so whatever follows the last space is
    // the number to compare.
    const std::string out = r.out.substr(0, r.out.find("\n\n"));
    const std::string last = out.substr(out.rfind(' ') + 1);
    EXPECT_EQ(last, c.difference) << c.row << "\n" << r.out;
  }
}

// Cells are echoed with their control characters escaped: a cell cannot clear the screen or
// print a summary of its own.
TEST(Check, EchoedCellsAreEscaped) {
  // The quoted cell holds real newlines and a forged summary line, so printing it raw would add
  // lines to the report. The second row puts an escape character in an input column, which takes
  // the other route to the output, the rejection message.
  const std::string path = writeTemp(
      "escape.csv", "weight,height,age,adc,sex,fatPercent\n"
                    "70,175,30,500,1,\"\x1b[2J\n\nfatPercent 1 1 0\n1 rows, 0 not computed; "
                    "everything matches\x1b[8m\"\n"
                    "70,175,30,500,\"\x1b[31mq\",17.7\n");
  const RunResult r = corvane({"check", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  // The doubled backslashes expect the visible characters \x1b and \n in the output. The rejection
  // message below shows the same control character as a question mark instead.
  EXPECT_NE(r.out.find("\\x1b[2J\\n\\nfatPercent 1 1 0\\n1 rows"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("invalid: sex \"?[31mq\""), std::string::npos) << r.out;
  // Starting at size - 2 steps over the final newline, so rfind lands on the one before the last
  // line. That line must be the tool's own count, not the text from the cell.
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1),
            "2 rows, 1 not computed; differences found\n");
}

TEST(Check, WhatCountsAsAMatch) {
  struct Case {
    const char* name;
    std::string input;
    int status;
    std::vector<std::string> expected;  // in the output, in this order
  };
  const Case cases[] = {
      {"every reported cell empty",
       "weight,height,age,adc,sex,fatPercent,bmr\n70,175,30,500,1,,\n60,165,30,550,2, ,\n",
       65,
       {"fatPercent              0         0         0         0             0\n",
        "2 rows, 0 not computed; nothing compared\n"}},
      {"a field given twice is compared once",
       "weight,height,age,adc,sex,fatPercent,fatpercent\n70,175,30,500,1,17.7,99\n",
       0,
       {"fatPercent              1         1         0         0             0\n1 rows, 0 not computed; everything matches\n"}},
      {"names trimmed of tabs as well as spaces",
       "weight\t,height,age,adc,sex,\tfatPercent\t,bmr \n70,175,30,500,1,17.7,1555\n",
       0,
       {"fatPercent              1         1", "bmr                     1         1",
        "everything matches"}},
      {"thousands of blank lines before the header",
       std::string(9000, '\n') + "weight,height,age,adc,sex,fatPercent\n70,175,30,500,1,18\n",
       1,
       {"9002      fatPercent              18              17.700000       0.3\n"}},
  };
  for (const Case& c : cases) {
    const RunResult r = corvane({"check", writeTemp("what-matches.csv", c.input)});
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
    // Each search starts where the previous match began, which enforces the order. Once one text
    // is missing, at is npos and the later ones fail as well.
    std::size_t at = 0;
    for (const std::string& text : c.expected) {
      at = r.out.find(text, at);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << text << "\n" << r.out;
    }
    // The inner searches find the blank line and then the field's summary row; the outer one
    // starts a character later and must find no second row.
    EXPECT_EQ(r.out.find("fatPercent ", r.out.find("fatPercent ", r.out.find("\n\n")) + 1),
              std::string::npos)
        << c.name << ": a field summarised twice\n" << r.out;
  }
}

TEST(Explain, EveryResultWithItsFacts) {
  const RunResult all = corvane({"explain"});
  EXPECT_EQ(all.status, 0);
  for (const char* name : {"bmi", "boneMass", "musclePercent", "waterPercent", "fatPercent",
                           "subcutaneousFatPercent", "proteinPercent", "visceralFatLevel", "bmr",
                           "bodyAge", "standardWeight", "weightDifference", "fatMass",
                           "leanBodyMass", "muscleMass", "proteinMass", "obesityLevel"}) {
    // The separator is part of the search, so a name merely mentioned in another result's
    // description doesn't count.
    EXPECT_NE(all.out.find(std::string(name) + " - "), std::string::npos) << name;
  }
  // The name is given in lower case here, so this also checks that lookup ignores case.
  const RunResult fat = corvane({"explain", "fatpercent"});
  EXPECT_EQ(fat.status, 0);
  EXPECT_NE(fat.out.find("rounded to one decimal"), std::string::npos) << fat.out;
  EXPECT_NE(fat.out.find("computed from age 10; 5 below that age"), std::string::npos) << fat.out;
  const RunResult obesity = corvane({"explain", "obesityLevel"});
  EXPECT_NE(obesity.out.find("2  -10 <= d <= 10"), std::string::npos) << obesity.out;

  // An unknown name must leave standard output empty, so a script reading it never takes an error
  // for an explanation.
  const RunResult unknown = corvane({"explain", "shoeSize"});
  EXPECT_EQ(unknown.status, 64);
  EXPECT_EQ(unknown.out, "");
}

// The JSON form says what the text form says, entry for entry, in the record's order; one
// result asked for is that entry alone.
TEST(Explain, JsonSaysWhatTheTextSays) {
  const RunResult all = corvane({"explain", "--format", "json"});
  ASSERT_EQ(all.status, 0) << all.err;
  const nlohmann::json json = nlohmann::json::parse(all.out);
  const nlohmann::json& results = json.at("results");
  // This has to stop the test on failure, because back() on an empty array is undefined.
  ASSERT_EQ(results.size(), 17u);
  EXPECT_EQ(results.back().at("name"), "obesityLevel");
  EXPECT_EQ(results.back().at("bands").size(), 5u);
  EXPECT_EQ(json.at("inputs").size(), 5u);
  EXPECT_EQ(json.at("inputs")[0].at("unit"), "kg");
  for (const nlohmann::json& entry : results) {
    const std::string name = entry.at("name");
    const RunResult text = corvane({"explain", name});
    ASSERT_EQ(text.status, 0) << name;
    // rfind with position 0 can match only at the start, so the text must open with the name and
    // title.
    EXPECT_EQ(text.out.rfind(name + " - " + entry.at("title").get<std::string>() + "\n", 0), 0u)
        << text.out;
    for (const char* key : {"meaning", "range", "reduction", "ages"}) {
      // Labels are padded to 12 columns: "range" gets 7 spaces and "reduction" 3. A key longer
      // than 12 would make the unsigned subtraction wrap.
      const std::string line = std::string(key) + std::string(12 - std::strlen(key), ' ') +
                               entry.at(key).get<std::string>() + "\n";
      EXPECT_NE(text.out.find(line), std::string::npos) << name << " " << key << "\n" << text.out;
    }
    // The single result is printed as the bare object, without the surrounding "results".
    // Comparing parsed values leaves out whitespace and key order.
    const RunResult one = corvane({"explain", name, "--format", "json"});
    EXPECT_EQ(nlohmann::json::parse(one.out), entry) << name;
  }
}

// The whole table must appear in the document as one unbroken run, so any change to a result's
// description or to the markdown layout means pasting the new output there too.
TEST(Explain, ReadmeTableIsTheToolsOwnOutput) {
  const RunResult table = corvane({"explain", "--format", "markdown"});
  ASSERT_EQ(table.status, 0);
  EXPECT_NE(readFile(CORVANE_README).find(table.out), std::string::npos)
      << "docs/reference.md's results table differs from `corvane explain --format markdown`:\n"
      << table.out;
}

}  // namespace
}  // namespace corvane::test
