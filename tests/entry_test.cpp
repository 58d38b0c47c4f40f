// SPDX-License-Identifier: MIT
// entry_test.cpp - accepted ranges, the diagnostic line and the record of a rejected call.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "record_fields.h"

namespace corvane::test {
namespace {

// Captures what one call writes to std::wcout.
struct CallResult {
  // Owns the record: getBodyfatResults hands back a heap object that the caller must delete.
  std::unique_ptr<BodyfatResults> record;
  std::wstring written;
};

// Points std::wcout at a local string buffer for one call, then puts the old buffer back and
// returns the record with the text. The stream is global, so anything else written to std::wcout
// in between would be captured too.
CallResult call(const Inputs& in) {
  std::wostringstream capture;
  std::wstreambuf* previous = std::wcout.rdbuf(capture.rdbuf());
  CallResult result{std::unique_ptr<BodyfatResults>(
                        getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex)),
                    L""};
  // Must run before the function returns: capture is a local, and std::wcout would otherwise keep
  // a pointer to its destroyed buffer.
  std::wcout.rdbuf(previous);
  result.written = capture.str();
  return result;
}

// Checks that a rejected call left the record untouched: texts empty, numbers zero, none of the
// inputs copied in. The inputs serve only to label a failure.
void expectInitialState(const BodyfatResults& r, const Inputs& in) {
  for (const TextField& f : kTextFields) {
    EXPECT_TRUE((r.*f.member).empty()) << describe(in) << " " << f.name;
  }
  EXPECT_EQ(r.obesityLevel, 0) << describe(in);
  EXPECT_EQ(r.weight, 0.0) << describe(in);
  // -0.0 == 0.0 holds, so the comparison above would miss a negative zero copied from the input;
  // the sign bit tells them apart.
  EXPECT_FALSE(std::signbit(r.weight)) << describe(in);
  EXPECT_EQ(r.height, 0.0) << describe(in);
  EXPECT_EQ(r.age, 0) << describe(in);
  EXPECT_EQ(r.adc, 0) << describe(in);
  EXPECT_EQ(r.sex, 0) << describe(in);
}

TEST(Entry, RejectedCallsWriteOneLineAndReturnTheInitialRecord) {
  struct Row {
    Inputs in;
    const wchar_t* line;
  };
  // Weights print with the stream's default six significant digits, so 220.0001 is rejected yet
  // shows as 220, and 123456789 shows as 1.23457e+08. Most rows break one limit by the smallest
  // integer step (271, 121, 1001); the 1e-05 row has an acceptable weight and is rejected for sex
  // 3.
  const Row rows[] = {
      {{0, 170, 30, 500, 1}, L"[input params invalid] weight:0 height:170 age:30 adc:500 sex:1\n"},
      {{220.0001, 170, 30, 500, 1},
       L"[input params invalid] weight:220 height:170 age:30 adc:500 sex:1\n"},
      {{-0.0, 170, 30, 500, 1},
       L"[input params invalid] weight:-0 height:170 age:30 adc:500 sex:1\n"},
      {{123456789, 170, 30, 500, 1},
       L"[input params invalid] weight:1.23457e+08 height:170 age:30 adc:500 sex:1\n"},
      {{1e-05, 170, 30, 500, 3},
       L"[input params invalid] weight:1e-05 height:170 age:30 adc:500 sex:3\n"},
      {{-5.5, -3, -1, -7, -2},
       L"[input params invalid] weight:-5.5 height:-3 age:-1 adc:-7 sex:-2\n"},
      {{70, 0, 30, 500, 1}, L"[input params invalid] weight:70 height:0 age:30 adc:500 sex:1\n"},
      {{70, 271, 30, 500, 1},
       L"[input params invalid] weight:70 height:271 age:30 adc:500 sex:1\n"},
      {{70, 175, 0, 500, 1}, L"[input params invalid] weight:70 height:175 age:0 adc:500 sex:1\n"},
      {{70, 175, 121, 500, 1},
       L"[input params invalid] weight:70 height:175 age:121 adc:500 sex:1\n"},
      {{70, 175, 30, 0, 1}, L"[input params invalid] weight:70 height:175 age:30 adc:0 sex:1\n"},
      {{70, 175, 30, 1001, 1},
       L"[input params invalid] weight:70 height:175 age:30 adc:1001 sex:1\n"},
      {{70, 175, 30, 500, 0},
       L"[input params invalid] weight:70 height:175 age:30 adc:500 sex:0\n"},
      {{70, 175, 30, 500, 3},
       L"[input params invalid] weight:70 height:175 age:30 adc:500 sex:3\n"},
      {{std::numeric_limits<double>::infinity(), 175, 30, 500, 1},
       L"[input params invalid] weight:inf height:175 age:30 adc:500 sex:1\n"},
  };
  for (const Row& row : rows) {
    CallResult result = call(row.in);
    // Stops here on null, since expectInitialState dereferences the record.
    ASSERT_NE(result.record, nullptr);
    EXPECT_EQ(result.written, row.line) << describe(row.in);
    expectInitialState(*result.record, row.in);
  }
}

// A NaN weight passes both comparisons of the range test; it must still be rejected, since the
// model's double-to-integer truncations are undefined for it.
TEST(Entry, NanWeightIsRejected) {
  for (double nan :
       {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()}) {
    const Inputs in{nan, 175, 30, 500, 1};
    CallResult result = call(in);
    // rfind with position 0 can match only at the start, which makes this a prefix test. The line
    // is checked in two pieces because a NaN may print with or without a minus sign.
    EXPECT_EQ(result.written.rfind(L"[input params invalid] weight:", 0), 0u);
    EXPECT_NE(result.written.find(L"nan height:175 age:30 adc:500 sex:1\n"), std::wstring::npos);
    expectInitialState(*result.record, in);
  }
}

// Takes each range at its ends. The lower weight limit is exclusive: zero is rejected in the table
// above, while 5e-324, the smallest positive double, must pass.
TEST(Entry, RangeLimitsAreAccepted) {
  const Inputs rows[] = {
      {220, 170, 30, 500, 1}, {0.05, 270, 30, 500, 1}, {5e-324, 170, 30, 500, 1},
      {70, 1, 30, 500, 1},    {70, 270, 30, 500, 1},   {70, 175, 1, 500, 1},
      {70, 175, 120, 500, 1}, {70, 175, 30, 1, 1},     {70, 175, 30, 1000, 1},
      {70, 175, 30, 500, 2},  {220, 1, 120, 1000, 2},  {1e-300, 1, 1, 1, 1},
  };
  for (const Inputs& in : rows) {
    CallResult result = call(in);
    EXPECT_TRUE(result.written.empty()) << describe(in);
    // A rejected record has sex 0, so a matching 1 or 2 shows that the call was accepted.
    EXPECT_EQ(result.record->sex, in.sex) << describe(in);
    for (const TextField& f : kTextFields) {
      EXPECT_FALSE(((*result.record).*f.member).empty()) << describe(in) << " " << f.name;
    }
  }
}

TEST(Entry, AcceptedRecordCopiesTheInputs) {
  CallResult result = call({70, 175, 30, 500, 1});
  EXPECT_EQ(result.record->weight, 70.0);
  EXPECT_EQ(result.record->height, 175.0);  // centimetres, not metres
  EXPECT_EQ(result.record->age, 30);
  EXPECT_EQ(result.record->adc, 500);
  EXPECT_EQ(result.record->sex, 1);
}

// The values go in with the stream's own formatting state, which the library leaves alone.
TEST(Entry, DiagnosticLineUsesTheStreamFormattingState) {
  std::wostringstream capture;
  std::wstreambuf* previous = std::wcout.rdbuf(capture.rdbuf());
  // Restoring the buffer does not restore flags or precision, so both are saved; otherwise later
  // tests would see hexadecimal integers and two-decimal weights.
  const std::ios_base::fmtflags flags = std::wcout.flags();
  const std::streamsize precision = std::wcout.precision();
  std::wcout << std::fixed;
  std::wcout.precision(2);
  std::wcout << std::hex;
  // Weight 300 forces the rejection; the integers are chosen to look different in hexadecimal: 255
  // becomes ff, 30 becomes 1e and 500 becomes 1f4. Fixed notation with precision 2 affects only
  // the weight, giving 300.00. The record itself is not needed and is freed at once.
  delete getBodyfatResults(300, 255, 30, 500, 1);
  std::wcout.flags(flags);
  std::wcout.precision(precision);
  std::wcout.rdbuf(previous);
  EXPECT_EQ(capture.str(),
            L"[input params invalid] weight:300.00 height:ff age:1e adc:1f4 sex:1\n");
}

// A failed stream, or one with no buffer at all, changes nothing about the result, and the
// library leaves the stream's state for the host to see.
TEST(Entry, FailedDiagnosticStreamStillReturnsTheRecord) {
  enum class Stream { bad, failed, noBuffer };
  const Inputs rejected{0, 170, 30, 500, 1};
  const Inputs accepted{70, 175, 30, 500, 1};
  // Computed while the stream still works, as the reference for the accepted calls made under each
  // failure below.
  const std::string expectedAccepted = describe(*call(accepted).record);
  for (Stream stream : {Stream::bad, Stream::failed, Stream::noBuffer}) {
    for (bool isAccepted : {false, true}) {
      const Inputs& in = isAccepted ? accepted : rejected;
      // Without an argument rdbuf only reads the current buffer, which the noBuffer case is about
      // to detach.
      std::wstreambuf* previous = std::wcout.rdbuf();
      switch (stream) {
        case Stream::bad:
          std::wcout.setstate(std::ios::badbit);
          break;
        case Stream::failed:
          std::wcout.setstate(std::ios::failbit);
          break;
        case Stream::noBuffer:
          std::wcout.rdbuf(nullptr);  // sets badbit
          break;
      }
      std::unique_ptr<BodyfatResults> r(
          getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex));
      // Has to be read before the buffer is restored, because that clears the state. fail() is
      // true for badbit as well as failbit, so one check covers all three cases.
      const bool stillFailed = std::wcout.fail();
      std::wcout.rdbuf(previous);  // also clears the state
      EXPECT_TRUE(stillFailed) << static_cast<int>(stream) << " " << describe(in);
      ASSERT_NE(r, nullptr);
      if (isAccepted) {
        EXPECT_EQ(describe(*r), expectedAccepted) << static_cast<int>(stream);
      } else {
        expectInitialState(*r, in);
      }
    }
  }
}

}  // namespace
}  // namespace corvane::test
