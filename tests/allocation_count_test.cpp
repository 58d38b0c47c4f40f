// SPDX-License-Identifier: MIT
// allocation_count_test.cpp - the heap allocations of a call: the record, and one for each text
// longer than the string's inline buffer (none with libstdc++, MSVC's STL or 64-bit libc++;
// 32-bit libc++ holds only 10 bytes inline). A replaced global operator new counts them, so
// this is its own program.
#include <corvane.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <streambuf>
#include <string>

#include "record_fields.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Call {
  double weight;
  std::int32_t height, age, adc, sex;
};

// Each age band and sex, the longest text (bmi 2200000.0), negative fixed and integer texts.
constexpr Call kAccepted[] = {
    {15, 95, 3, 500, 1},   {25, 122, 7, 500, 2},  {40, 150, 12, 450, 1}, {60, 170, 16, 520, 2},
    {75, 175, 45, 500, 1}, {62, 163, 80, 610, 2}, {220, 1, 30, 500, 1},  {220, 1, 30, 1, 2},
    {30, 130, 7, 500, 2},  {5, 50, 120, 1000, 2}, {0.05, 270, 1, 1, 1},  {220, 270, 120, 1000, 1},
};

// The record, plus each text that leaves the inline buffer.
long expectedAllocations(const Call& c) {
  const std::unique_ptr<BodyfatResults> record(
      getBodyfatResults(c.weight, c.height, c.age, c.adc, c.sex));
  const std::size_t inlineCapacity = std::string().capacity();
  long expected = 1;
  for (const corvane::test::TextField& f : corvane::test::kTextFields) {
    if ((*record.*f.member).size() > inlineCapacity) ++expected;
  }
  return expected;
}

long allocationsOf(const Call& c) {
  const long before = allocations.load();
  std::unique_ptr<BodyfatResults> record(
      getBodyfatResults(c.weight, c.height, c.age, c.adc, c.sex));
  return allocations.load() - before;
}

class AllocationCount : public ::testing::TestWithParam<const char*> {};

// The two-byte separator of ps_AF makes the longest text 15 bytes: inline but for 32-bit libc++.
TEST_P(AllocationCount, AcceptedCallAllocatesTheRecordAndTheLongTexts) {
  locale_t locale = newlocale(LC_NUMERIC_MASK, GetParam(), static_cast<locale_t>(0));
  ASSERT_NE(locale, static_cast<locale_t>(0))
      << GetParam() << " is not installed: ci/deps.sh generates it";
  const locale_t previous = uselocale(locale);
  for (const Call& c : kAccepted) {
    EXPECT_EQ(allocationsOf(c), expectedAllocations(c)) << c.weight << " " << c.height << " " << c.age << " " << c.adc
                                   << " " << c.sex << " in " << GetParam();
  }
  uselocale(previous);
  freelocale(locale);
}

INSTANTIATE_TEST_SUITE_P(Locales, AllocationCount,
                         ::testing::Values("C", "de_DE.UTF-8", "ps_AF.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

class NullBuffer : public std::wstreambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const wchar_t*, std::streamsize n) override { return n; }
};

TEST(AllocationCount, RejectedCallAllocatesOnlyTheRecord) {
  NullBuffer null;
  std::wstreambuf* saved = std::wcout.rdbuf(&null);
  allocationsOf({0, 170, 30, 500, 1});  // the stream's first use may set itself up
  const long count = allocationsOf({0, 170, 30, 500, 1});
  const long withEveryInputWrong = allocationsOf({-5.5, -3, -1, -7, -2});
  std::wcout.rdbuf(saved);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(withEveryInputWrong, 1);
}

}  // namespace
