// SPDX-License-Identifier: MIT
// layout.h - which columns of an input CSV hold the five inputs, and which are carried along.
#ifndef CORVANE_CLI_LAYOUT_H
#define CORVANE_CLI_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "csv.h"
#include "measurement.h"

namespace corvane::cli {

// --column NAME=HEADER: the header's name for one of the tool's columns (an input, or in check
// a reported result), for files whose columns are called weight_kg or Gewicht.
class ColumnMap {
 public:
  // Each spec is NAME=HEADER; NAME must be one of known. Throws Failure (usage) otherwise.
  ColumnMap(const std::vector<std::string>& specs, const std::vector<std::string>& known);
  ColumnMap() = default;
  // The header name that holds the tool's column name: the mapped one, or name itself.
  std::string_view headerName(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::string>> names_;
};

// What is known of the input's form before its header is read: the delimiter (0 for auto, found
// from the header) and the column names.
struct InputForm {
  char delimiter = 0;
  ColumnMap columns;
};

// "," ";" "tab" "|": how a delimiter is named in messages and options.
std::string delimiterName(char delimiter);

// Reads a delimiter option: , ; tab | (or a tab character itself), or auto (0). False for any
// other text.
bool delimiterFromName(std::string_view name, char& out);

struct Layout {
  std::vector<std::string> names;        // the header, as written
  std::size_t inputColumn[kInputCount];  // where weight, height, age, adc and sex are
  std::vector<std::size_t> carried;      // every other column, in input order
};

// Reads the header record: the inputs found by name in any order, ignoring case and blanks
// around the name. Throws Failure (data) when one is missing or appears twice.
Layout layoutFromHeader(const Record& header, const ColumnMap& columns = {});

// Parses the first record of the input's first chunk as the header. data loses the header's
// bytes; lines counts them. Throws Failure (data) when there is no header.
Layout readHeader(std::string& data, std::uint64_t& lines, char delimiter = ',',
                  const ColumnMap& columns = {}, bool crLines = false);

// Reads the input's first chunk into first and its header from it, after finding the delimiter
// when form.delimiter is 0: the first of , ; tab | that splits the header into every input
// column. delimiter is set to the one used, and the reader reads with it; firstLine is the line
// of first's first byte. A missing column's message names the delimiter tried and any that
// would have worked. Throws Failure (data) for a bad or missing header.
Layout readInputHeader(ChunkReader& reader, const InputForm& form, std::string& first,
                       std::uint64_t& firstLine, char& delimiter);

// A header name without the blanks (spaces, tabs) around it.
std::string_view trimmedName(std::string_view name);

// The input texts of one record, or "" for fields it lacks.
void inputTexts(const Layout& layout, const Record& record, std::string_view (&texts)[kInputCount]);

// Why the record cannot be read ("" when it can): its quoting, or its number of fields.
std::string recordProblem(const Layout& layout, const Record& record);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_LAYOUT_H
