// SPDX-License-Identifier: MIT
// output_columns.h - the names of batch's output columns, and the rule that keeps every one
// of them its own.
#ifndef CORVANE_CLI_OUTPUT_COLUMNS_H
#define CORVANE_CLI_OUTPUT_COLUMNS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "layout.h"

namespace corvane::cli {

// A carried column named like one the tool writes gets this prefix.
constexpr std::string_view kCarriedPrefix = "input.";

// The rule that keeps every name of a row its own, in CSV and JSON alike, stated on standard
// error whenever it renames a column.
extern const char* const kUniqueNamesRule;

struct OutputColumns {
  // Every column in output order: the carried ones, the five inputs, the sixteen results,
  // obesityLevel, status and detail. No two are the same, as kUniqueNamesRule compares them.
  std::vector<std::string> names;
  std::size_t carried = 0;  // how many of names are carried columns
  // The carried columns the output renames: as the input names them, and as the output does.
  std::vector<std::string> renamedFrom;
  std::vector<std::string> renamedTo;
};

OutputColumns outputColumns(const Layout& layout);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_OUTPUT_COLUMNS_H
