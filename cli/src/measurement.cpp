// measurement.cpp - strict number parsing: a partial parse, "nan" or "inf" is never a number.
#include "measurement.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "results.h"

namespace corvane::cli {

const char* const kInputNames[kInputCount] = {"weight", "height", "age", "adc", "sex"};

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A leading "+" is accepted; from_chars only takes "-".
std::string_view withoutPlus(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

bool parseNumber(std::string_view text, double& out) {
  text = withoutPlus(trimmed(text));
  if (text.empty()) return false;
  // from_chars takes "nan" and "inf"; a measurement never is either.
  const char c = text[0] == '-' ? (text.size() > 1 ? text[1] : '\0') : text[0];
  if (!((c >= '0' && c <= '9') || c == '.')) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

namespace {

// Whole numbers; "175.0" is taken as 175, since spreadsheets write integers that way.
bool parseInteger(std::string_view text, std::int64_t& out) {
  text = withoutPlus(trimmed(text));
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  if (ec != std::errc() || ptr == text.data()) return false;
  if (ptr != end && *ptr == '.') {
    ++ptr;
    while (ptr != end && *ptr == '0') ++ptr;
  }
  return ptr == end;
}

bool parseSex(std::string_view text, std::int64_t& out) {
  text = trimmed(text);
  if (equalsIgnoringCase(text, "male") || equalsIgnoringCase(text, "m")) {
    out = 1;
    return true;
  }
  if (equalsIgnoringCase(text, "female") || equalsIgnoringCase(text, "f")) {
    out = 2;
    return true;
  }
  return parseInteger(text, out);
}

void appendProblem(std::string& problems, const std::string& problem) {
  if (!problems.empty()) problems += "; ";
  problems += problem;
}

std::string quoted(std::string_view text) {
  std::string q = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') q += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      q += '?';
      continue;
    }
    q += c;
  }
  q += '"';
  return q;
}

bool inRange(std::int64_t value, std::int64_t low, std::int64_t high) {
  return value >= low && value <= high;
}

}  // namespace

std::string parseMeasurement(const std::string_view (&texts)[kInputCount], Measurement& out) {
  std::string problems;
  out.parsed[kWeight] = parseNumber(texts[kWeight], out.weight);
  if (!out.parsed[kWeight]) {
    appendProblem(problems, "weight " + quoted(texts[kWeight]) + " is not a number");
  }
  std::int64_t* integers[] = {nullptr, &out.height, &out.age, &out.adc};
  for (int i = kHeight; i <= kAdc; ++i) {
    out.parsed[i] = parseInteger(texts[i], *integers[i]);
    if (!out.parsed[i]) {
      appendProblem(problems, std::string(kInputNames[i]) + " " + quoted(texts[i]) +
                                  " is not a whole number");
    }
  }
  out.parsed[kSex] = parseSex(texts[kSex], out.sex);
  if (!out.parsed[kSex]) {
    appendProblem(problems, "sex " + quoted(texts[kSex]) + " is not 1, 2, m, f, male or female");
  }
  return problems;
}

const char* inputRangeText(Input input) {
  switch (input) {
    case kWeight:
      return "greater than 0 and at most 220 kg";
    case kHeight:
      return "1 to 270 cm";
    case kAge:
      return "1 to 120 years";
    case kAdc:
      return "1 to 1000";
    case kSex:
      return "1 or 2, male or female";
    case kInputCount:
      break;
  }
  return "";
}

std::string rangeProblems(const Measurement& m) {
  std::string problems;
  if (m.parsed[kWeight] && !(m.weight > 0 && m.weight <= 220)) {
    appendProblem(problems, "weight " + shortestText(m.weight) + " is out of range (" +
                                inputRangeText(kWeight) + ")");
  }
  const std::int64_t values[] = {0, m.height, m.age, m.adc, m.sex};
  const std::int64_t low[] = {0, 1, 1, 1, 1};
  const std::int64_t high[] = {0, 270, 120, 1000, 2};
  for (int i = kHeight; i <= kSex; ++i) {
    if (m.parsed[i] && !inRange(values[i], low[i], high[i])) {
      appendProblem(problems, std::string(kInputNames[i]) + " " + std::to_string(values[i]) +
                                  " is out of range (" + inputRangeText(Input(i)) + ")");
    }
  }
  return problems;
}

Outcome evaluate(const Measurement& m) {
  Outcome outcome;
  outcome.detail = rangeProblems(m);
  if (!outcome.detail.empty()) {
    outcome.status = Outcome::rejected;
    return outcome;
  }
  outcome.record.reset(getBodyfatResults(
      m.weight, static_cast<std::int32_t>(m.height), static_cast<std::int32_t>(m.age),
      static_cast<std::int32_t>(m.adc), static_cast<std::int32_t>(m.sex)));
  if (outcome.record->sex == 0) {
    // The library is the authority; its diagnostic line went to the tool's null sink.
    outcome.status = Outcome::rejected;
    outcome.detail = "rejected by the library";
    outcome.record.reset();
    return outcome;
  }
  outcome.status = Outcome::ok;
  return outcome;
}

Outcome evaluate(const std::string_view (&texts)[kInputCount]) {
  Measurement m;
  std::string problems = parseMeasurement(texts, m);
  if (!problems.empty()) {
    Outcome outcome;
    outcome.status = Outcome::invalid;
    outcome.detail = std::move(problems);
    return outcome;
  }
  return evaluate(m);
}

std::string shortestText(double value) {
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? ptr : buffer);
}

}  // namespace corvane::cli
