// SPDX-License-Identifier: MIT
// layout.cpp - the header row of batch and check input.
#include "layout.h"

#include "exit_status.h"
#include "results.h"

namespace corvane::cli {
namespace {

constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

std::string_view trimmedName(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return name;
}

}  // namespace

Layout layoutFromHeader(const Record& header) {
  if (!header.error.empty()) throw Failure{exit_status::data, "line 1: " + header.error};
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
                      std::string("line 1: the column ") + kInputNames[k] + " appears twice"};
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
    throw Failure{exit_status::data, "line 1: the header lacks the column(s) " + missing +
                                         " (it needs weight, height, age, adc and sex)"};
  }
  return layout;
}

Layout readHeader(std::string& data, std::uint64_t& lines) {
  skipByteOrderMark(data);
  Record header;
  char* p = data.data();
  char* end = p + data.size();
  do {
    if (p == end) throw Failure{exit_status::data, "the input has no header row"};
    parseRecord(p, end, header, lines);
  } while (header.blank);
  Layout layout = layoutFromHeader(header);
  data.erase(0, static_cast<std::size_t>(p - data.data()));
  return layout;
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
