// SPDX-License-Identifier: MIT
// check_report.h - check's report: each difference as it is found, then a summary per field,
// as text for people, CSV or JSON.
#ifndef CORVANE_CLI_CHECK_REPORT_H
#define CORVANE_CLI_CHECK_REPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comparison.h"

namespace corvane::cli {

// What a finding's status says.
namespace finding {
constexpr const char* differs = "differs";
constexpr const char* withinTolerance = "within tolerance";
constexpr const char* notANumber = "not a number";
constexpr const char* rejected = "rejected";
constexpr const char* invalid = "invalid";
}  // namespace finding

// One difference, or a row that cannot be computed (field empty, detail set).
struct Finding {
  std::uint64_t line;
  std::string field;
  std::string_view reported;  // the cell, which may be long: no copy
  std::string library;
  std::string difference;  // "" when not a number
  const char* status;      // differs, within tolerance, not a number, rejected, invalid
  std::string detail;
};

// A reported column: where it is, and which field it holds.
struct Reported {
  std::size_t column;
  std::size_t field;  // a result, or kObesity
};

// Writes findings and the summary in one of the three formats, streaming the findings.
class Report {
 public:
  explicit Report(const std::string& format);
  void add(const Finding& f);
  void finish(const std::vector<Reported>& reported, const std::vector<FieldSummary>& summary,
              std::uint64_t rows, std::uint64_t notComputed, bool matches, bool compared);

 private:
  void columns(const std::vector<std::string>& cells);

  std::string format_;
  std::string out_;
  bool first_ = true;
};

}  // namespace corvane::cli

#endif  // CORVANE_CLI_CHECK_REPORT_H
