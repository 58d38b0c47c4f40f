// SPDX-License-Identifier: MIT
// compute.cpp - `corvane compute`: one measurement, as a table for people or JSON for programs.
#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"
#include "exit_status.h"
#include "files.h"
#include "measurement.h"
#include "numbers.h"
#include "results.h"

namespace corvane::cli {
namespace {

// Width counts bytes, not characters on screen. Text of width bytes or more is appended whole,
// with no blank after it.
void appendPadded(std::string& out, std::string_view text, std::size_t width) {
  out.append(text);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// A level that matches no band is shown as the bare number.
std::string obesityText(int level) {
  std::string text = std::to_string(level);
  for (const ObesityBand& band : kObesityBands) {
    if (band.level == level) text = text + " (" + band.meaning + ")";
  }
  return text;
}

// An empty unit leaves the value without a trailing space; unit is dereferenced, so it must not be
// null.
std::string withUnit(std::string value, const char* unit) {
  if (*unit) value = value + " " + unit;
  return value;
}

std::string textView(const corvane_record& r) {
  std::string out = "Measurement\n";
  // Listed in the order inputName(i) counts in, since the loop below pairs label and value by
  // index alone.
  const std::string inputs[kInputCount] = {
      withUnit(shortestText(r.weight), corvane_input_unit(CORVANE_WEIGHT)),
      withUnit(shortestText(r.height), corvane_input_unit(CORVANE_HEIGHT)),
      withUnit(std::to_string(r.age), corvane_input_unit(CORVANE_AGE)),
      withUnit(std::to_string(r.adc), corvane_input_unit(CORVANE_ADC)),
      std::to_string(r.sex) + (r.sex == 1 ? " (male)" : " (female)")};
  for (int i = 0; i < kInputCount; ++i) {
    out += "  ";
    appendPadded(out, inputName(i), 24);
    out += inputs[i];
    out += '\n';
  }
  out += "\nResults\n";
  // Fetched once for all rows: inUtf8 needs both forms of the separator to turn each library text
  // into UTF-8.
  const std::string separator = libraryDecimalSeparator();
  const std::string utf8 = libraryDecimalSeparatorUtf8();
  for (std::size_t f = 0; f < kResultCount; ++f) {
    const corvane_result result = static_cast<corvane_result>(f);
    const std::string text = inUtf8(r.text[f], separator, utf8);
    out += "  ";
    appendPadded(out, corvane_result_title(result), 24);
    // Results the library reduces to whole numbers keep its text as it is; the others go through
    // shortFixedText.
    std::string value(corvane_result_reduction(result) == CORVANE_WHOLE ? text
                                                                        : shortFixedText(text));
    // Value and unit are padded as one cell, so that the result names after them line up.
    appendPadded(out, withUnit(value, corvane_result_unit(result)), 16);
    out += resultName(f);
    out += '\n';
  }
  out += "  ";
  appendPadded(out, "Obesity level", 24);
  out += obesityText(r.obesity_level);
  out += '\n';
  return out;
}

// A result as batch --numbers writes it: 17.7, 66 (not 66.0), 1555.
nlohmann::ordered_json resultNumber(const corvane_record& r, std::size_t f) {
  const std::int32_t value = r.value[f];
  // A scale of 10 means the value is held in tenths: 177 becomes 17.7, and 660 leaves below as the
  // integer 66. Results of another scale go out as stored.
  if (corvane_result_scale(static_cast<corvane_result>(f)) != 10) return value;
  if (value % 10 == 0) return value / 10;
  // Both exact doubles, so the one rounded division is the double nearest the decimal.
  return static_cast<double>(value) / 10.0;
}

std::string jsonView(const corvane_record& r, bool numbers) {
  // JSON is UTF-8, whatever the locale's charset.
  const std::string separator = libraryDecimalSeparator();
  const std::string utf8 = libraryDecimalSeparatorUtf8();
  // The ordered type keeps keys as inserted, so the order of these assignments is the order in the
  // output.
  nlohmann::ordered_json json;
  for (std::size_t f = 0; f < kResultCount; ++f) {
    // The text is wrapped explicitly so that both arms have the same JSON type.
    json[resultName(f)] =
        numbers ? resultNumber(r, f) : nlohmann::ordered_json(inUtf8(r.text[f], separator, utf8));
  }
  json["obesityLevel"] = r.obesity_level;
  json["weight"] = r.weight;
  json["height"] = r.height;
  json["age"] = r.age;
  json["adc"] = r.adc;
  json["sex"] = r.sex;
  json["corvaneVersion"] = corvane_version();
  // dump throws on strings that are not valid UTF-8, which is why the texts are converted first.
  return json.dump(2) + "\n";
}

}  // namespace

int runCompute(const ComputeOptions& options) {
  const std::string_view texts[kInputCount] = {options.inputs[0], options.inputs[1],
                                               options.inputs[2], options.inputs[3],
                                               options.inputs[4]};
  Measurement m;
  // Every bad input is named at once: the malformed ones and those out of range.
  const std::string malformed = parseMeasurement(texts, DecimalMark::point, m);
  // Ranges are looked at here only to complete the message about malformed input. When everything
  // parses, evaluate judges the measurement, and a rejection exits with the data status instead of
  // usage.
  if (!malformed.empty()) {
    const std::string outOfRange = rangeProblems(m);
    throw Failure{exit_status::usage, malformed + (outOfRange.empty() ? "" : "; " + outOfRange)};
  }
  Outcome outcome = evaluate(m);
  if (outcome.status != Outcome::ok) {
    throw Failure{exit_status::data, "measurement rejected: " + outcome.detail};
  }
  // Any format but "json" gives the table, where numbers has no effect. The view is built whole
  // before anything is written.
  writeStdout(options.format == "json" ? jsonView(outcome.record, options.numbers)
                                       : textView(outcome.record));
  return exit_status::ok;
}

}  // namespace corvane::cli
