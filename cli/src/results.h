// SPDX-License-Identifier: MIT
// results.h - the sixteen results as the C interface describes them: their names for columns,
// keys and options, and the forms the tool shows their texts in. No fact of the model is kept
// here; each comes from corvane_c.h.
#ifndef CORVANE_CLI_RESULTS_H
#define CORVANE_CLI_RESULTS_H

#include <corvane_c.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::cli {

constexpr std::size_t kResultCount = CORVANE_RESULT_COUNT;

// The C++ record's field name of result r ("fatPercent"), also its CSV column and JSON key.
inline const char* resultName(std::size_t r) {
  return corvane_result_name(static_cast<corvane_result>(r));
}

// The result called name (exact or case-insensitive), or kResultCount.
std::size_t findResult(std::string_view name);

// A fixed text with its five trailing zeros dropped ("17.700000" -> "17.7"). Lossless: every
// fixed text of the library is a whole number of tenths.
std::string_view shortFixedText(std::string_view text);

// "rounded to one decimal", "truncated to one decimal" or "a whole number".
const char* reductionText(corvane_reduction reduction);

// The decimal separator of the library's fixed texts under the numeric locale in effect, as
// the library itself writes it: read once, on the main thread, after the locale is set.
std::string libraryDecimalSeparator();

// The same in UTF-8, which every output of the tool is in: the locale's charset may be another
// (0xAE under ps_AF.ISIRI-3342); U+FFFD when it cannot be converted.
std::string libraryDecimalSeparatorUtf8();

// A text of the library's with its separator in UTF-8 (the text itself when it is).
std::string inUtf8(std::string_view text, const std::string& separator, const std::string& utf8);

// The obesity level's classes, which the C interface names only in its header's comment.
struct ObesityBand {
  int level;
  const char* condition;  // on the deviation d from the standard weight, in percent
  const char* meaning;
};
extern const ObesityBand kObesityBands[5];
extern const char* const kObesityMeaning;
extern const char* const kObesityRange;

bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_RESULTS_H
