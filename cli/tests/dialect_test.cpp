// SPDX-License-Identifier: MIT
// dialect_test.cpp - files as other tools write them: delimiters, decimal commas, encodings,
// column names; and check's tolerances and formats, and batch --numbers.
#include <corvane.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace corvane::test {
namespace {

// Runs the corvane tool on small inputs and compares its exit status, standard output and standard
// error with what is expected. Input comes from a temporary file, a data file or, once, a pipe,
// and tables of cases go through one loop per test. notes() turns JSON Lines output back into
// text, and utf16() makes the bytes of UTF-16 files. Statuses are 0 for success, 1 when check
// finds differences, 64 for wrong options and 65 for a header that cannot be used. The row
// 70,175,30,500,1 recurs: its fatPercent is 17.7, its bmr 1555 and its bmi 22.8.
const char* const kHeader = "weight,height,age,adc,sex,note\n";

// The note column of each output row, in order.
std::vector<std::string> notes(const std::string& jsonLines) {
  std::vector<std::string> out;
  std::istringstream lines(jsonLines);
  for (std::string line; std::getline(lines, line);) {
    // The parser throws on a line that is not JSON or not valid UTF-8, and the conversion to a
    // string throws when note is absent or not a string. Malformed output therefore fails the
    // calling test rather than shortening the list.
    out.push_back(nlohmann::json::parse(line)["note"]);
  }
  return out;
}

// Status 65 means the file's header does not fit, 64 that an option is itself wrong. The 64 cases
// pass kHeader, which has all five needed columns, so only the option can be at fault. The option
// weight=kg alone is well formed and gives 65, because it is the file that has no kg column.
TEST(Dialect, HeaderErrorsNameTheDelimiterAndTheColumns) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    // Looked for anywhere in standard error, so text around it may change without breaking the
    // case.
    std::string message;
  } cases[] = {
      {{"-d", ","},
       "weight;height;age;adc;sex\n70;175;30;500;1\n",
       65,
       "split at ',', but split at ';' it has them all: use --delimiter ';'"},
      {{"-d", "|"},
       "weight\theight\tage\tadc\tsex\n",
       65,
       "split at '|', but split at tab it has them all: use --delimiter tab"},
      // Named as ; splits it, the delimiter the line holds most of.
      {{},
       "weight;height;age\n",
       65,
       "the header lacks the column(s) adc, sex (it needs weight, height, age, adc and sex); "
       "tried the delimiters , ; tab and |"},
      {{"--column", "weight=kg"},
       "weight,height,age,adc,sex\n",
       65,
       "the header lacks the column(s) kg (for weight)"},
      {{"--column", "weight=kg", "--column", "weight=g"},
       kHeader,
       64,
       "--column weight is given twice"},
      {{"--column", "weight"}, kHeader, 64, "expected NAME=HEADER"},
      {{"--column", "fatPercent=Fett"},
       kHeader,
       64,
       "fatPercent is not one of weight, height, age, adc, sex"},
      {{"--encoding", "ebcdic"}, kHeader, 64, "ebcdic"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"batch", writeTemp("header.csv", c.input)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = corvane(args);
    EXPECT_EQ(r.status, c.status) << describe(args) << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << describe(args) << "\n" << r.err;
    // A failed header must leave standard output empty, without even a header line, so that a
    // program reading the output cannot take it for a result.
    EXPECT_EQ(r.out, "") << describe(args);
  }
}

TEST(Dialect, EncodingsBecomeUtf8) {
  // Ends in a comma, so the bytes appended to it become the note field and the five inputs before
  // it stay plain ASCII. In the first case 0x80 must come out as U+20AC and 0xFC as U+00FC, while
  // 0x81, which cp1252 leaves unassigned, must come out as U+0081.
  const std::string row = "70,175,30,500,1,";
  struct Case {
    const char* encoding;  // "" for none given
    std::string bytes;
    std::vector<std::string> expected;
  } cases[] = {
      // 0x80 is the euro sign in cp1252, a control character in Latin-1.
      {"cp1252", std::string(kHeader) + row + "\x80 \xfc\x81\n", {"\u20ac \u00fc\u0081"}},
      {"latin1", std::string(kHeader) + row + "\x80 \xfc\n", {"\u0080 \u00fc"}},
      // A byte order mark wins over the option.
      {"latin1", "\xef\xbb\xbf" + std::string(kHeader) + row + "\xc3\xbc\n", {"\u00fc"}},
  };
  for (const Case& c : cases) {
    const std::string path = writeTemp("encoding.csv", c.bytes);
    std::vector<std::string> args = {"batch", path, "-f", "jsonl", "-q"};
    if (*c.encoding) args.insert(args.end(), {"--encoding", c.encoding});
    const RunResult r = corvane(args);
    EXPECT_EQ(r.status, 0) << describe(args) << r.err;
    EXPECT_EQ(notes(r.out), c.expected) << describe(args);
  }
}

// UTF-16 text of the given code points, little- or big-endian, with a byte order mark.
std::string utf16(const std::u16string& text, bool little) {
  // Neither mark holds a zero byte, so building the string from a C literal keeps both bytes.
  std::string bytes = little ? "\xff\xfe" : "\xfe\xff";
  for (char16_t unit : text) {
    // Works on code units, not characters: U+1F600 is already the pair D83D DE00 in the text, and
    // becomes 3D D8 00 DE in little-endian order.
    const char low = static_cast<char>(unit & 0xff);
    const char high = static_cast<char>(unit >> 8);
    // The braces build a string of exactly two bytes, zeros included. That matters because the
    // high byte of an ASCII character is 0: a comma is 2C 00 in little-endian order.
    bytes += little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

TEST(Dialect, Utf16WithEitherByteOrderAndBrokenUnits) {
  const std::u16string text =
      u"weight,height,age,adc,sex,note\r\n70,175,30,500,1,\u00e9\U0001F600\r\n"
      u"70,175,30,500,1,lone \xd800 high\r\n";
  for (bool little : {true, false}) {
    std::string bytes = utf16(text, little);
    const RunResult r = corvane({"batch", writeTemp("utf16.csv", bytes), "-f", "jsonl", "-q"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The rows end in CRLF, so this also shows that the carriage return does not stay in the note,
    // the last field.
    EXPECT_EQ(notes(r.out), (std::vector<std::string>{"\u00e9\U0001F600", "lone \uFFFD high"}))
        << (little ? "little-endian" : "big-endian");
  }
  // Without a byte order mark --encoding utf-16 is little-endian, as Windows writes it.
  const std::string bare = utf16(u"weight,height,age,adc,sex,note\n70,175,30,500,1,\u00e9\n", true);
  // substr(2) drops the two bytes of the mark that utf16() puts in front, which leaves the option
  // as the only statement of the encoding.
  const RunResult noMark = corvane(
      {"batch", writeTemp("bare.csv", bare.substr(2)), "-f", "jsonl", "-q", "-e", "utf-16"});
  EXPECT_EQ(notes(noMark.out), std::vector<std::string>{"\u00e9"}) << noMark.err;
  // An odd last byte, and a high surrogate at the very end, each become one U+FFFD.
  std::string odd = utf16(u"weight,height,age,adc,sex,note\n70,175,30,500,1,x", true) + "y";
  // The added y is half a unit after a complete x. The row has no line end either, so the end of
  // the file must both close the record and flush the leftover byte.
  const RunResult r = corvane({"batch", writeTemp("odd.csv", odd), "-f", "jsonl", "-q"});
  EXPECT_EQ(notes(r.out), std::vector<std::string>{"x\uFFFD"});
}

// Many reads' worth of UTF-16: reads end at every parity and inside surrogate pairs, from a
// file and from a pipe alike.
TEST(Dialect, Utf16AcrossReads) {
  std::u16string text = u"weight,height,age,adc,sex,note\r\n";
  std::vector<std::string> expected;
  std::string note;
  // Note lengths cycle through seven sizes so that row starts do not fall at a fixed step. A row
  // takes 38 + 6 * (i % 7) bytes in UTF-16, from 38 to 74, as each repeat adds a surrogate pair
  // and one more unit.
  for (int i = 0; i < 6000; ++i) {
    std::u16string row = u"70,175,30,500,1,";
    note.clear();
    for (int k = 0; k < i % 7; ++k) {
      row += u"\U0001F600\u00e9";
      note += "\U0001F600\u00e9";
    }
    row += u"x\r\n";
    note += "x";
    text += row;
    expected.push_back(note);
  }
  const std::string bytes = utf16(text, true);
  // Guards the premise of the test: if the input were made smaller it might fit in too few reads
  // to be cut inside a pair. The rows above come to about 336,000 bytes.
  ASSERT_GT(bytes.size(), 300000u);
  const RunResult file = corvane({"batch", writeTemp("big16.csv", bytes), "-f", "jsonl", "-q"});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_TRUE(notes(file.out) == expected);
  RunOptions piped;
  piped.input = bytes;
  const RunResult pipe = corvane({"batch", "-f", "jsonl", "-q", "--jobs", "3"}, piped);
  EXPECT_EQ(pipe.status, 0) << pipe.err;
  // Compares the outputs byte for byte, so three jobs must also keep the rows in input order.
  // EXPECT_TRUE keeps a mismatch from printing both outputs in full.
  EXPECT_TRUE(pipe.out == file.out);
}

TEST(Dialect, DecimalCommasAndDelimiters) {
  // The library's own result for the weight all the cases spell as 70.5 or 70,5, owned here and
  // freed at the end of the test.
  std::unique_ptr<BodyfatResults> expected(getBodyfatResults(70.5, 175, 30, 500, 1));
  struct Case {
    std::vector<std::string> args;
    std::string input;
    // The input columns come first, exactly as the file wrote them, and the text ends with the
    // first result, the bmi: 70.5 / 1.75² is 23.02, given as 23.000000. A weight of 70,5 keeps its
    // comma while the results have a point.
    std::string fatPercentAt;  // where the fatPercent text must appear: the row as written
  } cases[] = {
      // ; brings decimal commas; the output keeps ;, quoting what holds one.
      {{},
       "id;weight;height;age;adc;sex\n\"a;b\";70,5;175;30;500;1\n",
       "\"a;b\";70,5;175;30;500;1;23.000000"},
      // A comma file with quoted decimal commas needs the option.
      {{"--decimal-comma"},
       "id,weight,height,age,adc,sex\nx,\"70,5\",175,30,500,1\n",
       "x,\"70,5\",175,30,500,1,23.000000"},
      {{"--output-delimiter", ","},
       "id;weight;height;age;adc;sex\na,b;70,5;175;30;500;1\n",
       "\"a,b\",\"70,5\",175,30,500,1,23.000000"},
      {{"--output-delimiter", "tab"},
       "id,weight,height,age,adc,sex\na;b,70.5,175,30,500,1\n",
       "a;b\t70.5\t175\t30\t500\t1\t23.000000"},
      {{"-d", "|"},
       "id|weight|height|age|adc|sex\na,b|70.5|175|30|500|1\n",
       "a,b|70.5|175|30|500|1|23.000000"},
      // The first chunk is cut again at the right record ends once ; is known: a quoted line
      // break after a ; is inside the field.
      {{},
       "id;weight;height;age;adc;sex\n\"two\nlines\";70,5;175;30;500;1\n",
       "\"two\nlines\";70,5;175;30;500;1;23.000000"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"batch", writeTemp("comma.csv", c.input), "-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = corvane(args);
    EXPECT_EQ(r.status, 0) << describe(args) << r.err;
    EXPECT_NE(r.out.find(c.fatPercentAt), std::string::npos) << describe(args) << "\n" << r.out;
    // Tells a weight read in full from one cut at its comma: 70.5 gives a fatPercent of 18.1, but
    // 70 gives 17.7.
    EXPECT_NE(r.out.find(expected->fatPercent), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ok"), std::string::npos) << r.out;
  }
}

TEST(Dialect, ColumnNamesMapped) {
  // Two columns could pass for the weight, 70 under Gewicht and 99 under weight, so the results
  // show which one was used.
  const std::string path = writeTemp("mapped.csv",
                                     "Gewicht,height,Alter,adc,sex,weight,Fett\n"
                                     "70,175,30,500,1,99,17.7\n");
  // The option says gewicht where the file has Gewicht: header names match whatever their case.
  // The check run below spells it as the file does.
  const RunResult batch =
      corvane({"batch", path, "-q", "--column", "weight=gewicht", "--column", "age=Alter"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  // The mapped column is the input; the one called weight is carried, its name prefixed so the
  // output has one weight column.
  EXPECT_EQ(batch.out.substr(0, batch.out.find(",bmi,")),
            "input.weight,Fett,weight,height,age,adc,sex");
  // 99 is carried at the front, and the bmi of 22.8 belongs to 70; a weight of 99 would give about
  // 32.3.
  EXPECT_NE(batch.out.find("\n99,17.7,70,175,30,500,1,22.800000,"), std::string::npos) << batch.out;
  const RunResult check =
      corvane({"check", path, "-c", "weight=Gewicht", "-c", "age=Alter", "-c", "fatPercent=Fett"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // The two counts are rows compared and rows equal. fatPercent can be mapped for check, which
  // compares it, whereas batch refuses the name, as the header cases show.
  EXPECT_NE(check.out.find("fatPercent              1         1"), std::string::npos) << check.out;
}

TEST(Check, TolerancesAreComparedAsDecimals) {
  // 17.8 - 17.7 is 0.10000000000000142 in binary, yet within 0.1.
  const std::string path = writeTemp("tolerance.csv",
                                     "weight,height,age,adc,sex,fatPercent,bmr\n"
                                     "70,175,30,500,1,17.8,1556\n"
                                     "70,175,30,500,1,17.6,1555\n"
                                     "70,175,30,500,1,17.9,1553\n");
  // Against 17.7 and 1555 the rows differ by 0.1, -0.1 and 0.2 in fatPercent, and by 1, 0 and -2
  // in bmr. The numbers in a summary line are compared, equal, within tolerance, not a number, and
  // the largest difference, chosen by size but shown with its sign. With bmr=1 that is 3, 1, 1, 0
  // and -2.
  struct Case {
    std::vector<std::string> tolerances;
    int status;
    std::vector<std::string> lines;
  } cases[] = {
      {{},
       1,
       {"17.8            17.700000       0.1\n",
        "fatPercent              3         0         0         0             0.2\n"}},
      {{"0.1"},
       1,
       {"0.1 (within tolerance)\n", "-0.1 (within tolerance)\n",
        "17.9            17.700000       0.2\n"}},
      {{"0.2", "bmr=1"},
       1,
       {"bmr                     3         1         1         0             -2\n"}},
      {{"0.2", "bmr=2"}, 0, {"everything matches\n"}},
      {{"bmr=2", "fatPercent=0.2"},
       0,
       {"fatPercent              3         0         3         0             0.2\n"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"check", path};
    // The option is repeated for each value. A bare number covers fatPercent here, and bmr=1 sets
    // a limit for that field alone.
    for (const std::string& t : c.tolerances) args.insert(args.end(), {"--tolerance", t});
    const RunResult r = corvane(args);
    EXPECT_EQ(r.status, c.status) << describe(args) << "\n" << r.out;
    for (const std::string& line : c.lines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << describe(args) << "\n" << line << r.out;
    }
  }
  // Far from the library's value, in either direction: the decimal difference, rounded once.
  const RunResult far = corvane({"check", writeTemp("far.csv",
                                                    "weight,height,age,adc,sex,bmr,fatPercent\n"
                                                    "70,175,30,500,1,1e308,1e-320\n")});
  EXPECT_NE(far.out.find("1555            1e+308\n"), std::string::npos) << far.out;
  EXPECT_NE(far.out.find("17.700000       -17.7\n"), std::string::npos) << far.out;
  // In turn: negative, not a number, an unknown field, an empty value, and a number too large for
  // a double.
  for (const char* bad : {"-0.1", "x", "shoe=1", "bmr=", "1e999"}) {
    const RunResult r = corvane({"check", path, "--tolerance", bad});
    EXPECT_EQ(r.status, 64) << bad;
    EXPECT_NE(r.err.find("--tolerance"), std::string::npos) << r.err;
  }
}

TEST(Check, CsvAndJsonHoldEveryFindingAndTheSummary) {
  const RunResult json =
      corvane({"check", kData + "/device.csv", "--format", "json", "-t", "bmr=1"});
  EXPECT_EQ(json.status, 1);
  const nlohmann::json doc = nlohmann::json::parse(json.out);
  // Asserted, not expected, because the lines below index this array, and operator[] past the end
  // of a const JSON array is undefined.
  ASSERT_EQ(doc["differences"].size(), 5u) << json.out;
  EXPECT_EQ(doc["differences"][0]["line"], 3);
  // Reported minus library: 17.7 - 29.2 is -11.5, so a negative value means the device reads low.
  EXPECT_EQ(doc["differences"][0]["difference"], -11.5);
  EXPECT_EQ(doc["differences"][1]["status"], "within tolerance");
  EXPECT_EQ(doc["differences"][3]["status"], "not a number");
  EXPECT_TRUE(doc["differences"][3]["difference"].is_null());
  EXPECT_EQ(doc["differences"][4]["status"], "rejected");
  EXPECT_EQ(doc["summary"][0]["field"], "fatPercent");
  EXPECT_EQ(doc["summary"][0]["largestDifference"], -11.5);
  EXPECT_EQ(doc["summary"][3]["notANumber"], 1);
  EXPECT_EQ(doc["rows"], 5);
  EXPECT_EQ(doc["notComputed"], 1);
  EXPECT_EQ(doc["matches"], false);

  // Run without a tolerance. Findings and summary share one set of twelve columns: a finding
  // leaves the last five empty, and a summary row leaves the line number empty. The fatPercent
  // summary counts 4 of the 5 rows, because the rejected one has no library value to compare with.
  const RunResult csv = corvane({"check", kData + "/device.csv", "--format", "csv"});
  EXPECT_EQ(csv.status, 1);
  for (const char* line :
       {"line,field,reported,library,difference,status,detail,compared,equal,withinTolerance,"
        "notANumber,largestDifference\n",
        "\n3,fatPercent,17.70e0,29.200000,-11.5,differs,,,,,,\n",
        "\n5,obesityLevel,x,4,,not a number,,,,,,\n",
        "\n6,,,,,rejected,height 300 is out of range (1 to 270 cm),,,,,\n",
        "\n,fatPercent,,,,summary,,4,2,0,0,-11.5\n"}) {
    EXPECT_NE(csv.out.find(line), std::string::npos) << line << csv.out;
  }
}

TEST(Batch, NumbersRatherThanTexts) {
  // One row with sex given as a letter, one whose results include a negative number, and one with
  // a weight of 0, which is rejected.
  const std::string path = writeTemp("numbers.csv",
                                     "weight,height,age,adc,sex\n"
                                     "70,175,30,500,m\n30,130,7,500,2\n0,170,30,500,1\n");
  const RunResult csv = corvane({"batch", path, "--numbers", "-q"});
  EXPECT_NE(csv.out.find("\n70,175,30,500,m,22.8,2.9,52.4,60.1,17.7,15.9,17.6,7,1555,30,66.5,3.5,"
                         "12.4,57.6,36.7,12.3,2,ok,\n"),
            std::string::npos)
      << csv.out;
  // A negative tenth, and whole numbers without a point.
  EXPECT_NE(csv.out.find(",36,-5.9,1.5,"), std::string::npos) << csv.out;
  const RunResult json = corvane({"batch", path, "--numbers", "-q", "-f", "jsonl"});
  std::istringstream lines(json.out);
  std::string line;
  std::getline(lines, line);
  const nlohmann::json ok = nlohmann::json::parse(line);
  // JSON gives the sex as the number 1, though the file says m; the CSV output above keeps the m.
  EXPECT_EQ(ok["sex"], 1);
  EXPECT_EQ(ok["fatPercent"], 17.7);
  EXPECT_EQ(ok["bmr"], 1555);
  // Read twice to pass over the second row and reach the rejected third one.
  std::getline(lines, line);
  std::getline(lines, line);
  const nlohmann::json rejected = nlohmann::json::parse(line);
  // A rejected row still shows its inputs, while its results are null, so they cannot be mistaken
  // for a computed 0.
  EXPECT_EQ(rejected["weight"], 0);
  EXPECT_TRUE(rejected["fatPercent"].is_null());
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace {

bool haveLocale(const char* name) {
  // Copied into a string because a later setlocale call may overwrite the text that the pointer
  // refers to. The copy is then used to put the old setting back, so the probe does not change how
  // this process formats numbers.
  const std::string old = std::setlocale(LC_NUMERIC, nullptr);
  const bool have = std::setlocale(LC_NUMERIC, name) != nullptr;
  std::setlocale(LC_NUMERIC, old.c_str());
  return have;
}

TEST(Locale, TheLibrarysTextsInTheLocaleEverythingElseUnchanged) {
  if (!haveLocale("de_DE.UTF-8") || !haveLocale("ps_AF.UTF-8")) {
    const char* ci = std::getenv("CI");
    // CI is tested for null before a string is made from it. Under CI a missing locale is a
    // failure, so the test cannot drop out unnoticed; elsewhere it is skipped.
    if (ci && std::string(ci) == "true") GTEST_FAIL() << "de_DE.UTF-8 or ps_AF.UTF-8 missing";
    GTEST_SKIP() << "de_DE.UTF-8 or ps_AF.UTF-8 missing (ci/deps.sh generates them)";
  }
  const std::string path = writeTemp("locale.csv",
                                     "weight,height,age,adc,sex,fatPercent\n"
                                     "70.5,175,30,500,1,\"18,1\"\n");
  // The option --locale stands before the command name. The bytes D9 AB are U+066B, the decimal
  // separator of ps_AF, in UTF-8. The literals that hold them are split after \xab because a hex
  // escape takes in all the hex digits that follow, and the 1 of 100000 would be read as part of
  // it.
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // in the output
  } cases[] = {
      {{"--locale", "de_DE.UTF-8", "compute", "-w", "70", "-H", "175", "-a", "30", "-i", "500",
        "-s", "m"},
       "Body fat                17,7 %"},
      {{"--locale", "de_DE.UTF-8", "compute", "-w", "70.5", "-H", "175", "-a", "30", "-i", "500",
        "-s", "m", "-f", "json"},
       "\"fatPercent\": \"18,100000\",\n"},
      {{"--locale", "de_DE.UTF-8", "compute", "-w", "70.5", "-H", "175", "-a", "30", "-i", "500",
        "-s", "m", "-f", "json"},
       "\"weight\": 70.5,\n"},
      // A text holding the delimiter is quoted; numbers are numbers whatever the locale.
      {{"--locale", "de_DE.UTF-8", "batch", path, "-q"},
       "\"18,1\",70.5,175,30,500,1,\"23,000000\""},
      {{"--locale", "de_DE.UTF-8", "batch", path, "-q", "--numbers"}, ",23,2.9,52.5,"},
      {{"--locale", "ps_AF.UTF-8", "batch", path, "-q", "-f", "jsonl"},
       "\"fatPercent\":\"18\xd9\xab"
       "100000\""},
      {{"--locale", "ps_AF.UTF-8", "batch", path, "-q", "-f", "jsonl", "--numbers"},
       "\"fatPercent\":18.1,"},
      // The device's 18,1 against the library's 18,100000: the same number. (With decimal
      // commas, a point makes a number no number: the weight is 70,5 there.)
      {{"--locale", "de_DE.UTF-8", "check",
        writeTemp("locale-comma.csv",
                  "weight,height,age,adc,sex,fatPercent\n\"70,5\",175,30,500,1,\"18,1\"\n"),
        "--decimal-comma"},
       "everything matches"},
  };
  for (const Case& c : cases) {
    const RunResult r = corvane(c.args);
    EXPECT_EQ(r.status, 0) << describe(c.args) << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << describe(c.args) << "\n" << r.out;
  }
  // An unknown locale is an error in the options, not a quiet return to the default, even for a
  // command that is given no input.
  const RunResult unknown = corvane({"--locale", "xx_YY.UTF-8", "explain"});
  EXPECT_EQ(unknown.status, 64);
  EXPECT_NE(unknown.err.find("no such locale"), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace corvane::test
