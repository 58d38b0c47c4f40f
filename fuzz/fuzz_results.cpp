// SPDX-License-Identifier: MIT
// fuzz_results.cpp - libFuzzer target: any five raw inputs, checked against properties that no
// formula restates (the shape of every text, the ranges and clamps, the input copies), and the
// C interface's record and status bits against the C++ record.
//
// Input: 24 bytes in host byte order, the weight as a double, then height, age, adc and sex
// as 32-bit integers; anything after them is ignored.
#include <corvane.h>
#include <corvane_c.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

namespace {

// The decoded values of one run, handed to every check so that a failure can name the measurement
// that caused it.
struct Inputs {
  double weight;
  std::int32_t height, age, adc, sex;
};

// Most raw inputs are rejected; their diagnostic lines are formatted and then dropped here.
class DiscardBuffer : public std::wstreambuf {
 protected:
  // With no put area set, single characters arrive here. not_eof never returns the end-of-file
  // value, so the stream takes each call as a success; a failure would set badbit on std::wcout
  // and later lines would no longer be formatted at all.
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  // Reports all n characters as written, since a smaller count would put the stream in an error
  // state.
  std::streamsize xsputn(const wchar_t*, std::streamsize n) override { return n; }
};

// Ends the process with abort, which libFuzzer records as a crash. The 17 significant digits of
// %.17g are enough to restore any finite weight exactly.
[[noreturn]] void fail(const Inputs& in, const char* field, const std::string& text,
                       const char* what) {
  std::fprintf(stderr, "weight %.17g height %d age %d adc %d sex %d: %s \"%s\" %s\n", in.weight,
               in.height, in.age, in.adc, in.sex, field, text.c_str(), what);
  std::abort();
}

// Returns only when the condition holds, so the lines after a call may rely on it. The condition
// is evaluated before the call: a check that guards an index has to be an earlier, separate call.
void require(bool holds, const Inputs& in, const char* field, const std::string& text,
             const char* what) {
  if (!holds) fail(in, field, text, what);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A "%f" text of a whole number of tenths in the C locale: -?D+.D00000, no leading zero before
// another digit, never "-0.000000". Returns the count of tenths.
long long fixedTenths(const Inputs& in, const char* field, const std::string& text) {
  // Example: "-12.300000" has its first digit at 1 and its point at 3, its length 10 is 3 + 7, and
  // the result is -(12 * 10 + 3) = -123.
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  const std::size_t digits = i;
  long long whole = 0;
  while (i < text.size() && isDigit(text[i])) {
    whole = whole * 10 + (text[i] - '0');
    // Checked after each digit, so that a text of any length fails long before whole could
    // overflow.
    require(whole < 1000000000LL, in, field, text, "integer part too long");
    ++i;
  }
  require(i > digits, in, field, text, "no integer digits");
  // A leading 0 is accepted only as the sole integer digit: "0.500000" passes, "05.000000" does
  // not.
  require(text[digits] != '0' || i == digits + 1, in, field, text, "leading zero");
  // The point and six decimals make seven characters. This must come before the lines below, which
  // index up to i + 6.
  require(text.size() == i + 7, in, field, text, "not six decimals");
  require(text[i] == '.', in, field, text, "no decimal point");
  require(isDigit(text[i + 1]), in, field, text, "tenths not a digit");
  require(text.compare(i + 2, 5, "00000") == 0, in, field, text, "last five decimals not 0");
  long long tenths = whole * 10 + (text[i + 1] - '0');
  // Only a zero is refused here; "-0.100000" is valid and gives -1.
  require(!(negative && tenths == 0), in, field, text, "negative zero");
  return negative ? -tenths : tenths;
}

// A decimal 32-bit integer: -?[1-9][0-9]* or 0.
long long integerValue(const Inputs& in, const char* field, const std::string& text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  // Refuses "" and "-", so the next line has a character to read.
  require(i < text.size(), in, field, text, "no digits");
  // Only the one-character text "0" may start its digits with 0; "-0" has length 2 and fails, as
  // does "07".
  require(text[i] != '0' || (text.size() == 1), in, field, text, "leading zero or -0");
  long long value = 0;
  for (; i < text.size(); ++i) {
    require(isDigit(text[i]), in, field, text, "not a digit");
    value = value * 10 + (text[i] - '0');
    // The limit is the magnitude of INT32_MIN, so that "-2147483648" gets through; the sign is not
    // applied yet. Checking at each digit also keeps value from overflowing.
    require(value <= 2147483648LL, in, field, text, "beyond 32 bits");
  }
  if (negative) value = -value;
  // Catches the one value the loop lets through wrongly: 2147483648 without a minus sign.
  require(value >= INT32_MIN && value <= INT32_MAX, in, field, text, "beyond 32 bits");
  return value;
}

// Both bounds are inclusive and in the unit of value: tenths for results from fixedTenths, whole
// numbers for those from integerValue.
void requireRange(long long value, long long low, long long high, const Inputs& in,
                  const char* field, const std::string& text) {
  require(value >= low && value <= high, in, field, text, "out of its range");
}

// Every text field, in record order; the integer texts are the three whole-number results.
struct TextField {
  const char* name;
  // A pointer to member, so that one loop can read each text of any record as r.*f.member.
  std::string BodyfatResults::*member;
  bool integer;
};
// The order matters: checkCInterface uses the same index for this table and for the C record's
// text and value arrays, so an entry out of place would compare two different results.
const TextField kTextFields[] = {
    {"bmi", &BodyfatResults::bmi, false},
    {"boneMass", &BodyfatResults::boneMass, false},
    {"musclePercent", &BodyfatResults::musclePercent, false},
    {"waterPercent", &BodyfatResults::waterPercent, false},
    {"fatPercent", &BodyfatResults::fatPercent, false},
    {"subcutaneousFatPercent", &BodyfatResults::subcutaneousFatPercent, false},
    {"proteinPercent", &BodyfatResults::proteinPercent, false},
    {"visceralFatLevel", &BodyfatResults::visceralFatLevel, true},
    {"bmr", &BodyfatResults::bmr, true},
    {"bodyAge", &BodyfatResults::bodyAge, true},
    {"standardWeight", &BodyfatResults::standardWeight, false},
    {"weightDifference", &BodyfatResults::weightDifference, false},
    {"fatMass", &BodyfatResults::fatMass, false},
    {"leanBodyMass", &BodyfatResults::leanBodyMass, false},
    {"muscleMass", &BodyfatResults::muscleMass, false},
    {"proteinMass", &BodyfatResults::proteinMass, false},
};

// A rejected measurement must leave nothing behind: empty texts, zero integers and zero doubles.
void checkRejected(const BodyfatResults& r, const Inputs& in) {
  for (const TextField& f : kTextFields) {
    require((r.*f.member).empty(), in, f.name, r.*f.member, "not empty after a rejection");
  }
  const double zero = 0.0;
  require(r.obesityLevel == 0 && r.age == 0 && r.adc == 0 && r.sex == 0, in, "numbers", "",
          "not 0 after a rejection");
  // Compared as bytes because -0.0 == 0.0 is true and would slip past a plain comparison.
  require(std::memcmp(&r.weight, &zero, sizeof zero) == 0 &&
              std::memcmp(&r.height, &zero, sizeof zero) == 0,
          in, "weight/height", "", "not +0.0 after a rejection");
}

// The first loop checks the shape of every text, including those that have no range below; then
// come the ranges and last the input copies.
void checkAccepted(const BodyfatResults& r, const Inputs& in) {
  for (const TextField& f : kTextFields) {
    if (f.integer) {
      integerValue(in, f.name, r.*f.member);
    } else {
      fixedTenths(in, f.name, r.*f.member);
    }
  }

  requireRange(integerValue(in, "visceralFatLevel", r.visceralFatLevel), 1, 20, in,
               "visceralFatLevel", r.visceralFatLevel);
  requireRange(r.obesityLevel, 0, 4, in, "obesityLevel", std::to_string(r.obesityLevel));
  const long long bodyAge = integerValue(in, "bodyAge", r.bodyAge);
  // From 18 on the body age may differ from the age by ten years at most, so 40 allows 30 to 50;
  // below 18 it must equal the age.
  if (in.age >= 18) {
    requireRange(bodyAge, in.age - 10, in.age + 10, in, "bodyAge", r.bodyAge);
  } else {
    requireRange(bodyAge, in.age, in.age, in, "bodyAge", r.bodyAge);
  }

  // Clamps where the formula applies, in tenths; the young bands' fixed values bypass them.
  const long long water = fixedTenths(in, "waterPercent", r.waterPercent);
  const long long fat = fixedTenths(in, "fatPercent", r.fatPercent);
  const long long muscle = fixedTenths(in, "musclePercent", r.musclePercent);
  const long long protein = fixedTenths(in, "proteinPercent", r.proteinPercent);
  const long long bone = fixedTenths(in, "boneMass", r.boneMass);
  const long long subcutaneous =
      fixedTenths(in, "subcutaneousFatPercent", r.subcutaneousFatPercent);
  // The bounds are tenths: 200 to 700 is 20.0 to 70.0. From age 5 to 9 only these three are
  // checked for range; fat, muscle and bone join at 10.
  if (in.age >= 5) {
    requireRange(water, 200, 700, in, "waterPercent", r.waterPercent);
    requireRange(protein, 100, 500, in, "proteinPercent", r.proteinPercent);
    requireRange(subcutaneous, 100, 454, in, "subcutaneousFatPercent", r.subcutaneousFatPercent);
  }
  if (in.age >= 10) {
    requireRange(fat, 50, 500, in, "fatPercent", r.fatPercent);
    requireRange(muscle, 150, 750, in, "musclePercent", r.musclePercent);
    requireRange(bone, 10, 330, in, "boneMass", r.boneMass);  // at most 220 x 0.15
  }

  require(std::memcmp(&r.weight, &in.weight, sizeof in.weight) == 0, in, "weight", "",
          "copy differs from the input");
  // A double holds every 32-bit integer exactly, so the height can be compared with ==.
  require(r.height == static_cast<double>(in.height) && r.age == in.age && r.adc == in.adc &&
              r.sex == in.sex,
          in, "height/age/adc/sex", "", "copy differs from the input");
}

// The C record: the rejected inputs' bits, all zeros after a rejection, else the C++ record's
// texts, and values that are what the texts show.
void checkCInterface(const BodyfatResults& r, const Inputs& in) {
  // Left uninitialised on purpose of the check below: after a rejection, corvane_compute itself
  // must have zeroed every byte that memcmp reads.
  corvane_record c;
  const unsigned status = corvane_compute(in.weight, in.height, in.age, in.adc, in.sex, 0, &c);
  // One bit for each input outside its range, so several can be set: a NaN weight with sex 3 gives
  // CORVANE_BAD_WEIGHT | CORVANE_BAD_SEX. The ranges repeat those of accepted in
  // LLVMFuzzerTestOneInput and must change together with them.
  const unsigned expected = (in.weight > 0 && in.weight <= 220 ? 0 : CORVANE_BAD_WEIGHT) |
                            (in.height >= 1 && in.height <= 270 ? 0 : CORVANE_BAD_HEIGHT) |
                            (in.age >= 1 && in.age <= 120 ? 0 : CORVANE_BAD_AGE) |
                            (in.adc >= 1 && in.adc <= 1000 ? 0 : CORVANE_BAD_ADC) |
                            (in.sex == 1 || in.sex == 2 ? 0 : CORVANE_BAD_SEX);
  require(status == expected, in, "status", std::to_string(status), "not the rejected inputs");
  if (status != 0) {
    static const corvane_record zero = {};
    require(std::memcmp(&c, &zero, sizeof c) == 0, in, "C record", "", "not all zeros");
    return;
  }
  for (int i = 0; i < CORVANE_RESULT_COUNT; ++i) {
    const TextField& f = kTextFields[i];
    require(r.*f.member == c.text[i], in, f.name, c.text[i], "differs from the C++ record");
    // The number must match its text in the text's own unit: "22.900000" goes with 229 tenths, a
    // whole-number result with the integer itself.
    const long long shown = f.integer ? integerValue(in, f.name, c.text[i])
                                      : fixedTenths(in, f.name, c.text[i]);
    require(shown == c.value[i], in, f.name, std::to_string(c.value[i]), "value is not the text");
  }
  require(c.obesity_level == r.obesityLevel && c.weight == r.weight && c.height == r.height &&
              c.age == r.age && c.adc == r.adc && c.sex == r.sex,
          in, "C record numbers", "", "differ from the C++ record");
}

}  // namespace

// Runs once before the first input. The buffer is static because std::wcout keeps only a pointer
// to it after this function returns.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static DiscardBuffer discard;
  std::wcout.rdbuf(&discard);
  return 0;
}

// Decodes the inputs, computes the C++ record, checks it as accepted or rejected, then holds the C
// interface against it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Inputs in;
  if (size < 24) return 0;
  // Copied with memcpy because data need not be aligned for a double; the offsets add up to the 24
  // bytes required above.
  std::memcpy(&in.weight, data, 8);
  std::memcpy(&in.height, data + 8, 4);
  std::memcpy(&in.age, data + 12, 4);
  std::memcpy(&in.adc, data + 16, 4);
  std::memcpy(&in.sex, data + 20, 4);

  const std::unique_ptr<BodyfatResults> r(
      getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex));
  require(r != nullptr, in, "record", "", "null");
  // The accepted ranges; a NaN weight fails the first comparison.
  const bool accepted = in.weight > 0 && in.weight <= 220 && in.height >= 1 && in.height <= 270 &&
                        in.age >= 1 && in.age <= 120 && in.adc >= 1 && in.adc <= 1000 &&
                        (in.sex == 1 || in.sex == 2);
  if (accepted) {
    checkAccepted(*r, in);
  } else {
    checkRejected(*r, in);
  }
  // Runs for rejected inputs too, as the status bits and the zeroed C record are checked there.
  checkCInterface(*r, in);
  return 0;
}
