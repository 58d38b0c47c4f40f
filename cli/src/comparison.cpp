// SPDX-License-Identifier: MIT
// comparison.cpp - reported values against the library's, as decimals.
#include "comparison.h"

#include "exit_status.h"
#include "measurement.h"

namespace corvane::cli {

const char* fieldName(std::size_t field) {
  return field == kObesity ? "obesityLevel" : resultName(field);
}

std::vector<Decimal> tolerancesFrom(const std::vector<std::string>& specs) {
  std::vector<Decimal> tolerances(kComparedFields);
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
    std::size_t field = kComparedFields;
    for (std::size_t f = 0; f < kComparedFields; ++f) {
      if (name == fieldName(f)) field = f;
    }
    if (field == kComparedFields) {
      throw Failure{exit_status::usage,
                    "--tolerance " + spec + ": " + name + " is not a result (see corvane explain)"};
    }
    tolerances[field] = tolerance;
  }
  return tolerances;
}

Comparison compare(std::string_view reported, std::string_view library, const NumberForms& forms,
                   const Decimal& tolerance) {
  Comparison comparison;
  // Under a locale the library writes its own separator ("17,700000"); the values are
  // compared as the numbers they show.
  std::string libraryPointed(library);
  if (forms.librarySeparator != ".") {
    const std::size_t at = libraryPointed.find(forms.librarySeparator);
    if (at != std::string::npos) libraryPointed.replace(at, forms.librarySeparator.size(), ".");
  }
  std::string buffer;
  std::string_view reportedPointed;
  Decimal reportedValue, libraryValue;
  parseDecimal(libraryPointed, libraryValue);
  bool readable = inPointNotation(reported, forms.mark, buffer, reportedPointed);
  // A device may show the library's own text in that locale (17٫700000 under ps_AF): its
  // separator reads as the point too.
  std::string localeBuffer;
  for (const std::string* separator : {&forms.librarySeparator, &forms.librarySeparatorUtf8}) {
    if (!readable || *separator == "." || !localeBuffer.empty()) continue;
    const std::size_t at = reportedPointed.find(*separator);
    if (at != std::string_view::npos) {
      localeBuffer.assign(reportedPointed);
      localeBuffer.replace(at, separator->size(), ".");
      reportedPointed = localeBuffer;
    }
  }
  if (!readable || !parseDecimal(reportedPointed, reportedValue)) {
    comparison.kind = Comparison::notANumber;
    return comparison;
  }
  comparison.difference = subtract(reportedValue, libraryValue);
  if (comparison.difference.digits.empty()) {
    comparison.kind = Comparison::equal;
  } else if (compareMagnitude(comparison.difference, tolerance) <= 0) {
    comparison.kind = Comparison::withinTolerance;
  } else {
    comparison.kind = Comparison::differs;
  }
  return comparison;
}

void FieldSummary::add(const Comparison& comparison) {
  ++compared;
  switch (comparison.kind) {
    case Comparison::equal:
      ++equal;
      return;
    case Comparison::notANumber:
      ++notANumber;
      return;
    case Comparison::withinTolerance:
      ++withinTolerance;
      break;
    case Comparison::differs:
      break;
  }
  if (compareMagnitude(comparison.difference, largest) > 0) {
    // Kept to what it is shown with, and some: a field's largest difference from a 16 MiB
    // cell held for the rest of the run, once per field, would hold 16 MiB each.
    constexpr std::size_t kKept = 40;
    const Decimal& d = comparison.difference;
    largest.negative = d.negative;
    largest.digits.assign(d.digits, 0, kKept);
    largest.exponent = d.exponent + static_cast<long>(d.digits.size() - largest.digits.size());
    while (largest.digits.back() == '0') {
      largest.digits.pop_back();
      ++largest.exponent;
    }
  }
}

}  // namespace corvane::cli
