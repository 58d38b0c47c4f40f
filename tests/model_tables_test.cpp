// SPDX-License-Identifier: MIT
// model_tables_test.cpp - the model's tables hold what the divisions they replace give at run
// time, entry by entry: a compiler folding a quotient another way would change results only
// for the inputs that reach that entry, which no table of cases is sure to hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "model/reductions.h"
#include "model/tables.h"

namespace corvane {
namespace {

// Through volatile, so that each division happens at run time, in this process's arithmetic.
double divide(double numerator, double denominator) {
  volatile double n = numerator;
  volatile double d = denominator;
  return n / d;
}

double multiply(double a, double b) {
  volatile double x = a;
  volatile double y = b;
  return x * y;
}

// Bit for bit: a table entry of -0.0 for 0.0 would pass ==.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ModelTables, EveryEntryIsTheRunTimeQuotient) {
  for (std::int32_t h = 0; h < tables::kHeights; ++h) {
    const double metres = divide(h, 100);
    EXPECT_TRUE(same(tables::kHeightTable.metres[h], metres)) << "height " << h;
    EXPECT_TRUE(same(tables::kHeightTable.square[h], multiply(metres, metres))) << "height " << h;
  }
  for (std::int32_t n = 0; n < tables::kTenths; ++n) {
    EXPECT_TRUE(same(tables::kTenthsTable.value[n], divide(n, 10))) << "count " << n;
  }
  for (std::int32_t age = 1; age < tables::kAges; ++age) {
    EXPECT_TRUE(same(tables::kAgeTable.metabolic[0][age], divide(3088, age))) << "age " << age;
    EXPECT_TRUE(same(tables::kAgeTable.metabolic[1][age], divide(3105, age))) << "age " << age;
  }
}

// Counts without an entry (negative standard weights and differences, the bmi of the
// shortest bodies) divide; both sides of each edge agree with the division.
TEST(ModelTables, ValuesOutsideTheTableDivide) {
  for (std::int32_t count : {-553, -1, 0, 1, tables::kTenths - 1, tables::kTenths,
                             tables::kTenths + 1, 22000000, INT32_MIN, INT32_MAX}) {
    EXPECT_TRUE(same(Tenths{count}.value(), divide(count, 10))) << "count " << count;
  }
}

}  // namespace
}  // namespace corvane
