// SPDX-License-Identifier: MIT
// number_notation_test.cpp - numbers as files and locales write them: decimal commas and
// points, thousands groupings, and the separators of the library's texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace corvane::test {
namespace {

// The status and detail of each row of batch's JSON Lines.
std::vector<std::string> outcomes(const std::string& jsonLines) {
  std::vector<std::string> out;
  std::istringstream lines(jsonLines);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json row = nlohmann::json::parse(line);
    out.push_back(row["status"].get<std::string>() + ": " + row["detail"].get<std::string>());
  }
  return out;
}

// With a decimal comma a point makes a number no number, and the other way round; a whole
// number with three digits after its mark may be a thousands grouping, and is not guessed at.
// Messages quote the text as the file has it.
TEST(NumberNotation, OneDecimalMarkAndNoGuessedThousands) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> options;
    std::string outcome;
  } cases[] = {
      {"a German thousand in a ; file",
       "weight;height;age;adc;sex\n70;175;30;1.000;1\n",
       {},
       "invalid: line 2: adc \"1.000\" is not a whole number (three digits after the decimal "
       "mark may be a thousands grouping)"},
      {"1,000 in a ; file",
       "weight;height;age;adc;sex\n70;175;30;1,000;1\n",
       {},
       "invalid: line 2: adc \"1,000\" is not a whole number (three digits after the decimal "
       "mark may be a thousands grouping)"},
      {"1.000 with --decimal-comma",
       "weight,height,age,adc,sex\n70,175,30,1.000,1\n",
       {"--decimal-comma"},
       "invalid: line 2: adc \"1.000\" is not a whole number (three digits after the decimal "
       "mark may be a thousands grouping)"},
      {"an English thousand",
       "weight,height,age,adc,sex\n70,175,30,\"1,000\",1\n",
       {},
       "invalid: line 2: adc \"1,000\" is not a whole number (three digits after the decimal "
       "mark may be a thousands grouping)"},
      {"1.000 with points",
       "weight,height,age,adc,sex\n70,175,30,1.000,1\n",
       {},
       "invalid: line 2: adc \"1.000\" is not a whole number (three digits after the decimal "
       "mark may be a thousands grouping)"},
      {"a grouped weight quoted as written",
       "weight;height;age;adc;sex\n1,070.5;175;30;500;1\n",
       {},
       "invalid: line 2: weight \"1,070.5\" is not a number"},
      {"a point with decimal commas",
       "weight;height;age;adc;sex\n70.5;175;30;500;1\n",
       {},
       "invalid: line 2: weight \"70.5\" is not a number"},
      {"a comma with points",
       "weight,height,age,adc,sex\n\"70,5\",175,30,500,1\n",
       {},
       "invalid: line 2: weight \"70,5\" is not a number"},
      {"decimal commas", "weight;height;age;adc;sex\n70,5;175,0;30;500,00;1\n", {}, "ok: "},
      {"points", "weight,height,age,adc,sex\n70.5,175.0,30,500.000000,1\n", {}, "ok: "},
      {"beyond a double, named as written",
       "weight;height;age;adc;sex\n1,5e999;175;30;500;1\n",
       {},
       "rejected: weight 1,5e999 is out of range (greater than 0 and at most 220 kg)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"batch", writeTemp("marks.csv", c.file), "-q", "-f", "jsonl"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = corvane(args);
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(outcomes(r.out), std::vector<std::string>{c.outcome}) << c.name;
  }
}

TEST(NumberNotation, CheckReadsTheFilesMark) {
  const std::string path = writeTemp("marks-check.csv",
                                     "weight;height;age;adc;sex;fatPercent;bmr\n"
                                     "70;175;30;500;1;17,7;1555\n"
                                     "70;175;30;500;1;17.7;1.555\n");
  const RunResult r = corvane({"check", path});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("3         fatPercent              17.7            17.700000       "
                       "not a number\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("3         bmr                     1.555           1555            "
                       "not a number\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("fatPercent              2         1         0         1 "),
            std::string::npos)
      << r.out;
}

// A device that shows the library's texts in the locale's numeric form: check reads the
// separator that locale writes (17٫700000 under ps_AF).
TEST(Locale, CheckReadsTheLocalesSeparator) {
  struct Case {
    const char* locale;
    std::string reported;
  } cases[] = {
      {"ps_AF.UTF-8",
       "17\xd9\xab"
       "700000"},
      {"ps_AF.UTF-8",
       "17\xd9\xab"
       "7"},
      {"ps_AF.UTF-8", "17.7"},
      {"de_DE.UTF-8", "17,700000"},
      {"de_DE.UTF-8", "17.7"},
  };
  for (const Case& c : cases) {
    const std::string path =
        writeTemp("locale-check.csv",
                  "weight,height,age,adc,sex,fatPercent\n70,175,30,500,1,\"" + c.reported + "\"\n");
    const RunResult r = corvane({"--locale", c.locale, "check", path});
    if (r.status == 64 && r.err.find("no such locale") != std::string::npos) {
      if (std::getenv("CI")) FAIL() << c.locale << " missing (ci/deps.sh generates it)";
      GTEST_SKIP() << c.locale << " missing";
    }
    EXPECT_EQ(r.status, 0) << c.locale << " " << c.reported << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find("everything matches"), std::string::npos) << r.out;
  }
}

// A locale whose charset is not UTF-8 writes its separator in that charset (0xAE under
// ps_AF.ISIRI-3342); every output of the tool is UTF-8 still.
TEST(Locale, OutputsAreUtf8WhateverTheCharset) {
  const std::string folder = tempFolder("locales");
  struct Locale {
    const char* name;
    const char* source;
    const char* charset;
  } locales[] = {{"ps_AF.ISIRI-3342", "ps_AF", "ISIRI-3342"}};  // (GB18030 takes 8 s to make)
  const std::string input = writeTemp("charset.csv",
                                      "weight,height,age,adc,sex,fatPercent\n"
                                      "70,175,30,500,1,\"17\xd9\xab"
                                      "7\"\n");
  for (const Locale& l : locales) {
    // localedef says that not every digit of the locale is in the charset: -c makes it anyway.
    run({"/usr/bin/localedef", "-c", "-i", l.source, "-f", l.charset, folder + "/" + l.name});
    if (readFile(folder + "/" + l.name + "/LC_NUMERIC").empty()) {
      if (std::getenv("CI")) FAIL() << "localedef made no " << l.name;
      GTEST_SKIP() << "localedef made no " << l.name;
    }
    RunOptions options;
    options.environment = {"LOCPATH=" + folder};
    const RunResult jsonl =
        corvane({"--locale", l.name, "batch", input, "-q", "-f", "jsonl"}, options);
    ASSERT_EQ(jsonl.status, 0) << l.name << "\n" << jsonl.err;
    const nlohmann::json row = nlohmann::json::parse(jsonl.out);  // refuses bytes not UTF-8
    EXPECT_EQ(row["fatPercent"],
              "17\xd9\xab"
              "700000")
        << l.name;
    const RunResult csv = corvane({"--locale", l.name, "batch", input, "-q"}, options);
    EXPECT_NE(csv.out.find(",22\xd9\xab"
                           "800000,"),
              std::string::npos)
        << l.name << csv.out;
    const RunResult compute = corvane({"--locale", l.name, "compute", "-w", "70", "-H", "175", "-a",
                                       "30", "-i", "500", "-s", "m", "-f", "json"},
                                      options);
    ASSERT_EQ(compute.status, 0) << l.name << "\n" << compute.err;
    EXPECT_EQ(nlohmann::json::parse(compute.out)["bmi"],
              "22\xd9\xab"
              "800000")
        << l.name;
    // The device's 17٫7, in the file's UTF-8, is the library's 17.7.
    const RunResult check = corvane({"--locale", l.name, "check", input, "-f", "json"}, options);
    EXPECT_EQ(check.status, 0) << l.name << "\n" << check.out << check.err;
  }
}

// A row's line is where it starts in the file, whatever its line ends: a quoted CR in a file
// of CR line ends is a line too; a quoted lone CR in a CRLF header does not make the file
// one of CR line ends.
TEST(NumberNotation, LineNumbersWhateverTheLineEnds) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> lines;  // of each row's detail
  } cases[] = {
      {"CR line ends, a quoted CR",
       "id,weight,height,age,adc,sex\r1,\"x\ry\",175,30,500,1\r2,0,175,30,500,q\r",
       {"line 2", "line 4"}},
      {"CRLF, a quoted lone CR in the header",
       "id,\"a\rb\",weight,height,age,adc,sex\r\n1,x,70,175,30,500,q\r\n2,x,0,175,30,500,q\r\n",
       {"line 2", "line 3"}},
      {"LF, a quoted CRLF",
       "id,weight,height,age,adc,sex\n1,\"x\r\ny\",175,30,500,1\n2,x,1,1,1,1\n",
       {"line 2", "line 4"}},
  };
  for (const Case& c : cases) {
    const RunResult r = corvane({"batch", writeTemp("lines.csv", c.file), "-q", "-f", "jsonl"});
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
    std::vector<std::string> lines;
    for (const std::string& outcome : outcomes(r.out)) {
      const std::size_t at = outcome.find("line ");
      lines.push_back(outcome.substr(at, outcome.find(':', at) - at));
    }
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

}  // namespace
}  // namespace corvane::test
