// SPDX-License-Identifier: MIT
// measurement.h - the five inputs as text: parsing, range checks, and one call of the library.
#ifndef CORVANE_CLI_MEASUREMENT_H
#define CORVANE_CLI_MEASUREMENT_H

#include <corvane.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::cli {

enum Input { kWeight, kHeight, kAge, kAdc, kSex, kInputCount };

extern const char* const kInputNames[kInputCount];  // "weight", "height", ...

struct Measurement {
  double weight = 0;
  // Integers as parsed, wider than the library's: 99999999999 is a height out of range, not
  // a malformed number.
  std::int64_t height = 0;
  std::int64_t age = 0;
  std::int64_t adc = 0;
  std::int64_t sex = 0;
  bool parsed[kInputCount] = {true, true, true, true, true};  // false: the text was no number
  // A number beyond what the type holds (1e999, 1e-400, 99999999999999999999): parsed, out of
  // range, and named by its text, set by parseMeasurement.
  std::string_view beyond[kInputCount];

  std::int64_t integer(Input input) const {
    return input == kHeight ? height : input == kAge ? age : input == kAdc ? adc : sex;
  }
};

// With a decimal comma "70,5" is read as 70.5: text, or its copy in buffer with each comma
// made a point.
std::string_view withDecimalPoint(std::string_view text, std::string& buffer);

// Parses the five texts. Returns "" on success; otherwise what could not be parsed, every
// input named ("weight \"70kg\" is not a number; sex \"x\" is not ...").
std::string parseMeasurement(const std::string_view (&texts)[kInputCount], Measurement& out);

// "" when every parsed input is in the library's accepted range; otherwise each one that is
// not, with its range ("height 300 is out of range (1 to 270 cm)").
std::string rangeProblems(const Measurement& m);

// The accepted ranges, for help texts.
const char* inputRangeText(Input input);

struct Outcome {
  enum Status { ok, rejected, invalid } status = invalid;
  std::unique_ptr<BodyfatResults> record;  // set when ok
  std::string detail;                      // why, when not ok
};

// The quick test of the usual row: true when all five texts parse and are in range, with m
// filled; no message is built. evaluate says what is wrong when it is false.
bool readyForLibrary(const std::string_view (&texts)[kInputCount], Measurement& m);

// getBodyfatResults for a parsed measurement in range; the caller owns the record.
BodyfatResults* callLibrary(const Measurement& m);

// Parse, check, and call getBodyfatResults for inputs in range.
Outcome evaluate(const std::string_view (&texts)[kInputCount]);
Outcome evaluate(const Measurement& m);

// A finite number in decimal or exponent notation, nothing else: "17.7", "17.700000",
// "1.77e1", "+3"; blanks around it are ignored; "nan", "inf" and "70kg" are not numbers.
bool parseNumber(std::string_view text, double& out);

// The double nearest to the decimal text [first, last), which it must fill: from_chars, or
// strtod in the C locale where the standard library lacks it for double (libc++ before 17).
// False for a hexadecimal form, a value out of range, or text left over.
bool readDouble(const char* first, const char* last, double& out);

// The shortest text that reads back as the same double ("70", "0.1", "1e-05").
std::string shortestText(double value);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_MEASUREMENT_H
