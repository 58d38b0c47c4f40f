// SPDX-License-Identifier: MIT
// json.h - JSON strings from any bytes: escaped, and always UTF-8.
#ifndef CORVANE_CLI_JSON_H
#define CORVANE_CLI_JSON_H

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::cli {

// The most putJsonString writes per byte of text (\u00XX), besides the two quotes.
constexpr std::size_t kJsonGrowth = 6;

// The length of the UTF-8 sequence at p (p < end), or of its longest valid start when it is
// invalid (each such piece becomes one U+FFFD, as Unicode recommends); valid tells which.
std::size_t utf8Sequence(const unsigned char* p, const unsigned char* end, bool& valid);

// text as a JSON string, quotes included: '"', '\\' and control characters escaped, bytes that
// are not UTF-8 replaced by U+FFFD, in which case replaced is set (never cleared). Writes at
// most kJsonGrowth * text.size() + 2 bytes and returns the end.
char* putJsonString(char* out, std::string_view text, bool& replaced);

// "name": ready to be written before a value.
std::string jsonKey(std::string_view name);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_JSON_H
