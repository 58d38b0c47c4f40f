// SPDX-License-Identifier: MIT
// model_lanes.h - the model of src/model/ for kLanes rows at once: in every lane the same IEEE
// operations in the same order, so each lane's results are the scalar model's to the bit.
//
// The formulas follow src/model/ function by function, one operation per statement. Where
// the scalar model branches on sex or on an age band, both sides are computed in every lane
// and a per-lane choice keeps the one the scalar model takes; the other side's operations
// change nothing. The quotients the scalar model reads from tables (height / 100, count / 10,
// 3088 / age) are divisions here, the operations the tables were made with: a gather of
// kLanes entries costs more than the division on the processors measured.
#ifndef CORVANE_BATCH_MODEL_LANES_H
#define CORVANE_BATCH_MODEL_LANES_H

#include "batch/lanes.h"

namespace corvane {
namespace batch {
namespace {

// One group's accepted inputs, each converted exactly to double.
struct Body {
  Real weight;
  Real height;  // centimetres
  Real age;
  Real adc;
  Sexes sex;
};

// A reduced value: the 32-bit count of tenths the reduction passed through, held as the
// double it converts to. Where the count is 0 from a negative value above -1, count is -0;
// no count that value() is taken of can be: those are never negative.
struct TenthsLanes {
  Real count;

  Real value() const {
    Real v = count;
    v = v / 10;
    return v;
  }
};

inline TenthsLanes truncateToTenth(Real x) {
  const Real scaled = x * 10;
  return TenthsLanes{truncate(scaled)};
}

inline TenthsLanes roundToTenth(Real x) {
  Real scaled = x * 10;
  scaled = scaled + 0.5;
  return TenthsLanes{truncate(scaled)};
}

// 0.5 added on its own, then cut toward zero; a whole number as a double.
inline Real roundHalfTowardZero(Real sum) {
  sum = sum + 0.5;
  return truncate(sum);
}

inline Real heightMetres(Real height) {
  Real metres = height;
  metres = metres / 100;
  return metres;
}

inline TenthsLanes bodyMassIndex(Real weight, Real metres) {
  const Real square = metres * metres;
  const Real index = weight / square;
  return truncateToTenth(index);
}

inline Real boneMass(const Body& b, Real metres) {
  const Real a = b.adc;
  const Real w = b.weight;
  Real male = a * 0.00055;
  male = 2 - male;
  male = male * metres;
  const Real maleWeightTerm = w * 0.015;
  male = male + maleWeightTerm;
  const Real ageTerm = b.age * 0.035;
  Real maleYounger = male + ageTerm;
  maleYounger = maleYounger - 1.79;
  const Real maleOlder = male - 1.15;

  Real female = a * 0.00284;
  female = 4.99 - female;
  female = female * metres;
  Real femaleWeightTerm = a * 0.000022;
  femaleWeightTerm = femaleWeightTerm * w;
  female = female + femaleWeightTerm;
  const Real impedanceTerm = a * 0.0012;
  female = female + impedanceTerm;
  female = female - 4.45;

  Real raw = where(b.sex.male, where(b.age < 15, maleYounger, maleOlder), female);
  const Real lower = w * 0.02;
  raw = where(raw < lower, lower, raw);
  const Real upper = w * 0.15;
  raw = where(raw > upper, upper, raw);
  raw = where(raw < 1, splat(1), raw);
  return raw;
}

inline Real musclePercent(const Body& b, Real metres) {
  const Real a = b.adc;
  const Sexes& sex = b.sex;
  const Mask younger = b.age < 16;
  Real t = a * pick(sex, 0.031, 0.032);
  t = pick(sex, 49.64, 55.76) - t;
  t = t * metres;
  Real weightTerm = a * pick(sex, 0.0001262, 0.0001555);
  weightTerm = weightTerm + pick(sex, 0.2196, 0.0448);
  weightTerm = weightTerm * b.weight;
  t = t + weightTerm;
  // Both sexes add a product of the adc here; only its coefficient differs.
  const Real impedanceCoefficient =
      where(sex.male, splat(0.018), where(younger, splat(0.0225), splat(0.026)));
  const Real impedanceTerm = a * impedanceCoefficient;
  t = t + impedanceTerm;
  const Real ageTerm = b.age * 0.52;
  Real maleYounger = t + ageTerm;
  maleYounger = maleYounger - 46.5;
  const Real maleOlder = t - 36.12;
  const Real female = t - where(younger, splat(44.41), splat(45.51));
  Real raw = where(sex.male, where(younger, maleYounger, maleOlder), female);
  raw = where(raw > 75, splat(75), raw);
  raw = where(raw < 15, splat(15), raw);
  return raw;
}

inline Real waterPercent(const Body& b, Real bmi) {
  const Real a = b.adc;
  const Sexes& sex = b.sex;
  Real divisor = a * pick(sex, 2.688, 2.467);
  divisor = divisor - pick(sex, 78.28, 75.37);
  divisor = divisor * bmi;
  Real raw = 1000000 / divisor;
  const Real impedanceTerm = pick(sex, 10058, 14215) / a;
  raw = raw - impedanceTerm;
  const Real ageTerm = b.age * pick(sex, 0.05, 0.034);
  raw = raw - ageTerm;
  raw = raw + pick(sex, 47.1, 43.2);
  raw = where(raw < 20, splat(20), raw);
  raw = where(raw > 70, splat(70), raw);
  return raw;
}

inline Real fatPercent(const Body& b, Real bmi) {
  const Real a = b.adc;
  const Sexes& sex = b.sex;
  Real common = pick(sex, 13176, 18911) / a;
  Real divisor = a * pick(sex, 1.966, 1.803);
  divisor = divisor - pick(sex, 58.46, 45.22);
  divisor = divisor * bmi;
  const Real impedanceTerm = 1000000 / divisor;
  common = common - impedanceTerm;
  const Mask younger = b.age < 15;
  const Real ageTerm =
      b.age * where(younger, pick(sex, 1.8, 0.485), pick(sex, 0.067, 0.046));
  Real raw = where(younger, common - ageTerm, common + ageTerm);
  raw = raw + where(younger, pick(sex, 67.04, 49.1), pick(sex, 36.79, 41.5));
  raw = where(raw > 50, splat(50), raw);
  raw = where(raw < 5, splat(5), raw);
  return raw;
}

inline Real subcutaneousFatPercent(Real fat, const Sexes& sex) {
  Real raw = fat * pick(sex, 0.898, 0.876);
  raw = where(sex.male, raw, raw + 1.66);
  raw = where(raw < 10, splat(10), raw);
  return raw;
}

inline Real proteinPercent(Real fat, Real water, Real bone, Real weight, const Sexes& sex) {
  const Real boneRatio = bone / weight;
  Real t = 100 - fat;
  t = t - water;
  t = t - boneRatio;
  Real raw = t * pick(sex, 0.8, 0.75);
  raw = where(raw < 10, splat(10), raw);
  raw = where(raw > 50, splat(50), raw);
  return raw;
}

inline Real visceralFatLevel(const Body& b, Real metres) {
  const Sexes& sex = b.sex;
  Real sum = b.weight * pick(sex, 0.224, 0.183);
  const Real heightTerm = metres * pick(sex, 25.58, 15.34);
  sum = sum - heightTerm;
  const Real ageTerm = b.age * pick(sex, 0.151, 0.063);
  sum = sum + ageTerm;
  const Real impedanceTerm = b.adc * 0.005;
  sum = sum + impedanceTerm;
  sum = sum + pick(sex, 29, 14.2);
  Real level = roundHalfTowardZero(sum);
  level = where(level < 1, splat(1), where(level > 20, splat(20), level));
  return level;
}

inline Real basalMetabolicRate(const Body& b, Real metres) {
  const Real a = b.adc;
  const Sexes& sex = b.sex;
  Real heightFactor = a * pick(sex, 0.88, 0.989);
  heightFactor = pick(sex, 1350, 1459) - heightFactor;
  Real weightFactor = a * pick(sex, 0.0015, 0.00307);
  weightFactor = weightFactor + pick(sex, 9.937, 7.194);
  Real sum = heightFactor * metres;
  const Real weightTerm = weightFactor * b.weight;
  sum = sum + weightTerm;
  const Real ageTerm = pick(sex, 3088, 3105) / b.age;
  sum = sum + ageTerm;
  const Real impedanceTerm = a * pick(sex, 0.748, 0.923);
  sum = sum + impedanceTerm;
  sum = sum - pick(sex, 1263, 1386);
  return roundHalfTowardZero(sum);
}

inline Real bodyAge(Real bmi, const Body& b) {
  const Real reference = pick(b.sex, 22, 21.2);
  const Real difference = bmi - reference;
  const Real slope = where(reference > bmi, splat(0.04), splat(0.02));
  Real estimate = difference * slope;
  estimate = estimate + 1;
  estimate = estimate * b.age;
  // age - 10 and age + 10 are whole numbers, exact as doubles.
  const Real lower = b.age - 10;
  const Real upper = b.age + 10;
  estimate = where(lower > estimate, lower, estimate);
  estimate = where(upper < estimate, upper, estimate);
  return roundHalfTowardZero(estimate);
}

inline TenthsLanes standardWeight(const Body& b) {
  // An integer subtraction in the scalar model; exact in doubles as well.
  const Real aboveBase = b.height - pick(b.sex, 80, 70);
  Real raw = aboveBase * pick(b.sex, 0.7, 0.6);
  return roundToTenth(raw);
}

inline TenthsLanes massFromPercent(Real weight, TenthsLanes percent) {
  Real mass = weight * percent.value();
  mass = mass / 100;
  return roundToTenth(mass);
}

#if defined(CORVANE_BATCH_MUTANT_FAT_MASS)
// Only in a test's build: the fat mass with x * 0.01 for x / 100, one ulp off in some rows,
// which the hard set of tests/batch must catch.
inline TenthsLanes mutantFatMass(Real weight, TenthsLanes percent) {
  Real mass = weight * percent.value();
  mass = mass * 0.01;
  return roundToTenth(mass);
}
#endif

// The five bands of the scalar model counted as the comparisons that fail: a NaN fails them
// all and gets class 4, as it falls through every band there.
inline Whole obesityLevel(Real d) {
  const Mask notBelow20 = ~(d < -20);
  const Mask notBelow10 = ~(d < -10);
  const Mask notWithin10 = ~(d <= 10);
  const Mask notWithin20 = ~(d <= 20);
  const Mask minusLevel = notBelow20 + notBelow10 + notWithin10 + notWithin20;
  return narrowMask(-minusLevel);
}

// Every shown value of a group, as counts in the record's order (whole numbers as doubles,
// some of them -0), and the obesity level.
struct ShownLanes {
  Real count[16];
  Whole obesityLevel;
};

// evaluateShownValues, lane by lane: the fixed values of the young bands are chosen where the
// scalar model skips a formula.
__attribute__((always_inline)) inline ShownLanes evaluateShownLanes(const Body& b) {
  const Real metres = heightMetres(b.height);
  const TenthsLanes bmi = bodyMassIndex(b.weight, metres);
  const Real bmiValue = bmi.value();

  const Mask fromBone = b.age >= 10;  // bone, muscle and fat
  const Mask fromWater = b.age >= 5;  // water, subcutaneous fat, protein, visceral fat, rate
  const Mask fromBodyAge = b.age >= 18;
  const Real bone = where(fromBone, boneMass(b, metres), splat(1));
  const Real muscle = where(fromBone, musclePercent(b, metres), splat(5));
  const Real water = where(fromWater, waterPercent(b, bmiValue), splat(60));
  const Real fat = where(fromBone, fatPercent(b, bmiValue), splat(5));
  const Real subcutaneousFat =
      where(fromWater, subcutaneousFatPercent(fat, b.sex), splat(10));
  const Real protein =
      where(fromWater, proteinPercent(fat, water, bone, b.weight, b.sex), splat(10));
  const Real visceral = where(fromWater, visceralFatLevel(b, metres), splat(1));
  const Real rate = where(fromWater, basalMetabolicRate(b, metres), splat(0));
  const Real age = where(fromBodyAge, bodyAge(bmiValue, b), b.age);

  const TenthsLanes fatShown = roundToTenth(fat);
  const TenthsLanes muscleShown = truncateToTenth(muscle);
  const TenthsLanes proteinShown = truncateToTenth(protein);

  const TenthsLanes standard = standardWeight(b);
  const Real standardValue = standard.value();
  const Real difference = b.weight - standardValue;
  Real deviation = difference / standardValue;
  deviation = deviation * 100;
#if defined(CORVANE_BATCH_MUTANT_FAT_MASS)
  const TenthsLanes fatMass = mutantFatMass(b.weight, fatShown);
#else
  const TenthsLanes fatMass = massFromPercent(b.weight, fatShown);
#endif
  const Real lean = b.weight - fatMass.value();

  ShownLanes shown;
  shown.count[0] = bmi.count;
  shown.count[1] = truncateToTenth(bone).count;
  shown.count[2] = muscleShown.count;
  shown.count[3] = truncateToTenth(water).count;
  shown.count[4] = fatShown.count;
  shown.count[5] = truncateToTenth(subcutaneousFat).count;
  shown.count[6] = proteinShown.count;
  shown.count[7] = visceral;
  shown.count[8] = rate;
  shown.count[9] = age;
  shown.count[10] = standard.count;
  shown.count[11] = roundToTenth(difference).count;
  shown.count[12] = fatMass.count;
  shown.count[13] = roundToTenth(lean).count;
  shown.count[14] = massFromPercent(b.weight, muscleShown).count;
  shown.count[15] = massFromPercent(b.weight, proteinShown).count;
  shown.obesityLevel = obesityLevel(deviation);
  return shown;
}

}  // namespace
}  // namespace batch
}  // namespace corvane

#endif  // CORVANE_BATCH_MODEL_LANES_H
