// SPDX-License-Identifier: MIT
// compute.cpp - `corvane compute`: one measurement, as a table for people or JSON for programs.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"
#include "exit_status.h"
#include "io.h"
#include "measurement.h"
#include "results.h"

namespace corvane::cli {
namespace {

void appendPadded(std::string& out, std::string_view text, std::size_t width) {
  out.append(text);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

std::string obesityText(int level) {
  std::string text = std::to_string(level);
  for (const ObesityBand& band : kObesityBands) {
    if (band.level == level) text = text + " (" + band.meaning + ")";
  }
  return text;
}

std::string textView(const BodyfatResults& r) {
  std::string out = "Measurement\n";
  const std::string inputs[kInputCount] = {
      shortestText(r.weight) + " kg", shortestText(r.height) + " cm",
      std::to_string(r.age) + " years", std::to_string(r.adc),
      std::to_string(r.sex) + (r.sex == 1 ? " (male)" : " (female)")};
  for (int i = 0; i < kInputCount; ++i) {
    out += "  ";
    appendPadded(out, kInputNames[i], 24);
    out += inputs[i];
    out += '\n';
  }
  out += "\nResults\n";
  for (const ResultField& field : kResultFields) {
    const std::string& text = r.*field.member;
    out += "  ";
    appendPadded(out, field.label, 24);
    std::string value(field.reduction == Reduction::whole ? text : shortFixedText(text));
    if (*field.unit) value = value + " " + field.unit;
    appendPadded(out, value, 16);
    out += field.name;
    out += '\n';
  }
  out += "  ";
  appendPadded(out, "Obesity level", 24);
  out += obesityText(r.obesityLevel);
  out += '\n';
  return out;
}

std::string jsonView(const BodyfatResults& r) {
  nlohmann::ordered_json json;
  for (const ResultField& field : kResultFields) json[field.name] = r.*field.member;
  json["obesityLevel"] = r.obesityLevel;
  json["weight"] = r.weight;
  json["height"] = r.height;
  json["age"] = r.age;
  json["adc"] = r.adc;
  json["sex"] = r.sex;
  json["corvaneVersion"] = CORVANE_VERSION_STRING;
  return json.dump(2) + "\n";
}

}  // namespace

int runCompute(const ComputeOptions& options) {
  const std::string_view texts[kInputCount] = {options.inputs[0], options.inputs[1],
                                               options.inputs[2], options.inputs[3],
                                               options.inputs[4]};
  Measurement m;
  // Every bad input is named at once: the malformed ones and those out of range.
  const std::string malformed = parseMeasurement(texts, m);
  if (!malformed.empty()) {
    const std::string outOfRange = rangeProblems(m);
    throw Failure{exit_status::usage, malformed + (outOfRange.empty() ? "" : "; " + outOfRange)};
  }
  Outcome outcome = evaluate(m);
  if (outcome.status != Outcome::ok) {
    throw Failure{exit_status::data, "measurement rejected: " + outcome.detail};
  }
  writeStdout(options.format == "json" ? jsonView(*outcome.record) : textView(*outcome.record));
  return exit_status::ok;
}

}  // namespace corvane::cli
