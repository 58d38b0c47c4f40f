// SPDX-License-Identifier: MIT
// text_forms_exhaustive_test.cpp - every tenths count the model can reach, and a seeded sample of
// all 32-bit counts, rendered by fixedText, by the char-buffer writers of the C interface and by
// the C library's "%f" in three numeric locales.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "api/text_forms.h"
#include "model/reductions.h"
#include "text/text.h"

namespace corvane {
namespace {

// The reachable counts: the largest text is the bmi of 220 kg at 1 cm (2200000.0, 22000000
// tenths); the most negative ones are weight differences and standard weights, above -150.0.
// The range below leaves a wide margin on the negative side.
constexpr std::int32_t kLowest = -20000;
constexpr std::int32_t kHighest = 22000000;

struct Mismatch {
  bool found = false;
  std::int32_t count = 0;
  std::string ours, theirs;
};

// Runs check(count, mismatch) over counts split among the machine's threads, each thread in
// its own copy of the numeric locale `name` (uselocale), which is what both sides must read.
template <class Counts, class Check>
Mismatch inEveryThread(const char* name, const Counts& counts, std::size_t size, Check check) {
  const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
  std::vector<Mismatch> found(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      locale_t locale = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
      if (locale == static_cast<locale_t>(0)) return;
      const locale_t previous = uselocale(locale);
      const std::size_t begin = size * t / threads, end = size * (t + 1) / threads;
      for (std::size_t i = begin; i < end && !found[t].found; ++i) check(counts(i), found[t]);
      uselocale(previous);
      freelocale(locale);
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const Mismatch& m : found)
    if (m.found) return m;
  return {};
}

// The texts the C interface writes: into a zeroed slot (which must hold zeros after the
// NUL), and byte by byte into a buffer of exactly the measured length. Empty when they agree
// with expected, else the first that does not.
template <class Slot, class Spell>
std::string charTexts(const std::string& expected, std::size_t measured, Slot slot, Spell spell) {
  char bytes[kTextSlot] = {};
  const std::size_t length = slot(bytes);
  if (length != expected.size() || expected != bytes ||
      std::count(bytes + length, bytes + kTextSlot, '\0') != static_cast<long>(kTextSlot - length))
    return std::string("slot \"") + bytes + "\"";
  // The text, its NUL and not one byte more.
  char exact[64];
  std::memset(exact, 'x', sizeof exact);
  if (measured != expected.size() || spell(exact) != measured || expected != exact ||
      exact[measured + 1] != 'x')
    return "spelled \"" + std::string(exact, measured) + "\" of " + std::to_string(measured) +
           " bytes";
  return "";
}

void compareFixed(std::int32_t count, Mismatch& mismatch) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%f", Tenths{count}.value());
  const std::string theirs(buffer, static_cast<std::size_t>(length));
  const std::string ours = fixedText(Tenths{count});
  if (ours != theirs) {
    mismatch = {true, count, "fixedText \"" + ours + "\"", theirs};
    return;
  }
  const DecimalSeparator separator = textSeparator(false);
  const std::string c = charTexts(
      theirs, fixedLength(Tenths{count}, separator),
      [&](char* slot) { return slotFixed(slot, Tenths{count}, separator); },
      [&](char* out) { return spellFixed(out, Tenths{count}, separator); });
  if (!c.empty()) mismatch = {true, count, c, theirs};
}

// The locale, and the separator it must have for the comparison to mean what it claims.
struct NumericLocale {
  const char* name;
  const char* separator;
};

void PrintTo(const NumericLocale& locale, std::ostream* out) { *out << locale.name; }

class ExhaustiveFixedText : public ::testing::TestWithParam<NumericLocale> {
 protected:
  void SetUp() override {
    locale_t locale = newlocale(LC_NUMERIC_MASK, GetParam().name, static_cast<locale_t>(0));
    ASSERT_NE(locale, static_cast<locale_t>(0))
        << GetParam().name << " is not installed: ci/deps.sh generates it";
    const std::string separator = nl_langinfo_l(RADIXCHAR, locale);
    freelocale(locale);
    ASSERT_EQ(separator, GetParam().separator);
  }
};

TEST_P(ExhaustiveFixedText, EveryReachableCountMatchesPrintf) {
  const auto counts = [](std::size_t i) {
    return static_cast<std::int32_t>(kLowest + static_cast<std::int64_t>(i));
  };
  const std::size_t size = static_cast<std::size_t>(kHighest - kLowest) + 1;
  const Mismatch m = inEveryThread(GetParam().name, counts, size, compareFixed);
  EXPECT_FALSE(m.found) << "count " << m.count << ": ours " << m.ours << ", printf \"" << m.theirs
                        << "\"";
}

TEST_P(ExhaustiveFixedText, SeededSampleOfAll32BitCountsMatchesPrintf) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max());
  std::vector<std::int32_t> sample(2000000);
  for (std::int32_t& n : sample) n = any(random);
  // The extremes and the edges of the inline-string length, whatever the sample drew.
  sample.insert(
      sample.end(),
      {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min() + 1,
       std::numeric_limits<std::int32_t>::max(), 999999999, 1000000000, -999999999, -1000000000,
       99999999, 100000000, -99999999, -100000000, 9999999, 10000000, -9999999, -10000000});
  const auto counts = [&](std::size_t i) { return sample[i]; };
  const Mismatch m = inEveryThread(GetParam().name, counts, sample.size(), compareFixed);
  EXPECT_FALSE(m.found) << "count " << m.count << ": ours " << m.ours << ", printf \"" << m.theirs
                        << "\"";
}

// C: a point; de_DE: a comma; ps_AF: U+066B ARABIC DECIMAL SEPARATOR, two bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(Locales, ExhaustiveFixedText,
                         ::testing::Values(NumericLocale{"C", "."},
                                           NumericLocale{"de_DE.UTF-8", ","},
                                           NumericLocale{"ps_AF.UTF-8", "\xd9\xab"}),
                         [](const ::testing::TestParamInfo<NumericLocale>& info) {
                           std::string name = info.param.name;
                           name = name.substr(0, name.find('.'));
                           return name;
                         });

TEST(ExhaustiveIntegerText, ReachableRangeAndExtremesMatchToString) {
  const auto compare = [](std::int32_t n, Mismatch& mismatch) {
    const std::string theirs = std::to_string(n);
    const std::string text = integerText(n);
    const std::string ours = text != theirs ? "integerText \"" + text + "\""
                                            : charTexts(
                                                  theirs, integerLength(n),
                                                  [&](char* slot) { return slotInteger(slot, n); },
                                                  [&](char* out) { return spellInteger(out, n); });
    if (!ours.empty()) mismatch = {true, n, ours, theirs};
  };
  const auto counts = [](std::size_t i) {
    return static_cast<std::int32_t>(kLowest + static_cast<std::int64_t>(i));
  };
  const std::size_t size = static_cast<std::size_t>(kHighest - kLowest) + 1;
  Mismatch m = inEveryThread("C", counts, size, compare);
  const std::int32_t extremes[] = {std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::min() + 1,
                                   std::numeric_limits<std::int32_t>::max(),
                                   99999999,
                                   100000000,
                                   -99999999,
                                   -100000000,
                                   999999999,
                                   1000000000};
  for (std::int32_t n : extremes)
    if (!m.found) compare(n, m);
  EXPECT_FALSE(m.found) << m.count << ": ours " << m.ours << ", to_string \"" << m.theirs << "\"";
}

}  // namespace
}  // namespace corvane
