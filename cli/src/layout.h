// SPDX-License-Identifier: MIT
// layout.h - which columns of an input CSV hold the five inputs, and which are carried along.
#ifndef CORVANE_CLI_LAYOUT_H
#define CORVANE_CLI_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "csv.h"
#include "measurement.h"

namespace corvane::cli {

struct Layout {
  std::vector<std::string> names;        // the header, as written
  std::size_t inputColumn[kInputCount];  // where weight, height, age, adc and sex are
  std::vector<std::size_t> carried;      // every other column, in input order
};

// Reads the header record: the inputs found by name in any order, ignoring case and blanks
// around the name. Throws Failure (data) when one is missing or appears twice.
Layout layoutFromHeader(const Record& header, std::uint64_t line = 1);

// Reads the header, the first record that is not blank, from the start of the input, and
// puts back what follows it. Throws Failure (data) when there is none.
Layout readHeader(ChunkReader& reader);

// A header name without the blanks (spaces, tabs) around it.
std::string_view trimmedName(std::string_view name);

// The input texts of one record, or "" for fields it lacks.
void inputTexts(const Layout& layout, const Record& record, std::string_view (&texts)[kInputCount]);

// Why the record cannot be read ("" when it can): its quoting, or its number of fields.
std::string recordProblem(const Layout& layout, const Record& record);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_LAYOUT_H
