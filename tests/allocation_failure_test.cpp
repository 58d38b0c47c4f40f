// SPDX-License-Identifier: MIT
// allocation_failure_test.cpp - the k-th allocation of a call fails, for every k the call makes:
// std::bad_alloc must leave the call, nothing may leak, and the next call must work.
//
// This executable replaces the global operator new and delete; it is its own program so that
// no other test runs under the replacement.
#include <corvane.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "missing.h"
#include "record_fields.h"

namespace {

// Single-threaded: the test is the only caller while a failure is armed.
struct AllocationLog {
  long live = 0;     // blocks allocated and not yet freed, whoever made them
  long counted = 0;  // allocations since counting started
  long failAt = 0;   // the allocation (1-based) that throws; 0 never
  bool counting = false;
};
AllocationLog gLog;

void* allocate(std::size_t size) {
  if (gLog.counting) {
    ++gLog.counted;
    if (gLog.counted == gLog.failAt) throw std::bad_alloc();
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  ++gLog.live;
  return p;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  --gLog.live;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace corvane::test {
namespace {

BodyfatResults* call(const Inputs& in) {
  return getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex);
}

// Allocations one call makes when none fails.
long allocationsOf(const Inputs& in) {
  gLog.counted = 0;
  gLog.failAt = 0;
  gLog.counting = true;
  BodyfatResults* r = call(in);
  gLog.counting = false;
  delete r;
  return gLog.counted;
}

struct Case {
  Inputs in;
  const char* locale;  // numeric locale of the call; the separator changes the text lengths
};

TEST(AllocationFailure, EveryFailingAllocationLeavesTheCallCleanly) {
  const Case cases[] = {
      {{70, 175, 30, 500, 1}, "C"},
      {{60, 165, 3, 450, 2}, "C"},
      // The longest texts: "2200000.000000", and one byte more with a two-byte separator.
      {{220, 1, 120, 1000, 2}, "C"},
      {{220, 1, 120, 1000, 2}, "ps_AF.UTF-8"},
      {{5, 50, 120, 1000, 2}, "de_DE.UTF-8"},
      // Rejected: the record is still allocated before the inputs are looked at.
      {{0, 170, 30, 500, 1}, "C"},
      {{70, 175, 30, 500, 3}, "C"},
  };
  std::string covered;
  for (const Case& c : cases) {
    const locale_t loc = newlocale(LC_NUMERIC_MASK, c.locale, static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) {
      if (corvane::test::inCi()) {
        ADD_FAILURE() << "locale " << c.locale << " is not installed (ci/deps.sh generates it)";
      } else {
        std::printf("skipping %s: locale %s not installed\n", describe(c.in).c_str(), c.locale);
      }
      continue;
    }
    const locale_t previous = uselocale(loc);
    const std::string context = describe(c.in) + " in " + c.locale;

    const std::unique_ptr<BodyfatResults> expected(call(c.in));
    const long allocations = allocationsOf(c.in);
    EXPECT_GE(allocations, 1) << context;  // at least the record itself
    for (long k = 1; k <= allocations; ++k) {
      const long liveBefore = gLog.live;
      gLog.counted = 0;
      gLog.failAt = k;
      gLog.counting = true;
      BodyfatResults* r = nullptr;
      bool threw = false;
      try {
        r = call(c.in);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      gLog.counting = false;
      gLog.failAt = 0;
      // The diagnostic stream may absorb a failure of its own buffer (it sets badbit); the call
      // must then still return the right record.
      if (!threw) {
        ASSERT_NE(r, nullptr) << context << " k=" << k;
        EXPECT_EQ(describe(*r), describe(*expected)) << context << " k=" << k;
        delete r;
        std::wcout.clear();
      }
      // The record is the first allocation, and nothing in the library catches.
      if (k == 1) EXPECT_TRUE(threw) << context;
      EXPECT_EQ(gLog.live, liveBefore) << "leak after allocation " << k << " failed: " << context;

      const std::unique_ptr<BodyfatResults> next(call(c.in));
      EXPECT_EQ(describe(*next), describe(*expected)) << context << " after k=" << k;
    }
    covered += context + ": k = 1.." + std::to_string(allocations) + "\n";
    uselocale(previous);
    freelocale(loc);
  }
  std::printf("%s", covered.c_str());
}

}  // namespace
}  // namespace corvane::test
