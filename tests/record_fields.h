// SPDX-License-Identifier: MIT
// record_fields.h - the record's fields by name, for tables and failure messages.
#ifndef CORVANE_TESTS_RECORD_FIELDS_H
#define CORVANE_TESTS_RECORD_FIELDS_H

#include <corvane.h>

#include <array>
#include <string>

namespace corvane::test {

struct TextField {
  const char* name;
  std::string BodyfatResults::*member;
};

extern const std::array<TextField, 16> kTextFields;

// The text of the field called name ("bmi", "fatPercent", ...), or the number for the six
// numeric fields ("obesityLevel", "weight", ...) in their shortest decimal form.
std::string fieldText(const BodyfatResults& record, const std::string& name);

// Every field, one "name=value" per line.
std::string describe(const BodyfatResults& record);

struct Inputs {
  double weight;
  int height;
  int age;
  int adc;
  int sex;
};

std::string describe(const Inputs& in);

}  // namespace corvane::test

#endif  // CORVANE_TESTS_RECORD_FIELDS_H
