// SPDX-License-Identifier: MIT
// make_schemas.cpp - writes the JSON Schemas of the tool's JSON outputs (docs/schemas/) from
// the library's facts: the names, scales and signs of the results, the accepted ranges of the
// inputs, the version; and from the tool's own words for statuses and notes.
//   corvane_schemas FOLDER
#include <corvane_c.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "check_report.h"
#include "comparison.h"
#include "measurement.h"
#include "results.h"
#include "row_writer.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace corvane::cli;

// Builds five JSON Schemas in memory and writes each as an indented file into the folder named on
// the command line. Small builders turn the index of a result or an input into the schema of one
// field, asking the library for its sign, scale or range. batch and compute assemble those into
// whole documents, each in a text and a numbers form chosen by one flag, while check describes its
// report directly. main saves them one after another. The builders share no mutable state.
const char* const kDraft = "https://json-schema.org/draft/2020-12/schema";

// The index is cast straight to the library's enumeration, so resultName(r) and the enumerators
// must keep the same order, or a name gets another result's rules.
bool negativeAllowed(std::size_t r) {
  return corvane_result_may_be_negative(static_cast<corvane_result>(r)) != 0;
}

// Only a scale of 10 counts as tenths; a result of any other scale is described as a whole number.
bool tenths(std::size_t r) { return corvane_result_scale(static_cast<corvane_result>(r)) == 10; }

// The library's text of a result: "%f" of a whole number of tenths, one separator character
// (the numeric locale's; "." unless --locale), or a whole number. No "-0" in either, and a
// minus only where the result may be below 0.
Json resultText(std::size_t r) {
  Json text;
  text["type"] = "string";
  if (tenths(r)) {
    // The three alternatives split by the whole part: 0.500000 takes the first, -0.500000 the
    // second, and 17.700000 or -5.900000 the third. The second demands a tenth of 1 to 9, which is
    // what keeps -0.000000 out.
    text["pattern"] = negativeAllowed(r)
                          ? "^(0[^0-9][0-9]|-0[^0-9][1-9]|-?[1-9][0-9]*[^0-9][0-9])00000$"
                          : "^(0|[1-9][0-9]*)[^0-9][0-9]00000$";
    text["description"] =
        "the library's fixed text: a whole number of tenths with six decimals and the numeric "
        "locale's decimal separator (. unless --locale)";
  } else {
    text["pattern"] = negativeAllowed(r) ? "^(0|-?[1-9][0-9]*)$" : "^(0|[1-9][0-9]*)$";
    text["description"] = "the library's text of a whole number";
  }
  return text;
}

// The number --numbers writes for a result.
Json resultNumber(std::size_t r) {
  Json number;
  number["type"] = tenths(r) ? "number" : "integer";
  // A result that may be negative gets no lower bound at all, since the library is asked only
  // whether it can be below 0, not how far.
  if (!negativeAllowed(r)) number["minimum"] = 0;
  number["description"] =
      tenths(r) ? "the value the text shows, one decimal at most" : "a whole number";
  return number;
}

// A bound as JSON writes it: 220, not 220.0.
Json bound(double value) {
  // 220.0 survives the round trip through long long and is written as 220; 0.5 becomes 0, differs,
  // and stays a double. The value must lie within the range of long long for the cast to be
  // defined.
  const auto whole = static_cast<long long>(value);
  return static_cast<double>(whole) == value ? Json(whole) : Json(value);
}

// An accepted input, as a number in its range.
Json acceptedInput(int i, bool wholeAsNumber = false) {
  const corvane_input input = static_cast<corvane_input>(i);
  Json schema;
  const bool whole = corvane_input_whole(input) != 0;
  schema["type"] = whole && !wholeAsNumber ? "integer" : "number";
  // Exactly one of the two keywords is written: with exclusiveMinimum the bound itself fails, with
  // minimum it passes.
  if (corvane_input_lowest_excluded(input)) {
    schema["exclusiveMinimum"] = bound(corvane_input_lowest(input));
  } else {
    schema["minimum"] = bound(corvane_input_lowest(input));
  }
  schema["maximum"] = bound(corvane_input_highest(input));
  schema["description"] = std::string(inputName(i)) + ": " + corvane_input_range(input);
  return schema;
}

// An input of a rejected row: a number, or the text of one beyond what the parameter holds
// (1e999, 1e-400, 99999999999999999999), as written, with either decimal mark.
Json rejectedInput(int i) {
  const bool whole = corvane_input_whole(static_cast<corvane_input>(i)) != 0;
  Json number;
  number["type"] = whole ? "integer" : "number";
  Json text;
  text["type"] = "string";
  // A whole input may end in a mark and zeros, so 99999999999999999999,0 matches and 1,5 does not.
  // The other pattern insists on an exponent: 1e999 matches, a plain 1000 in quotes does not.
  text["pattern"] = whole ? "^[ \\t]*[+-]?[0-9]+([.,]0*)?[ \\t]*$"
                          : "^[ \\t]*[+-]?([0-9]+[.,]?[0-9]*|[.,][0-9]+)[eE][+-]?[0-9]+[ \\t]*$";
  text["description"] = "a number beyond the parameter's type, as the file writes it";
  Json either;
  either["anyOf"] = Json::array({number, text});
  return either;
}

// The loose form that has to hold for a row of any status; the branches in batch narrow it for ok
// and rejected rows.
Json anyInput(int i) {
  Json schema;
  schema["type"] = corvane_input_whole(static_cast<corvane_input>(i))
                       ? Json::array({"integer", "string"})
                       : Json::array({"number", "string"});
  schema["description"] = "a number, or the text as written when it is none";
  return schema;
}

Json obesityLevel() {
  Json level;
  level["type"] = "integer";
  // The limits are read from the two ends of the table, so its levels must stay in ascending
  // order. The sizeof division also needs kObesityBands to be a true array, not a pointer.
  level["minimum"] = kObesityBands[0].level;
  level["maximum"] = kObesityBands[sizeof kObesityBands / sizeof kObesityBands[0] - 1].level;
  return level;
}

// A properties rule ignores a missing key, so an object without a status would meet this condition
// too. The required list in batch is what rules that out.
Json statusIs(std::string_view status) {
  Json condition;
  condition["properties"]["status"]["const"] = status;
  return condition;
}

Json batch(bool numbers) {
  Json schema;
  schema["$schema"] = kDraft;
  schema["title"] = numbers ? "one line of corvane batch --format jsonl --numbers"
                            : "one line of corvane batch --format jsonl";
  schema["description"] =
      "One object per input row, in input order, each key its own. The carried columns of the "
      "input come first, as strings; then the five inputs (numbers when they parse as such, "
      "else the text as written), the sixteen results, obesityLevel, status and detail.";
  schema["type"] = "object";
  // ordered_json keeps an object's members in a vector, so adding another key to schema may move
  // them and leave this reference dangling. That is why required is collected apart and stored
  // only after the last use of properties.
  Json& properties = schema["properties"];
  Json required = Json::array();
  for (int i = 0; i < kInputCount; ++i) {
    properties[inputName(i)] = anyInput(i);
    required.push_back(inputName(i));
  }
  for (std::size_t r = 0; r < kResultCount; ++r) {
    // An empty schema accepts anything, but the name has to be listed: additionalProperties looks
    // only at the properties beside it, not at those in the branches, and would otherwise demand a
    // string even where a result is a number or null.
    properties[resultName(r)] = Json::object();
    required.push_back(resultName(r));
  }
  properties["obesityLevel"]["type"] = Json::array({"integer", "null"});
  properties["status"]["enum"] = Json::array();
  for (std::string_view status : kStatusNames) properties["status"]["enum"].push_back(status);
  properties["detail"]["type"] = "string";
  for (const char* own : {"obesityLevel", "status", "detail"}) required.push_back(own);
  schema["required"] = required;
  // Carried columns take their names from the input, so they cannot be listed; any unknown key is
  // accepted as long as its value is a string.
  schema["additionalProperties"] = {{"type", "string"}, {"description", "a carried column"}};

  Json ok, rejected, invalid;
  Json none = numbers ? Json{{"type", "null"}} : Json{{"const", ""}};
  for (std::size_t r = 0; r < kResultCount; ++r) {
    ok[resultName(r)] = numbers ? resultNumber(r) : resultText(r);
    rejected[resultName(r)] = none;
    invalid[resultName(r)] = none;
  }
  // The accepted ranges bind ok rows only. A rejected row gets the wider form, and an invalid one
  // keeps just the anyInput rule from above.
  for (int i = 0; i < kInputCount; ++i) {
    ok[inputName(i)] = acceptedInput(i);
    rejected[inputName(i)] = rejectedInput(i);
  }
  ok["obesityLevel"] = obesityLevel();
  rejected["obesityLevel"] = {{"type", "null"}};
  invalid["obesityLevel"] = {{"type", "null"}};
  // An ok row says nothing, unless a field's bytes were not UTF-8.
  ok["detail"]["enum"] = Json::array({"", kReplacedNote});
  // A row without results has to give a reason, so an empty detail fails in both cases.
  rejected["detail"]["minLength"] = 1;
  invalid["detail"]["minLength"] = 1;
  // Paired with kStatusNames by position, so this order must follow the first three names there; a
  // swap would apply one status's rules to another.
  const Json cases[] = {ok, rejected, invalid};
  for (std::size_t s = 0; s < 3; ++s) {
    Json branch;
    branch["if"] = statusIs(kStatusNames[s]);
    branch["then"]["properties"] = cases[s];
    // The first push_back turns the missing allOf into an array. Every branch is tested on each
    // row, and those whose condition fails add no rule.
    schema["allOf"].push_back(branch);
  }
  return schema;
}

Json compute(bool numbers) {
  Json schema;
  schema["$schema"] = kDraft;
  schema["title"] =
      numbers ? "corvane compute --format json --numbers" : "corvane compute --format json";
  schema["description"] =
      std::string("One measurement's record: the sixteen ") +
      (numbers ? "results as numbers (17.7, 1555, -5.9, as batch --numbers writes them)"
               : "texts") +
      ", the obesity level, the five inputs as the library holds them (the height in cm as a "
      "double) and the library's version.";
  schema["type"] = "object";
  Json& properties = schema["properties"];
  Json required = Json::array();
  for (std::size_t r = 0; r < kResultCount; ++r) {
    properties[resultName(r)] = numbers ? resultNumber(r) : resultText(r);
    required.push_back(resultName(r));
  }
  properties["obesityLevel"] = obesityLevel();
  required.push_back("obesityLevel");
  for (int i = 0; i < kInputCount; ++i) {
    // Only the height is passed as a number despite being a whole input, because this record holds
    // it as a double.
    properties[inputName(i)] = acceptedInput(i, i == kHeight);
    required.push_back(inputName(i));
  }
  // Ties the schema to the library this program runs with: a record from another version fails, so
  // a version change calls for writing the files again.
  properties["corvaneVersion"]["const"] = corvane_version();
  required.push_back("corvaneVersion");
  schema["required"] = required;
  // Unlike a batch row, this record has no carried columns, so a key added to the compute output
  // must be added here too.
  schema["additionalProperties"] = false;
  return schema;
}

Json check() {
  Json fields = Json::array();
  // The same list serves the findings and the summary, so both accept the same field names.
  for (std::size_t f = 0; f < kComparedFields; ++f) fields.push_back(fieldName(f));
  Json count = {{"type", "integer"}, {"minimum", 0}};
  Json line = {{"type", "integer"}, {"minimum", 1}};

  Json difference;
  difference["description"] = "a reported value that is not the library's";
  difference["type"] = "object";
  difference["properties"]["line"] = line;
  difference["properties"]["field"]["enum"] = fields;
  difference["properties"]["reported"] = {{"type", "string"},
                                          {"description", "as the input has it"}};
  difference["properties"]["library"] = {{"type", "string"}, {"description", "the library's text"}};
  difference["properties"]["difference"] = {
      {"type", Json::array({"number", "null"})},
      {"description",
       "reported - library, exact in decimal and written with up to seventeen significant "
       "digits (beyond a double too, such as 1e-332); null when reported is not a number"}};
  difference["properties"]["status"]["enum"] =
      Json::array({finding::differs, finding::withinTolerance, finding::notANumber});
  difference["required"] =
      Json::array({"line", "field", "reported", "library", "difference", "status"});
  difference["additionalProperties"] = false;
  // A number exactly when the reported one is.
  Json noNumber;
  // The status decides the type: notANumber requires null, and the other two statuses require a
  // number, which narrows the number-or-null type given above.
  noNumber["if"]["properties"]["status"]["const"] = finding::notANumber;
  noNumber["then"]["properties"]["difference"]["type"] = "null";
  noNumber["else"]["properties"]["difference"]["type"] = "number";
  difference["allOf"] = Json::array({noNumber});

  Json uncomputed;
  uncomputed["description"] = "a row the library cannot compute";
  uncomputed["type"] = "object";
  uncomputed["properties"]["line"] = line;
  // These two statuses belong to a whole row, so the entry names no field and carries a detail in
  // place of the values.
  uncomputed["properties"]["status"]["enum"] = Json::array({finding::rejected, finding::invalid});
  uncomputed["properties"]["detail"] = {{"type", "string"}, {"minLength", 1}};
  uncomputed["required"] = Json::array({"line", "status", "detail"});
  uncomputed["additionalProperties"] = false;

  Json summary;
  summary["type"] = "object";
  summary["properties"]["field"]["enum"] = fields;
  for (const char* name : {"compared", "equal", "withinTolerance", "notANumber"}) {
    summary["properties"][name] = count;
  }
  // Signed, unlike the counts above, so it has no minimum.
  summary["properties"]["largestDifference"] = {
      {"type", "number"},
      {"description", "the difference of largest magnitude, with its sign; 0 when none"}};
  summary["required"] = Json::array(
      {"field", "compared", "equal", "withinTolerance", "notANumber", "largestDifference"});
  summary["additionalProperties"] = false;

  Json schema;
  schema["$schema"] = kDraft;
  schema["title"] = "corvane check --format json";
  schema["description"] = "Every finding in input order, then a summary per reported field.";
  schema["type"] = "object";
  schema["properties"]["differences"]["type"] = "array";
  // oneOf needs exactly one match. The two shapes cannot both match, because uncomputed requires
  // detail and difference allows no such key.
  schema["properties"]["differences"]["items"]["oneOf"] = Json::array({difference, uncomputed});
  schema["properties"]["summary"]["type"] = "array";
  schema["properties"]["summary"]["items"] = summary;
  schema["properties"]["rows"] = count;
  schema["properties"]["notComputed"] = count;
  schema["properties"]["compared"] = {
      {"type", "boolean"},
      {"description", "at least one reported value was compared; when none was, nothing matches"}};
  schema["properties"]["matches"] = {
      {"type", "boolean"},
      {"description",
       "everything compared is equal or within tolerance, and every row was "
       "computed (exit status 0)"}};
  schema["required"] =
      Json::array({"differences", "summary", "rows", "notComputed", "compared", "matches"});
  schema["additionalProperties"] = false;
  return schema;
}

// The folder must already exist, since ofstream creates files but not directories. If the file
// cannot be opened, the stream is in a failed state, the insertions do nothing and the result is
// false. Binary mode keeps line ends as \n on every platform.
bool save(const std::string& folder, const char* name, const Json& schema) {
  std::ofstream file(folder + "/" + name, std::ios::binary);
  file << schema.dump(2) << "\n";
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvane_schemas FOLDER\n");
    return 64;
  }
  const std::string folder = argv[1];
  // The chain stops at the first save that fails: later schemas are neither built nor written, and
  // files already saved stay in the folder.
  const bool ok = save(folder, "batch.schema.json", batch(false)) &&
                  save(folder, "batch-numbers.schema.json", batch(true)) &&
                  save(folder, "compute.schema.json", compute(false)) &&
                  save(folder, "compute-numbers.schema.json", compute(true)) &&
                  save(folder, "check.schema.json", check());
  if (!ok) std::fprintf(stderr, "corvane_schemas: cannot write into %s\n", folder.c_str());
  // A failed write returns 74 and a wrong argument count 64, so a calling script can tell them
  // apart.
  return ok ? 0 : 74;
}
