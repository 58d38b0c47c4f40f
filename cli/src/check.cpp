// SPDX-License-Identifier: MIT
// check.cpp - `corvane check`: compare what a device reported with the library's results.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "check_report.h"
#include "commands.h"
#include "comparison.h"
#include "csv.h"
#include "exit_status.h"
#include "files.h"
#include "layout.h"
#include "measurement.h"
#include "numbers.h"
#include "results.h"

namespace corvane::cli {

// Reads a CSV of measurements and a device's reported results, recomputes each row through the
// library and compares the two as decimals. The header settles the layout and delimiter, and its
// carried columns that name a result become the list of comparisons. Each chunk is then parsed
// record by record, with differences going to the report as they are found and counts to one
// summary per field. A row that cannot be computed is enough for the differences status. Input
// with nothing to compare ends in a Failure instead.
int runCheck(const CheckOptions& options) {
  const std::vector<Decimal> tolerances = tolerancesFrom(options.tolerances);
  const InputForm form = options.in.form(true);
  InputFile input(options.input);
  refuseOutputOverInput("-", input.fd());
  ChunkReader reader(input.fd(), 128 * 1024, 8192, options.in.encoding());
  std::string data;
  std::uint64_t line = 0;
  char delimiter = ',';
  // This call also fills data and line with what follows the header, which is why the loop below
  // runs its body once before it asks the reader for more.
  const Layout layout = readInputHeader(reader, form, data, line, delimiter);
  const bool decimalComma = options.in.decimalComma || delimiter == ';';
  reportInputForm(stderr, "check", options.in, delimiter, reader);

  std::vector<Reported> reported;
  for (std::size_t column : layout.carried) {
    const std::string_view name = trimmed(layout.names[column]);
    for (std::size_t f = 0; f < kComparedFields; ++f) {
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

  NumberForms forms;
  forms.librarySeparator = libraryDecimalSeparator();
  forms.librarySeparatorUtf8 = libraryDecimalSeparatorUtf8();
  forms.mark = decimalComma ? DecimalMark::comma : DecimalMark::point;
  // Indexed by field number and not by position in reported, so fields without a column keep an
  // entry that nothing reads.
  std::vector<FieldSummary> summary(kComparedFields);
  std::uint64_t rows = 0;
  std::uint64_t notComputed = 0;
  Report report(options.format);
  Record record;
  do {
    if (reader.oversized()) {
      ++rows;
      ++notComputed;
      report.add({line, "", "", "", "", finding::invalid, "a record longer than 16 MiB, skipped"});
      // In a do-while, continue goes to the condition, so the next chunk is still fetched.
      continue;
    }
    char* p = data.data();
    char* end = p + data.size();
    while (p != end) {
      // parseRecord moves line on past the record, so the starting line is kept for the report.
      const std::uint64_t recordLine = line;
      parseRecord(p, end, record, line, delimiter, reader.crLineEnds());
      if (record.blank) continue;
      ++rows;
      std::string_view inputs[kInputCount];
      inputTexts(layout, record, inputs);
      Outcome outcome;
      const std::string problem = recordProblem(layout, record);
      if (problem.empty()) {
        outcome = evaluate(inputs, forms.mark);
      } else {
        // Only the detail is set, so this branch relies on a new Outcome having a status other
        // than ok.
        outcome.detail = problem;
      }
      if (outcome.status != Outcome::ok) {
        ++notComputed;
        report.add({recordLine, "", "", "", "",
                    outcome.status == Outcome::rejected ? finding::rejected : finding::invalid,
                    outcome.detail});
        continue;
      }
      const corvane_record& r = outcome.record;
      for (const Reported& rep : reported) {
        if (rep.column >= record.fields.size()) continue;
        const std::string_view value = trimmed(record.fields[rep.column]);
        if (value.empty()) continue;  // not reported for this row
        // The obesity level is an integer of the record, not one of its texts, so it becomes
        // decimal text to go through the same comparison.
        const std::string library = rep.field == kObesity ? std::to_string(r.obesity_level)
                                                          : std::string(r.text[rep.field]);
        // Shown in UTF-8, as every output is.
        const std::string shown =
            inUtf8(library, forms.librarySeparator, forms.librarySeparatorUtf8);
        const Comparison comparison = compare(value, library, forms, tolerances[rep.field]);
        // Counted before the equal cells are passed over, so the summary includes them although
        // they produce no finding.
        summary[rep.field].add(comparison);
        if (comparison.kind == Comparison::equal) continue;
        if (comparison.kind == Comparison::notANumber) {
          report.add({recordLine, fieldName(rep.field), value, shown, "", finding::notANumber, ""});
          continue;
        }
        const bool within = comparison.kind == Comparison::withinTolerance;
        report.add({recordLine, fieldName(rep.field), value, shown,
                    shortestText(comparison.difference),
                    within ? finding::withinTolerance : finding::differs, ""});
      }
    }
  } while (reader.next(data, line));

  bool matches = notComputed == 0;
  std::uint64_t compared = 0;
  for (const Reported& rep : reported) {
    const FieldSummary& s = summary[rep.field];
    matches = matches && s.matches();
    compared += s.compared;
  }
  // Finished before the throw below, so that a JSON report is complete even when nothing was
  // compared.
  report.finish(reported, summary, rows, notComputed, matches, compared != 0);
  // Matching needs something compared: a file whose reported cells are all empty proves
  // nothing.
  if (matches && compared == 0) {
    // Reached only when every row was computed: a failed row has already made matches false and
    // returns differences.
    throw Failure{exit_status::data, "every reported cell is empty: nothing was compared"};
  }
  return matches ? exit_status::ok : exit_status::differences;
}

}  // namespace corvane::cli
