// SPDX-License-Identifier: MIT
// model_lanes.h - the model of src/model/ for kLanes rows at once: in every lane the same IEEE
// operations in the same order, so each lane's results are the scalar model's to the bit.
//
// The formulas follow src/model/ function by function, one operation per statement; a clamp
// `if (raw < lower) raw = lower;` is raiseTo(raw, lower), and lowerTo the other way. Where
// the scalar model branches on sex or on an age band, both sides are computed in every lane
// and a per-lane choice keeps the one the scalar model takes; the other side's operations
// change nothing. The quotients the scalar model reads from tables (height / 100, count / 10,
// 3088 / age) are divisions here, the operations the tables were made with: a gather of
// kLanes entries costs more than the division on the processors measured.
#ifndef CORVANE_BATCH_MODEL_LANES_H
#define CORVANE_BATCH_MODEL_LANES_H

#include "batch/lanes.h"
#include "model/age_bands.h"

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
  raw = raiseTo(raw, lower);
  const Real upper = w * 0.15;
  raw = lowerTo(raw, upper);
  raw = raiseTo(raw, 1);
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
  raw = lowerTo(raw, 75);
  raw = raiseTo(raw, 15);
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
  raw = raiseTo(raw, 20);
  raw = lowerTo(raw, 70);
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
  const Real ageTerm = b.age * where(younger, pick(sex, 1.8, 0.485), pick(sex, 0.067, 0.046));
  Real raw = where(younger, common - ageTerm, common + ageTerm);
  raw = raw + where(younger, pick(sex, 67.04, 49.1), pick(sex, 36.79, 41.5));
  raw = lowerTo(raw, 50);
  raw = raiseTo(raw, 5);
  return raw;
}

inline Real subcutaneousFatPercent(Real fat, const Sexes& sex) {
  Real raw = fat * pick(sex, 0.898, 0.876);
  raw = where(sex.male, raw, raw + 1.66);
  raw = raiseTo(raw, 10);
  return raw;
}

inline Real proteinPercent(Real fat, Real water, Real bone, Real weight, const Sexes& sex) {
  const Real boneRatio = bone / weight;
  Real t = 100 - fat;
  t = t - water;
  t = t - boneRatio;
  Real raw = t * pick(sex, 0.8, 0.75);
  raw = raiseTo(raw, 10);
  raw = lowerTo(raw, 50);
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
  estimate = raiseTo(estimate, lower);
  estimate = lowerTo(estimate, upper);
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

// evaluateShownValues, lane by lane, in four stages that a batch runs over several groups
// in turn: each stage's chain of operations is a fraction as long, so the processor overlaps the
// groups (one group's whole chain fills its window before the first results are known). The
// fixed values of the young bands (model/age_bands.h) are chosen where the scalar model skips
// a formula.

// Each stage is inlined into the loop over a block's groups: a call would spill every vector
// register and clear the upper halves (vzeroupper) once a group.
#define CORVANE_BATCH_STAGE inline __attribute__((always_inline))

// The height in metres and the bmi.
struct BodyIndex {
  Real metres;
  TenthsLanes bmi;
  Real bmiValue;
};

CORVANE_BATCH_STAGE BodyIndex bodyIndex(const Body& b) {
  BodyIndex x;
  x.metres = heightMetres(b.height);
  x.bmi = bodyMassIndex(b.weight, x.metres);
  x.bmiValue = x.bmi.value();
  return x;
}

// The values that come from the inputs and the bmi, clamped and unreduced.
struct Formulas {
  Real bone, muscle, water, fat, visceral, rate, age;
};

CORVANE_BATCH_STAGE Formulas formulas(const Body& b, const BodyIndex& x) {
  const Mask fromBone = b.age >= fixed::boneFrom;
  const Mask fromWater = b.age >= fixed::waterFrom;
  const Mask fromBodyAge = b.age >= fixed::bodyAgeFrom;
  Formulas f;
  f.bone = where(fromBone, boneMass(b, x.metres), splat(fixed::bone));
  f.muscle = where(fromBone, musclePercent(b, x.metres), splat(fixed::muscle));
  f.water = where(fromWater, waterPercent(b, x.bmiValue), splat(fixed::water));
  f.fat = where(fromBone, fatPercent(b, x.bmiValue), splat(fixed::fat));
  f.visceral = where(fromWater, visceralFatLevel(b, x.metres), splat(fixed::visceralFat));
  f.rate = where(fromWater, basalMetabolicRate(b, x.metres), splat(fixed::metabolicRate));
  f.age = where(fromBodyAge, bodyAge(x.bmiValue, b), b.age);
  return f;
}

// The values that come from those: the other percentages, and the reductions the masses use.
struct Percentages {
  Real subcutaneousFat, protein;
  TenthsLanes fatShown, muscleShown, proteinShown, standard, fatMass;
  Real difference, deviation;
};

CORVANE_BATCH_STAGE Percentages percentages(const Body& b, const Formulas& f) {
  const Mask fromWater = b.age >= fixed::waterFrom;
  Percentages p;
  p.subcutaneousFat =
      where(fromWater, subcutaneousFatPercent(f.fat, b.sex), splat(fixed::subcutaneousFat));
  p.protein = where(fromWater, proteinPercent(f.fat, f.water, f.bone, b.weight, b.sex),
                    splat(fixed::protein));
  p.fatShown = roundToTenth(f.fat);
  p.muscleShown = truncateToTenth(f.muscle);
  p.proteinShown = truncateToTenth(p.protein);
  p.standard = standardWeight(b);
  const Real standardValue = p.standard.value();
  p.difference = b.weight - standardValue;
  p.deviation = p.difference / standardValue;
  p.deviation = p.deviation * 100;
#if defined(CORVANE_BATCH_MUTANT_FAT_MASS)
  p.fatMass = mutantFatMass(b.weight, p.fatShown);
#else
  p.fatMass = massFromPercent(b.weight, p.fatShown);
#endif
  return p;
}

// The last masses, and every value reduced.
CORVANE_BATCH_STAGE ShownLanes shownValues(const Body& b, const BodyIndex& x, const Formulas& f,
                                           const Percentages& p) {
  const Real lean = b.weight - p.fatMass.value();
  ShownLanes shown;
  shown.count[0] = x.bmi.count;
  shown.count[1] = truncateToTenth(f.bone).count;
  shown.count[2] = p.muscleShown.count;
  shown.count[3] = truncateToTenth(f.water).count;
  shown.count[4] = p.fatShown.count;
  shown.count[5] = truncateToTenth(p.subcutaneousFat).count;
  shown.count[6] = p.proteinShown.count;
  shown.count[7] = f.visceral;
  shown.count[8] = f.rate;
  shown.count[9] = f.age;
  shown.count[10] = p.standard.count;
  shown.count[11] = roundToTenth(p.difference).count;
  shown.count[12] = p.fatMass.count;
  shown.count[13] = roundToTenth(lean).count;
  shown.count[14] = massFromPercent(b.weight, p.muscleShown).count;
  shown.count[15] = massFromPercent(b.weight, p.proteinShown).count;
  shown.obesityLevel = obesityLevel(p.deviation);
  return shown;
}

}  // namespace
}  // namespace batch
}  // namespace corvane

#endif  // CORVANE_BATCH_MODEL_LANES_H
