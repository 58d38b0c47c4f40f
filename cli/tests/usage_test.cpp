// SPDX-License-Identifier: MIT
// usage_test.cpp - the tool's first contact: typos named with the name meant, every message
// with the one prefix, help and its placeholders, compute --numbers, a terminal as input.
#include <corvane.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "process.h"

namespace corvane::test {
namespace {

const std::vector<std::string> kMeasurement = {"-w", "70", "-H",  "175", "-a",
                                               "30", "-i", "500", "-s",  "m"};

std::vector<std::string> joined(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Each mistake gets one line on standard error, the prefix first, the problem the user typed
// named before anything the parser finds missing; nothing on standard output; status 64.
TEST(Usage, MistakesAreNamedWithTheNameMeant) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      // Typos of options, before the "is required" they leave behind.
      {{"compute", "--wieght", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "m"},
       "unknown option --wieght; did you mean --weight?"},
      {{"compute", "-w", "70", "--hieght=175"}, "unknown option --hieght; did you mean --height?"},
      {{"--verison"}, "unknown option --verison; did you mean --version?"},
      {{"-v"}, "unknown option -v; did you mean -V?"},
      {{"compute", "-W", "70"}, "unknown option -W; did you mean -w?"},
      {{"compute", "-weight", "70"}, "unknown option -weight; did you mean --weight?"},
      {{"batch", "--num"}, "unknown option --num; did you mean --numbers?"},
      {{"batch", "in.csv", "--out", "x.csv"}, "unknown option --out; did you mean --output?"},
      {{"batch", "--jbos", "4", "--format", "xml"}, "unknown option --jbos; did you mean --jobs?"},
      {{"check", "log.csv", "--tolerence", "1"},
       "unknown option --tolerence; did you mean --tolerance?"},
      {{"batch", "-qz"}, "unknown option -z (corvane help batch lists its options)"},
      {{"explain", "--bogus"}, "unknown option --bogus (corvane help explain lists its options)"},
      {{"compute", "--jobs", "3"},
       "unknown option --jobs: it is an option of batch, not of compute (corvane help compute "
       "lists its options)"},
      {{"batch", "in.csv", "--locale", "de_DE.UTF-8"},
       "--locale goes before the command: corvane --locale LOCALE batch ..."},
      // Typos of commands, with no help dumped after them.
      {{"comptue"}, "unknown command comptue; did you mean compute?"},
      {{"bacth", "in.csv"}, "unknown command bacth; did you mean batch?"},
      {{"--locale", "C", "chekc"}, "unknown command chekc; did you mean check?"},
      {{"frobnicate", "--help"},
       "unknown command frobnicate; the commands are compute, batch, check, explain or help "
       "(corvane --help)"},
      {{"help", "comptue"}, "unknown command comptue; did you mean compute?"},
      // Values and arguments.
      {{"compute", "--weight", "--height", "175"}, "--weight needs a value (--weight KG)"},
      {{"batch", "-j"}, "-j needs a value (-j N)"},
      {{"explain", "bmi", "bmr"}, "unexpected argument bmr (explain takes one FIELD)"},
      {joined({"compute"}, joined(kMeasurement, {"70"})),
       "unexpected argument 70 (compute takes none besides its options)"},
      // What is missing, all of it at once.
      {{},
       "a command is required: compute, batch, check, explain or help (corvane --help says "
       "more)"},
      {{"compute", "-w", "70", "-a", "30"},
       "--height CM, --adc COUNT and --sex SEX are required (corvane help compute)"},
      {{"check"}, "FILE is required (corvane help check)"},
      // Values the parser refuses, in the same form.
      {{"batch", "--jobs", "0"}, "--jobs: 0 is not a whole number from 1 to 1024"},
      {{"batch", "--jobs", "many"}, "--jobs: many is not a whole number from 1 to 1024"},
      {{"batch", "--format", "xml"}, "--format: xml is not one of csv, jsonl"},
      {{"explain", "--format", "html"}, "--format: html is not one of text, markdown, json"},
      {{"batch", "--delimiter", ":"}, "--delimiter: : is not one of , ; tab | auto"},
      {{"batch", "--encoding", "ebcdic"},
       "--encoding: ebcdic is not one of utf-8, latin1, cp1252, utf-16"},
  };
  for (const Case& c : cases) {
    const RunResult r = corvane(c.args);
    EXPECT_EQ(r.status, 64) << describe(c.args);
    EXPECT_EQ(r.out, "") << describe(c.args);
    EXPECT_EQ(r.err, "corvane: " + c.message + "\n") << describe(c.args);
  }
}

// What the parser takes is taken as before: the check for unknown names reads values the
// way CLI11 does.
TEST(Usage, ValidCommandLinesStillWork) {
  const std::vector<std::vector<std::string>> cases = {
      joined({"compute"}, kMeasurement),
      {"compute", "--weight=70", "--height=175", "--age=30", "--adc=500", "--sex=m", "-fjson"},
      {"compute", "-w70", "-H175", "-a30", "-i500", "-sm", "--numbers"},
      {"--locale", "C", "compute", "-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "m"},
      {"batch", "-q", "-j2", kData + "/mixed.csv"},
      {"batch", "-qj", "2", "--", kData + "/mixed.csv"},
      {"explain", "fatPercent"},
      {"help"},
      {"help", "explain"},
  };
  for (const auto& args : cases) {
    const RunResult r = corvane(args);
    EXPECT_EQ(r.status, 0) << describe(args) << "\n" << r.err;
  }
  // A negative number is a value, not an option: refused by its range, not by the parser.
  const RunResult negative =
      corvane({"compute", "-w", "-5", "-H", "175", "-a", "30", "-i", "500", "-s", "m"});
  EXPECT_EQ(negative.status, 65) << negative.err;
  EXPECT_NE(negative.err.find("weight -5 is out of range"), std::string::npos) << negative.err;
}

TEST(Usage, HelpNamesWhatGoesInEachPlace) {
  // corvane help COMMAND is COMMAND --help.
  for (const char* command : {"compute", "batch", "check", "explain"}) {
    const RunResult help = corvane({"help", command});
    const RunResult flag = corvane({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out, flag.out) << command;
    EXPECT_EQ(help.err, "") << command;
    // No type of C++ where a word for the user belongs.
    for (const char* word : {"TEXT", "UINT", "INT", "FLOAT", "[1 - 1024]", "SUBCOMMAND"}) {
      EXPECT_EQ(help.out.find(std::string(" ") + word), std::string::npos)
          << command << " help shows " << word << ":\n"
          << help.out;
    }
  }
  EXPECT_EQ(corvane({"help"}).out, corvane({"--help"}).out);
  const struct {
    const char* command;
    std::vector<std::string> texts;
  } expected[] = {
      {"compute",
       {"-w,--weight KG", "-H,--height CM", "-a,--age YEARS", "-i,--adc COUNT", "-s,--sex SEX",
        "-f,--format FORMAT", "--numbers"}},
      {"batch",
       {"Usage: corvane batch [OPTIONS] [FILE]", "-o,--output FILE", "-j,--jobs N",
        "-d,--delimiter DELIMITER", "-e,--encoding ENCODING", "-c,--column NAME=HEADER"}},
      {"check", {"Usage: corvane check [OPTIONS] FILE", "-t,--tolerance [FIELD=]X"}},
      {"explain", {"Usage: corvane explain [OPTIONS] [FIELD]"}},
      {"help", {"Usage: corvane help [OPTIONS] [COMMAND]"}},
  };
  for (const auto& e : expected) {
    const std::string out = corvane({"help", e.command}).out;
    for (const std::string& text : e.texts) {
      EXPECT_NE(out.find(text), std::string::npos) << e.command << " lacks " << text << ":\n"
                                                   << out;
    }
  }
  const std::string top = corvane({"--help"}).out;
  for (const char* text : {"Usage: corvane [OPTIONS] COMMAND", "--locale LOCALE",
                           "Commands:", "help  ", "corvane help batch"}) {
    EXPECT_NE(top.find(text), std::string::npos) << text << ":\n" << top;
  }
  // Help is output like any other: a full disk is an error.
  RunOptions toFull;
  toFull.stdoutPath = "/dev/full";
  const RunResult full = corvane({"help", "batch"}, toFull);
  EXPECT_EQ(full.status, 74);
  EXPECT_NE(full.err.find("corvane: cannot write the output"), std::string::npos) << full.err;
}

// compute --numbers writes the numbers batch --numbers writes for the same measurement.
TEST(Usage, ComputeNumbersAreBatchNumbers) {
  const std::vector<std::vector<std::string>> inputs = {
      {"70", "175", "30", "500", "1"},   // the usual case
      {"120", "160", "45", "400", "2"},  // a negative weight difference, whole numbers
      {"30", "170", "5", "700", "1"},    // a young age band's fixed values
      {"0.5", "1", "120", "1", "2"},     // the edges of the ranges
  };
  for (const auto& in : inputs) {
    const RunResult computed = corvane({"compute", "-w", in[0], "-H", in[1], "-a", in[2], "-i",
                                        in[3], "-s", in[4], "--format", "json", "--numbers"});
    ASSERT_EQ(computed.status, 0) << computed.err;
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(computed.out);
    RunOptions csv;
    csv.input = "weight,height,age,adc,sex\n" + in[0] + "," + in[1] + "," + in[2] + "," + in[3] +
                "," + in[4] + "\n";
    const RunResult batch = corvane({"batch", "-q", "--format", "jsonl", "--numbers"}, csv);
    ASSERT_EQ(batch.status, 0) << batch.err;
    const nlohmann::ordered_json row = nlohmann::ordered_json::parse(batch.out);
    std::unique_ptr<BodyfatResults> texts(getBodyfatResults(
        std::stod(in[0]), std::stoi(in[1]), std::stoi(in[2]), std::stoi(in[3]), std::stoi(in[4])));
    for (const char* name : {"bmi", "boneMass", "musclePercent", "waterPercent", "fatPercent",
                             "subcutaneousFatPercent", "proteinPercent", "visceralFatLevel", "bmr",
                             "bodyAge", "standardWeight", "weightDifference", "fatMass",
                             "leanBodyMass", "muscleMass", "proteinMass", "obesityLevel"}) {
      ASSERT_TRUE(json.contains(name)) << name;
      EXPECT_TRUE(json.at(name).is_number()) << name << " " << json.at(name);
      // The same JSON text: 66 in both, never 66.0 in one.
      EXPECT_EQ(json.at(name).dump(), row.at(name).dump()) << name << " for " << describe(in);
    }
    EXPECT_EQ(json.at("fatPercent").get<double>(), std::stod(texts->fatPercent));
    EXPECT_EQ(json.at("bmr").get<double>(), std::stod(texts->bmr));
    for (const char* name : {"weight", "height", "age", "adc", "sex", "corvaneVersion"}) {
      EXPECT_TRUE(json.contains(name)) << name;
    }
  }
  // Without --format json the text view is unchanged: it always shows numbers.
  const RunResult text = corvane(joined({"compute"}, kMeasurement));
  const RunResult textNumbers = corvane(joined({"compute", "--numbers"}, kMeasurement));
  EXPECT_EQ(text.out, textNumbers.out);
}

// A header that lacks an input column names the nearest column it has, and the --column
// that maps it.
TEST(Usage, AMissingColumnNamesTheNearestOne) {
  const struct {
    std::string header;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"id,weigth,height,age,adc,sex",
       {},
       "; did you mean weigth for weight? use --column weight=weigth\n"},
      {"Weight (kg),Height,Age,ADC,Sexe",
       {},
       "; did you mean Weight (kg) for weight, Sexe for sex? use --column 'weight=Weight (kg)' "
       "--column sex=Sexe\n"},
      {"weight;height;age_years;adc;sex",
       {},
       "; did you mean age_years for age? use --column age=age_years\n"},
      {"Gewichte,height,age,adc,sex",
       {"--column", "weight=Gewicht"},
       "; did you mean Gewichte for weight? use --column weight=Gewichte\n"},
      // Nothing near: the old message alone, with the delimiters tried.
      {"mass,height,age,adc,sex",
       {},
       "the header lacks the column(s) weight (it needs weight, height, age, adc and sex); "
       "tried the delimiters , ; tab and |\n"},
      // A header split at the wrong delimiter is one long name: no column guessed from it.
      {"weight;height;age;adc;sex",
       {"-d", ","},
       "split at ',', but split at ';' it has them all: use --delimiter ';'\n"},
  };
  for (const auto& c : cases) {
    const std::string path = writeTemp("near.csv", c.header + "\n70,175,30,500,1\n");
    std::vector<std::string> args = {"batch", path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = corvane(args);
    EXPECT_EQ(r.status, 65) << c.header;
    EXPECT_EQ(r.err.rfind("corvane: line 1: the header lacks the column(s) ", 0), 0u) << r.err;
    ASSERT_GE(r.err.size(), c.message.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.message.size()), c.message) << r.err;
  }
}

// With a terminal as standard input, batch and check say that they read it, and how to end
// it; from a pipe or a file they say nothing.
TEST(Usage, ATerminalAsInputIsNamed) {
  RunOptions terminal;
  terminal.terminalStdin = true;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"batch"}, {"batch", "-"}, {"check", "-"}}) {
    const RunResult r = corvane(args, terminal);
    const std::string command = args[0];
    EXPECT_EQ(r.err.rfind("corvane: " + command +
                              " reads CSV from standard input, the terminal here: end it with "
                              "Ctrl-D, or name a FILE (corvane help " +
                              command + ")\n",
                          0),
              0u)
        << describe(args) << "\n"
        << r.err;
    // Ctrl-D alone is an empty input, refused as before.
    EXPECT_EQ(r.status, 65) << describe(args) << "\n" << r.err;
    EXPECT_NE(r.err.find("the input has no header row"), std::string::npos) << r.err;
  }
  RunOptions pipe;
  pipe.input = "weight,height,age,adc,sex\n70,175,30,500,1\n";
  const RunResult piped = corvane({"batch"}, pipe);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err.find("reads CSV"), std::string::npos) << piped.err;
}

}  // namespace
}  // namespace corvane::test
