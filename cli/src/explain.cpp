// SPDX-License-Identifier: MIT
// explain.cpp - `corvane explain`: what each result means, from the table in results.cpp.
#include <memory>
#include <string>

#include "commands.h"
#include "exit_status.h"
#include "io.h"
#include "results.h"

namespace corvane::cli {
namespace {

std::string agesText(const ResultField& field) {
  if (field.computedFrom <= 1) return "computed at every age";
  return "computed from age " + std::to_string(field.computedFrom) + "; " + field.belowValue +
         " below that age";
}

void appendLine(std::string& out, const char* key, const std::string& value) {
  out += "  ";
  out += key;
  out.append(12 - std::string_view(key).size(), ' ');
  out += value;
  out += '\n';
}

std::string explainField(const ResultField& field) {
  std::string out = std::string(field.name) + " - " + field.label + "\n";
  appendLine(out, "meaning", field.meaning);
  appendLine(out, "unit", *field.unit ? field.unit : "none");
  appendLine(out, "range", field.range);
  appendLine(out, "reduction", reductionText(field.reduction));
  appendLine(out, "ages", agesText(field));
  return out;
}

std::string explainObesity() {
  std::string out = "obesityLevel - Obesity level\n";
  appendLine(out, "meaning", kObesityMeaning);
  appendLine(out, "unit", "none (a class)");
  appendLine(out, "range", kObesityRange);
  appendLine(out, "reduction", "a whole number");
  appendLine(out, "ages", "computed at every age");
  out += "  bands\n";
  for (const ObesityBand& band : kObesityBands) {
    std::string line = "    " + std::to_string(band.level) + "  " + band.condition;
    line.append(line.size() < 24 ? 24 - line.size() : 1, ' ');
    out += line + band.meaning + "\n";
  }
  return out;
}

std::string markdownTable() {
  std::string out =
      "| Field | Meaning | Unit | Range | Reduction | Ages |\n"
      "|---|---|---|---|---|---|\n";
  for (const ResultField& f : kResultFields) {
    out += std::string("| `") + f.name + "` | " + f.meaning + " | " + (*f.unit ? f.unit : "-") +
           " | " + f.range + " | " + reductionText(f.reduction) + " | " + agesText(f) + " |\n";
  }
  out += std::string("| `obesityLevel` | ") + kObesityMeaning + " | - | " + kObesityRange +
         " | a whole number | computed at every age |\n\nObesity levels, by the deviation d:\n\n";
  for (const ObesityBand& band : kObesityBands) {
    out += "- " + std::to_string(band.level) + ": " + band.condition + ", " + band.meaning + "\n";
  }
  return out;
}

}  // namespace

int runExplain(const ExplainOptions& options) {
  if (options.format == "markdown") {
    writeStdout(markdownTable());
    return exit_status::ok;
  }
  std::string out;
  if (options.field.empty()) {
    for (const ResultField& field : kResultFields) out += explainField(field) + "\n";
    out += explainObesity();
  } else if (equalsIgnoringCase(options.field, "obesityLevel")) {
    out = explainObesity();
  } else if (const ResultField* field = findResultField(options.field)) {
    out = explainField(*field);
  } else {
    std::string names;
    for (const ResultField& f : kResultFields) names += std::string(" ") + f.name;
    throw Failure{exit_status::usage, "no result called \"" + options.field +
                                          "\"; the results are:" + names + " obesityLevel"};
  }
  writeStdout(out);
  return exit_status::ok;
}

}  // namespace corvane::cli
