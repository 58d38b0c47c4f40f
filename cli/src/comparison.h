// SPDX-License-Identifier: MIT
// comparison.h - check's comparison: a reported cell against the library's text of the same
// result, as exact decimals, with a tolerance; and what each field's comparisons add up to.
#ifndef CORVANE_CLI_COMPARISON_H
#define CORVANE_CLI_COMPARISON_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decimal.h"
#include "measurement.h"
#include "results.h"

namespace corvane::cli {

// The fields check compares: the sixteen results, then the obesity level.
constexpr std::size_t kObesity = kResultCount;
constexpr std::size_t kComparedFields = kObesity + 1;

const char* fieldName(std::size_t field);  // "fatPercent", ..., "obesityLevel"

// --tolerance X for every field, FIELD=X for one; the last one given for a field holds.
// Throws Failure (usage) for a value that is no number 0 or above, or an unknown field.
std::vector<Decimal> tolerancesFrom(const std::vector<std::string>& specs);

struct Comparison {
  enum Kind { equal, withinTolerance, differs, notANumber } kind = equal;
  Decimal difference;  // reported - library, when neither equal nor notANumber
};

// How the library writes its texts and how the file writes its numbers.
struct NumberForms {
  std::string librarySeparator = ".";      // the library's decimal separator under the locale
  std::string librarySeparatorUtf8 = ".";  // the same in UTF-8, as the file's text has it
  DecimalMark mark = DecimalMark::point;   // the file's
};

// reported (not empty, blanks around it ignored) against library, the library's text.
Comparison compare(std::string_view reported, std::string_view library, const NumberForms& forms,
                   const Decimal& tolerance);

struct FieldSummary {
  std::uint64_t compared = 0;
  std::uint64_t equal = 0;
  std::uint64_t withinTolerance = 0;
  std::uint64_t notANumber = 0;
  Decimal largest;  // the difference of largest magnitude, with its sign

  void add(const Comparison& comparison);
  bool matches() const { return compared == equal + withinTolerance; }
};

}  // namespace corvane::cli

#endif  // CORVANE_CLI_COMPARISON_H
