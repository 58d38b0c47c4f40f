// cli_test.cpp - the corvane tool run as a real process: outputs, statuses, files and pipes.
#include <corvane.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace corvane::test {
namespace {

// Runs the built tool as a separate process and checks what a user would see: exit status,
// standard output, standard error and written files. Each test passes its arguments through
// corvane(), which starts the program and also checks that the library's own diagnostic stays out
// of both streams. Expected results come from fixed text, from golden files in the data directory,
// or from calling the library in-process and comparing the tool's JSON with the returned record.
// Tests that need special input write it with writeTemp() first and hand the tool the resulting
// path.
const std::string kTool = CORVANE_TOOL;
const std::string kData = CORVANE_CLI_TEST_DATA;

// Reads in binary mode so that line endings compare byte for byte. A file that cannot be opened
// yields an empty string rather than a test failure.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The unnamed stream is destroyed at the end of its statement, so the text is flushed and the file
// closed before the path is returned and the tool opens it. Binary mode keeps "\r\n" and "\n" as
// given. A second call with the same name replaces the earlier content, so names must differ
// between files that are needed together.
std::string writeTemp(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + "corvane_cli_" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Takes the arguments by value because the program path is inserted in front of them; the caller's
// vector stays usable for describe() and further runs.
RunResult corvane(std::vector<std::string> args, const RunOptions& options = {}) {
  args.insert(args.begin(), kTool);
  RunResult result = run(args, options);
  // The library's diagnostic line for a rejected call must never reach either stream.
  EXPECT_EQ(result.out.find("[input params invalid]"), std::string::npos);
  // These are EXPECT checks because gtest's ASSERT macros can only be used in functions returning
  // void, and this one must hand back the result.
  EXPECT_EQ(result.err.find("[input params invalid]"), std::string::npos);
  return result;
}

// The quotes keep empty arguments and arguments with spaces visible in a failure message: {"adc",
// "5 00"} becomes " 'adc' '5 00'".
std::string describe(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += " '" + a + "'";
  return text;
}

// Shared by several tests, which copy it before appending options. It equals the library call
// getBodyfatResults(70, 175, 30, 500, 1), "male" being sex 1.
const std::vector<std::string> kKnownMeasurement = {
    "compute", "--weight", "70", "--height", "175", "--age", "30", "--adc", "500", "--sex", "male"};

TEST(Compute, TextViewOfAKnownMeasurement) {
  const RunResult r = corvane(kKnownMeasurement);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The whole text is compared, so column widths and units are fixed too. The figures hang
  // together: 70 - 66.5 gives the weight difference 3.5, which is about 5.3 % of 66.5 and
  // therefore level 2; 17.7 % of 70 is 12.39, shown as 12.4, and 70 - 12.4 leaves 57.6. The
  // body-mass index is 70 / 1.75², or 22.857, and is expected as 22.8, not 22.9.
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
  // ordered_json keeps the keys in the order they were parsed. The plain json type sorts them,
  // which would make the order check below meaningless.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(out);
  // Holds pointers into the caller's record, so nothing is copied and the record must outlive this
  // function. The sequence of entries is itself part of the expectation.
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
    // Compares a JSON value with a string, so the tool must write "22.8" in quotes; the number
    // 22.8 would not be equal.
    EXPECT_EQ(json.at(name), *text) << name;
  }
  for (const char* name :
       {"obesityLevel", "weight", "height", "age", "adc", "sex", "corvaneVersion"}) {
    expectedKeys.push_back(name);
  }
  // Comparing the full key lists catches a missing, extra or reordered field, which the lookups by
  // name would not all notice.
  EXPECT_EQ(keys, expectedKeys);
  EXPECT_TRUE(json.at("obesityLevel").is_number_integer());
  EXPECT_EQ(json.at("obesityLevel"), expected.obesityLevel);
  // The parser classes 70 as an integer and 70.0 as a float, so a whole weight must still be
  // written with a decimal point or exponent.
  EXPECT_TRUE(json.at("weight").is_number_float());
  // Exact equality on doubles is intended: the printed weight has to read back as the same value.
  EXPECT_EQ(json.at("weight").get<double>(), expected.weight);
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
  // Stops here on failure, because parsing the output of a failed run would only throw and hide
  // the error text.
  ASSERT_EQ(r.status, 0) << r.err;
  // The library returns a raw pointer that the caller owns; unique_ptr frees it.
  std::unique_ptr<BodyfatResults> expected(getBodyfatResults(70, 175, 30, 500, 1));
  expectJsonIsRecord(r.out, *expected);
}

TEST(Compute, AcceptedSpellingsOfTheInputs) {
  // The fields after args are the values the tool should have understood. A sex of 0, which is no
  // valid input, marks a case that must be refused with status 64.
  struct Case {
    std::vector<std::string> args;
    double weight;
    int height, age, adc, sex;
  };
  // Covers short and long options, the "=" form, either letter case for the sex, a leading plus
  // sign, an exponent (7e1 is 70) and whole numbers with a zero fraction (175.00). In the refused
  // row, the trailing x of "5e2x" spoils the adc. The last row sits on the limits 220, 1, 120 and
  // 1000, which are therefore inclusive.
  const Case cases[] = {
      {{"-w", "60", "-H", "165", "-a", "30", "-i", "550", "-s", "female"}, 60, 165, 30, 550, 2},
      {{"-w", "60", "-H", "165", "-a", "30", "-i", "550", "-s", "F"}, 60, 165, 30, 550, 2},
      {{"-w", "60", "-H", "165", "-a", "30", "-i", "550", "-s", "2"}, 60, 165, 30, 550, 2},
      {{"-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "m"}, 70, 175, 30, 500, 1},
      {{"-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "Male"}, 70, 175, 30, 500, 1},
      {{"-w", "+70.0", "-H", "175.0", "-a", "30", "-i", "5e2x", "-s", "1"}, 0, 0, 0, 0, 0},
      {{"-w", "7e1", "-H", "175.00", "-a", "+30", "-i", "500", "-s", "1"}, 70, 175, 30, 500, 1},
      {{"--weight=220", "--height=1", "--age=120", "--adc=1000", "--sex=2"}, 220, 1, 120, 1000, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"compute", "-f", "json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = corvane(args);
    if (c.sex == 0) {
      EXPECT_EQ(r.status, 64) << describe(args);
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
  // Status 65 means the values could be read but lie outside their range; 64 means that at least
  // one could not be read. With both kinds present 64 wins, yet the range problem is still
  // reported, as in the row with "70kg", "x" and height 300. Messages quote the input as typed, so
  // -0 stays "-0". The height 99999999999 exceeds 32 bits and must be reported as it stands, not
  // wrapped into some other number.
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
      {{"1e999", "170", "30", "500", "1"}, 64, {"weight \"1e999\" is not a number"}},
      {{"nan", "170", "30", "500", "1"}, 64, {"weight \"nan\" is not a number"}},
      {{"-inf", "170", "30", "500", "1"}, 64, {"weight \"-inf\" is not a number"}},
      {{"0x46", "170", "30", "500", "1"}, 64, {"weight \"0x46\" is not a number"}},
      {{"70,5", "170", "30", "500", "1"}, 64, {"weight \"70,5\" is not a number"}},
      {{"70", "170.5", "30", "500", "1"}, 64, {"height \"170.5\" is not a whole number"}},
      {{"70", "170", "thirty", "500", "1"}, 64, {"age \"thirty\" is not a whole number"}},
      {{"70", "170", "30", "5 00", "1"}, 64, {"adc \"5 00\" is not a whole number"}},
      {{"70", "170", "30", "500", "males"}, 64, {"sex \"males\""}},
  };
  // Must stay in the order of Case::inputs, since the two are paired by index. Values such as
  // "-5.5" follow their option as separate arguments, so the tool has to take them as values and
  // not as options.
  const char* names[] = {"--weight", "--height", "--age", "--adc", "--sex"};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"compute"};
    for (int i = 0; i < 5; ++i) args.insert(args.end(), {names[i], c.inputs[i]});
    const RunResult r = corvane(args);
    EXPECT_EQ(r.status, c.status) << describe(args) << "\n" << r.err;
    EXPECT_EQ(r.out, "") << describe(args);
    for (const std::string& message : c.messages) {
      // Searches for each message separately, so their order and the surrounding text are left
      // open.
      EXPECT_NE(r.err.find(message), std::string::npos) << describe(args) << "\n" << r.err;
    }
  }
}

TEST(Tool, CommandLineErrorsAreUsageErrors) {
  // The empty list runs the tool without arguments, which counts as a usage error and not as a
  // request for help.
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
    EXPECT_NE(r.err, "") << describe(args);
  }
}

TEST(Tool, HelpAndVersion) {
  const RunResult help = corvane({"--help"});
  EXPECT_EQ(help.status, 0);
  // Besides the commands, the help has to list the exit statuses that scripts rely on.
  for (const char* text : {"compute", "batch", "check", "explain", "Exit status", "64", "65", "66",
                           "74", "corvane compute --weight 70"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  const RunResult computeHelp = corvane({"compute", "--help"});
  EXPECT_EQ(computeHelp.status, 0);
  EXPECT_NE(computeHelp.out.find("--format"), std::string::npos);

  const RunResult version = corvane({"--version"});
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can only match at the start, so this is a prefix test. The space after
  // the version stops 1.2.3 from matching 1.2.30.
  EXPECT_EQ(version.out.rfind("corvane " CORVANE_VERSION_STRING " ", 0), 0u) << version.out;
}

TEST(Tool, WriteErrorsAreReported) {
  std::vector<std::string> computeJson = kKnownMeasurement;
  computeJson.insert(computeJson.end(), {"--format", "json"});
  const std::vector<std::vector<std::string>> commands = {
      kKnownMeasurement, computeJson, {"explain"}, {"batch", kData + "/mixed.csv"}};
  for (const auto& args : commands) {
    RunOptions toFull;
    // On Linux /dev/full opens normally but fails each write as if the disk were full. Short
    // output may sit in a buffer until the end, so the error can surface as late as the final
    // flush and must still change the exit status.
    toFull.stdoutPath = "/dev/full";
    const RunResult r = corvane(args, toFull);
    EXPECT_EQ(r.status, 74) << describe(args);
    EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << describe(args);
  }
  const RunResult r = corvane({"batch", kData + "/mixed.csv", "-o", "/dev/full"});
  EXPECT_EQ(r.status, 74);
}

TEST(Batch, MixedFileGivesOneRowPerInputRowInOrder) {
  const std::string expected = readFile(kData + "/mixed.expected.csv");
  const RunResult r = corvane({"batch", kData + "/mixed.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  // The three outcomes add up to the rows read: 7 + 2 + 4 = 13. Bad rows alone leave the status at
  // 0, and the summary goes to standard error so that standard output holds nothing but the table.
  EXPECT_NE(r.err.find("13 rows read, 7 ok, 2 rejected, 4 invalid"), std::string::npos) << r.err;

  const std::string path = ::testing::TempDir() + "corvane_cli_mixed.out.csv";
  // With -o and --quiet both streams must be empty, and the file must hold the same bytes that
  // went to standard output above.
  const RunResult toFile = corvane({"batch", kData + "/mixed.csv", "-o", path, "--quiet"});
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(toFile.err, "");
  EXPECT_EQ(readFile(path), expected);
}

TEST(Batch, PipesInAndOut) {
  const std::string expected = readFile(kData + "/mixed.expected.csv");
  RunOptions piped;
  piped.input = readFile(kData + "/mixed.csv");
  // No file argument and "-" both mean standard input; likewise, no -o and "-o -" both mean
  // standard output.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"batch"}, std::vector<std::string>{"batch", "-", "-o", "-"}}) {
    const RunResult r = corvane(args, piped);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected) << describe(args);
  }
}

TEST(Batch, StrictStopsAtTheFirstBadRow) {
  const RunResult r = corvane({"batch", "--strict", kData + "/mixed.csv"});
  EXPECT_EQ(r.status, 65);
  EXPECT_NE(r.err.find("line 7: rejected: weight 220.0001 is out of range"), std::string::npos)
      << r.err;
  // The header and the rows before the bad one (the third spans two lines).
  std::istringstream golden(readFile(kData + "/mixed.expected.csv"));
  std::string expected, line;
  // Five physical lines: the header, two rows of one line each, and a third row whose quoted field
  // contains a line break. Output finished before the stop is kept.
  for (int i = 0; i < 5 && std::getline(golden, line); ++i) expected += line + "\n";
  EXPECT_EQ(r.out, expected);

  const std::string invalidFirst =
      writeTemp("strict.csv", "weight,height,age,adc,sex\n70,175,30,500,1\n70,175,30,500,q\n");
  const RunResult invalid = corvane({"batch", "--strict", invalidFirst});
  EXPECT_EQ(invalid.status, 65);
  EXPECT_NE(invalid.err.find("line 3: sex \"q\""), std::string::npos) << invalid.err;
}

TEST(Batch, JsonLinesHaveTheColumnsOfTheCsv) {
  const RunResult r = corvane({"batch", kData + "/mixed.csv", "--format", "jsonl", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::vector<nlohmann::ordered_json> rows;
  while (std::getline(lines, line)) rows.push_back(nlohmann::ordered_json::parse(line));
  // Each line was parsed on its own, so this count also shows that line breaks inside fields are
  // escaped. It has to hold before the rows are indexed below.
  ASSERT_EQ(rows.size(), 13u);

  std::istringstream golden(readFile(kData + "/mixed.expected.csv"));
  std::getline(golden, line);
  std::vector<std::string> columns;
  std::istringstream header(line);
  // A plain split at commas is enough as long as no column name in the golden header is quoted or
  // contains a comma.
  for (std::string column; std::getline(header, column, ',');) columns.push_back(column);
  std::vector<std::string> keys;
  for (auto it = rows[0].begin(); it != rows[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, columns);

  std::unique_ptr<BodyfatResults> first(getBodyfatResults(70, 175, 30, 500, 1));
  EXPECT_EQ(rows[0]["id"], "a1");
  EXPECT_EQ(rows[0]["fatPercent"], first->fatPercent);
  EXPECT_EQ(rows[0]["obesityLevel"], first->obesityLevel);
  EXPECT_EQ(rows[0]["status"], "ok");
  // Columns that are not inputs are carried through with their CSV quoting undone: the comma, the
  // doubled quotes and the line break arrive as plain characters.
  EXPECT_EQ(rows[1]["taken at"], "2024-01-02, noon");
  EXPECT_EQ(rows[1]["note"], "said \"hello\"");
  EXPECT_EQ(rows[2]["note"], "two\nlines");
  EXPECT_EQ(rows[3]["status"], "rejected");
  // A row without results keeps its keys, so all consumers see the same columns: the numeric level
  // becomes null and the text results become empty strings.
  EXPECT_TRUE(rows[3]["obesityLevel"].is_null());
  EXPECT_EQ(rows[3]["bmi"], "");
  EXPECT_EQ(rows[4]["status"], "invalid");
  EXPECT_EQ(rows[4]["detail"], "line 8: weight \"70kg\" is not a number");
}

// A few thousand rows over many chunks, with bad rows and quoted fields among them.
std::string generatedInput(int rows) {
  // The fixed seed makes a failure repeatable with the same build. The tests compare runs over one
  // file and do not depend on particular values.
  std::mt19937 random(20240101);
  std::string text = "note,sex,weight,height,age,adc,id\n";
  for (int i = 0; i < rows; ++i) {
    const int kind = static_cast<int>(random() % 20);
    // Gives 20.0 to 219.9, since the remainder is at most 1999 and 1999 / 10.0 is 199.9. That
    // stays within the limit of 220, so only the two replacements below produce bad rows: "heavy"
    // cannot be read and 300 is out of range.
    std::string weight = std::to_string(20 + random() % 2000 / 10.0);
    if (kind == 0) weight = "heavy";
    if (kind == 1) weight = "300";
    std::string note =
        kind == 2 ? "\"a, \"\"quoted\"\"\nnote\"" : "note " + std::to_string(random() % 1000);
    // Up to 59 extra characters vary the row lengths, so chunk boundaries do not fall at regular
    // places.
    note += std::string(random() % 60, 'x');
    // Sex, height, age and adc stay inside their ranges: 1 to 2, 100 to 219, 1 to 100 and 1 to
    // 1000. Every seventh row, from row 0, ends in "\r\n" to mix both line endings in one file.
    text += note + "," + std::to_string(1 + random() % 2) + "," + weight + "," +
            std::to_string(100 + random() % 120) + "," + std::to_string(1 + random() % 100) + "," +
            std::to_string(1 + random() % 1000) + "," + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  }
  return text;
}

TEST(Batch, OutputIsTheSameWhateverTheJobs) {
  const int rows = 20000;
  const std::string input = writeTemp("generated.csv", generatedInput(rows));
  for (const char* format : {"csv", "jsonl"}) {
    const RunResult one = corvane({"batch", input, "--jobs", "1", "-f", format});
    const RunResult eight = corvane({"batch", input, "--jobs", "8", "-f", format});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(eight.status, 0) << eight.err;
    // EXPECT_EQ would print both outputs on a mismatch, which is unreadable at 20000 rows.
    EXPECT_TRUE(one.out == eight.out) << format << ": --jobs 1 and --jobs 8 differ";
    EXPECT_NE(one.err.find(std::to_string(rows) + " rows read"), std::string::npos) << one.err;
    // Whatever follows the last comma of the summary is left out of the comparison, so it may
    // differ between runs.
    EXPECT_EQ(one.err.substr(0, one.err.rfind(',')), eight.err.substr(0, eight.err.rfind(',')));
  }
  // In input order: the id column counts up.
  const RunResult r = corvane({"batch", input, "--jobs", "8", "-f", "jsonl", "-q"});
  std::istringstream lines(r.out);
  std::string line;
  int next = 0;
  while (std::getline(lines, line)) {
    // The id is an extra column passed through as text, so it is compared as a string. Written in
    // input order, it doubles as the row number.
    EXPECT_EQ(nlohmann::json::parse(line)["id"], std::to_string(next)) << line;
    ++next;
  }
  // Catches rows lost at the end, which the loop alone would not notice.
  EXPECT_EQ(next, rows);
}

TEST(Batch, BadInputFiles) {
  struct Case {
    std::string name;
    std::string content;
    int status;
    std::string message;
  };
  // Header problems make the whole file unusable and give 65, even when no data row follows.
  // "Weight" counts as a repeat of "weight", so column names are matched without regard to case.
  // An unterminated quote spoils only its own row, hence status 0 and one invalid row.
  const Case cases[] = {
      {"empty", "", 65, "no header row"},
      {"blank", "\n\n", 65, "no header row"},
      {"missing", "weight,height,age,sex\n70,175,30,1\n", 65, "lacks the column(s) adc"},
      {"twice", "weight,height,age,adc,sex,Weight\n", 65, "the column weight appears twice"},
      {"unterminated", "weight,height,age,adc,sex\n70,175,30,500,1\n70,175,30,500,\"1\n", 0,
       "1 invalid"},
  };
  for (const Case& c : cases) {
    const RunResult r = corvane({"batch", writeTemp(c.name + ".csv", c.content)});
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
  }
  const RunResult unterminated =
      corvane({"batch", ::testing::TempDir() + "corvane_cli_unterminated.csv"});
  EXPECT_NE(unterminated.out.find("line 3: an unterminated quoted field"), std::string::npos);

  // An input that cannot be opened gives 66, while an output that cannot be created gives the
  // write error 74.
  const RunResult absent = corvane({"batch", kData + "/no-such-file.csv"});
  EXPECT_EQ(absent.status, 66);
  EXPECT_NE(absent.err.find("cannot open"), std::string::npos);
  const RunResult uncreatable =
      corvane({"batch", kData + "/mixed.csv", "-o", kData + "/no/such/dir.csv"});
  EXPECT_EQ(uncreatable.status, 74);
  EXPECT_NE(uncreatable.err.find("cannot create"), std::string::npos);
}

TEST(Check, ReportsEachDifferenceAndASummaryPerField) {
  const RunResult r = corvane({"check", kData + "/device.csv"});
  EXPECT_EQ(r.status, 1);
  // A difference line holds the input line, field, reported value as typed, computed value, and
  // reported minus computed: 17.70e0 - 29.2 is -11.5. A summary line holds the values compared,
  // the values that match and the largest absolute difference: for fatPercent 4 compared, 2
  // matching, 11.5. The row with height 300 cannot be computed, so it shows dashes and is left out
  // of those counts.
  const char* expected[] = {
      "3         fatPercent              17.70e0         29.200000       -11.5\n",
      "4         bmr                     1036            1035            1\n",
      "5         fatPercent              23.4            23.500000       -0.1\n",
      "5         obesityLevel            x               4               not a number\n",
      "6         -                       -               -               rejected: height 300",
      "fatPercent              4         2         11.5\n",
      "bmr                     4         3         1\n",
      "musclePercent           3         3         0\n",
      "5 rows, 1 not computed; differences found\n",
  };
  for (const char* line : expected) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  // Equal values in other notations are not differences.
  EXPECT_EQ(r.out.find("52.400000 "), std::string::npos) << r.out;
}

TEST(Check, EverythingMatchingExitsZero) {
  // Values are compared as numbers, so 22.800000, 1.23e1 and +29.20 match 22.8, 12.3 and 29.2. The
  // empty bmi cell in the second row is no difference.
  const std::string path = writeTemp("match.csv",
                                     "weight,height,age,adc,sex,fatPercent,bmr,bmi,proteinMass\n"
                                     "70,175,30,500,1,17.7,1555,22.800000,1.23e1\n"
                                     "60,165,30,550,2,+29.20,1268.0,,8.5\n");
  const RunResult r = corvane({"check", path});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("everything matches"), std::string::npos) << r.out;

  // A file with only the input columns leaves nothing to compare, which is an error and not a
  // match.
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
    // The " - " ties the name to the heading of its own entry, so a mention inside another
    // explanation does not count.
    EXPECT_NE(all.out.find(std::string(name) + " - "), std::string::npos) << name;
  }
  // The lower-case spelling is deliberate: result names are looked up without regard to case.
  const RunResult fat = corvane({"explain", "fatpercent"});
  EXPECT_EQ(fat.status, 0);
  EXPECT_NE(fat.out.find("rounded to one decimal"), std::string::npos) << fat.out;
  EXPECT_NE(fat.out.find("computed from age 10; 5 below that age"), std::string::npos) << fat.out;
  // The same band puts the known measurement, about 5.3 % above its standard weight, at level 2.
  const RunResult obesity = corvane({"explain", "obesityLevel"});
  EXPECT_NE(obesity.out.find("2  -10 <= d <= 10"), std::string::npos) << obesity.out;

  const RunResult unknown = corvane({"explain", "shoeSize"});
  EXPECT_EQ(unknown.status, 64);
  EXPECT_EQ(unknown.out, "");
}

TEST(Explain, ReadmeTableIsTheToolsOwnOutput) {
  const RunResult table = corvane({"explain", "--format", "markdown"});
  ASSERT_EQ(table.status, 0);
  // The table may stand anywhere in the README but must match byte for byte, so a change to the
  // tool's table needs the same change there.
  EXPECT_NE(readFile(CORVANE_README).find(table.out), std::string::npos)
      << "README.md's results table differs from `corvane explain --format markdown`:\n"
      << table.out;
}

}  // namespace
}  // namespace corvane::test
