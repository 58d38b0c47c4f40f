// SPDX-License-Identifier: MIT
// property_test.cpp - invariants over a seeded spread of accepted inputs, none of them a formula.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <regex>
#include <string>

#include "record_fields.h"

namespace corvane::test {
namespace {

// Draws 20000 inputs from a fixed seed, calls getBodyfatResults on each and checks the record it
// returns. The form of each text is checked first, because strtod and atoi give 0 for text they
// can't read and would hide a malformed field. Ranges, mass relations and a repeated call follow.
// The first failed ASSERT ends the test, with inputs and record in its message.
double parse(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TEST(Properties, AcceptedRecordsStayWithinTheirRanges) {
  // Six decimals of which only the first may be nonzero: 17.700000 matches, 17.750000 does not.
  const std::regex fixedForm("-?[0-9]+\\.[0-9]00000");
  // Neither leading zeros nor "-0" match.
  const std::regex integerForm("-?[1-9][0-9]*|0");
  const char* integerFields[] = {"visceralFatLevel", "bmr", "bodyAge"};
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> weights(0.5, 220);
  std::uniform_int_distribution<int> heights(1, 270), ages(1, 120), adcs(1, 1000), sexes(1, 2);

  for (int i = 0; i < 20000; ++i) {
    // A braced list is evaluated left to right, so the five draws keep this order and the seed
    // gives the same inputs on each run.
    const Inputs in{weights(random), heights(random), ages(random), adcs(random), sexes(random)};
    // Owned here, so the record is freed even when a failed ASSERT returns early.
    std::unique_ptr<BodyfatResults> r(
        getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex));
    const std::string context = describe(in) + "\n" + describe(*r);

    for (const TextField& f : kTextFields) {
      const std::string& text = (*r).*f.member;
      bool integer = false;
      for (const char* name : integerFields) integer = integer || std::string(f.name) == name;
      ASSERT_TRUE(std::regex_match(text, integer ? integerForm : fixedForm)) << f.name << "\n"
                                                                             << context;
    }

    const int visceral = std::atoi(r->visceralFatLevel.c_str());
    ASSERT_GE(visceral, 1) << context;
    ASSERT_LE(visceral, 20) << context;
    ASSERT_GE(r->obesityLevel, 0) << context;
    ASSERT_LE(r->obesityLevel, 4) << context;

    const int bodyAge = std::atoi(r->bodyAge.c_str());
    // An adult's body age stays within ten years: at 18, from 8 to 28.
    if (in.age >= 18) {
      ASSERT_GE(bodyAge, in.age - 10) << context;
      ASSERT_LE(bodyAge, in.age + 10) << context;
    } else {
      ASSERT_EQ(bodyAge, in.age) << context;
    }

    const double fat = parse(r->fatPercent);
    const double water = parse(r->waterPercent);
    const double muscle = parse(r->musclePercent);
    const double protein = parse(r->proteinPercent);
    // The lower bounds depend on age: at 7 only the block for 5 and over applies, and under 5
    // neither does.
    if (in.age >= 10) {
      ASSERT_TRUE(fat >= 5 && fat <= 50) << context;
      ASSERT_TRUE(muscle >= 15 && muscle <= 75) << context;
      ASSERT_GE(parse(r->boneMass), 1) << context;
    }
    if (in.age >= 5) {
      ASSERT_TRUE(water >= 20 && water <= 70) << context;
      ASSERT_TRUE(protein >= 10 && protein <= 50) << context;
      ASSERT_GE(parse(r->subcutaneousFatPercent), 10) << context;
    }

    // The masses come from the percentages as shown, each then reduced to a tenth.
    const double tolerance = 0.05 + 1e-9;
    // With weight 70 and fat 17.7 the product is 12.39, so a shown 12.4 passes and 12.3 fails.
    ASSERT_NEAR(parse(r->fatMass), in.weight * fat / 100, tolerance) << context;
    ASSERT_NEAR(parse(r->muscleMass), in.weight * muscle / 100, tolerance) << context;
    ASSERT_NEAR(parse(r->proteinMass), in.weight * protein / 100, tolerance) << context;
    // Measured against the shown fat mass, not the percentage, so the two masses add up to the
    // weight.
    ASSERT_NEAR(parse(r->leanBodyMass), in.weight - parse(r->fatMass), tolerance) << context;
    // A negative difference moves toward zero by up to 0.15 (0.5 is added before the cut).
    ASSERT_NEAR(parse(r->weightDifference), in.weight - parse(r->standardWeight), 0.15 + 1e-9)
        << context;

    // Pure: the same inputs give the same record.
    std::unique_ptr<BodyfatResults> again(
        getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex));
    ASSERT_EQ(describe(*again), describe(*r)) << context;
  }
}

}  // namespace
}  // namespace corvane::test
