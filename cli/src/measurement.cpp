// SPDX-License-Identifier: MIT
// measurement.cpp - the five inputs: read from their texts, judged and named by the library.
#include "measurement.h"

#include <climits>
#include <cstdint>

#include "messages.h"
#include "numbers.h"
#include "results.h"

namespace corvane::cli {
namespace {

// The sex as a number, or as the words for 1 and 2.
Reading readSex(std::string_view text, std::int64_t& out) {
  text = trimmed(text);
  if (equalsIgnoringCase(text, "male") || equalsIgnoringCase(text, "m")) {
    out = 1;
    return Reading::number;
  }
  if (equalsIgnoringCase(text, "female") || equalsIgnoringCase(text, "f")) {
    out = 2;
    return Reading::number;
  }
  return readWhole(text, out);
}

void appendProblem(std::string& problems, const std::string& problem) {
  if (!problems.empty()) problems += "; ";
  problems += problem;
}

bool fitsInt32(std::int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// A text of the library's: sized by a first call into a buffer of the usual size, written
// again when it did not fit.
template <typename Write>
std::string libraryText(Write write) {
  char buffer[256];
  const std::size_t n = write(buffer, sizeof buffer);
  if (n < sizeof buffer) return std::string(buffer, n);
  std::string text(n + 1, '\0');
  write(text.data(), text.size());
  text.resize(n);
  return text;
}

}  // namespace

bool inPointNotation(std::string_view text, DecimalMark mark, std::string& buffer,
                     std::string_view& out) {
  out = text;
  if (mark == DecimalMark::point) return true;  // a comma is no part of the grammar
  const std::size_t comma = text.find(',');
  if (text.find('.') != std::string_view::npos) return false;
  if (comma == std::string_view::npos) return true;
  buffer.assign(text);
  for (char& c : buffer) {
    if (c == ',') c = '.';
  }
  out = buffer;
  return true;
}

std::string parseMeasurement(const std::string_view (&texts)[kInputCount], DecimalMark mark,
                             Measurement& out) {
  std::string problems;
  std::string buffer;
  const auto read = [&](int i, auto reader, const char* notANumber) {
    std::string_view text;
    Reading reading = Reading::notANumber;
    if (inPointNotation(texts[i], mark, buffer, text)) reading = reader(text);
    out.parsed[i] = reading != Reading::notANumber;
    // Named as the file writes it.
    if (reading == Reading::outOfRange) out.beyond[i] = trimmed(texts[i]);
    if (reading == Reading::notANumber) {
      std::string problem = std::string(inputName(i)) + " " + quoted(texts[i]) + notANumber;
      if (i != kWeight && groupedLikeThousands(text)) {
        problem += " (three digits after the decimal mark may be a thousands grouping)";
      }
      appendProblem(problems, problem);
    }
  };
  read(
      kWeight, [&](std::string_view t) { return readDecimal(t, out.weight); }, " is not a number");
  std::int64_t* integers[] = {nullptr, &out.height, &out.age, &out.adc};
  for (int i = kHeight; i <= kAdc; ++i) {
    read(
        i, [&](std::string_view t) { return readWhole(t, *integers[i]); },
        " is not a whole number");
  }
  read(
      kSex, [&](std::string_view t) { return readSex(t, out.sex); },
      " is not 1, 2, m, f, male or female");
  return problems;
}

unsigned rejectedInputs(const Measurement& m) {
  // Inputs beyond their parameter's type are out of range by what they are; the others are
  // the library's to judge. An input that did not parse is passed as 0 and its bit dropped.
  unsigned beyond = 0;
  unsigned judged = 0;
  std::int32_t integers[kInputCount] = {};
  for (int i = 0; i < kInputCount; ++i) {
    if (!m.parsed[i]) continue;
    const bool fits =
        m.beyond[i].empty() && (i == kWeight || fitsInt32(m.integer(static_cast<Input>(i))));
    if (!fits) {
      beyond |= 1u << i;
      continue;
    }
    judged |= 1u << i;
    if (i != kWeight) integers[i] = static_cast<std::int32_t>(m.integer(static_cast<Input>(i)));
  }
  const double weight = judged & (1u << kWeight) ? m.weight : 0.0;
  const unsigned status = corvane_compute(weight, integers[kHeight], integers[kAge], integers[kAdc],
                                          integers[kSex], 0, nullptr);
  return (status & judged) | beyond;
}

namespace {

// Whether every input parsed and fits its parameter's type.
bool fitsParameters(const Measurement& m) {
  for (int i = 0; i < kInputCount; ++i) {
    if (!m.parsed[i] || !m.beyond[i].empty()) return false;
    if (i != kWeight && !fitsInt32(m.integer(static_cast<Input>(i)))) return false;
  }
  return true;
}

}  // namespace

std::string describeRejection(const Measurement& m, unsigned status) {
  // Input by input, in the order and with the joins of the library's sentence. A value the
  // parameter cannot hold is named by its text. So is the weight, in the shortest form that
  // reads back as it, the library's form too (a unit test holds the two equal): the library
  // makes it with snprintf and strtod, some 20,000 instructions, a fifth of the time of a
  // batch whose every twentieth row is too heavy.
  std::string problems;
  for (int i = 0; i < kInputCount; ++i) {
    if (!(status & (1u << i))) continue;
    const Input input = static_cast<Input>(i);
    std::string problem;
    if (i != kWeight && m.beyond[i].empty() && fitsInt32(m.integer(input))) {
      const auto value = static_cast<std::int32_t>(m.integer(input));
      problem = libraryText([&](char* buffer, std::size_t size) {
        return corvane_describe_rejection(1u << i, 0.0, value, value, value, value, buffer, size);
      });
    } else {
      const std::string value = !m.beyond[i].empty() ? shortened(m.beyond[i])
                                : i == kWeight       ? shortestText(m.weight)
                                                     : std::to_string(m.integer(input));
      problem = libraryText([&](char* buffer, std::size_t size) {
        return corvane_describe_rejected_input(static_cast<corvane_input>(i), value.c_str(), buffer,
                                               size);
      });
    }
    appendProblem(problems, problem);
  }
  return problems;
}

std::string rangeProblems(const Measurement& m) {
  const unsigned status = rejectedInputs(m);
  return status == 0 ? std::string() : describeRejection(m, status);
}

bool readyForLibrary(const std::string_view (&texts)[kInputCount], Measurement& m) {
  // The quick forms first, inline; the full grammar only when one does not apply.
  const auto whole = [](std::string_view text, std::int64_t& value) {
    return (parseDigits(text, value) || readWhole(text, value) == Reading::number) &&
           fitsInt32(value);
  };
  const bool weight =
      parseShortDecimal(texts[kWeight], m.weight) || parseNumber(texts[kWeight], m.weight);
  const bool height = whole(texts[kHeight], m.height);
  const bool age = whole(texts[kAge], m.age);
  const bool adc = whole(texts[kAdc], m.adc);
  const bool sex =
      (parseDigits(texts[kSex], m.sex) || readSex(texts[kSex], m.sex) == Reading::number) &&
      fitsInt32(m.sex);
  return weight && height && age && adc && sex;
}

Outcome evaluate(const Measurement& m) {
  Outcome outcome;
  unsigned status = 0;
  if (fitsParameters(m)) {
    status = corvane_compute(m.weight, static_cast<std::int32_t>(m.height),
                             static_cast<std::int32_t>(m.age), static_cast<std::int32_t>(m.adc),
                             static_cast<std::int32_t>(m.sex), 0, &outcome.record);
  } else {
    status = rejectedInputs(m);
  }
  if (status != 0) {
    outcome.status = Outcome::rejected;
    outcome.detail = describeRejection(m, status);
    return outcome;
  }
  outcome.status = Outcome::ok;
  return outcome;
}

Outcome evaluate(const std::string_view (&texts)[kInputCount], DecimalMark mark) {
  Measurement m;
  std::string problems = parseMeasurement(texts, mark, m);
  if (!problems.empty()) {
    // Every bad input is named, those out of range too, as compute names them.
    Outcome outcome;
    outcome.status = Outcome::invalid;
    outcome.detail = std::move(problems);
    const std::string outOfRange = rangeProblems(m);
    if (!outOfRange.empty()) outcome.detail += "; " + outOfRange;
    return outcome;
  }
  return evaluate(m);
}

}  // namespace corvane::cli
