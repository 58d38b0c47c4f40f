// SPDX-License-Identifier: MIT
// layout.cpp - the header row of batch and check input.
#include "layout.h"

#include <algorithm>

#include "exit_status.h"
#include "results.h"
#include "suggestions.h"

namespace corvane::cli {
namespace {

// The largest std::size_t, so no field index reaches it. It marks an input not yet found while
// tryLayout runs; a layout that passes has none left.
constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

// The most bytes a header's names may take, so that the names of each row (its JSON keys
// above all, up to six bytes for one) stay small beside a record's 16 MiB.
constexpr std::size_t kMaxHeader = 1u << 20;

// Whether data holds nothing but line ends: blank lines before the header, which may fill
// many chunks.
bool onlyBlankLines(std::string_view data) {
  // True for empty data too, so readInputHeader goes on to the next chunk in that case.
  return data.find_first_not_of("\r\n") == std::string_view::npos;
}

}  // namespace

// The result is a view into name's own bytes, so it lasts only as long as they do. Blanks inside
// stay: " body weight " gives "body weight".
std::string_view trimmedName(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return name;
}

// Checks each spec alone first, then the finished mapping as a whole. The second step has to wait
// for all specs: weight=height together with height=weight is a valid swap, while weight=height
// alone leaves two columns reading "height".
ColumnMap::ColumnMap(const std::vector<std::string>& specs, const std::vector<std::string>& known) {
  for (const std::string& spec : specs) {
    // Split at the first '=', so a header may contain one itself: weight=a=b maps weight to "a=b".
    const std::size_t equals = spec.find('=');
    const std::string name = spec.substr(0, equals);
    const std::string header =
        equals == std::string::npos ? "" : std::string(trimmedName(spec.substr(equals + 1)));
    // Catches a spec without '=', one with nothing after it, and one with only blanks there.
    if (header.empty()) {
      throw Failure{exit_status::usage,
                    "--column " + spec + ": expected NAME=HEADER, such as weight=weight_kg"};
    }
    bool found = false;
    for (const std::string& k : known) found = found || k == name;
    if (!found) {
      std::string list;
      for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
      throw Failure{exit_status::usage,
                    "--column " + spec + ": " + name + " is not one of " + list};
    }
    // headerName returns the first match, so a second entry for the same name would be silently
    // ignored.
    for (auto& entry : names_) {
      if (entry.first == name) {
        throw Failure{exit_status::usage, "--column " + name + " is given twice"};
      }
    }
    names_.emplace_back(name, header);
  }
  // Two of the tool's columns read from one of the file's would compute every row from the
  // wrong input (weight=height), or compare a result with an input (fatPercent=weight).
  for (std::size_t a = 0; a < known.size(); ++a) {
    for (std::size_t b = a + 1; b < known.size(); ++b) {
      // For a column without a --column this is its own name, so a mapped header is also compared
      // with the unmapped columns.
      const std::string_view header = headerName(known[a]);
      if (!equalsIgnoringCase(header, headerName(known[b]))) continue;
      throw Failure{exit_status::usage, "--column: " + known[a] + " and " + known[b] +
                                            " would both be read from the column " +
                                            std::string(header)};
    }
  }
}

// Matches name exactly, case included. The view points into names_ or at the caller's own text,
// and must outlive neither.
std::string_view ColumnMap::headerName(std::string_view name) const {
  for (const auto& entry : names_) {
    if (entry.first == name) return entry.second;
  }
  return name;
}

std::string delimiterName(char delimiter) {
  // Spelled out because a tab between quotes would look like blanks in a message; the others come
  // out as ';' with the quotes.
  if (delimiter == '\t') return "tab";
  return std::string("'") + delimiter + "'";
}

// out is written only when the name is accepted; on false it keeps its old value.
bool delimiterFromName(std::string_view name, char& out) {
  if (name == "auto") {
    out = 0;
  } else if (name == "tab" || name == "\t") {
    out = '\t';
  } else if (name == "," || name == ";" || name == "|") {
    out = name[0];
  } else {
    return false;
  }
  return true;
}

namespace {

// The layout, or false with what is wrong in problem (a missing or doubled column).
bool tryLayout(const Record& header, const ColumnMap& columns, Layout& layout,
               std::string& problem) {
  // The checks run from the record as a whole down to single columns, and the first failure
  // decides the message. After false, layout may be half filled and must not be used.
  if (!header.error.empty()) {
    problem = "line 1: " + header.error;
    return false;
  }
  if (header.fieldCount() > kMaxColumns) {
    problem = "line 1: the header has " + std::to_string(header.fieldCount()) +
              " columns; the tool reads at most " + std::to_string(kMaxColumns);
    return false;
  }
  std::size_t bytes = 0;
  for (std::string_view name : header.fields) bytes += name.size();
  if (bytes > kMaxHeader) {
    problem = "line 1: the header's names take " + std::to_string(bytes) +
              " bytes; the tool reads at most " + std::to_string(kMaxHeader);
    return false;
  }
  // readInputHeader passes the same layout through several trials, so whatever a failed one left
  // is dropped. The fresh indexes are 0, which is a real column, hence the fill with kMissing.
  layout = Layout();
  for (std::size_t& column : layout.inputColumn) column = kMissing;
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    // Copied untrimmed into owned strings: the header's fields are views, and headerOf's text is
    // gone once it returns.
    layout.names.emplace_back(header.fields[i]);
    const std::string_view name = trimmedName(header.fields[i]);
    bool input = false;
    for (int k = 0; k < kInputCount; ++k) {
      if (!equalsIgnoringCase(name, columns.headerName(inputName(k)))) continue;
      // An index already set means a second match. As case is ignored, "Weight,weight" fails here,
      // whereas a repeated name that is no input is simply carried twice.
      if (layout.inputColumn[k] != kMissing) {
        problem = "line 1: the column " + std::string(columns.headerName(inputName(k))) +
                  " appears twice";
        return false;
      }
      layout.inputColumn[k] = i;
      input = true;
    }
    if (!input) layout.carried.push_back(i);
  }
  std::string missing;
  std::vector<std::string> unclaimed;
  for (std::size_t column : layout.carried) {
    const std::string_view name = trimmedName(header.fields[column]);
    // A header split at the wrong delimiter is one long name, close to every input.
    if (name.find_first_of(",;\t|") == std::string_view::npos) unclaimed.emplace_back(name);
  }
  std::string guesses, options;
  for (int k = 0; k < kInputCount; ++k) {
    if (layout.inputColumn[k] == kMissing) {
      const std::string_view name = columns.headerName(inputName(k));
      missing += std::string(missing.empty() ? "" : ", ") + std::string(name);
      // Added only for a mapped input: with weight=kg and no such column, the list shows "kg (for
      // weight)".
      if (name != inputName(k)) missing += std::string(" (for ") + inputName(k) + ")";
      const std::string guess = nearestColumn(name, unclaimed);
      if (guess.empty()) continue;
      // A guess is offered for one input only, so it leaves the list. The erase relies on
      // nearestColumn returning one of the list's entries unchanged.
      unclaimed.erase(std::find(unclaimed.begin(), unclaimed.end(), guess));
      guesses += std::string(guesses.empty() ? "" : ", ") + guess + " for " + inputName(k);
      options += " --column " + shellWord(std::string(inputName(k)) + "=" + guess);
    }
  }
  if (!missing.empty()) {
    // readInputHeader searches the message for "lacks" and "did you mean" to decide whether to add
    // a delimiter hint, so a change of these words must be made there too.
    problem = "line 1: the header lacks the column(s) " + missing +
              " (it needs weight, height, age, adc and sex)";
    if (!guesses.empty()) problem += "; did you mean " + guesses + "? use" + options;
    return false;
  }
  return true;
}

// The header record of data, parsed with delimiter; data itself is left as it is.
bool headerOf(std::string data, char delimiter, const ColumnMap& columns, Layout& layout,
              std::string& problem) {
  Record header;
  char* p = data.data();
  char* end = p + data.size();
  std::uint64_t lines = 0;
  do {
    // Tested before each parse, since blank records may use up the data before a header appears.
    if (p == end) {
      problem = "the input has no header row";
      return false;
    }
    parseRecord(p, end, header, lines, delimiter);
  } while (header.blank);
  return tryLayout(header, columns, layout, problem);
}

// The order settles ties: the first candidate that yields a full layout wins, and in the count of
// delimiters an equal later one does not replace an earlier one.
constexpr char kDelimiters[] = {',', ';', '\t', '|'};

}  // namespace

Layout layoutFromHeader(const Record& header, const ColumnMap& columns) {
  Layout layout;
  std::string problem;
  if (!tryLayout(header, columns, layout, problem)) throw Failure{exit_status::data, problem};
  return layout;
}

Layout readHeader(std::string& data, std::uint64_t& lines, char delimiter, const ColumnMap& columns,
                  bool crLines) {
  Record header;
  char* p = data.data();
  char* end = p + data.size();
  do {
    if (p == end) throw Failure{exit_status::data, "the input has no header row"};
    parseRecord(p, end, header, lines, delimiter, crLines);
  } while (header.blank);
  // Must come before the erase, as the header's fields may point into data; the layout keeps its
  // own copies.
  Layout layout = layoutFromHeader(header, columns);
  data.erase(0, static_cast<std::size_t>(p - data.data()));
  return layout;
}

Layout readInputHeader(ChunkReader& reader, const InputForm& form, std::string& first,
                       std::uint64_t& firstLine, char& delimiter) {
  delimiter = form.delimiter;
  // Set before the first read, because the reader cuts its chunks at record ends, which depend on
  // the delimiter.
  if (delimiter != 0) reader.setDelimiter(delimiter);
  bool atStart = true;
  do {
    if (!reader.next(first, firstLine)) {
      throw Failure{exit_status::data, "the input has no header row"};
    }
    if (reader.oversized()) {
      throw Failure{exit_status::data,
                    "line " + std::to_string(firstLine) + ": the header is longer than 16 MiB"};
    }
    // One byte order mark, once: a second one is the header's first character.
    if (atStart) skipByteOrderMark(first);
    atStart = false;
  } while (onlyBlankLines(first));
  Layout layout;
  std::string problem;
  if (delimiter == 0) {
    for (char candidate : kDelimiters) {
      std::string ignored;
      // Each trial parses its own copy, so first still holds the header for the next candidate.
      if (headerOf(first, candidate, form.columns, layout, ignored)) {
        delimiter = candidate;
        break;
      }
    }
    if (delimiter == 0) {
      // The problem as the delimiter that splits the first line most sees it, so that a near
      // column name is found in a file written with ;.
      const std::string_view line = std::string_view(first).substr(0, first.find_first_of("\r\n"));
      // For "weight_kg;height;age;adc;sex" the four semicolons win, and weight_kg can be suggested
      // for weight. The comma stays when no candidate occurs.
      char likely = ',';
      std::ptrdiff_t most = 0;
      for (char candidate : kDelimiters) {
        const std::ptrdiff_t count = std::count(line.begin(), line.end(), candidate);
        if (count > most) {
          most = count;
          likely = candidate;
        }
      }
      // Called only for its message: every candidate has already failed on these same bytes.
      headerOf(first, likely, form.columns, layout, problem);
      // A near column name says the delimiter was right.
      if (problem.find("lacks") != std::string::npos &&
          problem.find("did you mean") == std::string::npos) {
        problem += "; tried the delimiters , ; tab and |";
      }
      throw Failure{exit_status::data, problem};
    }
    if (delimiter != ',') {
      // The first chunk was cut at record ends found with commas: cut it again.
      reader.setDelimiter(delimiter);
      // Any byte order mark is already gone from first, so the bytes handed back need no second
      // skip.
      reader.putBack(first, firstLine);
      reader.next(first, firstLine);
    }
  } else if (!headerOf(first, delimiter, form.columns, layout, problem)) {
    // Only a missing column without a near name suggests a wrong delimiter; other problems are
    // reported as they are.
    if (problem.find("lacks") != std::string::npos &&
        problem.find("did you mean") == std::string::npos) {
      problem += "; split at " + delimiterName(delimiter);
      for (char candidate : kDelimiters) {
        std::string ignored;
        // This may overwrite layout, which does no harm as the path ends in a throw.
        if (candidate != delimiter && headerOf(first, candidate, form.columns, layout, ignored)) {
          problem +=
              ", but split at " + delimiterName(candidate) + " it has them all: use --delimiter " +
              (candidate == '\t' ? std::string("tab") : "'" + std::string(1, candidate) + "'");
          break;
        }
      }
    }
    throw Failure{exit_status::data, problem};
  }
  std::uint64_t headerLines = 0;
  layout = readHeader(first, headerLines, delimiter, form.columns, reader.crLineEnds());
  firstLine += headerLines;
  return layout;
}

void inputTexts(const Layout& layout, const Record& record,
                std::string_view (&texts)[kInputCount]) {
  for (int k = 0; k < kInputCount; ++k) {
    const std::size_t column = layout.inputColumn[k];
    // The size test covers short records. The texts are views and stay valid only as long as the
    // record's fields.
    texts[k] = column < record.fields.size() ? record.fields[column] : std::string_view();
  }
}

std::string recordProblem(const Layout& layout, const Record& record) {
  // Bad quoting is reported first, as it can also upset the field count.
  if (!record.error.empty()) return record.error;
  // Counts carried columns too: under a header of seven names, a row of six is refused even if all
  // five inputs are there.
  if (record.fieldCount() != layout.names.size()) {
    return std::to_string(record.fieldCount()) + " fields where the header has " +
           std::to_string(layout.names.size());
  }
  return "";
}

}  // namespace corvane::cli
