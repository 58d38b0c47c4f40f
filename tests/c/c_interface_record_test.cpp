// SPDX-License-Identifier: MIT
// c_interface_record_test.cpp - the C interface against the C++ record: every input of the
// frozen table gives the same texts, values and input copies through both, and, on threads in
// their own numeric locales, flags 0 follows the locale as the C++ record does while
// CORVANE_POINT always writes ".".
#include <corvane_c.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frozen/frozen_spread.h"
#include "missing.h"

#if !defined(_WIN32)
#include <locale.h>
#endif

namespace corvane::test {
namespace {

// Empty when the records agree, else every difference, one per line. With a separator, the
// C record must hold the C++ record's texts with "." in its place.
std::string differences(const BodyfatResults& expected, const corvane_record& actual,
                        const std::string& separator = "") {
  std::string out;
  for (std::size_t r = 0; r < kTextFields.size(); ++r) {
    std::string want = expected.*kTextFields[r].member;
    const std::size_t at = separator.empty() ? std::string::npos : want.find(separator);
    if (at != std::string::npos) want.replace(at, separator.size(), ".");
    if (want != actual.text[r]) {
      out += std::string(kTextFields[r].name) + ": \"" + actual.text[r] + "\", expected \"" + want +
             "\"\n";
    }
    const char* name = corvane_result_name(static_cast<corvane_result>(r));
    if (name == nullptr || std::strcmp(name, kTextFields[r].name) != 0) {
      out += "result " + std::to_string(r) + " is named " + (name ? name : "NULL") +
             ", the record's field " + kTextFields[r].name + "\n";
    }
  }
  if (actual.obesity_level != expected.obesityLevel || actual.weight != expected.weight ||
      actual.height != expected.height || actual.age != expected.age ||
      actual.adc != expected.adc || actual.sex != expected.sex) {
    out += "numbers differ: obesity level " + std::to_string(actual.obesity_level) + ", C++ " +
           std::to_string(expected.obesityLevel) + "\n";
  }
  return out;
}

std::unique_ptr<BodyfatResults> cppRecord(const Inputs& in) {
  return std::unique_ptr<BodyfatResults>(
      getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex));
}

// The C record's value must print as its text, and fixed texts hold it as tenths.
std::string valueDifferences(const corvane_record& record) {
  std::string out;
  for (int r = 0; r < CORVANE_RESULT_COUNT; ++r) {
    char text[CORVANE_TEXT_SIZE];
    corvane_format(static_cast<corvane_result>(r), record.value[r], CORVANE_POINT, text,
                   sizeof text);
    if (std::strcmp(text, record.text[r]) != 0) {
      out += std::string(corvane_result_name(static_cast<corvane_result>(r))) + " value " +
             std::to_string(record.value[r]) + " formats as \"" + text + "\", the text is \"" +
             record.text[r] + "\"\n";
    }
  }
  return out;
}

// Every frozen input: the C record equals the C++ record, so the C interface gives the frozen
// table wherever the C++ library does (the frozen test checks that one).
TEST(CInterface, FrozenInputsGiveTheCppRecord) {
  int failed = 0;
  for (int i = 0; i < kFrozenRecords && failed < 5; ++i) {
    const Inputs in = frozenInputs(i);
    const std::unique_ptr<BodyfatResults> expected = cppRecord(in);
    corvane_record actual;
    const unsigned status =
        corvane_compute(in.weight, in.height, in.age, in.adc, in.sex, CORVANE_POINT, &actual);
    std::string diff = differences(*expected, actual);
    if (status != 0) diff += "status " + std::to_string(status) + "\n";
    diff += valueDifferences(actual);
    if (diff.empty()) continue;
    ++failed;
    ADD_FAILURE() << "record " << i << " " << describe(in) << "\n" << diff;
  }
}

// The batch call over the same inputs, in blocks, gives the single call's values.
TEST(CInterface, ComputeManyGivesTheSingleCallsValues) {
  constexpr int kRows = 5000;
  std::vector<double> weight(kRows);
  std::vector<std::int32_t> height(kRows), age(kRows), adc(kRows), sex(kRows);
  std::vector<std::int32_t> values(kRows * CORVANE_RESULT_COUNT), levels(kRows);
  std::vector<unsigned> status(kRows);
  for (int i = 0; i < kRows; ++i) {
    const Inputs in = frozenInputs(i * 20);
    weight[i] = in.weight;
    height[i] = in.height;
    age[i] = in.age;
    adc[i] = in.adc;
    sex[i] = in.sex;
  }
  const std::size_t computed =
      corvane_compute_many(kRows, weight.data(), height.data(), age.data(), adc.data(), sex.data(),
                           0, values.data(), levels.data(), status.data());
  EXPECT_EQ(computed, static_cast<std::size_t>(kRows));
  for (int i = 0; i < kRows; ++i) {
    corvane_record record;
    ASSERT_EQ(corvane_compute(weight[i], height[i], age[i], adc[i], sex[i], 0, &record), status[i]);
    ASSERT_EQ(0, std::memcmp(&values[i * CORVANE_RESULT_COUNT], record.value, sizeof record.value))
        << "row " << i;
    ASSERT_EQ(levels[i], record.obesity_level) << "row " << i;
  }
}

#if !defined(_WIN32)
// The locales of the concurrency test, each on its own thread at once: flags 0 gives the C++
// record of that thread, CORVANE_POINT the "." texts.
TEST(CInterface, ThreadLocalesFollowTheCppRecordUnlessPoint) {
  struct ThreadLocale {
    const char* name;
    const char* separator;
    locale_t handle;
  };
  std::vector<ThreadLocale> locales = {
      {"C", ".", nullptr}, {"de_DE.UTF-8", ",", nullptr}, {"ps_AF.UTF-8", "\xd9\xab", nullptr}};
  for (ThreadLocale& l : locales) {
    l.handle = newlocale(LC_NUMERIC_MASK, l.name, static_cast<locale_t>(0));
    if (l.handle == static_cast<locale_t>(0)) {
      for (ThreadLocale& f : locales) {
        if (f.handle) freelocale(f.handle);
      }
      CORVANE_MISSING(l.name << " is not installed (ci/deps.sh generates it)");
    }
  }
  std::vector<std::string> reports(locales.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < locales.size(); ++t) {
    threads.emplace_back([&, t] {
      uselocale(locales[t].handle);
      for (int i = 0; i < kFrozenRecords && reports[t].size() < 2000; i += 7) {
        const Inputs in = frozenInputs(i);
        const std::unique_ptr<BodyfatResults> expected = cppRecord(in);
        corvane_record local, point;
        corvane_compute(in.weight, in.height, in.age, in.adc, in.sex, 0, &local);
        corvane_compute(in.weight, in.height, in.age, in.adc, in.sex, CORVANE_POINT, &point);
        std::string diff = differences(*expected, local);
        diff += differences(*expected, point, locales[t].separator);
        if (!diff.empty())
          reports[t] += "record " + std::to_string(i) + " " + describe(in) + "\n" + diff;
      }
      uselocale(LC_GLOBAL_LOCALE);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < locales.size(); ++t) {
    EXPECT_EQ(reports[t], "") << "in " << locales[t].name;
    freelocale(locales[t].handle);
  }
}
#endif

}  // namespace
}  // namespace corvane::test
