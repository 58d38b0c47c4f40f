// SPDX-License-Identifier: MIT
// check.cpp - `corvane check`: compare what a device reported with the library's results.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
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
};

const char* fieldName(std::size_t field) {
  return field == kObesity ? "obesityLevel" : kResultFields[field].name;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A decimal number exactly: digits x 10^exponent, digits without leading or trailing zeros
// ("" for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  long long exponent = 0;
};

// text is one parseNumber accepts: a sign, digits with a point, an exponent.
Decimal toDecimal(std::string_view text) {
  Decimal d;
  text = trimmed(text);
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    d.negative = text[0] == '-';
    text.remove_prefix(1);
  }
  long long fraction = 0;
  bool point = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    if (!d.digits.empty() || text[i] != '0') d.digits += text[i];
    if (point) ++fraction;
  }
  long long exponent = 0;
  bool negativeExponent = false;
  for (++i; i < text.size(); ++i) {
    if (text[i] == '-') negativeExponent = true;
    if (text[i] >= '0' && text[i] <= '9' && exponent < 100000000) {
      exponent = exponent * 10 + (text[i] - '0');
    }
  }
  d.exponent = (negativeExponent ? -exponent : exponent) - fraction;
  while (!d.digits.empty() && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

// |a| - |b| for |a| >= |b|, both digit strings of the same scale.
std::string subtractDigits(const std::string& a, const std::string& b) {
  std::string out(a.size(), '0');
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int digit = a[a.size() - 1 - i] - '0' - borrow;
    if (i < b.size()) digit -= b[b.size() - 1 - i] - '0';
    borrow = digit < 0;
    out[out.size() - 1 - i] = static_cast<char>('0' + digit + (borrow ? 10 : 0));
  }
  return out;
}

std::string addDigits(const std::string& a, const std::string& b) {
  std::string out(std::max(a.size(), b.size()) + 1, '0');
  int carry = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    int digit = carry;
    if (i < a.size()) digit += a[a.size() - 1 - i] - '0';
    if (i < b.size()) digit += b[b.size() - 1 - i] - '0';
    carry = digit / 10;
    out[out.size() - 1 - i] = static_cast<char>('0' + digit % 10);
  }
  return out;
}

// reported - library, computed exactly on the two decimal texts and rounded once to the
// nearest double. Subtracting the doubles instead rounds three times: 1e-320 against 0 came
// out as binary noise, and the difference of 6.2 and 17.7 as -11.499999999999998.
double decimalDifference(std::string_view reported, std::string_view library) {
  const Decimal a = toDecimal(reported);
  Decimal b = toDecimal(library);
  b.negative = !b.negative;
  if (b.digits.empty()) b.exponent = a.exponent;
  const Decimal* terms[] = {&a, &b};
  const long long scale = a.digits.empty() ? b.exponent : std::min(a.exponent, b.exponent);
  std::string scaled[2];
  for (int i = 0; i < 2; ++i) {
    scaled[i] = terms[i]->digits;
    if (!scaled[i].empty()) {
      scaled[i].append(static_cast<std::size_t>(terms[i]->exponent - scale), '0');
    }
  }
  bool negative = a.negative;
  std::string digits;
  if (a.negative == b.negative) {
    digits = addDigits(scaled[0], scaled[1]);
  } else {
    const bool aLarger = scaled[0].size() != scaled[1].size()
                             ? scaled[0].size() > scaled[1].size()
                             : scaled[0] >= scaled[1];
    digits = aLarger ? subtractDigits(scaled[0], scaled[1]) : subtractDigits(scaled[1], scaled[0]);
    negative = aLarger ? a.negative : b.negative;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  digits.erase(0, first);
  const std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(scale);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // Beyond the largest double it rounds to infinity, below the smallest to zero.
    const bool large = static_cast<long long>(digits.size()) + scale > 0;
    value = large ? HUGE_VAL : 0.0;
    if (negative) value = -value;
  }
  return value;
}

// The shortest text that reads back as the same double: "-11.5", "1e+308", "1e-320".
std::string differenceText(double difference) {
  if (difference == 0) return "0";
  char buffer[32];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, difference);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("?");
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
  refuseOutputOverInput("-", input.fd());
  ChunkReader reader(input.fd(), 128 * 1024);
  const Layout layout = readHeader(reader);

  std::vector<Reported> reported;
  for (std::size_t column : layout.carried) {
    const std::string_view name = trimmedName(layout.names[column]);
    std::size_t field = kObesity + 1;
    if (const ResultField* result = findResultField(name)) {
      field = static_cast<std::size_t>(result - kResultFields.data());
    } else if (equalsIgnoringCase(name, "obesityLevel")) {
      field = kObesity;
    } else {
      continue;
    }
    // A field given twice is compared once, from its first column.
    const bool twice = std::any_of(reported.begin(), reported.end(),
                                   [&](const Reported& r) { return r.field == field; });
    if (twice) {
      std::fprintf(stderr, "corvane check: the column %s appears twice; the first is compared\n",
                   fieldName(field));
      continue;
    }
    reported.push_back({column, field});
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
  std::string data;
  std::uint64_t line = 0;
  while (reader.next(data, line)) {
    if (reader.oversized()) {
      ++rows;
      ++notComputed;
      appendColumns(out, {std::to_string(line), "-", "-", "-",
                          "invalid: a record longer than 16 MiB, skipped"});
      continue;
    }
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
        appendColumns(out, {std::to_string(recordLine), "-", "-", "-",
                            status + printable(outcome.detail)});
        continue;
      }
      const BodyfatResults& r = *outcome.record;
      for (const Reported& rep : reported) {
        if (rep.column >= record.fields.size()) continue;
        const std::string_view value = trimmed(record.fields[rep.column]);
        if (value.empty()) continue;  // not reported for this row
        const std::string library = rep.field == kObesity ? std::to_string(r.obesityLevel)
                                                          : r.*kResultFields[rep.field].member;
        FieldSummary& s = summary[rep.field];
        ++s.compared;
        double reportedValue = 0;
        double libraryValue = 0;
        parseNumber(library, libraryValue);
        if (!parseNumber(value, reportedValue)) {
          appendColumns(out, {std::to_string(recordLine), fieldName(rep.field), printable(value),
                              library, "not a number"});
          continue;
        }
        if (reportedValue == libraryValue) {
          ++s.equal;
          continue;
        }
        const double difference = decimalDifference(value, library);
        s.largest = std::max(s.largest, std::fabs(difference));
        appendColumns(out, {std::to_string(recordLine), fieldName(rep.field), printable(value),
                            library, differenceText(difference)});
      }
      if (out.size() > (1u << 16)) {
        writeStdout(out);
        out.clear();
      }
    }
  }

  bool allEqual = notComputed == 0;
  std::uint64_t compared = 0;
  out += "\nfield                   compared  equal     largest difference\n";
  for (const Reported& rep : reported) {
    const FieldSummary& s = summary[rep.field];
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%-23s %-9llu %-9llu %s\n", fieldName(rep.field),
                  static_cast<unsigned long long>(s.compared),
                  static_cast<unsigned long long>(s.equal), differenceText(s.largest).c_str());
    out += buffer;
    compared += s.compared;
    allEqual = allEqual && s.compared == s.equal;
  }
  // Matching needs something compared: a file whose reported cells are all empty proves
  // nothing.
  const bool nothing = allEqual && compared == 0;
  out += std::to_string(rows) + " rows, " + std::to_string(notComputed) + " not computed; " +
         (nothing ? "nothing compared\n" : allEqual ? "everything matches\n" : "differences found\n");
  writeStdout(out);
  if (nothing) {
    throw Failure{exit_status::data, "every reported cell is empty: nothing was compared"};
  }
  return allEqual ? exit_status::ok : exit_status::differences;
}

}  // namespace corvane::cli
