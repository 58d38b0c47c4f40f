// SPDX-License-Identifier: MIT
// record_fields.cpp - field access by name for the test tables.
#include "record_fields.h"

#include <sstream>
#include <stdexcept>

namespace corvane::test {

// Maps names to members of BodyfatResults, so tests can read a field by name and print whole
// records. The sixteen text fields go through this table, while the six numeric ones are matched
// by name in fieldText, which describe calls for them. The array size must equal the number of
// entries: a shorter list still compiles but leaves null names that the lookups would read.
const std::array<TextField, 16> kTextFields = {{
    {"bmi", &BodyfatResults::bmi},
    {"boneMass", &BodyfatResults::boneMass},
    {"musclePercent", &BodyfatResults::musclePercent},
    {"waterPercent", &BodyfatResults::waterPercent},
    {"fatPercent", &BodyfatResults::fatPercent},
    {"subcutaneousFatPercent", &BodyfatResults::subcutaneousFatPercent},
    {"proteinPercent", &BodyfatResults::proteinPercent},
    {"visceralFatLevel", &BodyfatResults::visceralFatLevel},
    {"bmr", &BodyfatResults::bmr},
    {"bodyAge", &BodyfatResults::bodyAge},
    {"standardWeight", &BodyfatResults::standardWeight},
    {"weightDifference", &BodyfatResults::weightDifference},
    {"fatMass", &BodyfatResults::fatMass},
    {"leanBodyMass", &BodyfatResults::leanBodyMass},
    {"muscleMass", &BodyfatResults::muscleMass},
    {"proteinMass", &BodyfatResults::proteinMass},
}};

// Text fields come back exactly as stored; numeric ones are formatted by the stream.
std::string fieldText(const BodyfatResults& r, const std::string& name) {
  for (const TextField& f : kTextFields) {
    if (name == f.name) return r.*f.member;
  }
  std::ostringstream out;
  if (name == "obesityLevel") {
    out << r.obesityLevel;
  } else if (name == "weight") {
    out << r.weight;
  } else if (name == "height") {
    out << r.height;
  } else if (name == "age") {
    out << r.age;
  } else if (name == "adc") {
    out << r.adc;
  } else if (name == "sex") {
    out << r.sex;
  } else {
    // A misspelt name in a test table throws instead of passing as an empty text.
    throw std::invalid_argument("no field " + name);
  }
  return out.str();
}

std::string describe(const BodyfatResults& r) {
  std::string out;
  // The .* operator binds tighter than +, so the member is read before the strings are joined.
  for (const TextField& f : kTextFields) out += std::string(f.name) + "=\"" + r.*f.member + "\"\n";
  // Each name here needs its branch in fieldText, or describe throws.
  for (const char* name : {"obesityLevel", "weight", "height", "age", "adc", "sex"}) {
    out += std::string(name) + "=" + fieldText(r, name) + "\n";
  }
  return out;
}

std::string describe(const Inputs& in) {
  std::ostringstream out;
  // Seventeen significant digits identify a double exactly, so a failing random weight can be
  // typed back in unchanged.
  out.precision(17);
  out << "(weight " << in.weight << ", height " << in.height << ", age " << in.age << ", adc "
      << in.adc << ", sex " << in.sex << ")";
  return out.str();
}

}  // namespace corvane::test
