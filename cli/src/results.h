// SPDX-License-Identifier: MIT
// results.h - what each field of the record means: the one table behind the text view, the
// column names, the comparisons of `check` and the whole of `explain`.
#ifndef CORVANE_CLI_RESULTS_H
#define CORVANE_CLI_RESULTS_H

#include <corvane.h>

#include <array>
#include <string>
#include <string_view>

namespace corvane::cli {

enum class Reduction { truncated, rounded, whole };

struct ResultField {
  const char* name;  // the record's field name, also the CSV column and JSON key
  std::string BodyfatResults::*member;
  const char* label;  // short, for the text view
  const char* unit;   // "" when the value has none
  const char* meaning;
  const char* range;
  Reduction reduction;
  int computedFrom;        // the age the formula starts at; 1 when it applies at every age
  const char* belowValue;  // the fixed value below computedFrom ("" when computedFrom is 1)
};

extern const std::array<ResultField, 16> kResultFields;

struct ObesityBand {
  int level;
  const char* condition;  // on the deviation d from the standard weight, in percent
  const char* meaning;
};

extern const std::array<ObesityBand, 5> kObesityBands;
extern const char* const kObesityMeaning;
extern const char* const kObesityRange;

// The field called name (exact or case-insensitive), or null.
const ResultField* findResultField(std::string_view name);

// A fixed text with its five trailing zeros dropped ("17.700000" -> "17.7"). Lossless: every
// fixed text of the library is a whole number of tenths.
std::string_view shortFixedText(std::string_view text);

// "rounded to one decimal", "truncated to one decimal" or "a whole number".
const char* reductionText(Reduction reduction);

// The decimal separator of the library's fixed texts: that of the numeric locale in effect.
std::string libraryDecimalSeparator();

bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_RESULTS_H
