// SPDX-License-Identifier: MIT
// check.cpp - `corvane check`: compare what a device reported with the library's results.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands.h"
#include "csv.h"
#include "decimal.h"
#include "exit_status.h"
#include "io.h"
#include "layout.h"
#include "measurement.h"
#include "results.h"

namespace corvane::cli {
namespace {

constexpr std::size_t kObesity = kResultCount;  // the index after the sixteen texts

struct Reported {
  std::size_t column;
  std::size_t field;  // a result, or kObesity
};

struct FieldSummary {
  std::uint64_t compared = 0;
  std::uint64_t equal = 0;
  std::uint64_t withinTolerance = 0;
  std::uint64_t notANumber = 0;
  Decimal largest;  // the difference of largest magnitude, with its sign
};

const char* fieldName(std::size_t field) {
  return field == kObesity ? "obesityLevel" : resultName(field);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// --tolerance X for every field, FIELD=X for one; the last one given for a field holds.
std::vector<Decimal> tolerancesFrom(const std::vector<std::string>& specs) {
  std::vector<Decimal> tolerances(kObesity + 1);
  for (const std::string& spec : specs) {
    const std::size_t equals = spec.find('=');
    const std::string value = equals == std::string::npos ? spec : spec.substr(equals + 1);
    Decimal tolerance;
    if (!parseDecimal(value, tolerance) || tolerance.negative) {
      throw Failure{exit_status::usage,
                    "--tolerance " + spec + ": " + value + " is not a number 0 or above"};
    }
    if (equals == std::string::npos) {
      for (Decimal& t : tolerances) t = tolerance;
      continue;
    }
    const std::string name = spec.substr(0, equals);
    std::size_t field = kObesity + 1;
    for (std::size_t f = 0; f <= kObesity; ++f) {
      if (name == fieldName(f)) field = f;
    }
    if (field > kObesity) {
      throw Failure{exit_status::usage,
                    "--tolerance " + spec + ": " + name + " is not a result (see corvane explain)"};
    }
    tolerances[field] = tolerance;
  }
  return tolerances;
}

// One difference, or a row that cannot be computed (field empty, detail set).
struct Finding {
  std::uint64_t line;
  std::string field;
  std::string reported;
  std::string library;
  std::string difference;  // "" when not a number
  const char* status;      // differs, within tolerance, not a number, rejected, invalid
  std::string detail;
};

// Writes findings and the summary in one of the three formats, streaming the findings.
class Report {
 public:
  explicit Report(const std::string& format) : format_(format) {
    if (format_ == "text") {
      columns({"line", "field", "reported", "library", "difference"});
    } else if (format_ == "csv") {
      out_ =
          "line,field,reported,library,difference,status,detail,compared,equal,withinTolerance,"
          "notANumber,largestDifference\n";
    } else {
      out_ = "{\"differences\":[";
    }
  }

  void add(const Finding& f) {
    if (format_ == "text") {
      // Cells from the input are escaped: on a terminal a cell could otherwise clear the
      // screen or print a summary of its own.
      if (f.field.empty()) {
        columns({std::to_string(f.line), "-", "-", "-",
                 std::string(f.status) + ": " + printable(f.detail)});
      } else {
        std::string difference = f.difference.empty() ? f.status : f.difference;
        if (std::string_view(f.status) == "within tolerance") difference += " (within tolerance)";
        columns({std::to_string(f.line), f.field, printable(f.reported), f.library, difference});
      }
    } else if (format_ == "csv") {
      const std::string cells[] = {std::to_string(f.line), f.field,  f.reported, f.library,
                                   f.difference,           f.status, f.detail};
      for (const std::string& cell : cells) {
        appendCsvField(out_, cell);
        out_ += ',';
      }
      out_ += ",,,,\n";
    } else {
      nlohmann::ordered_json item;
      item["line"] = f.line;
      if (!f.field.empty()) {
        item["field"] = f.field;
        item["reported"] = f.reported;
        item["library"] = f.library;
        item["difference"] = f.difference.empty() ? nlohmann::ordered_json()
                                                  : nlohmann::ordered_json::parse(f.difference);
      }
      item["status"] = f.status;
      if (!f.detail.empty()) item["detail"] = f.detail;
      out_ += first_ ? "\n" : ",\n";
      out_ += dump(item);
      first_ = false;
    }
    if (out_.size() > (1u << 16)) {
      writeStdout(out_);
      out_.clear();
    }
  }

  void finish(const std::vector<Reported>& reported, const std::vector<FieldSummary>& summary,
              std::uint64_t rows, std::uint64_t notComputed, bool matches, bool compared) {
    if (format_ == "text") {
      out_ +=
          "\nfield                   compared  equal     within    not a number  largest "
          "difference\n";
    } else if (format_ == "json") {
      out_ += "],\n\"summary\":[";
    }
    bool first = true;
    for (const Reported& rep : reported) {
      const FieldSummary& s = summary[rep.field];
      const std::string largest = shortestText(s.largest);
      if (format_ == "text") {
        char buffer[200];
        std::snprintf(buffer, sizeof buffer, "%-23s %-9llu %-9llu %-9llu %-13llu %s\n",
                      fieldName(rep.field), static_cast<unsigned long long>(s.compared),
                      static_cast<unsigned long long>(s.equal),
                      static_cast<unsigned long long>(s.withinTolerance),
                      static_cast<unsigned long long>(s.notANumber), largest.c_str());
        out_ += buffer;
      } else if (format_ == "csv") {
        out_ += std::string(",") + fieldName(rep.field) + ",,,,summary,," +
                std::to_string(s.compared) + "," + std::to_string(s.equal) + "," +
                std::to_string(s.withinTolerance) + "," + std::to_string(s.notANumber) + "," +
                largest + "\n";
      } else {
        nlohmann::ordered_json item;
        item["field"] = fieldName(rep.field);
        item["compared"] = s.compared;
        item["equal"] = s.equal;
        item["withinTolerance"] = s.withinTolerance;
        item["notANumber"] = s.notANumber;
        item["largestDifference"] = nlohmann::ordered_json::parse(largest);
        out_ += first ? "\n" : ",\n";
        out_ += dump(item);
        first = false;
      }
    }
    if (format_ == "text") {
      out_ += std::to_string(rows) + " rows, " + std::to_string(notComputed) + " not computed; " +
              (!compared && matches ? "nothing compared\n"
               : matches            ? "everything matches\n"
                                    : "differences found\n");
    } else if (format_ == "json") {
      out_ += "],\n\"rows\":" + std::to_string(rows) +
              ",\"notComputed\":" + std::to_string(notComputed) +
              ",\"compared\":" + (compared ? "true" : "false") +
              ",\"matches\":" + (matches && compared ? "true" : "false") + "}\n";
    }
    writeStdout(out_);
    out_.clear();
  }

 private:
  // Bytes that are not UTF-8 become U+FFFD rather than invalid JSON.
  static std::string dump(const nlohmann::ordered_json& item) {
    return item.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }

  void columns(const std::vector<std::string>& cells) {
    const std::size_t widths[] = {10, 24, 16, 16, 0};
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out_ += cells[i];
      if (cells[i].size() < widths[i])
        out_.append(widths[i] - cells[i].size(), ' ');
      else if (i + 1 < cells.size())
        out_ += ' ';
    }
    while (out_.back() == ' ') out_.pop_back();
    out_ += '\n';
  }

  std::string format_;
  std::string out_;
  bool first_ = true;
};

}  // namespace

int runCheck(const CheckOptions& options) {
  const std::vector<Decimal> tolerances = tolerancesFrom(options.tolerances);
  const InputForm form = options.in.form(true);
  InputFile input(options.input);
  refuseOutputOverInput("-", input.fd());
  ChunkReader reader(input.fd(), 128 * 1024, 8192, options.in.encoding());
  std::string data;
  std::uint64_t line = 0;
  char delimiter = ',';
  const Layout layout = readInputHeader(reader, form, data, line, delimiter);
  const bool decimalComma = options.in.decimalComma || delimiter == ';';
  reportInputForm(stderr, "check", options.in, delimiter, reader);

  std::vector<Reported> reported;
  for (std::size_t column : layout.carried) {
    const std::string_view name = trimmed(layout.names[column]);
    for (std::size_t f = 0; f <= kObesity; ++f) {
      if (!equalsIgnoringCase(name, form.columns.headerName(fieldName(f)))) continue;
      // A field given twice is compared once, from its first column.
      const bool twice = std::any_of(reported.begin(), reported.end(),
                                     [&](const Reported& r) { return r.field == f; });
      if (twice) {
        std::fprintf(stderr, "corvane check: the column %s appears twice; the first is compared\n",
                     fieldName(f));
      } else {
        reported.push_back({column, f});
      }
      break;
    }
  }
  if (reported.empty()) {
    throw Failure{exit_status::data,
                  "line 1: no column holds a reported result; name them like the record's "
                  "fields (fatPercent, bmr, ...) or map them with --column"};
  }

  const std::string separator = libraryDecimalSeparator();
  std::vector<FieldSummary> summary(kObesity + 1);
  std::uint64_t rows = 0;
  std::uint64_t notComputed = 0;
  Report report(options.format);
  Record record;
  do {
    if (reader.oversized()) {
      ++rows;
      ++notComputed;
      report.add({line, "", "", "", "", "invalid", "a record longer than 16 MiB, skipped"});
      continue;
    }
    char* p = data.data();
    char* end = p + data.size();
    while (p != end) {
      const std::uint64_t recordLine = line;
      parseRecord(p, end, record, line, delimiter);
      if (record.blank) continue;
      ++rows;
      std::string_view inputs[kInputCount];
      inputTexts(layout, record, inputs);
      std::string pointed[kInputCount];
      if (decimalComma) {
        for (int i = 0; i < kInputCount; ++i) inputs[i] = withDecimalPoint(inputs[i], pointed[i]);
      }
      Outcome outcome;
      const std::string problem = recordProblem(layout, record);
      if (problem.empty()) {
        outcome = evaluate(inputs);
      } else {
        outcome.detail = problem;
      }
      if (outcome.status != Outcome::ok) {
        ++notComputed;
        report.add({recordLine, "", "", "", "",
                    outcome.status == Outcome::rejected ? "rejected" : "invalid", outcome.detail});
        continue;
      }
      const corvane_record& r = outcome.record;
      for (const Reported& rep : reported) {
        if (rep.column >= record.fields.size()) continue;
        const std::string_view value = trimmed(record.fields[rep.column]);
        if (value.empty()) continue;  // not reported for this row
        const std::string library =
            rep.field == kObesity ? std::to_string(r.obesity_level) : std::string(r.text[rep.field]);
        FieldSummary& s = summary[rep.field];
        ++s.compared;
        // Under a locale the library writes its own separator ("17,700000"); the values are
        // compared as the numbers they show.
        std::string libraryPointed = library;
        if (separator != ".") {
          const std::size_t at = libraryPointed.find(separator);
          if (at != std::string::npos) libraryPointed.replace(at, separator.size(), ".");
        }
        std::string valuePointed;
        Decimal reportedValue, libraryValue;
        parseDecimal(libraryPointed, libraryValue);
        if (!parseDecimal(decimalComma ? withDecimalPoint(value, valuePointed) : value,
                          reportedValue)) {
          ++s.notANumber;
          report.add({recordLine, fieldName(rep.field), std::string(value), library, "",
                      "not a number", ""});
          continue;
        }
        const Decimal difference = subtract(reportedValue, libraryValue);
        if (difference.digits.empty()) {
          ++s.equal;
          continue;
        }
        if (compareMagnitude(difference, s.largest) > 0) s.largest = difference;
        const bool within = compareMagnitude(difference, tolerances[rep.field]) <= 0;
        if (within) ++s.withinTolerance;
        report.add({recordLine, fieldName(rep.field), std::string(value), library,
                    shortestText(difference), within ? "within tolerance" : "differs", ""});
      }
    }
  } while (reader.next(data, line));

  bool matches = notComputed == 0;
  std::uint64_t compared = 0;
  for (const Reported& rep : reported) {
    const FieldSummary& s = summary[rep.field];
    matches = matches && s.compared == s.equal + s.withinTolerance;
    compared += s.compared;
  }
  report.finish(reported, summary, rows, notComputed, matches, compared != 0);
  // Matching needs something compared: a file whose reported cells are all empty proves
  // nothing.
  if (matches && compared == 0) {
    throw Failure{exit_status::data, "every reported cell is empty: nothing was compared"};
  }
  return matches ? exit_status::ok : exit_status::differences;
}

}  // namespace corvane::cli
