// SPDX-License-Identifier: MIT
// measurement.h - the five inputs as text: read, judged by the library, computed through it.
#ifndef CORVANE_CLI_MEASUREMENT_H
#define CORVANE_CLI_MEASUREMENT_H

#include <corvane_c.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::cli {

enum Input {
  kWeight = CORVANE_WEIGHT,
  kHeight = CORVANE_HEIGHT,
  kAge = CORVANE_AGE,
  kAdc = CORVANE_ADC,
  kSex = CORVANE_SEX,
  kInputCount = CORVANE_INPUT_COUNT
};

// "weight", "height", ...: the library's names, which are also the tool's column names.
inline const char* inputName(int input) {
  return corvane_input_name(static_cast<corvane_input>(input));
}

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

// How a file writes the decimal mark of its numbers.
enum class DecimalMark { point, comma };

// text as the number grammar reads it, with a point, into out (which may view buffer): with a
// decimal comma, "70,5" is read as 70.5. False when the text holds the other notation's mark,
// which makes it no number: a point with a decimal comma ("1.000", a German 1000, or
// "1,070.5"), as a comma is with the point.
bool inPointNotation(std::string_view text, DecimalMark mark, std::string& buffer,
                     std::string_view& out);

// Parses the five texts, as written in the file. Returns "" on success; otherwise what could
// not be parsed, every input named with its text ("weight \"70kg\" is not a number; sex
// \"x\" is not ...").
std::string parseMeasurement(const std::string_view (&texts)[kInputCount], DecimalMark mark,
                             Measurement& out);

// The status bits, as corvane_compute returns them, of the parsed inputs the library does not
// accept, those beyond the type of its parameter (1e999, 99999999999) included. 0 when every
// parsed input is accepted.
unsigned rejectedInputs(const Measurement& m);

// The library's sentence for the inputs of m whose bits are in status ("height 300 is out of
// range (1 to 270 cm)"); those beyond a parameter's type are named by their text.
std::string describeRejection(const Measurement& m, unsigned status);

// "" when every parsed input is accepted; otherwise the library's sentence for those that are
// not.
std::string rangeProblems(const Measurement& m);

struct Outcome {
  enum Status { ok, rejected, invalid } status = invalid;
  corvane_record record;  // computed when ok
  std::string detail;     // why, when not ok
};

// The quick test of the usual row: true when all five texts, in the point notation, parse
// and fit the library's parameters, with m filled; no message is built. Whether the library
// accepts them is its own call's status.
bool readyForLibrary(const std::string_view (&texts)[kInputCount], Measurement& m);

// Parse, check, and compute through the C interface.
Outcome evaluate(const std::string_view (&texts)[kInputCount], DecimalMark mark);
Outcome evaluate(const Measurement& m);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_MEASUREMENT_H
