// SPDX-License-Identifier: MIT
// results.cpp - the facts about each result, written once.
#include "results.h"

#include <clocale>

namespace corvane::cli {

// Ranges are those of valid inputs. Truncated means cut toward zero to one decimal; rounded
// means 0.5 added to the tenfold value before cutting, so negative values move toward zero.
const std::array<ResultField, 16> kResultFields = {{
    {"bmi", &BodyfatResults::bmi, "Body-mass index", "kg/m2",
     "weight divided by the square of the height in metres", "0 to 2200000", Reduction::truncated,
     1, ""},
    {"boneMass", &BodyfatResults::boneMass, "Bone mass", "kg", "mass of the skeleton",
     "2 % to 15 % of the weight, never below 1", Reduction::truncated, 10, "1"},
    {"musclePercent", &BodyfatResults::musclePercent, "Muscle", "%",
     "muscle, in percent of the weight", "15 to 75", Reduction::truncated, 10, "5"},
    {"waterPercent", &BodyfatResults::waterPercent, "Body water", "%",
     "body water, in percent of the weight", "20 to 70", Reduction::truncated, 5, "60"},
    {"fatPercent", &BodyfatResults::fatPercent, "Body fat", "%",
     "body fat, in percent of the weight", "5 to 50", Reduction::rounded, 10, "5"},
    {"subcutaneousFatPercent", &BodyfatResults::subcutaneousFatPercent, "Subcutaneous fat", "%",
     "fat under the skin, in percent of the weight", "10 to 44.9 (male), 10 to 45.4 (female)",
     Reduction::truncated, 5, "10"},
    {"proteinPercent", &BodyfatResults::proteinPercent, "Protein", "%",
     "protein, in percent of the weight", "10 to 50", Reduction::truncated, 5, "10"},
    {"visceralFatLevel", &BodyfatResults::visceralFatLevel, "Visceral fat level", "",
     "level of the fat around the organs", "1 to 20", Reduction::whole, 5, "1"},
    {"bmr", &BodyfatResults::bmr, "Basal metabolic rate", "kcal/day",
     "energy used at rest in one day", "no bounds; negative for some extreme bodies",
     Reduction::whole, 5, "0"},
    {"bodyAge", &BodyfatResults::bodyAge, "Body age", "years",
     "the age the body composition corresponds to", "the age - 10 to the age + 10",
     Reduction::whole, 18, "the age"},
    {"standardWeight", &BodyfatResults::standardWeight, "Standard weight", "kg",
     "reference weight for the height and sex", "-55.2 to 133; 0 or below for very small heights",
     Reduction::rounded, 1, ""},
    {"weightDifference", &BodyfatResults::weightDifference, "Weight difference", "kg",
     "weight minus the standard weight", "-133 to 275.2", Reduction::rounded, 1, ""},
    {"fatMass", &BodyfatResults::fatMass, "Fat mass", "kg",
     "weight times the shown body fat percentage", "0 to 110", Reduction::rounded, 1, ""},
    {"leanBodyMass", &BodyfatResults::leanBodyMass, "Lean body mass", "kg",
     "weight minus the fat mass", "0 to 209", Reduction::rounded, 1, ""},
    {"muscleMass", &BodyfatResults::muscleMass, "Muscle mass", "kg",
     "weight times the shown muscle percentage", "0 to 165", Reduction::rounded, 1, ""},
    {"proteinMass", &BodyfatResults::proteinMass, "Protein mass", "kg",
     "weight times the shown protein percentage", "0 to 110", Reduction::rounded, 1, ""},
}};

const std::array<ObesityBand, 5> kObesityBands = {{
    {0, "d < -20", "more than 20 % below the standard weight"},
    {1, "-20 <= d < -10", "10 to 20 % below the standard weight"},
    {2, "-10 <= d <= 10", "within 10 % of the standard weight"},
    {3, "10 < d <= 20", "10 to 20 % above the standard weight"},
    {4, "d > 20", "more than 20 % above the standard weight (also a standard weight of 0)"},
}};

const char* const kObesityMeaning =
    "class of the deviation d of the weight from the standard weight, in percent of it";
const char* const kObesityRange = "0 to 4";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string libraryDecimalSeparator() {
  // Read once, on the main thread, after the locale is set and before any worker starts.
  const char* point = std::localeconv()->decimal_point;
  return point && *point ? point : ".";
}

const ResultField* findResultField(std::string_view name) {
  for (const ResultField& field : kResultFields) {
    if (equalsIgnoringCase(field.name, name)) return &field;
  }
  return nullptr;
}

std::string_view shortFixedText(std::string_view text) {
  if (text.size() > 5 && text.substr(text.size() - 5) == "00000") text.remove_suffix(5);
  return text;
}

const char* reductionText(Reduction reduction) {
  switch (reduction) {
    case Reduction::truncated:
      return "truncated to one decimal";
    case Reduction::rounded:
      return "rounded to one decimal";
    case Reduction::whole:
      return "a whole number";
  }
  return "";
}

}  // namespace corvane::cli
