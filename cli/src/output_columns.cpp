// SPDX-License-Identifier: MIT
// output_columns.cpp - batch's column names.
#include "output_columns.h"

#include "measurement.h"
#include "results.h"

namespace corvane::cli {
namespace {

// Whether a carried column is named like a column the tool writes itself (in any case, with
// blanks around it, as check reads names): it would repeat that name, and in JSON one of the
// two values would be lost.
bool clashesWithOutput(std::string_view name) {
  name = trimmedName(name);
  if (findResult(name) < kResultCount) return true;
  for (const char* own : {"obesityLevel", "status", "detail"}) {
    if (equalsIgnoringCase(name, own)) return true;
  }
  // With --column weight=Gewicht, a column called weight is carried.
  for (int i = 0; i < kInputCount; ++i) {
    if (equalsIgnoringCase(name, inputName(i))) return true;
  }
  return false;
}

}  // namespace

OutputColumns outputColumns(const Layout& layout) {
  OutputColumns columns;
  for (std::size_t column : layout.carried) {
    const std::string& name = layout.names[column];
    if (clashesWithOutput(name)) {
      columns.names.push_back(std::string(kCarriedPrefix) + name);
      columns.renamed.push_back(name);
    } else {
      columns.names.push_back(name);
    }
  }
  columns.carried = columns.names.size();
  for (int i = 0; i < kInputCount; ++i) columns.names.emplace_back(inputName(i));
  for (std::size_t r = 0; r < kResultCount; ++r) columns.names.emplace_back(resultName(r));
  for (const char* own : {"obesityLevel", "status", "detail"}) columns.names.emplace_back(own);
  return columns;
}

}  // namespace corvane::cli
