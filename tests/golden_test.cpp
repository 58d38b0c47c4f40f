// SPDX-License-Identifier: MIT
// golden_test.cpp - known measurements and the exact texts they must give.
//
// One row per case: the inputs and the fields it pins down. A failure prints the inputs, the
// field, both texts and the whole record.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "record_fields.h"

namespace corvane::test {
namespace {
// The tables keep a case per row, packed the way the results read; the formatter would put
// every field on its own line.
// clang-format off

struct GoldenCase {
  Inputs in;
  // Pairs of field name and exact text. A case may list any subset of the fields, and only those
  // are checked. The pointers are not copied into strings, so they must refer to storage that
  // outlives the check, as the literals used here do.
  std::vector<std::pair<const char*, const char*>> expected;
};

// Computes one record per case and compares its listed fields as text, so a change in the number
// of decimals or in a minus sign fails just as a changed value does. The tests below either pass
// their cases directly or build them from a compact row table first.
void checkCases(const std::vector<GoldenCase>& cases) {
  for (const GoldenCase& c : cases) {
    std::unique_ptr<BodyfatResults> r(
        getBodyfatResults(c.in.weight, c.in.height, c.in.age, c.in.adc, c.in.sex));
    for (const auto& [field, text] : c.expected) {
      // EXPECT rather than ASSERT: a mismatch is reported and the remaining fields and cases still
      // run.
      EXPECT_EQ(fieldText(*r, field), text)
          << describe(c.in) << " field " << field << "\nrecord:\n"
          << describe(*r);
    }
  }
}

// The three complete records, one per age band: every field.
TEST(Golden, CompleteRecordsOnePerAgeBand) {
  // Ages 3, 7 and 30 stand for the bands. The numbers can be followed by hand: in the first record
  // 60 / 1.65² is 22.03, cut to 22.0; 5% fat of 60 kg is 3 kg, which leaves 57 kg lean; and 60
  // less the standard weight of 57 is the difference of 3.
  checkCases({
      {{60, 165, 3, 450, 2},
       {{"bmi", "22.000000"}, {"boneMass", "1.000000"}, {"musclePercent", "5.000000"},
        {"waterPercent", "60.000000"}, {"fatPercent", "5.000000"},
        {"subcutaneousFatPercent", "10.000000"}, {"proteinPercent", "10.000000"},
        {"visceralFatLevel", "1"}, {"bmr", "0"}, {"bodyAge", "3"},
        {"standardWeight", "57.000000"}, {"weightDifference", "3.000000"},
        {"fatMass", "3.000000"}, {"leanBodyMass", "57.000000"}, {"muscleMass", "3.000000"},
        {"proteinMass", "6.000000"}, {"obesityLevel", "2"}, {"weight", "60"},
        {"height", "165"}, {"age", "3"}, {"adc", "450"}, {"sex", "2"}}},
      {{30, 130, 7, 500, 2},
       {{"bmi", "17.700000"}, {"boneMass", "1.000000"}, {"musclePercent", "5.000000"},
        {"waterPercent", "63.300000"}, {"fatPercent", "5.000000"},
        {"subcutaneousFatPercent", "10.000000"}, {"proteinPercent", "23.700000"},
        {"visceralFatLevel", "3"}, {"bmr", "1035"}, {"bodyAge", "7"},
        {"standardWeight", "36.000000"}, {"weightDifference", "-5.900000"},
        {"fatMass", "1.500000"}, {"leanBodyMass", "28.500000"}, {"muscleMass", "1.500000"},
        {"proteinMass", "7.100000"}, {"obesityLevel", "1"}, {"weight", "30"},
        {"height", "130"}, {"age", "7"}, {"adc", "500"}, {"sex", "2"}}},
      {{70, 175, 30, 500, 1},
       {{"bmi", "22.800000"}, {"boneMass", "2.900000"}, {"musclePercent", "52.400000"},
        {"waterPercent", "60.100000"}, {"fatPercent", "17.700000"},
        {"subcutaneousFatPercent", "15.900000"}, {"proteinPercent", "17.600000"},
        {"visceralFatLevel", "7"}, {"bmr", "1555"}, {"bodyAge", "30"},
        {"standardWeight", "66.500000"}, {"weightDifference", "3.500000"},
        {"fatMass", "12.400000"}, {"leanBodyMass", "57.600000"}, {"muscleMass", "36.700000"},
        {"proteinMass", "12.300000"}, {"obesityLevel", "2"}, {"weight", "70"},
        {"height", "175"}, {"age", "30"}, {"adc", "500"}, {"sex", "1"}}},
  });
}

// bmi is truncated from weight over the square of the height in metres, formed first.
TEST(Golden, BodyMassIndex) {
  // On paper three rows give a whole number. 45 / 1.5² stays 20 because 1.5 and its square are
  // exact in binary, while 64 / 1.6² and 64.8 / 1.8² land just below 25 and 20 and are cut to 24.9
  // and 19.9. Rearranging the formula, for example dividing by the height twice, can therefore
  // change these texts. The last two rows are the extremes: 220 / 0.0001, and 0.05 / 7.29 =
  // 0.0068, which is cut to 0.
  checkCases({
      {{70, 175, 30, 500, 1}, {{"bmi", "22.800000"}}},
      {{60, 170, 30, 500, 1}, {{"bmi", "20.700000"}}},
      {{45, 150, 30, 500, 1}, {{"bmi", "20.000000"}}},
      {{64, 160, 30, 500, 1}, {{"bmi", "24.900000"}}},  // 24.999999999999996
      {{64.8, 180, 30, 500, 1}, {{"bmi", "19.900000"}}},
      {{70, 270, 30, 500, 1}, {{"bmi", "9.600000"}}},
      {{220, 1, 30, 500, 1}, {{"bmi", "2200000.000000"}}},
      {{0.05, 270, 30, 500, 1}, {{"bmi", "0.000000"}}},
  });
}

// Neighbouring ages on each side of an edge. From 4 to 5 the metabolic rate goes from 0 to a
// computed 1625, and from 9 to 10 bone, muscle and fat leave their fixed 1, 5 and 5. At 17 the
// body age equals the age; at 18 it is computed. That last pair also differs in weight.
TEST(Golden, AgeBandEdges) {
  checkCases({
      {{45, 150, 4, 400, 1}, {{"waterPercent", "60.000000"}, {"visceralFatLevel", "1"}, {"bmr", "0"}}},
      {{45, 150, 5, 400, 1},
       {{"waterPercent", "70.000000"}, {"visceralFatLevel", "3"}, {"bmr", "1625"}}},
      {{45, 150, 9, 400, 1},
       {{"boneMass", "1.000000"}, {"musclePercent", "5.000000"}, {"fatPercent", "5.000000"}}},
      {{45, 150, 10, 400, 1},
       {{"boneMass", "1.900000"}, {"musclePercent", "33.900000"}, {"fatPercent", "13.300000"}}},
      {{70, 175, 17, 500, 1}, {{"bodyAge", "17"}}},
      {{91.9, 175, 18, 500, 1}, {{"bodyAge", "21"}}},
  });
}

// Body 40 kg, 150 cm, adc 600 (bmi 17.7) through every band edge of every percentage.
TEST(Golden, PercentagesAcrossAgeBands) {
  // Each pair of texts is indexed by sex - 1. A null text means the field is not checked for that
  // row.
  struct Row {
    int age;
    const char* water[2];
    const char* fat[2];
    const char* bone[2];
    const char* muscle[2];
    const char* subcutaneous[2];
    const char* protein[2];
  };
  // The ages sit on both sides of the edges at 5, 10, 15 and 16. The row for 16 is there for the
  // muscle, which steps from 30.4 to 33.0 for sex 1 and from 29.4 to 30.4 for sex 2, while the
  // bone text stays the same.
  const Row rows[] = {
      {4, {"60.000000", "60.000000"}, {"5.000000", "5.000000"}, {"1.000000", "1.000000"},
       {"5.000000", "5.000000"}, {"10.000000", "10.000000"}, {"10.000000", "10.000000"}},
      {5, {"66.900000", "59.500000"}, {"5.000000", "5.000000"}, {"1.000000", "1.000000"},
       {"5.000000", "5.000000"}, {"10.000000", "10.000000"}, {"22.400000", "26.500000"}},
      {9, {"66.700000", "59.400000"}, {"5.000000", "5.000000"}, {"1.000000", "1.000000"},
       {"5.000000", "5.000000"}, {"10.000000", "10.000000"}, {"22.600000", "26.600000"}},
      {10, {"66.600000", "59.300000"}, {"20.600000", "21.300000"}, {"1.600000", "1.700000"},
       {"27.800000", "29.400000"}, {"18.500000", "20.200000"}, {"10.100000", "14.400000"}},
      {14, {"66.400000", "59.200000"}, {"13.400000", "19.300000"}, {"1.800000", "1.700000"},
       {"29.900000", "29.400000"}, {"12.000000", "18.500000"}, {"16.000000", "16.000000"}},
      {15, {"66.400000", "59.200000"}, {"9.400000", "19.200000"}, {"1.900000", "1.700000"},
       {"30.400000", "29.400000"}, {"10.000000", "18.400000"}, {"19.300000", "16.100000"}},
      {16, {nullptr, nullptr}, {nullptr, nullptr}, {"1.900000", "1.700000"},
       {"33.000000", "30.400000"}, {"10.000000", "18.500000"}, {"19.300000", "16.100000"}},
  };
  std::vector<GoldenCase> cases;
  for (const Row& row : rows) {
    for (int s = 0; s < 2; ++s) {
      GoldenCase c{{40, 150, row.age, 600, s + 1}, {}};
      // Only water and fat are tested for null, so the other four texts must be present in every
      // row.
      if (row.water[s]) c.expected.emplace_back("waterPercent", row.water[s]);
      if (row.fat[s]) c.expected.emplace_back("fatPercent", row.fat[s]);
      c.expected.emplace_back("boneMass", row.bone[s]);
      c.expected.emplace_back("musclePercent", row.muscle[s]);
      c.expected.emplace_back("subcutaneousFatPercent", row.subcutaneous[s]);
      c.expected.emplace_back("proteinPercent", row.protein[s]);
      cases.push_back(c);
    }
  }
  checkCases(cases);
}

// Unreduced values feed the next formula; the rounded fat feeds only the fat mass.
TEST(Golden, ReducedAndUnreducedForms) {
  // The first two rows pin several results of one calculation together, so feeding a reduced value
  // into a later formula can show up as a changed last digit. The last two share one body at adc
  // 1000 and differ only in sex.
  checkCases({
      {{60, 165, 30, 550, 2},
       {{"waterPercent", "51.800000"}, {"fatPercent", "29.200000"}, {"boneMass", "2.500000"},
        {"musclePercent", "39.500000"}, {"subcutaneousFatPercent", "27.200000"},
        {"proteinPercent", "14.100000"}}},
      {{78.4, 168, 35, 420, 1},
       {{"waterPercent", "55.700000"}, {"fatPercent", "23.500000"}, {"boneMass", "2.900000"},
        {"subcutaneousFatPercent", "21.000000"}, {"proteinPercent", "16.500000"}}},
      {{60, 170, 30, 1000, 1}, {{"waterPercent", "54.000000"}, {"fatPercent", "26.700000"}}},
      {{60, 170, 30, 1000, 2}, {{"waterPercent", "48.100000"}, {"fatPercent", "34.300000"}}},
  });
}

TEST(Golden, ClampsReachedByOrdinaryBodies) {
  // The bone rows can be traced from the weight. At 220 kg the lower bound is 2%, 4.4 kg. At 15 kg
  // the upper bound is 15%, 2.25 kg, cut to 2.2. At 5 kg the upper bound is only 0.75 kg, and the
  // 1 kg floor wins over it. The two subcutaneous rows at the end use inputs whose fat the next
  // test pins at its limit of 50.
  checkCases({
      {{150, 155, 50, 500, 2}, {{"fatPercent", "50.000000"}, {"waterPercent", "26.900000"}}},
      {{45, 180, 25, 300, 1}, {{"waterPercent", "70.000000"}, {"fatPercent", "5.000000"}}},
      // bone: lower bound, upper bound (itself truncated), the 1 kg floor over the upper bound
      {{220, 150, 50, 1000, 1}, {{"boneMass", "4.400000"}, {"musclePercent", "75.000000"}}},
      {{15, 150, 10, 100, 2}, {{"boneMass", "2.200000"}}},
      {{5, 200, 10, 100, 2}, {{"boneMass", "1.000000"}, {"proteinPercent", "18.600000"}}},
      {{20, 110, 10, 900, 2}, {{"boneMass", "1.000000"}, {"musclePercent", "15.000000"}}},
      {{30, 120, 10, 600, 1},
       {{"proteinPercent", "10.000000"}, {"fatPercent", "28.100000"},
        {"waterPercent", "61.100000"}, {"boneMass", "1.000000"}, {"musclePercent", "15.600000"}}},
      {{20, 110, 7, 20, 1}, {{"proteinPercent", "50.000000"}}},
      {{60, 165, 30, 26, 2}, {{"proteinPercent", "50.000000"}}},
      {{70, 175, 30, 29, 1}, {{"subcutaneousFatPercent", "44.900000"}}},
      {{60, 165, 30, 25, 2}, {{"subcutaneousFatPercent", "45.400000"}}},
  });
}

// Where adc * k - m changes sign, and where bmi 0 makes the quotient infinite.
TEST(Golden, DivisorSignChangesAndZeroBmi) {
  struct Row {
    Inputs in;
    const char* water;
    const char* fat;
  };
  // Neighbouring adc values around each jump. For sex 1 water and fat flip together between 29 and
  // 30. For sex 2 fat flips between 25 and 26 but water only between 30 and 31, so from 26 to 30
  // both sit at their lower limits. The 0.5 kg rows have a bmi of 0.5 / 7.29 = 0.068, cut to 0,
  // and still end on the same limits.
  const Row rows[] = {
      {{70, 175, 30, 29, 1}, "20.000000", "50.000000"},
      {{70, 175, 30, 30, 1}, "70.000000", "5.000000"},
      {{60, 165, 30, 25, 2}, "20.000000", "50.000000"},
      {{60, 165, 30, 26, 2}, "20.000000", "5.000000"},
      {{60, 165, 30, 30, 2}, "20.000000", "5.000000"},
      {{60, 165, 30, 31, 2}, "70.000000", "5.000000"},
      {{0.5, 270, 30, 29, 1}, "20.000000", "50.000000"},
      {{0.5, 270, 30, 30, 1}, "70.000000", "5.000000"},
      {{0.5, 270, 30, 30, 2}, "20.000000", "5.000000"},
      {{0.5, 270, 30, 31, 2}, "70.000000", "5.000000"},
  };
  std::vector<GoldenCase> cases;
  for (const Row& row : rows) {
    cases.push_back({row.in, {{"waterPercent", row.water}, {"fatPercent", row.fat}}});
  }
  checkCases(cases);
}

TEST(Golden, VisceralFatMetabolicRateAndBodyAge) {
  // A null bmi, visceral level or body age is not checked; the rate is required in every row.
  struct Row {
    Inputs in;
    const char* bmi;
    const char* visceral;
    const char* rate;
    const char* bodyAge;
  };
  // The visceral level spans its limits 1 and 20, and the body age stays within ten years of the
  // age: 60 gives 50 for a light body and 70 for a heavy one. The metabolic rate has no floor at
  // zero, as -72, -150 and -196 show.
  const Row rows[] = {
      {{16, 100, 4, 500, 1}, "16.000000", "1", "0", "4"},
      {{16, 100, 4, 500, 2}, "16.000000", "1", "0", "4"},
      {{16, 100, 5, 500, 1}, "16.000000", "10", "810", "5"},
      {{16, 100, 5, 500, 2}, "16.000000", "5", "801", "5"},
      {{70, 170, 17, 500, 1}, "24.200000", "6", "1588", "17"},
      {{70, 170, 18, 500, 1}, "24.200000", "6", "1578", "19"},
      {{70, 170, 30, 500, 1}, "24.200000", "8", "1509", "31"},
      {{60, 165, 18, 500, 2}, "22.000000", "4", "1363", "18"},
      {{55, 165, 40, 500, 2}, "20.200000", "4", "1225", "38"},
      {{50, 170, 60, 500, 1}, "17.300000", "8", "1244", "50"},
      {{100, 170, 60, 500, 1}, "34.600000", "19", "1778", "70"},
      {{40, 180, 20, 500, 2}, "12.300000", "1", "1316", "13"},
      {{150, 170, 60, 500, 1}, "51.900000", "20", "2313", "70"},
      {{8, 60, 120, 1000, 2}, "22.200000", "19", "-72", "122"},
      {{5, 50, 120, 1000, 1}, "20.000000", "20", "-196", "110"},
      {{5, 50, 120, 1000, 2}, nullptr, nullptr, "-150", nullptr},
  };
  std::vector<GoldenCase> cases;
  for (const Row& row : rows) {
    GoldenCase c{row.in, {{"bmr", row.rate}}};
    if (row.bmi) c.expected.emplace_back("bmi", row.bmi);
    if (row.visceral) c.expected.emplace_back("visceralFatLevel", row.visceral);
    if (row.bodyAge) c.expected.emplace_back("bodyAge", row.bodyAge);
    cases.push_back(c);
  }
  checkCases(cases);
}

// Sex 2, height 170: standard weight 60, so the weight sets the deviation exactly.
TEST(Golden, ObesityLevelBoundaries) {
  struct Row {
    double weight;
    const char* level;
    // Below zero an exact tenth prints one tenth nearer to zero: 48.0 - 60 is -12 and its text is
    // -11.900000. Above zero 72.0 gives 12.000000.
    const char* difference;
  };
  // The edges lie at 10% and 20% of 60 kg, 6 and 12 kg either way, and a weight exactly on an edge
  // belongs to the level nearer to normal: 48.0 is 1, 54.0 and 66.0 are 2, 72.0 is 3. One tenth
  // further out changes the level.
  const Row rows[] = {
      {47.9, "0", "-12.000000"}, {48.0, "1", "-11.900000"}, {53.9, "1", "-6.000000"},
      {54.0, "2", "-5.900000"},  {59.9, "2", "0.000000"},   {66.0, "2", "6.000000"},
      {66.1, "3", "6.100000"},   {72.0, "3", "12.000000"},  {72.1, "4", "12.100000"},
  };
  std::vector<GoldenCase> cases;
  for (const Row& row : rows) {
    cases.push_back({{row.weight, 170, 30, 500, 2},
                     {{"standardWeight", "60.000000"},
                      {"obesityLevel", row.level},
                      {"weightDifference", row.difference}}});
  }
  checkCases(cases);
}

TEST(Golden, StandardWeightAndMasses) {
  struct Row {
    Inputs in;
    const char* percents[3];  // fat, muscle, protein
    const char* masses[6];    // standard, difference, fat, lean, muscle, protein
    const char* level;
  };
  // In these rows each mass is its percentage of the weight to the nearest tenth (20.5% of 70 is
  // 14.35, so 14.4), and the lean mass is the weight less that fat mass, 55.6. The short bodies at
  // the end bring the standard weight to zero, which gives level 4, and below zero, which gives
  // level 0 although the difference is positive: 10 - (-0.6) = 10.6.
  const Row rows[] = {
      {{70, 170, 30, 500, 1}, {"20.500000", "50.700000", "17.000000"},
       {"63.000000", "7.000000", "14.400000", "55.600000", "35.500000", "11.900000"}, "3"},
      {{43, 160, 30, 500, 1}, {"5.000000", "39.600000", "19.900000"},
       {"56.000000", "-12.900000", "2.200000", "40.800000", "17.000000", "8.600000"}, "0"},
      {{46.5, 160, 30, 500, 1}, {"5.400000", "40.600000", "20.300000"},
       {"56.000000", "-9.400000", "2.500000", "44.000000", "18.900000", "9.400000"}, "1"},
      {{16, 100, 4, 500, 1}, {"5.000000", "5.000000", "10.000000"},
       {"14.000000", "2.000000", "0.800000", "15.200000", "0.800000", "1.600000"}, "3"},
      {{16, 100, 4, 500, 2}, {"5.000000", "5.000000", "10.000000"},
       {"18.000000", "-1.900000", "0.800000", "15.200000", "0.800000", "1.600000"}, "1"},
      {{10, 80, 30, 500, 1}, {"5.000000", "15.000000", "19.900000"},
       {"0.000000", "10.000000", "0.500000", "9.500000", "1.500000", "2.000000"}, "4"},
      {{10, 70, 30, 500, 2}, {"23.500000", "15.000000", "15.200000"},
       {"0.000000", "10.000000", "2.400000", "7.600000", "1.500000", "1.500000"}, "4"},
      {{10, 79, 30, 500, 1}, {"5.000000", "15.000000", "19.900000"},
       {"-0.600000", "10.600000", "0.500000", "9.500000", "1.500000", "2.000000"}, "0"},
      {{10, 69, 30, 500, 2}, {"25.100000", "15.000000", "14.900000"},
       {"-0.500000", "10.500000", "2.500000", "7.500000", "1.500000", "1.500000"}, "0"},
      {{10, 1, 30, 500, 1}, {"50.000000", "15.000000", "19.500000"},
       {"-55.200000", "65.200000", "5.000000", "5.000000", "1.500000", "2.000000"}, "0"},
  };
  // The names are matched to the texts by position, so both lists must keep the order of percents
  // and masses in Row.
  const char* percentFields[] = {"fatPercent", "musclePercent", "proteinPercent"};
  const char* massFields[] = {"standardWeight", "weightDifference", "fatMass",
                              "leanBodyMass",   "muscleMass",       "proteinMass"};
  std::vector<GoldenCase> cases;
  for (const Row& row : rows) {
    GoldenCase c{row.in, {{"obesityLevel", row.level}}};
    for (int i = 0; i < 3; ++i) c.expected.emplace_back(percentFields[i], row.percents[i]);
    for (int i = 0; i < 6; ++i) c.expected.emplace_back(massFields[i], row.masses[i]);
    cases.push_back(c);
  }
  checkCases(cases);
}

// A difference just below zero reduces to 0 and prints without a minus sign.
TEST(Golden, NegativeAndZeroTexts) {
  // The standard weight here is 70 kg, following the 0.7 kg per cm between the rows for 170 cm
  // (63) and 175 cm (66.5). The differences are then -0.06, which becomes 0, and -0.16, which
  // becomes -0.1. The third row is exactly 30 - 36 = -6 and prints as -5.9.
  checkCases({
      {{69.94, 180, 30, 500, 1}, {{"weightDifference", "0.000000"}}},
      {{69.84, 180, 30, 500, 1}, {{"weightDifference", "-0.100000"}}},
      {{30, 130, 7, 500, 2}, {{"weightDifference", "-5.900000"}}},
  });
}

// clang-format on
}  // namespace
}  // namespace corvane::test
