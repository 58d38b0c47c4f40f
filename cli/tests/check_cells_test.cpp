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
    EXPECT_EQ(d["difference"].dump(), c.difference) << c.field;
    EXPECT_EQ(report["summary"][0]["largestDifference"].dump(), c.difference);
  }
}

}  // namespace
}  // namespace corvane::test
