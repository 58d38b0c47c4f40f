// SPDX-License-Identifier: MIT
// output_columns.h - the names of batch's output columns, and the rule that keeps them apart
// from the input's.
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

struct OutputColumns {
  // Every column in output order: the carried ones, the five inputs, the sixteen results,
  // obesityLevel, status and detail.
  std::vector<std::string> names;
  std::size_t carried = 0;           // how many of names are carried columns
  std::vector<std::string> renamed;  // carried columns as the input names them, prefixed
};

OutputColumns outputColumns(const Layout& layout);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_OUTPUT_COLUMNS_H
