// SPDX-License-Identifier: MIT
// output_columns.cpp - batch's column names, each its own.
#include "output_columns.h"

#include <map>
#include <set>

#include "json.h"
#include "measurement.h"
#include "results.h"

namespace corvane::cli {
namespace {

// Whether a carried column is named like a column the tool writes itself (in any case, with
// blanks around it, as check reads names).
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

// A name as the rule compares it: without blanks around it, in lower case, and as JSON
// writes it (two names that are not UTF-8 may both become "\uFFFD", and a JSON reader keeps
// only the last value of a repeated key).
std::string sameness(std::string_view name) {
  name = trimmedName(name);
  std::string key(kJsonGrowth * name.size() + 2, '\0');
  bool replaced = false;
  key.resize(static_cast<std::size_t>(putJsonString(key.data(), name, replaced) - key.data()));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

const char* const kUniqueNamesRule =
    "a column named like one of the tool's is written as input.NAME, one named like an "
    "earlier column gets .2, .3, ...; names are compared ignoring case and blanks around "
    "them, with bytes that are not UTF-8 as JSON writes them";

OutputColumns outputColumns(const Layout& layout) {
  OutputColumns columns;
  for (int i = 0; i < kInputCount; ++i) columns.names.emplace_back(inputName(i));
  for (std::size_t r = 0; r < kResultCount; ++r) columns.names.emplace_back(resultName(r));
  for (const char* own : {"obesityLevel", "status", "detail"}) columns.names.emplace_back(own);
  std::set<std::string> used;
  for (const std::string& name : columns.names) used.insert(sameness(name));
  // The carried names before any suffix, which no suffix may make either.
  std::vector<std::string> bases;
  std::set<std::string> taken;
  for (std::size_t column : layout.carried) {
    const std::string& name = layout.names[column];
    bases.push_back(clashesWithOutput(name) ? std::string(kCarriedPrefix) + name : name);
    taken.insert(sameness(bases.back()));
  }
  std::vector<std::string> carried;
  std::map<std::string, long> nextSuffix;  // per base: where to go on, so n names cost n tries
  for (std::size_t i = 0; i < bases.size(); ++i) {
    std::string name = bases[i];
    const std::string base = sameness(name);
    if (used.count(base) != 0) {
      long& n = nextSuffix.emplace(base, 2).first->second;
      for (;; ++n) {
        name = bases[i] + "." + std::to_string(n);
        const std::string key = sameness(name);
        if (used.count(key) == 0 && taken.count(key) == 0) break;
      }
      ++n;
    }
    used.insert(sameness(name));
    const std::string& given = layout.names[layout.carried[i]];
    if (name != given) {
      columns.renamedFrom.push_back(given);
      columns.renamedTo.push_back(name);
    }
    carried.push_back(std::move(name));
  }
  columns.carried = carried.size();
  columns.names.insert(columns.names.begin(), carried.begin(), carried.end());
  return columns;
}

}  // namespace corvane::cli
