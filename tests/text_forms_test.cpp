// SPDX-License-Identifier: MIT
// text_forms_test.cpp - fixedText and integerText against the C library's own conversions.
#include "api/text_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "missing.h"
#include "model/fields.h"
#include "model/reductions.h"
#include "text/packed.h"
#include "text/record_texts.h"
#include "text/text.h"

namespace corvane {
namespace {

std::string printfFixed(std::int32_t tenths) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", Tenths{tenths}.value());
  return buffer;
}

TEST(TextForms, FixedTextMatchesPrintfAroundZeroAndAtTheExtremes) {
  const std::int32_t counts[] = {0,
                                 1,
                                 -1,
                                 9,
                                 -9,
                                 10,
                                 -10,
                                 177,
                                 -59,
                                 -552,
                                 22000000,
                                 std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()};
  for (std::int32_t n : counts) EXPECT_EQ(fixedText(Tenths{n}), printfFixed(n)) << n;
  EXPECT_EQ(fixedText(Tenths{177}), "17.700000");
  EXPECT_EQ(fixedText(Tenths{0}), "0.000000");
  EXPECT_EQ(fixedText(Tenths{-1}), "-0.100000");
}

TEST(TextForms, FixedTextMatchesPrintfOverASeededSample) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 200000; ++i) {
    const std::int32_t n = any(random);
    ASSERT_EQ(fixedText(Tenths{n}), printfFixed(n)) << n;
  }
}

// Counts of tenths short and long enough to leave the string's inline buffer, both signs, and
// the ends of int32.
const std::int32_t kSeparatorCounts[] = {0,
                                         5,
                                         -5,
                                         123,
                                         -552,
                                         99999999,
                                         1000000000,
                                         -1000000000,
                                         22000000,
                                         std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()};

// Whatever the separator's length: none, one byte, two (U+066B in UTF-8), four (past the inline
// fast path), each with texts short and long enough to leave the string's inline buffer.
TEST(TextForms, FixedTextPlacesSeparatorsOfAnyLength) {
  const char* separators[] = {"", ".", ",", "\xd9\xab", "\xe2\x80\xa4\x2e"};
  for (const char* bytes : separators) {
    const DecimalSeparator separator{bytes, std::strlen(bytes)};
    for (std::int32_t n : kSeparatorCounts) {
      std::string expected = printfFixed(n);  // the C locale: a point
      expected.replace(expected.find('.'), 1, bytes);
      const std::string text = fixedText(Tenths{n}, separator);
      EXPECT_EQ(text, expected) << n << " with a separator of " << separator.length << " bytes";
      EXPECT_EQ(text.size(), std::strlen(text.c_str()));
    }
  }
}

// The writer fills a field's inline buffer first, so its length must be the string's own:
// 15 (libstdc++, MSVC), 22 or 10 (libc++, 64- and 32-bit). Every text length from 8 to 18
// bytes, on both sides of each buffer, with one- and two-byte separators.
TEST(TextForms, TextsAreExactOnBothSidesOfTheInlineBuffer) {
  EXPECT_EQ(text_detail::kShort, std::string().capacity());
  const DecimalSeparator separators[] = {{".", 1}, {"\xd9\xab", 2}};
  for (const DecimalSeparator& separator : separators) {
    std::int32_t whole = 1;
    for (int digits = 1; digits <= 9; ++digits, whole *= 10) {
      for (std::int32_t n : {whole * 10 + 7, -(whole * 10 + 7), whole * 10 - 3}) {
        std::string expected = printfFixed(n);
        expected.replace(expected.find('.'), 1, separator.bytes, separator.length);
        const std::string text = fixedText(Tenths{n}, separator);
        EXPECT_EQ(text, expected) << n << " with a separator of " << separator.length << " bytes";
        EXPECT_EQ(text.size(), std::strlen(text.c_str())) << n;
      }
      for (std::int32_t n : {whole, -whole, whole * 10 - 1, -(whole * 10 - 1)}) {
        EXPECT_EQ(integerText(n), std::to_string(n));
      }
    }
  }
}

// The C interface's writers give the C++ record's texts with the same separators, up to the
// longest a slot holds: into a zeroed slot, leaving zeros after the NUL, and byte by byte into
// exactly the measured length and its NUL.
TEST(TextForms, CharWritersMatchFixedTextWithSeparatorsOfAnyLength) {
  const std::string longest(kMaxSeparator, '#');
  const char* separators[] = {"", ".", ",", "\xd9\xab", "\xe2\x80\xa4\x2e", longest.c_str()};
  for (const char* bytes : separators) {
    const DecimalSeparator separator{bytes, std::strlen(bytes)};
    for (std::int32_t n : kSeparatorCounts) {
      const std::string expected = fixedText(Tenths{n}, separator);
      char slot[kTextSlot] = {};
      EXPECT_EQ(slotFixed(slot, Tenths{n}, separator), expected.size()) << n;
      EXPECT_EQ(std::string(slot), expected) << n << ", separator of " << separator.length;
      EXPECT_EQ(std::string(slot + expected.size(), kTextSlot - expected.size()),
                std::string(kTextSlot - expected.size(), '\0'))
          << n << ": bytes after the NUL";
      // And into a slot that was not zeroed: the writer's own terminator ends the text.
      char dirty[kTextSlot];
      std::memset(dirty, 'x', sizeof dirty);
      slotFixed(dirty, Tenths{n}, separator);
      EXPECT_EQ(std::string(dirty, std::find(dirty, dirty + kTextSlot, '\0')), expected)
          << n << ", separator of " << separator.length << ", in a slot that was not zeroed";
      char exact[64];
      std::memset(exact, 'x', sizeof exact);
      ASSERT_EQ(fixedLength(Tenths{n}, separator), expected.size());
      EXPECT_EQ(spellFixed(exact, Tenths{n}, separator), expected.size());
      EXPECT_EQ(std::string(exact), expected);
      EXPECT_EQ(exact[expected.size() + 1], 'x') << n << ": wrote past its NUL";
    }
  }
  EXPECT_EQ(std::string(textSeparator(true).bytes), ".");
}

// The packed form, as both front ends write it, against the byte-by-byte spelling for every
// count it takes and its neighbours past the bound (which packedFits must refuse): the text,
// its length, its terminator, zeros after it in a slot, and nothing past it in a string.
TEST(TextForms, PackedFormMatchesTheSpellingAcrossItsWholeRange) {
  const DecimalSeparator separators[] = {{".", 1}, {"\xd9\xab", 2}};
  const std::int32_t bound = static_cast<std::int32_t>(kPackedBound);
  EXPECT_FALSE(packedFits(bound, false));
  EXPECT_FALSE(packedFits(-1, false));
  EXPECT_FALSE(packedFits(bound, true));
  EXPECT_FALSE(packedFits(-bound - 1, true));
  EXPECT_TRUE(packedFits(bound - 1, false));
  EXPECT_TRUE(packedFits(-bound, true));
  for (const DecimalSeparator& separator : separators) {
    for (std::int32_t n = -bound - 2; n <= bound + 2; ++n) {
      char spelled[kTextSlot] = {};
      const std::size_t length = spellFixed(spelled, Tenths{n}, separator);
      const std::string text = fixedText(Tenths{n}, separator);  // packed when it fits
      ASSERT_EQ(text, std::string(spelled)) << n << ", separator of " << separator.length;
      ASSERT_EQ(text.size(), length) << n;
      char whole[kTextSlot] = {};
      const std::size_t wholeLength = spellInteger(whole, n);
      ASSERT_EQ(integerText(n), std::string(whole)) << n;
      // Through the slot writers of the C record: packed when it fits, spelled past the bound.
      char slot[kTextSlot] = {};
      ASSERT_EQ(slotFixed(slot, Tenths{n}, separator), length) << n;
      ASSERT_EQ(std::memcmp(slot, spelled, kTextSlot), 0) << n << ": slot bytes";
      char integerSlot[kTextSlot] = {};
      ASSERT_EQ(slotInteger(integerSlot, n), wholeLength) << n;
      ASSERT_EQ(std::memcmp(integerSlot, whole, kTextSlot), 0) << n << ": integer slot bytes";
      if (!packedFits(n, true)) continue;
      // The stores alone, as the record writers make them, into a zeroed slot.
      const std::uint32_t magnitude = text_detail::magnitude(n);
      const std::size_t sign = n < 0 ? 1u : 0u;
      char stored[kTextSlot] = {};
      const PackedFixed fixed = separator.length == 1
                                    ? PackedWriter<1>(separator.bytes).fixed(magnitude, sign)
                                    : PackedWriter<2>(separator.bytes).fixed(magnitude, sign);
      fixed.store(stored);
      ASSERT_EQ(fixed.length, length) << n;
      ASSERT_EQ(std::memcmp(stored, spelled, kTextSlot), 0) << n << ": stored bytes";
      char storedInteger[kTextSlot] = {};
      const PackedInteger integer = packedInteger(magnitude, sign);
      integer.store(storedInteger);
      ASSERT_EQ(integer.length, wholeLength) << n;
      ASSERT_EQ(std::memcmp(storedInteger, whole, kTextSlot), 0) << n << ": stored integer bytes";
    }
  }
}

// The writers' form of each result, which they need at compile time, is the field table's.
TEST(TextForms, EachResultsFormIsTheTables) {
  for (std::size_t r = 0; r < kResultCount; ++r) {
    EXPECT_EQ(kTextForms[r].whole, kResults[r].scale == 1) << kResults[r].name;
    EXPECT_EQ(kTextForms[r].maybeNegative, kResults[r].mayBeNegative) << kResults[r].name;
  }
}

TEST(TextForms, IntegerTextMatchesToString) {
  const std::int32_t values[] = {0, 7, -7, 10, -150, 1555, -2147483647 - 1, 2147483647};
  for (std::int32_t n : values) EXPECT_EQ(integerText(n), std::to_string(n));
}

// The separator comes from the calling thread's numeric locale.
TEST(TextForms, FixedTextUsesTheNumericLocaleSeparator) {
  // The last is the Windows name (msvcrt has no UTF-8 locales).
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252"};
  const char* chosen = nullptr;
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  for (const char* name : names) {
    if (std::setlocale(LC_NUMERIC, name)) {
      chosen = name;
      break;
    }
  }
  if (!chosen) CORVANE_MISSING("no comma locale installed (ci/deps.sh generates de_DE.UTF-8)");
  EXPECT_EQ(fixedText(Tenths{-123}), "-12,300000");
  EXPECT_EQ(fixedText(Tenths{-123}), printfFixed(-123));
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(fixedText(Tenths{-123}), "-12.300000");
}

TEST(Reductions, TruncateAndRoundMoveTowardZero) {
  EXPECT_EQ(truncateToTenth(22.857142857142858).count, 228);
  EXPECT_EQ(truncateToTenth(-0.06).count, 0);
  EXPECT_EQ(truncateToTenth(24.999999999999996).count, 249);
  EXPECT_EQ(roundToTenth(-12.0).count, -119);
  EXPECT_EQ(roundToTenth(-0.7).count, -6);
  EXPECT_EQ(roundToTenth(-0.1).count, 0);
  EXPECT_EQ(roundToTenth(14.35).count, 144);
  EXPECT_EQ(roundToTenth(62.99999999999999).count, 630);
  EXPECT_EQ(Tenths{-119}.value(), -11.9);
}

}  // namespace
}  // namespace corvane
