// SPDX-License-Identifier: MIT
// fields.cpp - what each result is: name, unit, scale, reduction, sign, ages and meaning.
#include "model/fields.h"

#include <limits>

#include "model/age_bands.h"

namespace corvane {
namespace {
constexpr Reduction truncated = Reduction::truncated;
constexpr Reduction rounded = Reduction::rounded;
constexpr Reduction whole = Reduction::whole;
constexpr int always = 1;
// A range that follows the measurement, or has no bound.
constexpr double none = std::numeric_limits<double>::quiet_NaN();
}  // namespace

// One result a entry, as in the record. Ranges are those of valid inputs. Truncated means cut
// toward zero to one decimal; rounded means 0.5 added to the tenfold value before cutting, so
// negative values move toward zero.
const ResultInfo kResults[kResultCount] = {
    {"bmi", "kg/m2", 10, truncated, false, always, "", "Body-mass index",
     "weight divided by the square of the height in metres", "0 to 2200000", 0, 2200000},
    {"boneMass", "kg", 10, truncated, false, fixed::boneFrom, "1", "Bone mass",
     "mass of the skeleton", "2 % to 15 % of the weight, never below 1", none, none},
    {"musclePercent", "%", 10, truncated, false, fixed::boneFrom, "5", "Muscle",
     "muscle, in percent of the weight", "15 to 75", 15, 75},
    {"waterPercent", "%", 10, truncated, false, fixed::waterFrom, "60", "Body water",
     "body water, in percent of the weight", "20 to 70", 20, 70},
    {"fatPercent", "%", 10, rounded, false, fixed::boneFrom, "5", "Body fat",
     "body fat, in percent of the weight", "5 to 50", 5, 50},
    {"subcutaneousFatPercent", "%", 10, truncated, false, fixed::waterFrom, "10",
     "Subcutaneous fat", "fat under the skin, in percent of the weight",
     "10 to 44.9 (male), 10 to 45.4 (female)", none, none},
    {"proteinPercent", "%", 10, truncated, false, fixed::waterFrom, "10", "Protein",
     "protein, in percent of the weight", "10 to 50", 10, 50},
    {"visceralFatLevel", "", 1, whole, false, fixed::waterFrom, "1", "Visceral fat level",
     "level of the fat around the organs", "1 to 20", 1, 20},
    {"bmr", "kcal/day", 1, whole, true, fixed::waterFrom, "0", "Basal metabolic rate",
     "energy used at rest in one day", "no bounds; negative for some extreme bodies", none,
     none},
    {"bodyAge", "years", 1, whole, false, fixed::bodyAgeFrom, "the age", "Body age",
     "the age the body composition corresponds to", "the age - 10 to the age + 10", none,
     none},
    {"standardWeight", "kg", 10, rounded, true, always, "", "Standard weight",
     "reference weight for the height and sex",
     "-55.2 to 133; 0 or below for very small heights", -55.2, 133},
    {"weightDifference", "kg", 10, rounded, true, always, "", "Weight difference",
     "weight minus the standard weight", "-133 to 275.2", -133, 275.2},
    {"fatMass", "kg", 10, rounded, false, always, "", "Fat mass",
     "weight times the shown body fat percentage", "0 to 110", 0, 110},
    {"leanBodyMass", "kg", 10, rounded, false, always, "", "Lean body mass",
     "weight minus the fat mass", "0 to 209", 0, 209},
    {"muscleMass", "kg", 10, rounded, false, always, "", "Muscle mass",
     "weight times the shown muscle percentage", "0 to 165", 0, 165},
    {"proteinMass", "kg", 10, rounded, false, always, "", "Protein mass",
     "weight times the shown protein percentage", "0 to 110", 0, 110},
};

}  // namespace corvane
