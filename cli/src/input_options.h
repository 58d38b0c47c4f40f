// SPDX-License-Identifier: MIT
// input_options.h - the options batch and check share for reading a file: its delimiter, its
// decimal mark, its encoding and the names of its columns.
#ifndef CORVANE_CLI_INPUT_OPTIONS_H
#define CORVANE_CLI_INPUT_OPTIONS_H

#include <cstdio>
#include <string>
#include <vector>

#include "csv.h"
#include "encoding.h"
#include "layout.h"

namespace corvane::cli {

struct InputOptions {
  std::string delimiter = "auto";      // , ; tab | or auto
  bool decimalComma = false;           // also on with a ; delimiter
  std::string encodingName = "utf-8";  // utf-8 latin1 cp1252 utf-16
  std::vector<std::string> columns;    // --column NAME=HEADER

  Encoding encoding() const;
  // withResults: check, whose columns include the reported results. Throws Failure (usage)
  // for a bad --column.
  InputForm form(bool withResults) const;
};

// Tells the user, on out, what was found out rather than given: a delimiter other than a
// comma, decimal commas, an encoding taken from a byte order mark.
void reportInputForm(std::FILE* out, const char* command, const InputOptions& options,
                     char delimiter, const ChunkReader& reader);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_INPUT_OPTIONS_H
