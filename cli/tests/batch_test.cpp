// SPDX-License-Identifier: MIT
// batch_test.cpp - `corvane batch`: files and pipes, row order, statuses, --strict, --jobs.
#include <corvane.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace corvane::test {
namespace {

// Compares whole outputs byte for byte with a recorded file, so a change of order, quoting or
// number format fails here. The same input then goes to a file, which must hold the same bytes.
TEST(Batch, MixedFileGivesOneRowPerInputRowInOrder) {
  const std::string expected = readFile(kData + "/mixed.expected.csv");
  const RunResult r = corvane({"batch", kData + "/mixed.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  // The three kinds add up to the rows read: 7 + 2 + 4 = 13. The summary goes to standard error,
  // so it never mixes with the rows.
  EXPECT_NE(r.err.find("13 rows read, 7 ok, 2 rejected, 4 invalid"), std::string::npos) << r.err;

  const std::string path = tempPrefix() + "mixed.out.csv";
  const RunResult toFile = corvane({"batch", kData + "/mixed.csv", "-o", path, "--quiet"});
  EXPECT_EQ(toFile.status, 0);
  // With -o nothing may reach standard output, and --quiet must silence the summary checked above.
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(toFile.err, "");
  EXPECT_EQ(readFile(path), expected);
}

// Standard input and output are the defaults, and "-" names them outright. Both forms must give
// the same bytes as the run on a named file.
TEST(Batch, PipesInAndOut) {
  const std::string expected = readFile(kData + "/mixed.expected.csv");
  RunOptions piped;
  piped.input = readFile(kData + "/mixed.csv");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"batch"}, std::vector<std::string>{"batch", "-", "-o", "-"}}) {
    const RunResult r = corvane(args, piped);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected) << describe(args);
  }
}

// Strict mode ends the run with status 65 at the first bad row, but the good rows before it must
// still be written. Both kinds of bad row are tried, rejected and then invalid.
TEST(Batch, StrictStopsAtTheFirstBadRow) {
  const RunResult r = corvane({"batch", "--strict", kData + "/mixed.csv"});
  EXPECT_EQ(r.status, 65);
  EXPECT_NE(r.err.find("line 7: rejected: weight 220.0001 is out of range"), std::string::npos)
      << r.err;
  // The header and the rows before the bad one (the third spans two lines).
  std::istringstream golden(readFile(kData + "/mixed.expected.csv"));
  std::string expected, line;
  // Five physical lines: the header, two rows of one line each and the third row's two. getline
  // drops each line end, so it is put back.
  for (int i = 0; i < 5 && std::getline(golden, line); ++i) expected += line + "\n";
  EXPECT_EQ(r.out, expected);

  const std::string invalidFirst =
      writeTemp("strict.csv", "weight,height,age,adc,sex\n70,175,30,500,1\n70,175,30,500,q\n");
  const RunResult invalid = corvane({"batch", "--strict", invalidFirst});
  EXPECT_EQ(invalid.status, 65);
  EXPECT_NE(invalid.err.find("line 3: sex \"q\""), std::string::npos) << invalid.err;
}

// Checks the JSON Lines output against the CSV header for its keys and against the library for its
// values, then the quoted fields and the rows that have no results.
TEST(Batch, JsonLinesHaveTheColumnsOfTheCsv) {
  const RunResult r = corvane({"batch", kData + "/mixed.csv", "--format", "jsonl", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  // ordered_json keeps the keys in the order they were written. The plain json type sorts them,
  // and the comparison with the header's order would then mean nothing.
  std::vector<nlohmann::ordered_json> rows;
  while (std::getline(lines, line)) rows.push_back(nlohmann::ordered_json::parse(line));
  ASSERT_EQ(rows.size(), 13u);

  std::istringstream golden(readFile(kData + "/mixed.expected.csv"));
  std::getline(golden, line);
  std::vector<std::string> columns;
  std::istringstream header(line);
  // Splitting at every comma is enough only while no column name in the recorded header holds a
  // quoted comma.
  for (std::string column; std::getline(header, column, ',');) columns.push_back(column);
  std::vector<std::string> keys;
  for (auto it = rows[0].begin(); it != rows[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, columns);

  // The expected values come from the library itself, called with the first row's inputs. The
  // caller owns the result, hence the unique_ptr.
  std::unique_ptr<BodyfatResults> first(getBodyfatResults(70, 175, 30, 500, 1));
  EXPECT_EQ(rows[0]["id"], "a1");
  EXPECT_EQ(rows[0]["fatPercent"], first->fatPercent);
  EXPECT_EQ(rows[0]["obesityLevel"], first->obesityLevel);
  EXPECT_EQ(rows[0]["status"], "ok");
  // The quotes that CSV needs around commas, quotes and line breaks must be gone by the time the
  // text is JSON.
  EXPECT_EQ(rows[1]["taken at"], "2024-01-02, noon");
  EXPECT_EQ(rows[1]["note"], "said \"hello\"");
  EXPECT_EQ(rows[2]["note"], "two\nlines");
  EXPECT_EQ(rows[3]["status"], "rejected");
  // A row without results keeps its keys: obesityLevel becomes null, while bmi becomes an empty
  // string.
  EXPECT_TRUE(rows[3]["obesityLevel"].is_null());
  EXPECT_EQ(rows[3]["bmi"], "");
  EXPECT_EQ(rows[4]["status"], "invalid");
  EXPECT_EQ(rows[4]["detail"], "line 8: weight \"70kg\" is not a number");
}

// A few thousand rows over many chunks, with bad rows and quoted fields among them.
std::string generatedInput(int rows) {
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failure does
  // not come from a new random draw on each run.
  std::mt19937 random(20240101);
  std::string text = "note,sex,weight,height,age,adc,id\n";
  for (int i = 0; i < rows; ++i) {
    const int kind = static_cast<int>(random() % 20);
    // Weights run from 20 to 219.9, inside the accepted range. About one row in twenty is then
    // made "heavy", which is no number, and another one in twenty 300, which is out of range.
    std::string weight = std::to_string(20 + random() % 2000 / 10.0);
    if (kind == 0) weight = "heavy";
    if (kind == 1) weight = "300";
    std::string note =
        kind == 2 ? "\"a, \"\"quoted\"\"\nnote\"" : "note " + std::to_string(random() % 1000);
    // Padding of 0 to 59 characters varies the record lengths, so the chunk cuts do not fall at a
    // regular place in the records.
    note += std::string(random() % 60, 'x');
    // The inputs stand in another order than in the other tests, with id last. Every seventh row
    // ends in CRLF, so both line ends occur in one file.
    text += note + "," + std::to_string(1 + random() % 2) + "," + weight + "," +
            std::to_string(100 + random() % 120) + "," + std::to_string(1 + random() % 100) + "," +
            std::to_string(1 + random() % 1000) + "," + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  }
  return text;
}

// Runs the same input with one job and with eight, in both formats. Chunks may finish in any
// order, but the rows must come out in input order.
TEST(Batch, OutputIsTheSameWhateverTheJobs) {
  const int rows = 20000;
  const std::string input = writeTemp("generated.csv", generatedInput(rows));
  for (const char* format : {"csv", "jsonl"}) {
    const RunResult one = corvane({"batch", input, "--jobs", "1", "-f", format});
    const RunResult eight = corvane({"batch", input, "--jobs", "8", "-f", format});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(eight.status, 0) << eight.err;
    // EXPECT_TRUE on the comparison keeps a failure from printing both outputs, which hold 20000
    // rows each.
    EXPECT_TRUE(one.out == eight.out) << format << ": --jobs 1 and --jobs 8 differ";
    EXPECT_NE(one.err.find(std::to_string(rows) + " rows read"), std::string::npos) << one.err;
    // The summaries must agree up to their last comma; what follows it may differ from run to run.
    EXPECT_EQ(one.err.substr(0, one.err.rfind(',')), eight.err.substr(0, eight.err.rfind(',')));
  }
  // In input order: the id column counts up.
  const RunResult r = corvane({"batch", input, "--jobs", "8", "-f", "jsonl", "-q"});
  std::istringstream lines(r.out);
  std::string line;
  int next = 0;
  // The id is a carried column, so it comes back as a string. Comparing it with a counter finds
  // rows that are lost, repeated or swapped, and the count after the loop finds rows missing at
  // the end.
  while (std::getline(lines, line)) {
    EXPECT_EQ(nlohmann::json::parse(line)["id"], std::to_string(next)) << line;
    ++next;
  }
  EXPECT_EQ(next, rows);
}

// The reader cuts the input into chunks of about 64 KiB at record boundaries; these inputs
// put records across those cuts.
std::vector<nlohmann::json> jsonRows(const std::string& out) {
  // One output line is one object, because line breaks inside values are escaped in JSON. parse
  // throws on a malformed line, which fails the calling test.
  std::vector<nlohmann::json> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) rows.push_back(nlohmann::json::parse(line));
  return rows;
}

// Takes the output for plain LF input as the reference and feeds the same records with other line
// ends and blank lines. Only the line number in the bad row's detail may change.
TEST(Batch, LineEndsDoNotChangeTheOutput) {
  std::string lf = "id,weight,height,age,adc,sex\n";
  // 6000 rows come to about 140 KB, more than two chunks, so cuts fall inside the data in every
  // variant.
  for (int i = 0; i < 6000; ++i) {
    lf += std::to_string(i) + "," + std::to_string(40 + i % 90) + ".5,170,30,500," +
          std::to_string(1 + i % 2) + "\n";
  }
  lf += "last,70,175,30,500,1\n";
  lf += "bad,70kg,175,30,500,1\n";  // its detail holds its line number
  std::string crlf, cr;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (char c : lf) cr += c == '\n' ? '\r' : c;
  // The position just after a line end near the middle, so that the blank lines inserted there
  // stand between two records and do not split one.
  const std::size_t middle = lf.find('\n', lf.size() / 2) + 1;
  const std::string lotsOfBlankLines(5000, '\n');
  struct Case {
    const char* name;
    std::string input;
    int linesBeforeTheBadRow;  // added by the variant
  };
  // The number counts the blank lines added ahead of the bad row. In "blank lines" that is one at
  // the start and two in the middle, so 3; the two at the end come after the bad row and do not
  // count.
  const Case cases[] = {
      {"crlf", crlf, 0},
      {"no final line end", lf.substr(0, lf.size() - 1), 0},
      {"crlf, no final line end", crlf.substr(0, crlf.size() - 2), 0},
      {"blank lines", "\n" + lf.substr(0, middle) + "\n\r\n" + lf.substr(middle) + "\n\n", 3},
      {"byte order mark", "\xEF\xBB\xBF" + lf, 0},
      {"cr", cr, 0},
      {"cr, no final line end", cr.substr(0, cr.size() - 1), 0},
      {"cr, blank lines", "\r" + cr.substr(0, middle) + "\r\r" + cr.substr(middle), 3},
      {"a lone cr at the end", lf.substr(0, lf.size() - 1) + "\r", 0},
      // More blank lines than a chunk holds records, before the header.
      {"blank lines before the header", lotsOfBlankLines + lf, 5000},
      {"blank crlf lines before the header", "\xEF\xBB\xBF\r\n\r\n" + crlf, 2},
  };
  const RunResult lfRun = corvane({"batch", writeTemp("lf.csv", lf), "-q", "--jobs", "1"});
  ASSERT_EQ(lfRun.status, 0) << lfRun.err;
  const std::string badLine = "line 6003: ";
  ASSERT_NE(lfRun.out.find(badLine), std::string::npos);
  for (const Case& c : cases) {
    std::string expected = lfRun.out;
    expected.replace(expected.find(badLine), badLine.size(),
                     "line " + std::to_string(6003 + c.linesBeforeTheBadRow) + ": ");
    for (const char* jobs : {"1", "4"}) {
      const RunResult r =
          corvane({"batch", writeTemp("line-ends.csv", c.input), "-q", "--jobs", jobs});
      EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
      EXPECT_TRUE(r.out == expected) << c.name << ", --jobs " << jobs;
    }
  }
}

// Puts fields longer than a chunk between short rows, so that a record has to be carried over
// several reads. The details of the bad rows show whether the line count survived.
TEST(Batch, RecordsLongerThanAChunkAndTheirLineNumbers) {
  // A quoted note of 200 KB with commas, quotes and line ends in it, a bad row after it, and
  // an unquoted field of 100 KB: every line number after them must still be right.
  std::string note;
  for (int i = 0; i < 20000; ++i) note += i % 7 ? "ab, \"c\"" : "line\n";
  std::string quoted = "\"";
  for (char c : note) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  quoted += "\"";
  // A line break is added for i = 0, 7, 14 and so on below 20000. That is 20000 / 7 = 2857 in
  // whole numbers, plus one for i = 0, so 2858.
  const int noteLines = 20000 / 7 + 1;
  const std::string input =
      "id,note,weight,height,age,adc,sex\n"
      "1,short,70,175,30,500,1\n"
      "2," +
      quoted +
      ",70,175,30,500,1\n"
      "3,after,70kg,175,30,500,1\n"
      "4," +
      std::string(100000, 'u') +
      ",70,175,30,500,2\n"
      "5,a\rb,70,175,30,500,2\n"
      "6,last,70,175,30,500,q";
  const std::string path = writeTemp("long-records.csv", input);
  for (const char* jobs : {"1", "3"}) {
    const RunResult r = corvane({"batch", path, "-f", "jsonl", "-q", "--jobs", jobs});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<nlohmann::json> rows = jsonRows(r.out);
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]["id"], std::to_string(i + 1));
    EXPECT_EQ(rows[1]["note"], note);
    EXPECT_EQ(rows[1]["status"], "ok");
    EXPECT_EQ(rows[2]["detail"],
              "line " + std::to_string(4 + noteLines) + ": weight \"70kg\" is not a number");
    EXPECT_EQ(rows[3]["note"], std::string(100000, 'u'));
    EXPECT_EQ(rows[4]["note"], "a\rb");
    EXPECT_EQ(rows[5]["detail"], "line " + std::to_string(7 + noteLines) +
                                     ": sex \"q\" is not 1, 2, m, f, male or female");
  }
  // Written back as CSV, the note and the lone CR are quoted again, the rest is not.
  const RunResult csv = corvane({"batch", path, "-q"});
  EXPECT_NE(csv.out.find("\n2," + quoted + ",70,"), std::string::npos);
  EXPECT_NE(csv.out.find("\n5,\"a\rb\",70,"), std::string::npos);
}

// Blank lines and rows of one character alternate, so a chunk reaches its limit of records long
// before its limit of bytes. Blank lines are no rows, yet they must still be counted as lines.
TEST(Batch, ManyShortRowsKeepTheirLineNumbers) {
  // Far more records per 64 KiB than the reader puts in one chunk.
  std::string input = "weight,height,age,adc,sex\n";
  for (int i = 0; i < 40000; ++i) input += i % 2 ? "x\n" : "\n";
  input += "70,175,30,500,1\n";
  const RunResult r = corvane({"batch", writeTemp("short-rows.csv", input), "--jobs", "4"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Half of the 40000 lines are "x" rows, all of them invalid, and the one good row at the end
  // makes 20001.
  EXPECT_NE(r.err.find("20001 rows read, 1 ok, 0 rejected, 20000 invalid"), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("invalid,line 40001: 1 fields where the header has 5\n"), std::string::npos);
  // The good row comes last in the output too: status ok, then an empty detail.
  EXPECT_EQ(r.out.substr(r.out.size() - 5), ",ok,\n");
}

TEST(Batch, WeightsReadAsTheNearestDouble) {
  // Decimal weights of up to 17 digits, read as strtod reads them: the weight written back
  // must be that double, and the results those of the library called with it.
  std::mt19937 random(7);
  // Chosen edges: no decimals, a point with nothing after it, very small values, and digit strings
  // that are too long to be held exactly as a whole number.
  std::vector<std::string> weights = {"70",
                                      "70.",
                                      "0.1",
                                      "0.3",
                                      "219.99999999999997",
                                      "1.00000000000001",
                                      "123.456789012345",
                                      "0.000000000000001",
                                      // 16 digits: beyond 2^53 they are no exact double.
                                      "9.999999999999999",
                                      "99.99999999999999",
                                      "0.999999999999999",
                                      "219.9999999999999",
                                      "9.007199254740993"};
  // Random weights with 0 to 14 decimals, rounded by snprintf, so that short and long texts are
  // both common.
  for (int i = 0; i < 3000; ++i) {
    char text[40];
    const int decimals = static_cast<int>(random() % 15);
    std::snprintf(text, sizeof text, "%.*f", decimals, 0.001 + (random() % 2199999) / 10000.0);
    weights.push_back(text);
  }
  // 16 and 17 digits in all, the whole part's among them, the last one not 0.
  for (int digits : {16, 17}) {
    // The text is filled up to this many characters, the point included, and one more digit is
    // added. For 16 that makes 17 characters, of which 16 are digits. The last one is never 0, so
    // it cannot be dropped without changing the value.
    for (int i = 0; i < 2000; ++i) {
      std::string text = std::to_string(random() % 220) + ".";
      while (text.size() < static_cast<std::size_t>(digits)) text += char('0' + random() % 10);
      weights.push_back(text + char('1' + random() % 9));
    }
  }
  std::string input = "weight,height,age,adc,sex\n";
  for (const std::string& w : weights) input += w + ",175,30,500,1\n";
  const RunResult r = corvane({"batch", writeTemp("weights.csv", input), "-f", "jsonl", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<nlohmann::json> rows = jsonRows(r.out);
  ASSERT_EQ(rows.size(), weights.size());
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const double weight = std::strtod(weights[i].c_str(), nullptr);
    // Compared without a tolerance: reading the text, writing the weight and parsing it back must
    // end at the very same double.
    EXPECT_EQ(rows[i]["weight"].get<double>(), weight) << weights[i];
    // Calls the library with strtod's double. A weight that was read slightly off could still look
    // right above but give other results here.
    std::unique_ptr<BodyfatResults> expected(getBodyfatResults(weight, 175, 30, 500, 1));
    EXPECT_EQ(rows[i]["bmi"], expected->bmi) << weights[i];
    EXPECT_EQ(rows[i]["fatMass"], expected->fatMass) << weights[i];
    EXPECT_EQ(rows[i]["weightDifference"], expected->weightDifference) << weights[i];
  }
}

// Faults of the header end the run with status 65, while a fault in a single row leaves it at 0
// and shows up in the summary. Misuse of the output path gives 64, and an input that cannot be
// opened gives 66.
TEST(Batch, BadInputFiles) {
  struct Case {
    std::string name;
    std::string content;
    int status;
    std::string message;
  };
  // The "twice" case has "weight" and "Weight": column names are matched without regard to case,
  // so the two clash.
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
  // Reads again the file that the loop wrote under this name, so the case's name and this path
  // must stay the same.
  const RunResult unterminated =
      corvane({"batch", tempPrefix() + "unterminated.csv"});
  EXPECT_NE(unterminated.out.find("line 3: an unterminated quoted field"), std::string::npos);

  // Writing over the input would destroy it before it was read. The run must be refused, and the
  // file must still hold its old content.
  const std::string own = writeTemp("own.csv", "weight,height,age,adc,sex\n70,175,30,500,1\n");
  const RunResult overwrite = corvane({"batch", own, "-o", own});
  EXPECT_EQ(overwrite.status, 64);
  EXPECT_EQ(readFile(own), "weight,height,age,adc,sex\n70,175,30,500,1\n");

  const RunResult absent = corvane({"batch", kData + "/no-such-file.csv"});
  EXPECT_EQ(absent.status, 66);
  EXPECT_NE(absent.err.find("cannot open"), std::string::npos);
  // Opening a directory for reading can succeed on POSIX and fail only at the first read, so the
  // message is checked as well as the status.
  const RunResult folder = corvane({"batch", kData});
  EXPECT_EQ(folder.status, 66);
  EXPECT_NE(folder.err.find("cannot open " + kData + ": Is a directory"), std::string::npos);
}

// Records over 16 MiB are invalid rows, read past without being kept; the run goes on.
TEST(Batch, RecordsOverTheLimitAreSkipped) {
  // Each half is 9 MiB, below the limit of 16 MiB, but the record that holds both is 18 MiB. The
  // limit must apply to the whole record and not to a line, and the break must still be counted.
  const std::string quotedNote = "\"" + std::string(9 << 20, 'q') + "\n" +
                                 std::string(9 << 20, 'r') + "\"";  // two lines
  const std::string hugeField(17 << 20, 'u');
  // The last record opens a quote that is never closed, so it swallows the row with id 7 as well.
  // That is why six rows are read and not seven.
  const std::string input = "id,note,weight,height,age,adc,sex\n"
                            "1,short,70,175,30,500,1\n"
                            "2," + quotedNote + ",70,175,30,500,1\n"
                            "3,after,70kg,175,30,500,1\n"
                            "4," + hugeField + ",70,175,30,500,2\n"
                            "5,last,70,175,30,500,1\n"
                            "6,\"unterminated," + hugeField + "\n7,70,175,30,500,1\n";
  const std::string path = writeTemp("huge-records.csv", input);
  for (const char* jobs : {"1", "4"}) {
    const RunResult r = corvane({"batch", path, "-f", "jsonl", "--jobs", jobs});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("6 rows read, 2 ok, 0 rejected, 4 invalid"), std::string::npos) << r.err;
    const std::vector<nlohmann::json> rows = jsonRows(r.out);
    ASSERT_EQ(rows.size(), 6u);
    const std::string skipped = ": a record longer than 16 MiB, skipped";
    // The fields of a skipped record are not kept, so its row has no id to carry.
    const std::string ids[] = {"1", "", "3", "", "5", ""};
    const std::string details[] = {"",
                                   "line 3" + skipped,
                                   "line 5: weight \"70kg\" is not a number",
                                   "line 6" + skipped,
                                   "",
                                   "line 8" + skipped};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i]["id"], ids[i]) << i;
      EXPECT_EQ(rows[i]["detail"].get<std::string>().substr(0, details[i].size()), details[i]);
      EXPECT_EQ(rows[i]["status"], details[i].empty() ? "ok" : "invalid") << i;
    }
  }
  const RunResult strict = corvane({"batch", path, "--strict", "-q"});
  EXPECT_EQ(strict.status, 65);
  EXPECT_NE(strict.err.find("line 3: a record longer than 16 MiB"), std::string::npos)
      << strict.err;
}

// Rows whose output is large: a header of 20,000 columns (in JSON each row names every
// column), and fields of 10 MiB. Chunks are cut by the most their output can take, and the
// chunks in flight by their bytes, so the run fits in an address space of 160 MB at 4 jobs.
// (glibc's one arena per thread would reserve 64 MB each; MALLOC_ARENA_MAX=1 leaves only
// what the tool allocates.)
TEST(Batch, WideRowsFitInBoundedMemory) {
  // The limit set below is on address space, not on memory in use, so the test means nothing where
  // the runtime itself reserves more than that.
  if (!addressSpaceLimitsWork()) GTEST_SKIP() << "sanitizers reserve more address space";
  std::string wide;
  // Near the most columns a header may have (16384, as spreadsheets).
  for (int i = 0; i < 16000; ++i) wide += "c" + std::to_string(i) + ",";
  wide += "weight,height,age,adc,sex\n";
  // Each row has 5 fields where the header has 16005, so all of them are invalid, but their JSON
  // still names every column. The names alone take about 85 KB a row, so 16 KB of input rows
  // become more than 85 MB of output.
  for (int i = 0; i < 1000; ++i) wide += "70,175,30,500,1\n";
  std::string huge = "id,note,weight,height,age,adc,sex\n";
  // Eight fields of 10 MiB each are under the record limit, so these rows are valid. Together they
  // are 80 MiB, and holding several copies of them at once would pass the limit.
  for (int i = 0; i < 8; ++i) {
    huge += std::to_string(i) + "," + std::string(10 << 20, 'x') + ",70,175,30,500,1\n";
  }
  struct Case {
    const char* name;
    std::string path;
    const char* summary;
  };
  const Case cases[] = {
      {"wide header", writeTemp("wide.csv", wide), "1000 rows read, 0 ok, 0 rejected, 1000 invalid"},
      {"huge fields", writeTemp("huge-fields.csv", huge), "8 rows read, 8 ok, 0 rejected, 0 invalid"},
  };
  RunOptions limited;
  limited.addressSpace = 160ull << 20;
  limited.environment = {"MALLOC_ARENA_MAX=1"};
  for (const Case& c : cases) {
    for (const char* format : {"csv", "jsonl"}) {
      // The output goes to /dev/null, so the test need not hold it. The summary on standard error
      // still tells whether every row was handled.
      const RunResult r =
          corvane({"batch", c.path, "-f", format, "--jobs", "4", "-o", "/dev/null"}, limited);
      EXPECT_EQ(r.status, 0) << c.name << ", " << format << "\n" << r.err;
      EXPECT_NE(r.err.find(c.summary), std::string::npos) << c.name << ", " << format << "\n"
                                                          << r.err;
    }
  }
}

// JSON is UTF-8: bytes that are not become U+FFFD (one per maximal invalid piece), and the
// row's detail says so; valid text passes unchanged.
TEST(Batch, JsonLinesAreAlwaysUtf8) {
  struct Case {
    const char* name;
    std::string note;
    std::string expected;
  };
  // The number of U+FFFD follows from what can begin a character. E2 82 is a true beginning cut
  // short, so it becomes one. C0 can begin nothing and AF is a stray continuation, so they become
  // two. ED may not be followed by A0, so ED A0 80 becomes three. Literals such as "a\x80" "b" are
  // split because a hex escape would otherwise take in the b.
  const Case cases[] = {
      {"ascii", "plain", "plain"},
      {"valid", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"latin-1", "caf\xE9!", "caf\xEF\xBF\xBD!"},
      {"lone continuation", "a\x80" "b", "a\xEF\xBF\xBD" "b"},
      {"truncated at the end", "a\xE2\x82", "a\xEF\xBF\xBD"},
      {"truncated, then ascii", "\xF0\x9F\x98" "z", "\xEF\xBF\xBD" "z"},
      {"overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"0xFF", "\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  std::string input = "note,weight,height,age,adc,sex\n";
  for (const Case& c : cases) input += c.note + ",70,175,30,500,1\n";
  input += "\xE9t\xE9,70kg,175,30,500,1\n";  // invalid in the detail too
  const RunResult r = corvane({"batch", writeTemp("utf8.csv", input), "-f", "jsonl", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<nlohmann::json> rows = jsonRows(r.out);  // the parser checks UTF-8
  ASSERT_EQ(rows.size(), std::size(cases) + 1);
  const std::string note = "bytes that are not UTF-8 replaced by U+FFFD";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(rows[i]["note"], cases[i].expected) << cases[i].name;
    EXPECT_EQ(rows[i]["status"], "ok") << cases[i].name;
    // The detail mentions a replacement only where the text changed, so valid notes beyond ASCII
    // must leave it empty.
    EXPECT_EQ(rows[i]["detail"], cases[i].note == cases[i].expected ? "" : note) << cases[i].name;
  }
  EXPECT_EQ(rows.back()["detail"],
            "line 12: weight \"70kg\" is not a number; " + note);
  // CSV has no encoding: the bytes go through as they came.
  const RunResult csv = corvane({"batch", writeTemp("utf8.csv", input), "-q"});
  EXPECT_NE(csv.out.find("\ncaf\xE9!,70,"), std::string::npos);
}

// Carried fields come back from a strict JSON reader as they went in: every control byte, a
// quote, and backslashes whatever follows them (a raw one before a letter is invalid JSON,
// before a backslash or "u0041" another text).
TEST(Batch, JsonLinesEscapeWhatJsonMust) {
  // One note for each of the 32 control bytes, NUL, LF and CR among them, and then texts around
  // backslashes and quotes.
  std::vector<std::string> notes;
  for (int c = 0; c < 0x20; ++c) notes.push_back("a" + std::string(1, static_cast<char>(c)) + "b");
  for (const char* note : {"\\", "c:\\d", "c:\\\\d", "end\\", "\\\"", "\\u0041", "\"", "\x7f"}) {
    notes.push_back(note);
  }
  std::string input = "note,weight,height,age,adc,sex\n";
  for (const std::string& note : notes) {
    std::string quoted = "\"";
    for (char c : note) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    // Every note is quoted, since some hold line ends or quotes. The closing quote is the first
    // character of the text added here.
    input += quoted + "\",70,175,30,500,1\n";
  }
  const RunResult r = corvane({"batch", writeTemp("escapes.csv", input), "-f", "jsonl", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::size_t i = 0;
  for (std::string line; std::getline(lines, line); ++i) {
    // Stops before notes[i] is read out of bounds, which would happen if a raw line break had
    // split a row in two.
    ASSERT_LT(i, notes.size()) << line;
    // nlohmann's parser is strict: a raw control byte or an unknown escape is an error.
    const std::string shown = nlohmann::json(notes[i]).dump();
    ASSERT_TRUE(nlohmann::json::accept(line)) << "the note " << shown << " gave " << line;
    EXPECT_EQ(nlohmann::json::parse(line)["note"], notes[i]) << shown;
  }
  // The loop checks the rows that came; this finds any that did not.
  EXPECT_EQ(i, notes.size());
}

// A carried column named like one of the tool's own gets the prefix input., so no output name
// repeats and no JSON value hides another.
TEST(Batch, CarriedColumnsNeverRepeatAName) {
  // Status clashes with status because case is ignored, and " detail " clashes with detail because
  // the spaces around it are. Both keep their own spelling after the prefix. bmiNote merely begins
  // like bmi and stays as it is.
  const std::string path = writeTemp(
      "clash.csv",
      "id,fatPercent,Status, detail ,bmiNote,weight,height,age,adc,sex\n"
      "a,17.0,sent,none,x,70,175,30,500,1\n");
  const RunResult csv = corvane({"batch", path});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
            "id,input.fatPercent,input.Status,input. detail ,bmiNote,weight,height,age,adc,sex,"
            "bmi,boneMass,musclePercent,waterPercent,fatPercent,subcutaneousFatPercent,"
            "proteinPercent,visceralFatLevel,bmr,bodyAge,standardWeight,weightDifference,"
            "fatMass,leanBodyMass,muscleMass,proteinMass,obesityLevel,status,detail");
  const std::string told = "the input column(s) fatPercent, Status,  detail  are written as "
                           "input.fatPercent, input.Status, input. detail ";
  EXPECT_NE(csv.err.find(told), std::string::npos) << csv.err;
  // The first "input." in the messages must also be where the last "input.fatPercent" stands, so
  // the renaming was told once.
  EXPECT_EQ(csv.err.find("input."), csv.err.rfind("input.fatPercent")) << "told more than once";

  const RunResult json = corvane({"batch", path, "-f", "jsonl", "-q", "--jobs", "3"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::ordered_json row = nlohmann::ordered_json::parse(json.out);
  // 5 carried columns and 24 of the tool's own make 29. Two equal names would collapse into one
  // key and lower the count.
  EXPECT_EQ(row.size(), 29u);
  // The carried 17.0 and the computed 17.700000 must both be there, each under its own name.
  EXPECT_EQ(row["input.fatPercent"], "17.0");
  EXPECT_EQ(row["fatPercent"], "17.700000");
  EXPECT_EQ(row["input.Status"], "sent");
  EXPECT_EQ(row["status"], "ok");
}

// Each row names every input that is wrong: malformed ones and those out of range.
TEST(Batch, EveryBadInputOfARowIsNamed) {
  // In the first two rows a malformed input and one out of range meet: the row is then invalid,
  // and the malformed input is named first even if its column comes later. 1e-400 is a proper
  // number, though too small for a double, so its row is rejected and not invalid.
  const RunResult r = corvane(
      {"batch", writeTemp("both.csv", "weight,height,age,adc,sex\n70kg,300,30,500,1\n"
                                      "70,99999999999999999999,30,500,x\n1e-400,175,30,500,1\n"),
       "-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The details are CSV fields that hold quotes, so the expected texts have them doubled.
  for (const char* detail :
       {"invalid,\"line 2: weight \"\"70kg\"\" is not a number; height 300 is out of range",
        "invalid,\"line 3: sex \"\"x\"\" is not 1, 2, m, f, male or female; height "
        "99999999999999999999 is out of range",
        "rejected,weight 1e-400 is out of range"}) {
    EXPECT_NE(r.out.find(detail), std::string::npos) << detail << "\n" << r.out;
  }
}

// A shell can hand on a non-blocking standard input: the tool waits for it.
TEST(Batch, NonBlockingStandardInputIsWaitedFor) {
  RunOptions options;
  options.input = readFile(kData + "/mixed.csv");
  // On a non-blocking descriptor a read from an empty pipe fails with EAGAIN instead of waiting.
  // The delay leaves the pipe empty at first, so a tool that took this for an error or for the end
  // of the input would not give the recorded output.
  options.nonBlockingStdin = true;
  options.inputDelayMs = 200;
  const RunResult r = corvane({"batch", "-q"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, readFile(kData + "/mixed.expected.csv"));
}

}  // namespace
}  // namespace corvane::test
