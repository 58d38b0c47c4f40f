// SPDX-License-Identifier: MIT
// explain.cpp - `corvane explain`: what each result means, as the C interface describes it.
#include <string>

#include "commands.h"
#include "exit_status.h"
#include "files.h"
#include "results.h"

namespace corvane::cli {
namespace {

std::string agesText(corvane_result result) {
  const int from = corvane_result_formula_from_age(result);
  if (from <= 1) return "computed at every age";
  return "computed from age " + std::to_string(from) + "; " + corvane_result_fixed_value(result) +
         " below that age";
}

void appendLine(std::string& out, const char* key, const std::string& value) {
  out += "  ";
  out += key;
  out.append(12 - std::string_view(key).size(), ' ');
  out += value;
  out += '\n';
}

std::string explainField(std::size_t f) {
  const corvane_result result = static_cast<corvane_result>(f);
  const char* unit = corvane_result_unit(result);
  std::string out = std::string(resultName(f)) + " - " + corvane_result_title(result) + "\n";
  appendLine(out, "meaning", corvane_result_meaning(result));
  appendLine(out, "unit", *unit ? unit : "none");
  appendLine(out, "range", corvane_result_range(result));
  appendLine(out, "reduction", reductionText(corvane_result_reduction(result)));
  appendLine(out, "ages", agesText(result));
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
  for (std::size_t f = 0; f < kResultCount; ++f) {
    const corvane_result r = static_cast<corvane_result>(f);
    const char* unit = corvane_result_unit(r);
    out += std::string("| `") + resultName(f) + "` | " + corvane_result_meaning(r) + " | " +
           (*unit ? unit : "-") + " | " + corvane_result_range(r) + " | " +
           reductionText(corvane_result_reduction(r)) + " | " + agesText(r) + " |\n";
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
    for (std::size_t f = 0; f < kResultCount; ++f) out += explainField(f) + "\n";
    out += explainObesity();
  } else if (equalsIgnoringCase(options.field, "obesityLevel")) {
    out = explainObesity();
  } else if (const std::size_t f = findResult(options.field); f < kResultCount) {
    out = explainField(f);
  } else {
    std::string names;
    for (std::size_t r = 0; r < kResultCount; ++r) names += std::string(" ") + resultName(r);
    throw Failure{exit_status::usage, "no result called \"" + options.field +
                                          "\"; the results are:" + names + " obesityLevel"};
  }
  writeStdout(out);
  return exit_status::ok;
}

}  // namespace corvane::cli
