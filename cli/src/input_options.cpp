// SPDX-License-Identifier: MIT
// input_options.cpp - from the options' texts to what the reader and the header need.
#include "input_options.h"

#include "measurement.h"
#include "results.h"

namespace corvane::cli {

// Turns the option texts into the values the CSV reader and header need, and tells the user what
// was detected. encoding() and form() keep no state and work from the texts on each call;
// reportInputForm calls encoding() again to compare the requested encoding with the one the reader
// used.
Encoding InputOptions::encoding() const {
  Encoding encoding = Encoding::utf8;
  encodingFromName(encodingName, encoding);  // the option parser accepts only known names
  return encoding;
}

InputForm InputOptions::form(bool withResults) const {
  std::vector<std::string> known;
  for (int i = 0; i < kInputCount; ++i) known.emplace_back(inputName(i));
  if (withResults) {
    for (std::size_t r = 0; r < kResultCount; ++r) known.emplace_back(resultName(r));
    known.emplace_back("obesityLevel");
  }
  InputForm form;
  delimiterFromName(delimiter, form.delimiter);
  form.columns = ColumnMap(columns, known);
  return form;
}

void reportInputForm(std::FILE* out, const char* command, const InputOptions& options,
                     char delimiter, const ChunkReader& reader) {
  std::string found;
  if (options.delimiter == "auto" && delimiter != ',') {
    found = "the delimiter is " + delimiterName(delimiter) + " (from the header)";
    // Mentioned only when the semicolon switched decimal commas on, not when the option did.
    if (!options.decimalComma && delimiter == ';') found += ", decimal commas read";
  }
  // Indexed by the value of Encoding, so both must keep the same order.
  const char* names[] = {"UTF-8", "Latin-1", "cp1252", "UTF-16LE", "UTF-16BE"};
  const Encoding given = options.encoding();
  const Encoding used = reader.encoding();
  if (used != given) {
    if (!found.empty()) found += "; ";
    found += std::string("the input is ") + names[static_cast<int>(used)] +
             " (from its byte order mark)";
  }
  if (!found.empty()) std::fprintf(out, "corvane %s: %s\n", command, found.c_str());
}

}  // namespace corvane::cli
