// SPDX-License-Identifier: MIT
// layout.cpp - the header row of batch and check input.
#include "layout.h"

#include "exit_status.h"
#include "results.h"

namespace corvane::cli {
namespace {

constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

}  // namespace

std::string_view trimmedName(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return name;
}

Layout layoutFromHeader(const Record& header, std::uint64_t line) {
  const std::string where = "line " + std::to_string(line) + ": ";
  if (!header.error.empty()) throw Failure{exit_status::data, where + header.error};
  Layout layout;
  for (std::size_t& column : layout.inputColumn) column = kMissing;
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    layout.names.emplace_back(header.fields[i]);
    const std::string_view name = trimmedName(header.fields[i]);
    bool input = false;
    for (int k = 0; k < kInputCount; ++k) {
      if (!equalsIgnoringCase(name, kInputNames[k])) continue;
      if (layout.inputColumn[k] != kMissing) {
        throw Failure{exit_status::data,
                      where + "the column " + kInputNames[k] + " appears twice"};
      }
      layout.inputColumn[k] = i;
      input = true;
    }
    if (!input) layout.carried.push_back(i);
  }
  std::string missing;
  for (int k = 0; k < kInputCount; ++k) {
    if (layout.inputColumn[k] == kMissing)
      missing += std::string(missing.empty() ? "" : ", ") + kInputNames[k];
  }
  if (!missing.empty()) {
    throw Failure{exit_status::data, where + "the header lacks the column(s) " + missing +
                                         " (it needs weight, height, age, adc and sex)"};
  }
  return layout;
}

Layout readHeader(ChunkReader& reader) {
  std::string data;
  std::uint64_t line = 0;
  bool first = true;
  // Blank lines before the header may fill many chunks.
  while (reader.next(data, line)) {
    if (reader.oversized()) {
      throw Failure{exit_status::data, "line " + std::to_string(line) +
                                           ": the header is longer than 16 MiB"};
    }
    if (first) skipByteOrderMark(data);
    first = false;
    Record header;
    char* p = data.data();
    char* end = p + data.size();
    while (p != end) {
      const std::uint64_t headerLine = line;
      parseRecord(p, end, header, line);
      if (header.blank) continue;
      Layout layout = layoutFromHeader(header, headerLine);
      reader.putBack(std::string_view(p, static_cast<std::size_t>(end - p)), line);
      return layout;
    }
  }
  throw Failure{exit_status::data, "the input has no header row"};
}

void inputTexts(const Layout& layout, const Record& record,
                std::string_view (&texts)[kInputCount]) {
  for (int k = 0; k < kInputCount; ++k) {
    const std::size_t column = layout.inputColumn[k];
    texts[k] = column < record.fields.size() ? record.fields[column] : std::string_view();
  }
}

std::string recordProblem(const Layout& layout, const Record& record) {
  if (!record.error.empty()) return record.error;
  if (record.fields.size() != layout.names.size()) {
    return std::to_string(record.fields.size()) + " fields where the header has " +
           std::to_string(layout.names.size());
  }
  return "";
}

}  // namespace corvane::cli
