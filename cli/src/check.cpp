// SPDX-License-Identifier: MIT
// check.cpp - `corvane check`: compare what a device reported with the library's results.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "csv.h"
#include "exit_status.h"
#include "io.h"
#include "layout.h"
#include "measurement.h"
#include "results.h"

namespace corvane::cli {
namespace {

constexpr std::size_t kObesity = kResultFields.size();  // the index after the sixteen texts

struct Reported {
  std::size_t column;
  std::size_t field;  // into kResultFields, or kObesity
};

struct FieldSummary {
  std::uint64_t compared = 0;
  std::uint64_t equal = 0;
  double largest = 0;
  int largestDecimals = 0;
};

const char* fieldName(std::size_t field) {
  return field == kObesity ? "obesityLevel" : kResultFields[field].name;
}

// Digits after the decimal point, less the exponent: "17.70" 2, "1.77e1" 1, "1555" 0.
int decimalsOf(std::string_view text) {
  int decimals = 0;
  std::size_t i = text.find('.');
  std::size_t e = text.find_first_of("eE");
  if (i != std::string_view::npos) {
    const std::size_t stop = e == std::string_view::npos ? text.size() : e;
    decimals = static_cast<int>(stop - i - 1);
  }
  if (e != std::string_view::npos) {
    int exponent = 0;
    std::string_view digits = text.substr(e + 1);
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    decimals -= exponent;
  }
  return decimals < 0 ? 0 : decimals > 17 ? 17 : decimals;
}

// The difference to as many decimals as its two texts have, trailing zeros dropped, so that
// 17.8 - 17.7 shows as 0.1 and not as the binary 0.10000000000000142.
std::string differenceText(double difference, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, difference);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

void appendColumns(std::string& out, const std::string (&columns)[5]) {
  const std::size_t widths[] = {10, 24, 16, 16, 0};
  for (int i = 0; i < 5; ++i) {
    out += columns[i];
    if (columns[i].size() < widths[i])
      out.append(widths[i] - columns[i].size(), ' ');
    else if (i < 4)
      out += ' ';
  }
  while (out.back() == ' ') out.pop_back();
  out += '\n';
}

}  // namespace

int runCheck(const CheckOptions& options) {
  InputFile input(options.input);
  ChunkReader reader(input.fd(), 128 * 1024);
  std::string data;
  std::uint64_t line = 0;
  if (!reader.next(data, line)) throw Failure{exit_status::data, "the input has no header row"};
  std::uint64_t headerLines = 0;
  const Layout layout = readHeader(data, headerLines);
  line += headerLines;

  std::vector<Reported> reported;
  for (std::size_t column : layout.carried) {
    std::string_view name = layout.names[column];
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (const ResultField* field = findResultField(name)) {
      reported.push_back({column, static_cast<std::size_t>(field - kResultFields.data())});
    } else if (equalsIgnoringCase(name, "obesityLevel")) {
      reported.push_back({column, kObesity});
    }
  }
  if (reported.empty()) {
    throw Failure{exit_status::data,
                  "line 1: no column holds a reported result; name them like the record's "
                  "fields (fatPercent, bmr, ...)"};
  }

  std::vector<FieldSummary> summary(kObesity + 1);
  std::uint64_t rows = 0;
  std::uint64_t notComputed = 0;
  std::string out;
  appendColumns(out, {"line", "field", "reported", "library", "difference"});
  Record record;
  do {
    char* p = data.data();
    char* end = p + data.size();
    while (p != end) {
      const std::uint64_t recordLine = line;
      parseRecord(p, end, record, line);
      if (record.blank) continue;
      ++rows;
      std::string_view inputs[kInputCount];
      inputTexts(layout, record, inputs);
      Outcome outcome;
      const std::string problem = recordProblem(layout, record);
      if (problem.empty()) {
        outcome = evaluate(inputs);
      } else {
        outcome.detail = problem;
      }
      if (outcome.status != Outcome::ok) {
        ++notComputed;
        const char* status = outcome.status == Outcome::rejected ? "rejected: " : "invalid: ";
        appendColumns(out, {std::to_string(recordLine), "-", "-", "-", status + outcome.detail});
        continue;
      }
      const BodyfatResults& r = *outcome.record;
      for (const Reported& rep : reported) {
        if (rep.column >= record.fields.size()) continue;
        std::string_view value = record.fields[rep.column];
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
        if (value.empty()) continue;  // not reported for this row
        const std::string library = rep.field == kObesity ? std::to_string(r.obesityLevel)
                                                          : r.*kResultFields[rep.field].member;
        FieldSummary& s = summary[rep.field];
        ++s.compared;
        double reportedValue = 0;
        double libraryValue = 0;
        parseNumber(library, libraryValue);
        if (!parseNumber(value, reportedValue)) {
          appendColumns(out, {std::to_string(recordLine), fieldName(rep.field), std::string(value),
                              library, "not a number"});
          continue;
        }
        if (reportedValue == libraryValue) {
          ++s.equal;
          continue;
        }
        const double difference = reportedValue - libraryValue;
        const int decimals = std::max(decimalsOf(value), decimalsOf(library));
        if (std::fabs(difference) > s.largest) {
          s.largest = std::fabs(difference);
          s.largestDecimals = decimals;
        }
        appendColumns(out, {std::to_string(recordLine), fieldName(rep.field), std::string(value),
                            library, differenceText(difference, decimals)});
      }
      if (out.size() > (1u << 16)) {
        writeStdout(out);
        out.clear();
      }
    }
  } while (reader.next(data, line));

  bool allEqual = notComputed == 0;
  out += "\nfield                   compared  equal     largest difference\n";
  for (const Reported& rep : reported) {
    const FieldSummary& s = summary[rep.field];
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%-23s %-9llu %-9llu %s\n", fieldName(rep.field),
                  static_cast<unsigned long long>(s.compared),
                  static_cast<unsigned long long>(s.equal),
                  differenceText(s.largest, s.largestDecimals).c_str());
    out += buffer;
    allEqual = allEqual && s.compared == s.equal;
  }
  out += std::to_string(rows) + " rows, " + std::to_string(notComputed) + " not computed; " +
         (allEqual ? "everything matches\n" : "differences found\n");
  writeStdout(out);
  return allEqual ? exit_status::ok : exit_status::differences;
}

}  // namespace corvane::cli
