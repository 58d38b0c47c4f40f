// SPDX-License-Identifier: MIT
// measurement.cpp - strict number parsing: a partial parse, "nan" or "inf" is never a number.
#include "measurement.h"

#include <cfloat>
#include <climits>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <system_error>

// libc++ before 17 has no from_chars for double; strtod in the C locale stands in there.
#if !defined(__cpp_lib_to_chars)
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#endif

#include "results.h"

namespace corvane::cli {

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

namespace {

// "70", "70.5", "130.25", the usual forms, read without from_chars. With at most 15 digits
// both the digits and the power of ten are exact doubles, so one correctly rounded division
// gives the correctly rounded value, the one from_chars gives. That holds only where doubles
// are evaluated as doubles: with x87 extended precision the quotient would be rounded twice.
inline bool parseShortDecimal(std::string_view text, double& out) {
#if FLT_EVAL_METHOD == 0
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = text.data();
  const char* end = p + text.size();
  std::uint64_t digits = 0;
  int count = 0;
  while (p != end && static_cast<unsigned>(*p - '0') < 10 && count <= 15) {
    digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    ++count;
  }
  if (count == 0) return false;
  int decimals = 0;
  if (p != end && *p == '.') {
    ++p;
    while (p != end && static_cast<unsigned>(*p - '0') < 10 && count <= 15) {
      digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
      ++count;
      ++decimals;
    }
    if (decimals == 0) return false;
  }
  if (p != end || count > 15) return false;
  out = static_cast<double>(digits) / kPowersOfTen[decimals];
  return true;
#else
  (void)text;
  (void)out;
  return false;
#endif
}

}  // namespace

#if defined(__cpp_lib_to_chars)
bool readDouble(const char* first, const char* last, double& out) {
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}
#else
bool readDouble(const char* first, const char* last, double& out) {
  for (const char* p = first; p != last; ++p) {
    if (*p == 'x' || *p == 'X') return false;
  }
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  out = strtod_l(text.c_str(), &end, c);
  // strtod also flags a subnormal result, which from_chars returns as it is.
  if (errno == ERANGE && (out == 0 || std::isinf(out))) return false;
  return end == text.c_str() + text.size();
}
#endif

bool parseNumber(std::string_view text, double& out) {
  if (parseShortDecimal(text, out)) return true;
  text = withoutPlus(trimmed(text));
  if (text.empty()) return false;
  // from_chars takes "nan" and "inf"; a measurement never is either.
  const char c = text[0] == '-' ? (text.size() > 1 ? text[1] : '\0') : text[0];
  if (!((c >= '0' && c <= '9') || c == '.')) return false;
  return readDouble(text.data(), text.data() + text.size(), out) && std::isfinite(out);
}

namespace {

// Whole numbers; "175.0" is taken as 175, since spreadsheets write integers that way.
// Plain digits, the usual case, without from_chars; 18 of them cannot overflow.
inline bool parseDigits(std::string_view text, std::int64_t& out) {
  if (text.empty() || text.size() > 18) return false;
  std::int64_t value = 0;
  for (char c : text) {
    if (static_cast<unsigned>(c - '0') >= 10) return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

// beyond, when given, is set for a whole number too large for 64 bits, which is then read as
// the largest (or smallest) one: out of range, not malformed.
bool parseInteger(std::string_view text, std::int64_t& out, bool* beyond = nullptr) {
  if (parseDigits(text, out)) return true;
  text = withoutPlus(trimmed(text));
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  if (ec == std::errc::result_out_of_range && beyond && ptr != text.data()) {
    *beyond = true;
    out = text[0] == '-' ? INT64_MIN : INT64_MAX;
  } else if (ec != std::errc() || ptr == text.data()) {
    return false;
  }
  if (ptr != end && *ptr == '.') {
    ++ptr;
    while (ptr != end && *ptr == '0') ++ptr;
  }
  return ptr == end;
}

bool parseSex(std::string_view text, std::int64_t& out, bool* beyond = nullptr) {
  text = trimmed(text);
  if (equalsIgnoringCase(text, "male") || equalsIgnoringCase(text, "m")) {
    out = 1;
    return true;
  }
  if (equalsIgnoringCase(text, "female") || equalsIgnoringCase(text, "f")) {
    out = 2;
    return true;
  }
  return parseInteger(text, out, beyond);
}

// A number in the notation parseNumber takes, but beyond a double's range: 1e999, or 1e-400,
// which would read as 0. Sets out to the infinity or zero of its sign.
bool parseBeyondDouble(std::string_view text, double& out) {
  text = withoutPlus(trimmed(text));
  const bool negative = !text.empty() && text[0] == '-';
  // Digits with at most one point, then an exponent: the form of a number.
  std::size_t i = negative ? 1 : 0, digits = 0;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) {
    digits += text[i] != '.';
    ++i;
  }
  const std::string_view mantissa = text.substr(negative ? 1 : 0, i - (negative ? 1 : 0));
  if (digits == 0 || mantissa.find('.') != mantissa.rfind('.')) return false;
  if (i == text.size() || (text[i] != 'e' && text[i] != 'E')) return false;
  std::size_t e = ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  double value = 0;
  if (readDouble(text.data(), text.data() + text.size(), value)) return false;
  out = text[e] == '-' ? 0.0 : HUGE_VAL;
  if (negative) out = -out;
  return true;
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

std::string parseMeasurement(const std::string_view (&texts)[kInputCount], Measurement& out) {
  std::string problems;
  out.parsed[kWeight] = parseNumber(texts[kWeight], out.weight);
  if (!out.parsed[kWeight] && parseBeyondDouble(texts[kWeight], out.weight)) {
    out.parsed[kWeight] = true;
    out.beyond[kWeight] = trimmed(texts[kWeight]);
  }
  if (!out.parsed[kWeight]) {
    appendProblem(problems, "weight " + quoted(texts[kWeight]) + " is not a number");
  }
  std::int64_t* integers[] = {nullptr, &out.height, &out.age, &out.adc};
  for (int i = kHeight; i <= kAdc; ++i) {
    bool beyond = false;
    out.parsed[i] = parseInteger(texts[i], *integers[i], &beyond);
    if (beyond) out.beyond[i] = trimmed(texts[i]);
    if (!out.parsed[i]) {
      appendProblem(problems, std::string(inputName(i)) + " " + quoted(texts[i]) +
                                  " is not a whole number");
    }
  }
  bool beyond = false;
  out.parsed[kSex] = parseSex(texts[kSex], out.sex, &beyond);
  if (beyond) out.beyond[kSex] = trimmed(texts[kSex]);
  if (!out.parsed[kSex]) {
    appendProblem(problems, "sex " + quoted(texts[kSex]) + " is not 1, 2, m, f, male or female");
  }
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
  const unsigned status = corvane_compute(weight, integers[kHeight], integers[kAge],
                                          integers[kAdc], integers[kSex], 0, nullptr);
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
  const auto whole = [&](int i) {
    return static_cast<std::int32_t>(fitsInt32(m.integer(static_cast<Input>(i)))
                                         ? m.integer(static_cast<Input>(i))
                                         : 0);
  };
  const auto sentence = [&](unsigned bits) {
    return libraryText([&](char* buffer, std::size_t size) {
      return corvane_describe_rejection(bits, m.weight, whole(kHeight), whole(kAge), whole(kAdc),
                                        whole(kSex), buffer, size);
    });
  };
  bool anyBeyond = false;
  for (int i = 0; i < kInputCount; ++i) {
    if (!(status & (1u << i))) continue;
    anyBeyond = anyBeyond || !m.beyond[i].empty() ||
                (i != kWeight && !fitsInt32(m.integer(static_cast<Input>(i))));
  }
  if (!anyBeyond) return sentence(status);
  // A value the parameter cannot hold is named by its text, input by input, in the order and
  // with the joins of the library's sentence.
  std::string problems;
  for (int i = 0; i < kInputCount; ++i) {
    if (!(status & (1u << i))) continue;
    std::string problem;
    const bool fits =
        m.beyond[i].empty() && (i == kWeight || fitsInt32(m.integer(static_cast<Input>(i))));
    if (fits) {
      problem = sentence(1u << i);
    } else {
      const std::string value = !m.beyond[i].empty()
                                    ? std::string(m.beyond[i])
                                    : std::to_string(m.integer(static_cast<Input>(i)));
      problem = libraryText([&](char* buffer, std::size_t size) {
        return corvane_describe_rejected_input(static_cast<corvane_input>(i), value.c_str(),
                                               buffer, size);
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
  // The quick forms first, inline; the full parsers only when one does not apply.
  const bool weight =
      parseShortDecimal(texts[kWeight], m.weight) || parseNumber(texts[kWeight], m.weight);
  const bool height =
      parseDigits(texts[kHeight], m.height) || parseInteger(texts[kHeight], m.height);
  const bool age = parseDigits(texts[kAge], m.age) || parseInteger(texts[kAge], m.age);
  const bool adc = parseDigits(texts[kAdc], m.adc) || parseInteger(texts[kAdc], m.adc);
  const bool sex = parseDigits(texts[kSex], m.sex) || parseSex(texts[kSex], m.sex);
  return weight && height && age && adc && sex && fitsInt32(m.height) && fitsInt32(m.age) &&
         fitsInt32(m.adc) && fitsInt32(m.sex);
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

Outcome evaluate(const std::string_view (&texts)[kInputCount]) {
  Measurement m;
  std::string problems = parseMeasurement(texts, m);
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

std::string_view withDecimalPoint(std::string_view text, std::string& buffer) {
  if (text.find(',') == std::string_view::npos) return text;
  buffer.assign(text);
  for (char& c : buffer) {
    if (c == ',') c = '.';
  }
  return buffer;
}

std::string shortestText(double value) {
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? ptr : buffer);
}

}  // namespace corvane::cli
