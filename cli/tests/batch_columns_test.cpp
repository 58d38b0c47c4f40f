// SPDX-License-Identifier: MIT
// batch_columns_test.cpp - batch's output columns: every name of a row its own, and the
// columns of the input read into the right inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "process.h"

namespace corvane::test {
namespace {

const std::string kOwn =
    "weight,height,age,adc,sex,bmi,boneMass,musclePercent,waterPercent,fatPercent,"
    "subcutaneousFatPercent,proteinPercent,visceralFatLevel,bmr,bodyAge,standardWeight,"
    "weightDifference,fatMass,leanBodyMass,muscleMass,proteinMass,obesityLevel,status,detail";

// A JSON reader keeps only the last value of a repeated key: each key of a row must be its own.
TEST(BatchColumns, NoNameOfARowRepeats) {
  struct Case {
    const char* name;
    std::string header;  // and the row's fields, one per column
    std::vector<std::string> extra;
    std::string carried;  // the output header's carried part
  } cases[] = {
      {"a name twice", "id,id,weight,height,age,adc,sex", {}, "id,id.2"},
      {"in another case", "ID,id,weight,height,age,adc,sex", {}, "ID,id.2"},
      {"a prefixed name that is there already",
       "weight,height,age,adc,sex,status,input.status",
       {},
       "input.status,input.status.2"},
      {"an input mapped away, its name carried twice",
       "Gewicht,weight,input.weight,height,age,adc,sex",
       {"--column", "weight=Gewicht"},
       "input.weight,input.weight.2"},
      {"names that are not UTF-8", "\xff,\xfe,weight,height,age,adc,sex", {}, "\xff,\xfe.2"},
      {"a suffix that is a later name", "id,id,id.2,weight,height,age,adc,sex", {}, "id,id.3,id.2"},
      {"blank names", ",,weight,height,age,adc,sex", {}, ",.2"},
  };
  for (const Case& c : cases) {
    const std::size_t columns =
        static_cast<std::size_t>(std::count(c.header.begin(), c.header.end(), ',') + 1);
    // The inputs by their names, the other columns v0, v1, ...
    std::string values;
    std::size_t start = 0;
    for (std::size_t i = 0; i < columns; ++i) {
      const std::size_t end = c.header.find(',', start);
      const std::string name = c.header.substr(start, end - start);
      start = end + 1;
      const std::string value = name == "weight" || name == "Gewicht" ? "70"
                                : name == "height"                    ? "175"
                                : name == "age"                       ? "30"
                                : name == "adc"                       ? "500"
                                : name == "sex"                       ? "1"
                                                                      : "v" + std::to_string(i);
      values += (i == 0 ? "" : ",") + value;
    }
    const std::string path = writeTemp("names.csv", c.header + "\n" + values + "\n");
    std::vector<std::string> args = {"batch", path};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RunResult csv = corvane(args);
    ASSERT_EQ(csv.status, 0) << c.name << "\n" << csv.err;
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), c.carried + "," + kOwn) << c.name;
    EXPECT_NE(csv.err.find("so that no name of a row repeats (a column named like one of the "
                           "tool's is written as input.NAME, one named like an earlier column "
                           "gets .2, .3, ..."),
              std::string::npos)
        << c.name << "\n"
        << csv.err;
    args.insert(args.end(), {"--format", "jsonl", "-q"});
    const RunResult json = corvane(args);
    ASSERT_EQ(json.status, 0) << c.name << "\n" << json.err;
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(json.out);
    EXPECT_EQ(parsed.size(), columns - 5 + 24) << c.name << ": a key repeats\n" << json.out;
    EXPECT_EQ(parsed["status"], "ok") << c.name;
  }
}

// Two of the tool's names read from one column computed every row with weight = height, or
// compared a result with an input and said everything matched.
TEST(BatchColumns, TwoNamesForOneColumnAreRefused) {
  const std::string device = kData + "/device.csv";
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"batch", device, "--column", "weight=height"},
       "--column: weight and height would both be read from the column height"},
      {{"batch", device, "--column", "weight=X", "--column", "height=x"},
       "--column: weight and height would both be read from the column X"},
      {{"batch", device, "--column", "sex=AGE"},
       "--column: age and sex would both be read from the column age"},
      {{"check", device, "--column", "fatPercent=weight"},
       "--column: weight and fatPercent would both be read from the column weight"},
      {{"check", device, "--column", "fatPercent=bmr"},
       "--column: fatPercent and bmr would both be read from the column bmr"},
      {{"check", device, "--column", "bmr=Kcal", "--column", "obesityLevel=kcal"},
       "--column: bmr and obesityLevel would both be read from the column Kcal"},
  };
  for (const Case& c : cases) {
    const RunResult r = corvane(c.args);
    EXPECT_EQ(r.status, 64) << describe(c.args) << "\n" << r.err;
    EXPECT_EQ(r.err, std::string("corvane: ") + c.message + "\n") << describe(c.args);
    EXPECT_EQ(r.out, "") << describe(c.args);
  }
}

// One byte order mark is the file's; a second one is data, the header's first character, and
// CSV output keeps the bytes as they came.
TEST(BatchColumns, OneByteOrderMarkIsStrippedOnce) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string rest = "id,weight,height,age,adc,sex\n1,70,175,30,500,1\n";
  std::string utf16 = "\xFF\xFE\xFF\xFE";  // its mark, then U+FEFF in UTF-16LE
  for (char c : rest) utf16 += std::string(1, c) + '\0';
  struct Case {
    const char* name;
    std::string input;
    std::string firstColumn;
  } cases[] = {
      {"one mark", bom + rest, "id"},
      {"two marks", bom + bom + rest, bom + "id"},
      {"UTF-16, then U+FEFF", utf16, bom + "id"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.input = c.input;
    const RunResult r = corvane({"batch", "-q"}, options);
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find(',')), c.firstColumn) << c.name;
  }
}

}  // namespace
}  // namespace corvane::test
