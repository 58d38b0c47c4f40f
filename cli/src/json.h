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

// The bytes putJsonString writes for text.
std::size_t jsonStringSize(std::string_view text);

// text as a JSON string, as putJsonString writes it, appended to out: it grows by what is
// written, not by the most it could be.
void appendJsonString(std::string& out, std::string_view text);

// One JSON object appended to out, its members in the order they are added, without blanks:
// {"line":3,"field":"bmr","difference":-0.1}; close() ends it.
class JsonObject {
 public:
  explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
  JsonObject& string(std::string_view key, std::string_view value);
  // A number's text as it is, which must be one in JSON's grammar ("-35.4", "1e-332"): no
  // parse and print again, which would lose a value beyond a double.
  JsonObject& number(std::string_view key, std::string_view text);
  JsonObject& number(std::string_view key, unsigned long long value);
  JsonObject& literal(std::string_view key, const char* value);  // null, true or false
  void close() { out_ += '}'; }

 private:
  void key(std::string_view name);
  std::string& out_;
  bool first_ = true;
};

}  // namespace corvane::cli

#endif  // CORVANE_CLI_JSON_H
