// SPDX-License-Identifier: MIT
// check_cells_test.cpp - `corvane check` on the cells a device log may hold: long ones, tiny
// differences, other separators, and columns that map onto each other.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "process.h"

namespace corvane::test {
namespace {

const std::string kInputs = "weight,height,age,adc,sex";

// A cell of 2 MB whose difference from the library's is an addition of the magnitudes: exact
// in every digit, in time linear in the cell (a digit put in front each time took 25 s here).
TEST(CheckCells, LongCellsAreComparedExactly) {
  const std::string zeros(2000000, '0');
  struct Case {
    const char* field;
    std::string reported;
    std::string library;
    const char* difference;
  } cases[] = {
      // 70 kg at 175 cm: 17.7 % fat; 60 kg: a weight difference of -6.4 kg.
      {"fatPercent", "-17.7" + zeros + "1", "17.700000", "-35.4"},
      {"weightDifference", "6.4" + zeros + "1", "-6.400000", "12.8"},
      // A difference far below the smallest double, in the exponent form of any other.
      {"fatPercent", "17.7" + zeros + "1", "17.700000", "1e-2000002"},
  };
  for (const Case& c : cases) {
    const std::string weight = std::string(c.field) == "fatPercent" ? "70" : "60";
    const std::string path = writeTemp(
        "long.csv", kInputs + "," + c.field + "\n" + weight + ",175,30,500,1," + c.reported + "\n");
    const RunResult r = corvane({"check", path, "--format", "json"});
    ASSERT_EQ(r.status, 1) << r.err;
    const nlohmann::json report = nlohmann::json::parse(r.out);
    ASSERT_EQ(report["differences"].size(), 1u);
    const nlohmann::json& d = report["differences"][0];
    EXPECT_EQ(d["reported"], c.reported);
    EXPECT_EQ(d["library"], c.library);
    // As written: a JSON reader would make 1e-2000002 a zero.
    EXPECT_NE(r.out.find(std::string("\"difference\":") + c.difference + ","), std::string::npos);
    EXPECT_NE(r.out.find(std::string("\"largestDifference\":") + c.difference + "}"),
              std::string::npos);
  }
}

// Differences of any size, in every format: 1e-332 is no double, and was written 1e+-332,
// or made the JSON report fail.
TEST(CheckCells, TinyDifferencesInEveryFormat) {
  const std::string path = writeTemp(
      "tiny.csv", kInputs + ",fatPercent\n70,175,30,500,1,17.7" + std::string(330, '0') + "1\n");
  const RunResult text = corvane({"check", path});
  EXPECT_EQ(text.status, 1) << text.err;
  EXPECT_NE(text.out.find("17.700000       1e-332\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("0             1e-332\n"), std::string::npos) << text.out;
  const RunResult csv = corvane({"check", path, "--format", "csv"});
  EXPECT_EQ(csv.status, 1) << csv.err;
  EXPECT_NE(csv.out.find(",17.700000,1e-332,differs,"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find(",summary,,1,0,0,0,1e-332\n"), std::string::npos) << csv.out;
  const RunResult json = corvane({"check", path, "--format", "json"});
  EXPECT_EQ(json.status, 1) << json.err;
  EXPECT_NE(json.out.find("\"difference\":1e-332,"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"largestDifference\":1e-332}"), std::string::npos) << json.out;
  EXPECT_TRUE(nlohmann::json::accept(json.out)) << json.out;
}

}  // namespace
}  // namespace corvane::test
