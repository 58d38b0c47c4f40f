// SPDX-License-Identifier: MIT
// concurrency_test.cpp - many threads, each in its own numeric locale, calling at once: every
// record must equal the one a single thread computed for the same input in the same locale.
#include <corvane.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "missing.h"
#include "record_fields.h"

namespace corvane::test {
namespace {

constexpr int kThreads = 16;

// CORVANE_STRESS_CALLS lowers the count for slow runners such as valgrind.
long callsPerThread() {
  const char* text = std::getenv("CORVANE_STRESS_CALLS");
  if (text != nullptr && *text != '\0') return std::strtol(text, nullptr, 10);
  return 200000;
}

// Accepted inputs spread over every range, the range limits, and rejected inputs of every kind
// (one field out of range, NaN, infinities, negative zero), so threads interleave the model,
// the text forms and the diagnostic line.
std::vector<Inputs> mixedInputs() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<Inputs> inputs = {
      {70, 175, 30, 500, 1},  {60, 165, 3, 450, 2},    {30, 130, 7, 500, 2},
      {220, 1, 120, 1000, 2}, {0.05, 270, 30, 500, 1}, {5, 50, 120, 1000, 2},
      {0, 170, 30, 500, 1},   {-0.0, 170, 30, 500, 1}, {220.0001, 170, 30, 500, 1},
      {nan, 175, 30, 500, 1}, {inf, 175, 30, 500, 1},  {-inf, 175, 30, 500, 1},
      {70, 0, 30, 500, 1},    {70, 271, 30, 500, 1},   {70, 175, 0, 500, 1},
      {70, 175, 121, 500, 1}, {70, 175, 30, 0, 1},     {70, 175, 30, 1001, 1},
      {70, 175, 30, 500, 0},  {70, 175, 30, 500, 3},   {-5.5, -3, -1, -7, -2},
  };
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> weights(0.01, 220);
  std::uniform_int_distribution<int> heights(1, 270), ages(1, 120), adcs(1, 1000), sexes(1, 2);
  std::uniform_int_distribution<int> field(0, 31);
  while (inputs.size() < 1024) {
    Inputs in{weights(random), heights(random), ages(random), adcs(random), sexes(random)};
    // Three in 32 are rejected: each rejection takes the stdout lock some sixty times, and more
    // of them would only measure that lock.
    switch (field(random)) {
      case 0:
        in.weight = -in.weight;
        break;
      case 1:
        in.height += 270;
        break;
      case 2:
        in.sex = -in.sex;
        break;
      default:
        break;
    }
    inputs.push_back(in);
  }
  return inputs;
}

bool sameRecord(const BodyfatResults& a, const BodyfatResults& b) {
  for (const TextField& f : kTextFields) {
    if (a.*f.member != b.*f.member) return false;
  }
  return a.obesityLevel == b.obesityLevel && a.weight == b.weight && a.height == b.height &&
         a.age == b.age && a.adc == b.adc && a.sex == b.sex;
}

// The fixed texts of an accepted record: every field but the three integer ones.
bool isFixedText(const TextField& f) {
  const std::string name = f.name;
  return name != "visceralFatLevel" && name != "bmr" && name != "bodyAge";
}

struct ThreadLocale {
  const char* name;  // nullptr: the thread keeps the process's global locale ("C")
  const char* separator;
  locale_t handle;
};

// The rejected calls write ~20 000 lines per thread to std::wcout; they go through the real
// synchronised stream, whose bytes are thrown away here instead of flooding the test log.
class StdoutToDevNull {
 public:
  StdoutToDevNull() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~StdoutToDevNull() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  StdoutToDevNull(const StdoutToDevNull&) = delete;
  StdoutToDevNull& operator=(const StdoutToDevNull&) = delete;

 private:
  int saved_;
};

struct ThreadReport {
  long calls = 0;
  long mismatches = 0;
  std::string first;
};

TEST(Concurrency, ThreadsInTheirOwnLocalesGetTheSingleThreadedRecords) {
  std::vector<ThreadLocale> locales = {
      {nullptr, ".", nullptr},
      {"C", ".", nullptr},
      {"de_DE.UTF-8", ",", nullptr},
      {"ps_AF.UTF-8", "\xd9\xab", nullptr},  // U+066B ARABIC DECIMAL SEPARATOR, two bytes
  };
  const char* missing = nullptr;
  for (ThreadLocale& l : locales) {
    if (l.name == nullptr) continue;
    l.handle = newlocale(LC_NUMERIC_MASK, l.name, static_cast<locale_t>(0));
    if (l.handle == static_cast<locale_t>(0)) missing = l.name;
  }
  struct FreeLocales {
    std::vector<ThreadLocale>& locales;
    ~FreeLocales() {
      for (ThreadLocale& l : locales) {
        if (l.handle) freelocale(l.handle);
      }
    }
  } freeLocales{locales};
  if (missing) CORVANE_MISSING(missing << " is not installed (ci/deps.sh generates it)");

  // References, computed on this thread alone, one set per locale.
  const std::vector<Inputs> inputs = mixedInputs();
  std::vector<std::vector<std::unique_ptr<BodyfatResults>>> expected(locales.size());
  {
    StdoutToDevNull quiet;
    for (std::size_t l = 0; l < locales.size(); ++l) {
      const locale_t previous = uselocale(locales[l].handle ? locales[l].handle : LC_GLOBAL_LOCALE);
      for (const Inputs& in : inputs) {
        expected[l].emplace_back(getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex));
      }
      uselocale(previous);
    }
  }
  long accepted = 0;
  for (std::size_t l = 0; l < locales.size(); ++l) {
    for (const auto& r : expected[l]) {
      if (r->sex == 0) continue;
      accepted += l == 0;
      for (const TextField& f : kTextFields) {
        if (!isFixedText(f)) continue;
        const std::string& text = (*r).*f.member;
        ASSERT_NE(text.find(locales[l].separator), std::string::npos)
            << locales[l].separator << " missing in " << f.name << " " << text;
      }
    }
  }
  ASSERT_GT(accepted, 0);
  ASSERT_LT(accepted, static_cast<long>(inputs.size()));

  const long calls = callsPerThread();
  std::vector<ThreadReport> reports(kThreads);
  std::atomic<int> ready{0};
  {
    StdoutToDevNull quiet;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        const std::size_t l = static_cast<std::size_t>(t) % locales.size();
        if (locales[l].handle) uselocale(locales[l].handle);
        // Start together, and walk the inputs from different places at different strides, so
        // that at any moment the threads are in different parts of the call.
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        const std::size_t n = inputs.size();
        std::size_t index = static_cast<std::size_t>(t) * 61 % n;
        const std::size_t stride = 2 * static_cast<std::size_t>(t) + 1;
        ThreadReport& report = reports[static_cast<std::size_t>(t)];
        for (long c = 0; c < calls; ++c) {
          const Inputs& in = inputs[index];
          std::unique_ptr<BodyfatResults> r(
              getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex));
          ++report.calls;
          if (!sameRecord(*r, *expected[l][index]) && report.mismatches++ == 0) {
            report.first = describe(in) + " locale " +
                           (locales[l].name ? locales[l].name : "global") + "\ngot:\n" +
                           describe(*r) + "expected:\n" + describe(*expected[l][index]);
          }
          index = (index + stride) % n;
        }
        uselocale(LC_GLOBAL_LOCALE);
      });
    }
    for (std::thread& thread : threads) thread.join();
  }

  long total = 0;
  for (std::size_t t = 0; t < reports.size(); ++t) {
    total += reports[t].calls;
    EXPECT_EQ(reports[t].mismatches, 0) << "thread " << t << ": " << reports[t].first;
  }
  EXPECT_EQ(total, calls * kThreads);
  std::printf("%d threads x %ld calls, %zu inputs (%ld accepted), %zu locales\n", kThreads, calls,
              inputs.size(), accepted, locales.size());
}

}  // namespace
}  // namespace corvane::test
