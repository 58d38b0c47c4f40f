// SPDX-License-Identifier: MIT
// compute_test.cpp - `corvane compute` and the options, help, version and exit statuses.
#include <corvane.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "process.h"

namespace corvane::test {
namespace {

// Checks the compute command and the tool-wide behaviour around it by running the real program and
// looking at its status and both streams. Good measurements are compared with fixed text or with
// the record the library returns for the same values; bad ones must name each problem, print no
// result and choose the right exit status. The known measurement defined here is the common
// starting point, copied and extended where a test needs more options. Failed writes are provoked
// through a device that refuses data.
const std::vector<std::string> kKnownMeasurement = {
    "compute", "--weight", "70", "--height", "175", "--age", "30", "--adc", "500", "--sex", "male"};

TEST(Compute, TextViewOfAKnownMeasurement) {
  const RunResult r = corvane(kKnownMeasurement);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Compared as one string, so a changed label, unit or column width fails as well as a changed
  // figure. The right-hand column shows the names under which the JSON output holds the same
  // results.
  EXPECT_EQ(r.out,
            "Measurement\n"
            "  weight                  70 kg\n"
            "  height                  175 cm\n"
            "  age                     30 years\n"
            "  adc                     500\n"
            "  sex                     1 (male)\n"
            "\n"
            "Results\n"
            "  Body-mass index         22.8 kg/m2      bmi\n"
            "  Bone mass               2.9 kg          boneMass\n"
            "  Muscle                  52.4 %          musclePercent\n"
            "  Body water              60.1 %          waterPercent\n"
            "  Body fat                17.7 %          fatPercent\n"
            "  Subcutaneous fat        15.9 %          subcutaneousFatPercent\n"
            "  Protein                 17.6 %          proteinPercent\n"
            "  Visceral fat level      7               visceralFatLevel\n"
            "  Basal metabolic rate    1555 kcal/day   bmr\n"
            "  Body age                30 years        bodyAge\n"
            "  Standard weight         66.5 kg         standardWeight\n"
            "  Weight difference       3.5 kg          weightDifference\n"
            "  Fat mass                12.4 kg         fatMass\n"
            "  Lean body mass          57.6 kg         leanBodyMass\n"
            "  Muscle mass             36.7 kg         muscleMass\n"
            "  Protein mass            12.3 kg         proteinMass\n"
            "  Obesity level           2 (within 10 % of the standard weight)\n");
}

// Every field of the record under its own name and in its order, texts untouched.
void expectJsonIsRecord(const std::string& out, const BodyfatResults& expected) {
  // Parsing throws on malformed text, which gtest reports as a failure. The ordered type is needed
  // because the default one sorts its keys.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(out);
  // Pairs each key with a pointer to its text in the record. A new text result in the record needs
  // an entry here at its proper position, or the key comparison below fails.
  const std::vector<std::pair<const char*, const std::string*>> texts = {
      {"bmi", &expected.bmi},
      {"boneMass", &expected.boneMass},
      {"musclePercent", &expected.musclePercent},
      {"waterPercent", &expected.waterPercent},
      {"fatPercent", &expected.fatPercent},
      {"subcutaneousFatPercent", &expected.subcutaneousFatPercent},
      {"proteinPercent", &expected.proteinPercent},
      {"visceralFatLevel", &expected.visceralFatLevel},
      {"bmr", &expected.bmr},
      {"bodyAge", &expected.bodyAge},
      {"standardWeight", &expected.standardWeight},
      {"weightDifference", &expected.weightDifference},
      {"fatMass", &expected.fatMass},
      {"leanBodyMass", &expected.leanBodyMass},
      {"muscleMass", &expected.muscleMass},
      {"proteinMass", &expected.proteinMass}};
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  std::vector<std::string> expectedKeys;
  for (const auto& [name, text] : texts) {
    expectedKeys.push_back(name);
    EXPECT_EQ(json.at(name), *text) << name;
  }
  for (const char* name :
       {"obesityLevel", "weight", "height", "age", "adc", "sex", "corvaneVersion"}) {
    expectedKeys.push_back(name);
  }
  // Texts come first, then the level, the echoed inputs and the version. Equal lists rule out
  // additional keys too.
  EXPECT_EQ(keys, expectedKeys);
  EXPECT_TRUE(json.at("obesityLevel").is_number_integer());
  EXPECT_EQ(json.at("obesityLevel"), expected.obesityLevel);
  // Requires 70 to be written as 70.0: without a decimal point or exponent the parser would treat
  // it as an integer.
  EXPECT_TRUE(json.at("weight").is_number_float());
  EXPECT_EQ(json.at("weight").get<double>(), expected.weight);
  // Reading as double converts integers too, so both 175 and 175.0 are accepted for the height,
  // unlike the weight above.
  EXPECT_EQ(json.at("height").get<double>(), expected.height);
  EXPECT_EQ(json.at("age"), expected.age);
  EXPECT_EQ(json.at("adc"), expected.adc);
  EXPECT_EQ(json.at("sex"), expected.sex);
  EXPECT_EQ(json.at("corvaneVersion"), CORVANE_VERSION_STRING);
}

TEST(Compute, JsonHoldsTheRecordExactly) {
  std::vector<std::string> args = kKnownMeasurement;
  args.insert(args.end(), {"--format", "json"});
  const RunResult r = corvane(args);
  ASSERT_EQ(r.status, 0) << r.err;
  // The arguments are weight, height, age, adc and sex, in that order. The caller owns the
  // returned record, so it goes straight into a unique_ptr.
  std::unique_ptr<BodyfatResults> expected(getBodyfatResults(70, 175, 30, 500, 1));
  expectJsonIsRecord(r.out, *expected);
}

TEST(Compute, AcceptedSpellingsOfTheInputs) {
  // Pairs a spelling with the numbers it must be read as. All zeros mark a spelling that must be
  // refused; only sex is tested for this, because 0 is never valid there.
  struct Case {
    std::vector<std::string> args;
    double weight;
    int height, age, adc, sex;
  };
  // Shows what counts as a number: ".5" without a leading digit is 0.5, "7e1" is 70, and "175.00"
  // is whole because its fraction is zero. The weight of 0.5 also shows that the lower limit is
  // anything above 0, not 1.
  const Case cases[] = {
      {{"-w", "60", "-H", "165", "-a", "30", "-i", "550", "-s", "female"}, 60, 165, 30, 550, 2},
      {{"-w", "60", "-H", "165", "-a", "30", "-i", "550", "-s", "F"}, 60, 165, 30, 550, 2},
      {{"-w", "60", "-H", "165", "-a", "30", "-i", "550", "-s", "2"}, 60, 165, 30, 550, 2},
      {{"-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "m"}, 70, 175, 30, 500, 1},
      {{"-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "Male"}, 70, 175, 30, 500, 1},
      {{"-w", "+70.0", "-H", "175.0", "-a", "30", "-i", "5e2x", "-s", "1"}, 0, 0, 0, 0, 0},
      {{"-w", "7e1", "-H", "175.00", "-a", "+30", "-i", "500", "-s", "1"}, 70, 175, 30, 500, 1},
      {{"-w", ".5", "-H", "165", "-a", "30", "-i", "550", "-s", "2"}, 0.5, 165, 30, 550, 2},
      {{"--weight=220", "--height=1", "--age=120", "--adc=1000", "--sex=2"}, 220, 1, 120, 1000, 2},
  };
  for (const Case& c : cases) {
    // The format goes first and the case's own options after it, so option order is exercised as
    // well.
    std::vector<std::string> args = {"compute", "-f", "json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = corvane(args);
    if (c.sex == 0) {
      EXPECT_EQ(r.status, 64) << describe(args);
      // A refused command has no JSON to parse, so the comparison is skipped.
      continue;
    }
    ASSERT_EQ(r.status, 0) << describe(args) << "\n" << r.err;
    std::unique_ptr<BodyfatResults> expected(
        getBodyfatResults(c.weight, c.height, c.age, c.adc, c.sex));
    expectJsonIsRecord(r.out, *expected);
  }
}

TEST(Compute, BadInputsNameEachProblemAndWriteNothing) {
  struct Case {
    std::vector<std::string> inputs;  // weight, height, age, adc, sex
    int status;
    std::vector<std::string> messages;
  };
  // The status separates text that is no number (64) from a number outside its range (65), and one
  // unreadable value is enough for 64. Size does not make a number unreadable: 1e999 exceeds the
  // largest double and 1e-400 lies below the smallest positive one, yet both give 65.
  // "99999999999999999999.0" is still whole because of its zero fraction, so it too is out of
  // range. The messages repeat the typed text, which keeps such values recognisable.
  const Case cases[] = {
      {{"0", "170", "30", "500", "1"},
       65,
       {"weight 0 is out of range (greater than 0 and at most 220 kg)"}},
      {{"-0", "170", "30", "500", "1"}, 65, {"weight -0 is out of range"}},
      {{"220.0001", "170", "30", "500", "1"}, 65, {"weight 220.0001 is out of range"}},
      {{"70", "0", "30", "500", "1"}, 65, {"height 0 is out of range (1 to 270 cm)"}},
      {{"70", "271", "30", "500", "1"}, 65, {"height 271 is out of range"}},
      {{"70", "170", "121", "500", "1"}, 65, {"age 121 is out of range (1 to 120 years)"}},
      {{"70", "170", "30", "1001", "1"}, 65, {"adc 1001 is out of range (1 to 1000)"}},
      {{"70", "170", "30", "500", "3"}, 65, {"sex 3 is out of range (1 or 2, male or female)"}},
      {{"70", "99999999999", "30", "500", "1"}, 65, {"height 99999999999 is out of range"}},
      {{"-5.5", "-3", "-1", "-7", "-2"},
       65,
       {"weight -5.5", "height -3", "age -1", "adc -7", "sex -2"}},
      {{"70kg", "300", "30", "500", "x"},
       64,
       {"weight \"70kg\" is not a number", "sex \"x\" is not 1, 2, m, f, male or female",
        "height 300 is out of range"}},
      {{"", "170", "30", "500", "1"}, 64, {"weight \"\" is not a number"}},
      // One sign only: "+-5" is no -5.
      {{"+-5", "++170", "+-30", "500", "1"},
       64,
       {"weight \"+-5\" is not a number", "height \"++170\" is not a whole number",
        "age \"+-30\" is not a whole number"}},
      // Numbers beyond what their type holds are out of range, not malformed.
      {{"1e999", "170", "30", "500", "1"}, 65, {"weight 1e999 is out of range"}},
      {{"1e-400", "170", "30", "500", "1"}, 65, {"weight 1e-400 is out of range"}},
      {{"70", "99999999999999999999", "-99999999999999999999", "500", "1"},
       65,
       {"height 99999999999999999999 is out of range", "age -99999999999999999999 is out"}},
      {{"70", "170", "30", "500", "99999999999999999999.0"}, 65, {"sex 99999999999999999999.0"}},
      // 19 digits, one more than the quick reading of plain digits takes: 10^18 and 2^63 - 1
      // fit 64 bits, 2^63 and 10^19 - 1 do not.
      {{"70", "1000000000000000000", "9223372036854775807", "500", "1"},
       65,
       {"height 1000000000000000000 is out of range", "age 9223372036854775807 is out of range"}},
      {{"70", "9223372036854775808", "30", "9999999999999999999", "9999999999999999999"},
       65,
       {"height 9223372036854775808 is out of range", "adc 9999999999999999999 is out of range",
        "sex 9999999999999999999 is out of range"}},
      {{"nan", "170", "30", "500", "1"}, 64, {"weight \"nan\" is not a number"}},
      {{"-inf", "170", "30", "500", "1"}, 64, {"weight \"-inf\" is not a number"}},
      {{"0x46", "170", "30", "500", "1"}, 64, {"weight \"0x46\" is not a number"}},
      {{"70,5", "170", "30", "500", "1"}, 64, {"weight \"70,5\" is not a number"}},
      {{"70", "170.5", "30", "500", "1"}, 64, {"height \"170.5\" is not a whole number"}},
      {{"70", "170", "thirty", "500", "1"}, 64, {"age \"thirty\" is not a whole number"}},
      {{"70", "170", "30", "5 00", "1"}, 64, {"adc \"5 00\" is not a whole number"}},
      {{"70", "170", "30", "500", "males"}, 64, {"sex \"males\""}},
  };
  const char* names[] = {"--weight", "--height", "--age", "--adc", "--sex"};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"compute"};
    // Pairs option and value by position, so names and inputs must keep the same order.
    for (int i = 0; i < 5; ++i) args.insert(args.end(), {names[i], c.inputs[i]});
    const RunResult r = corvane(args);
    EXPECT_EQ(r.status, c.status) << describe(args) << "\n" << r.err;
    // Even when only one of five values is bad, no partial result may reach standard output.
    EXPECT_EQ(r.out, "") << describe(args);
    for (const std::string& message : c.messages) {
      EXPECT_NE(r.err.find(message), std::string::npos) << describe(args) << "\n" << r.err;
    }
  }
}

TEST(Tool, CommandLineErrorsAreUsageErrors) {
  // Covers an absent or unknown command, missing options, an unknown option and unusable option
  // values. A --jobs of 0 is refused just like "many".
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"compute", "--weight", "70"},
      {"compute", "--weight", "70", "--height", "175", "--age", "30", "--adc", "500", "--sex", "1",
       "--format", "xml"},
      {"compute", "--bogus"},
      {"batch", "--jobs", "0"},
      {"batch", "--jobs", "many"},
      {"batch", "--format", "xml"},
      {"check"},
      {"explain", "--format", "html"},
  };
  for (const auto& args : cases) {
    const RunResult r = corvane(args);
    EXPECT_EQ(r.status, 64) << describe(args) << "\n" << r.err;
    EXPECT_EQ(r.out, "") << describe(args);
    // Only requires that something is said; the wording is left open.
    EXPECT_NE(r.err, "") << describe(args);
  }
}

TEST(Tool, HelpAndVersion) {
  const RunResult help = corvane({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"compute", "batch", "check", "explain", "Exit status", "64", "65", "66",
                           "74", "corvane compute --weight 70"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  // Help for a single command needs none of its otherwise required options and still exits with 0.
  const RunResult computeHelp = corvane({"compute", "--help"});
  EXPECT_EQ(computeHelp.status, 0);
  EXPECT_NE(computeHelp.out.find("--format"), std::string::npos);

  const RunResult version = corvane({"--version"});
  EXPECT_EQ(version.status, 0);
  // Matches only at position 0. The macro is joined to its neighbours at compile time, so it must
  // be a string literal.
  EXPECT_EQ(version.out.rfind("corvane " CORVANE_VERSION_STRING " ", 0), 0u) << version.out;
}

TEST(Tool, WriteErrorsAreReported) {
  std::vector<std::string> computeJson = kKnownMeasurement;
  computeJson.insert(computeJson.end(), {"--format", "json"});
  // Help and version text are included because they count as output too: if they cannot be
  // written, the status must be 74 and not the usual 0.
  const std::vector<std::vector<std::string>> commands = {
      kKnownMeasurement, computeJson,  {"explain"}, {"batch", kData + "/mixed.csv"},
      {"--help"},        {"--version"}, {"batch", "--help"}};
  for (const auto& args : commands) {
    RunOptions toFull;
    // Linux lets this device be opened but fails writes to it for lack of space, so the error
    // appears only once output is really written.
    toFull.stdoutPath = "/dev/full";
    const RunResult r = corvane(args, toFull);
    EXPECT_EQ(r.status, 74) << describe(args);
    EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << describe(args);
  }
  // The same failure through the tool's own -o file instead of standard output; here only the
  // status is fixed.
  const RunResult r = corvane({"batch", kData + "/mixed.csv", "-o", "/dev/full"});
  EXPECT_EQ(r.status, 74);
}

}  // namespace
}  // namespace corvane::test
