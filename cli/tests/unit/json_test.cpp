// SPDX-License-Identifier: MIT
// json_test.cpp - the JSON string writer: escapes, and every kind of byte that is not UTF-8
// replaced, one U+FFFD for each longest invalid piece.
#include "json.h"

#include <gtest/gtest.h>

#include <string>

#include "unit.h"

namespace corvane::cli {
namespace {

// Checks how putJsonString writes bytes as a quoted JSON string and how jsonKey writes a key.
// Valid UTF-8 passes through, apart from quotes, backslashes and control characters, which are
// escaped. Each invalid piece becomes R, and a flag reports that something was replaced.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// A sequence cut short after a valid start is one piece, so E2 82 gives one R. E0 80 AF gives
// three, because 80 can never follow E0 and each byte then fails alone.
TEST(JsonString, EscapesAndInvalidUtf8) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // between the quotes
    // Escaping alone leaves this false, as no input is lost by it.
    bool replaced;
  } cases[] = {
      {"ascii", "plain text", "plain text", false},
      {"empty", "", "", false},
      {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c", false},
      {"controls", std::string("\0\x01\n\r\t\x1f", 6), "\\u0000\\u0001\\u000a\\u000d\\u0009\\u001f",
       false},
      {"delete stays", "\x7f", "\x7f", false},
      {"two bytes", "\xC3\xA9", "\xC3\xA9", false},
      {"three bytes", "\xE2\x82\xAC", "\xE2\x82\xAC", false},
      {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", false},
      {"the last scalar value", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", false},
      {"lone continuation bytes",
       "a\x80\xBF"
       "b",
       "a" + R + R + "b", true},
      {"overlong two-byte leads", "\xC0\xAF\xC1\xBF", R + R + R + R, true},
      {"overlong three bytes", "\xE0\x80\xAF", R + R + R, true},
      {"overlong four bytes", "\xF0\x80\x80\xAF", R + R + R + R, true},
      {"surrogate", "\xED\xA0\x80", R + R + R, true},
      {"the last surrogate", "\xED\xBF\xBF", R + R + R, true},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R, true},
      {"leads that never start a character", "\xF5\xF8\xFC\xFE\xFF", R + R + R + R + R, true},
      {"truncated at the end", "x\xE2\x82", "x" + R, true},
      {"truncated before ascii",
       "\xE2\x82"
       "A",
       R + "A", true},
      {"truncated four bytes",
       "\xF0\x9F\x98"
       "!",
       R + "!", true},
      {"a lead at the end", "\xC3", R, true},
      {"a lead before another lead", "\xC3\xC3\xA9", R + "\xC3\xA9", true},
      {"latin-1", "M\xFCller", "M" + R + "ller", true},
  };
  for (const Case& c : cases) {
    std::string out(kJsonGrowth * c.text.size() + 2, '\0');
    // Reset for each case, so that none inherits the flag of the one before.
    bool replaced = false;
    out.resize(static_cast<std::size_t>(putJsonString(out.data(), c.text, replaced) - out.data()));
    EXPECT_EQ(test::visible(out), test::visible("\"" + c.expected + "\"")) << c.name;
    EXPECT_EQ(replaced, c.replaced) << c.name;
  }
}

// Keys get the same escapes and replacements as strings.
TEST(JsonString, KeysEndInAColon) {
  EXPECT_EQ(jsonKey("fatPercent"), "\"fatPercent\":");
  EXPECT_EQ(jsonKey("a\"b"), "\"a\\\"b\":");
  EXPECT_EQ(jsonKey("\xFF"), "\"" + R + "\":");
}

}  // namespace
}  // namespace corvane::cli
