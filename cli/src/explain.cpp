// SPDX-License-Identifier: MIT
// explain.cpp - `corvane explain`: what each result means, as the C interface describes it.
#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"
#include "exit_status.h"
#include "files.h"
#include "results.h"

namespace corvane::cli {
namespace {

// Builds the descriptions of the results as plain text, JSON or a markdown table, and prints them.
// runExplain settles the format first, then the field, and hands one finished string to
// writeStdout. Results are addressed by an index below kResultCount that is cast straight to
// corvane_result, so resultName and that enumeration must keep the same order. obesityLevel has no
// such index: its own functions build it from kObesityBands and literals, and each complete
// listing adds it last. agesText words the ages for every indexed result, so the three formats
// agree.
std::string agesText(corvane_result result) {
  const int from = corvane_result_formula_from_age(result);
  if (from <= 1) return "computed at every age";
  return "computed from age " + std::to_string(from) + "; " + corvane_result_fixed_value(result) +
         " below that age";
}

void appendLine(std::string& out, const char* key, const std::string& value) {
  out += "  ";
  out += key;
  // Pads the key to 12 columns: "unit" gets 8 spaces, "reduction" gets 3. A key must not exceed 12
  // characters, because the subtraction is unsigned and would wrap to a huge count.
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
    // Meanings start at column 24. With a one-digit level the prefix takes 7 characters, so a
    // condition of 16 still leaves one space; a longer one pushes its meaning right but keeps a
    // single space between them.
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
  // The blank line after this row ends the markdown table; without it the text that follows would
  // be read as another row.
  out += std::string("| `obesityLevel` | ") + kObesityMeaning + " | - | " + kObesityRange +
         " | a whole number | computed at every age |\n\nObesity levels, by the deviation d:\n\n";
  for (const ObesityBand& band : kObesityBands) {
    out += "- " + std::to_string(band.level) + ": " + band.condition + ", " + band.meaning + "\n";
  }
  return out;
}

// One result for programs: the same words as the text, and the facts as values.
nlohmann::ordered_json fieldJson(std::size_t f) {
  const corvane_result r = static_cast<corvane_result>(f);
  // ordered_json keeps keys in insertion order, so the order of these assignments is the order in
  // the output.
  nlohmann::ordered_json item;
  item["name"] = resultName(f);
  item["title"] = corvane_result_title(r);
  item["meaning"] = corvane_result_meaning(r);
  item["unit"] = corvane_result_unit(r);
  item["range"] = corvane_result_range(r);
  // The range as numbers, null where it follows the measurement or has no bound.
  item["lowest"] = corvane_result_lowest(r);
  // The JSON library dumps a NaN or an infinity as null, so a missing bound needs no branch here.
  item["highest"] = corvane_result_highest(r);
  item["reduction"] = reductionText(corvane_result_reduction(r));
  item["ages"] = agesText(r);
  item["scale"] = corvane_result_scale(r);
  // The comparison stores true or false; the C flag itself would come out as a number.
  item["mayBeNegative"] = corvane_result_may_be_negative(r) != 0;
  item["formulaFromAge"] = corvane_result_formula_from_age(r);
  item["fixedValue"] = corvane_result_fixed_value(r);
  return item;
}

// Uses the same keys as fieldJson, so a program can read every entry of "results" alike, and adds
// "bands". A key added to one function belongs in the other too.
nlohmann::ordered_json obesityJson() {
  nlohmann::ordered_json item;
  item["name"] = "obesityLevel";
  item["title"] = "Obesity level";
  item["meaning"] = kObesityMeaning;
  item["unit"] = "";
  item["range"] = kObesityRange;
  item["lowest"] = kObesityBands[0].level;
  // Index 4 is taken as the last band, so the range holds only while there are five bands in
  // ascending order of level.
  item["highest"] = kObesityBands[4].level;
  item["reduction"] = "a whole number";
  item["ages"] = "computed at every age";
  item["scale"] = 1;
  item["mayBeNegative"] = false;
  item["formulaFromAge"] = 1;
  item["fixedValue"] = "";
  nlohmann::ordered_json bands = nlohmann::ordered_json::array();
  for (const ObesityBand& band : kObesityBands) {
    // Each inner pair begins with a string, which makes the library build an object instead of an
    // array of arrays.
    bands.push_back({{"level", band.level}, {"condition", band.condition}, {"meaning", band.meaning}});
  }
  item["bands"] = bands;
  return item;
}

// Every result, and the inputs they are computed from, with the library's version.
nlohmann::ordered_json allJson() {
  nlohmann::ordered_json json;
  nlohmann::ordered_json inputs = nlohmann::ordered_json::array();
  for (int i = 0; i < CORVANE_INPUT_COUNT; ++i) {
    const corvane_input input = static_cast<corvane_input>(i);
    nlohmann::ordered_json item;
    item["name"] = corvane_input_name(input);
    item["unit"] = corvane_input_unit(input);
    item["range"] = corvane_input_range(input);
    item["lowest"] = corvane_input_lowest(input);
    item["highest"] = corvane_input_highest(input);
    item["lowestExcluded"] = corvane_input_lowest_excluded(input) != 0;
    item["whole"] = corvane_input_whole(input) != 0;
    inputs.push_back(item);
  }
  json["inputs"] = inputs;
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (std::size_t f = 0; f < kResultCount; ++f) results.push_back(fieldJson(f));
  results.push_back(obesityJson());
  json["results"] = results;
  json["corvaneVersion"] = corvane_version();
  return json;
}

}  // namespace

int runExplain(const ExplainOptions& options) {
  // Markdown is handled before the field is looked at, so it prints the whole table even when a
  // field was named.
  if (options.format == "markdown") {
    writeStdout(markdownTable());
    return exit_status::ok;
  }
  const bool json = options.format == "json";
  std::string out;
  if (options.field.empty()) {
    if (json) {
      writeStdout(allJson().dump(2) + "\n");
      return exit_status::ok;
    }
    for (std::size_t f = 0; f < kResultCount; ++f) out += explainField(f) + "\n";
    out += explainObesity();
  } else if (equalsIgnoringCase(options.field, "obesityLevel")) {
    // Checked ahead of findResult, which covers only the indexed results. A single field gives a
    // bare JSON object, without the inputs and version that allJson adds.
    out = json ? obesityJson().dump(2) + "\n" : explainObesity();
  } else if (const std::size_t f = findResult(options.field); f < kResultCount) {
    out = json ? fieldJson(f).dump(2) + "\n" : explainField(f);
  } else {
    // findResult signals an unknown name with an index that is not below kResultCount. The message
    // then lists the accepted names, with obesityLevel added by hand.
    std::string names;
    for (std::size_t r = 0; r < kResultCount; ++r) names += std::string(" ") + resultName(r);
    throw Failure{exit_status::usage, "no result called \"" + options.field +
                                          "\"; the results are:" + names + " obesityLevel"};
  }
  writeStdout(out);
  return exit_status::ok;
}

}  // namespace corvane::cli
