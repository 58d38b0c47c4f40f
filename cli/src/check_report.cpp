// SPDX-License-Identifier: MIT
// check_report.cpp - check's report in its three formats.
#include "check_report.h"

#include <cstdio>

#include "csv.h"
#include "decimal.h"
#include "files.h"
#include "json.h"
#include "messages.h"

namespace corvane::cli {

// Builds check's report as text, CSV or JSON in one string, which goes to standard output when a
// finding takes it past 64 KiB and again at the end. The constructor writes the opening, add
// appends one finding, and finish closes the list and adds a summary for each reported column.
// They must be called in that order, with finish once, because the JSON array opened by the
// constructor is closed there. CSV keeps the same twelve columns for findings and summaries.
Report::Report(const std::string& format) : format_(format) {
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

void Report::add(const Finding& f) {
  if (format_ == "text") {
    // Cells from the input are escaped: on a terminal a cell could otherwise clear the
    // screen or print a summary of its own.
    if (f.field.empty()) {
      columns({std::to_string(f.line), "-", "-", "-",
               std::string(f.status) + ": " + printable(f.detail)});
    } else {
      // A cell that is not a number has no difference, so its status words take that place in the
      // table.
      std::string difference = f.difference.empty() ? f.status : f.difference;
      // Compared as a string_view so that the characters count: two plain pointers would be
      // compared by address.
      if (std::string_view(f.status) == finding::withinTolerance)
        difference += " (within tolerance)";
      // A table is no place for a cell of 16 MiB: it is shown cut, as messages quote cells.
      columns({std::to_string(f.line), f.field, printable(shortened(f.reported)), f.library,
               difference});
    }
  } else if (format_ == "csv") {
    // Kept in a local because the cells are views: a temporary string would be gone before the
    // loop reads it.
    const std::string line = std::to_string(f.line);
    const std::string_view cells[] = {line,         f.field,  f.reported, f.library,
                                      f.difference, f.status, f.detail};
    for (const std::string_view cell : cells) {
      appendCsvField(out_, cell);
      out_ += ',';
    }
    // Seven cells with a comma each and these four commas make eleven, so the row has twelve
    // columns, the last five empty.
    out_ += ",,,,\n";
  } else {
    // Bytes that are not UTF-8 become U+FFFD rather than invalid JSON; a difference is the
    // number it is written as, of any size.
    out_ += first_ ? "\n" : ",\n";
    JsonObject item(out_);
    item.number("line", static_cast<unsigned long long>(f.line));
    if (!f.field.empty()) {
      item.string("field", f.field).string("reported", f.reported).string("library", f.library);
      if (f.difference.empty()) {
        // The key stays, with null, so that every compared cell has the same keys.
        item.literal("difference", "null");
      } else {
        item.number("difference", f.difference);
      }
    }
    item.string("status", f.status);
    if (!f.detail.empty()) item.string("detail", f.detail);
    item.close();
    // Remembered in a member because out_ may have been flushed, and so be empty, in the middle of
    // the array.
    first_ = false;
  }
  if (out_.size() > (1u << 16)) {
    writeStdout(out_);
    out_.clear();
  }
}

void Report::finish(const std::vector<Reported>& reported, const std::vector<FieldSummary>& summary,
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
      // Each width and its space match the heading: 23 + 1 for the field, 9 + 1 for three counts,
      // 13 + 1 for the fourth. Change both together.
      std::snprintf(buffer, sizeof buffer, "%-23s %-9llu %-9llu %-9llu %-13llu %s\n",
                    fieldName(rep.field), static_cast<unsigned long long>(s.compared),
                    static_cast<unsigned long long>(s.equal),
                    static_cast<unsigned long long>(s.withinTolerance),
                    static_cast<unsigned long long>(s.notANumber), largest.c_str());
      out_ += buffer;
    } else if (format_ == "csv") {
      // The word summary lands in the sixth column, status, which tells these rows from findings;
      // line, the first, is empty.
      out_ += std::string(",") + fieldName(rep.field) + ",,,,summary,," +
              std::to_string(s.compared) + "," + std::to_string(s.equal) + "," +
              std::to_string(s.withinTolerance) + "," + std::to_string(s.notANumber) + "," +
              largest + "\n";
    } else {
      out_ += first ? "\n" : ",\n";
      JsonObject item(out_);
      item.string("field", fieldName(rep.field))
          .number("compared", static_cast<unsigned long long>(s.compared))
          .number("equal", static_cast<unsigned long long>(s.equal))
          .number("withinTolerance", static_cast<unsigned long long>(s.withinTolerance))
          .number("notANumber", static_cast<unsigned long long>(s.notANumber))
          .number("largestDifference", largest)
          .close();
      first = false;
    }
  }
  if (format_ == "text") {
    // Nothing compared is tested first, since matches is true in that case too.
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

// Pads each cell to its width, so 17.7 in a column of 16 gets 12 spaces. A cell that fills its
// column gets one space instead, to stay apart from the next. The last width is 0, and a row may
// have at most five cells.
void Report::columns(const std::vector<std::string>& cells) {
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

}  // namespace corvane::cli
