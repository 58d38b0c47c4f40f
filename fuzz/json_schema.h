// SPDX-License-Identifier: MIT
// json_schema.h - the part of JSON Schema (Draft 2020-12) that docs/schemas use, to validate
// the tool's outputs inside the fuzzer: type, enum, const, pattern, minimum, maximum,
// exclusiveMinimum, minLength, properties, required, additionalProperties, items, allOf,
// anyOf, oneOf, if/then/else. Patterns match code points, as JSON Schema's do.
#ifndef CORVANE_FUZZ_JSON_SCHEMA_H
#define CORVANE_FUZZ_JSON_SCHEMA_H

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

namespace corvane::fuzz {

// Walks a JSON value and a schema together, recursively, and returns the first broken rule as text
// that starts with the path of the offending value, or an empty string when none is broken. The
// public check starts the walk at "$"; the private one calls itself for members, array elements
// and the subschemas of combining keywords. Strings and patterns are widened to code points before
// they are measured or matched. Compiled patterns stay in the object between calls, so check is
// not const and one object must not be shared by threads without a lock.
class SchemaCheck {
 public:
  explicit SchemaCheck(nlohmann::json schema) : schema_(std::move(schema)) {}

  // "" when value follows the schema, else the first rule it breaks.
  std::string check(const nlohmann::json& value) { return check(schema_, value, "$"); }

 private:
  // The lead byte gives the sequence length and the top bits, and each following byte adds six
  // more. For example, C3 A9 gives n = 2, starts with 3, and becomes 3 << 6 | 0x29 = 0xE9, one
  // wide character.
  static std::wstring wide(const std::string& utf8) {
    std::wstring out;
    for (std::size_t i = 0; i < utf8.size();) {
      const unsigned char c = static_cast<unsigned char>(utf8[i]);
      const int n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
      unsigned long cp = n == 1 ? c : n == 2 ? c & 0x1f : n == 3 ? c & 0x0f : c & 0x07;
      // The size test keeps a sequence cut off at the end of the string from reading past it.
      for (int k = 1; k < n && i + k < utf8.size(); ++k) {
        cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
      }
      out += static_cast<wchar_t>(cp);
      i += static_cast<std::size_t>(n);
    }
    return out;
  }

  static bool hasType(const nlohmann::json& value, const std::string& type) {
    if (type == "integer") {
      return value.is_number_integer() ||
             (value.is_number_float() &&
              value.get<double>() ==
                  static_cast<double>(static_cast<long long>(value.get<double>())));
    }
    if (type == "number") return value.is_number();
    if (type == "string") return value.is_string();
    if (type == "object") return value.is_object();
    if (type == "array") return value.is_array();
    if (type == "boolean") return value.is_boolean();
    if (type == "null") return value.is_null();
    // A type name not listed above matches no value.
    return false;
  }

  // Lookups with [] on a const json need the key to be present, so each keyword is tested with
  // contains first.
  std::string check(const nlohmann::json& s, const nlohmann::json& v, const std::string& at) {
    if (s.is_boolean()) return s.get<bool>() ? "" : at + ": not allowed";
    if (s.contains("type")) {
      bool any = false;
      if (s["type"].is_array()) {
        for (const auto& t : s["type"]) any = any || hasType(v, t.get<std::string>());
      } else {
        any = hasType(v, s["type"].get<std::string>());
      }
      if (!any) return at + ": not of type " + s["type"].dump();
    }
    // The json comparison is by number across integer and floating types, so 1 equals a const of
    // 1.0.
    if (s.contains("const") && v != s["const"]) return at + ": not " + s["const"].dump();
    if (s.contains("enum")) {
      bool found = false;
      for (const auto& e : s["enum"]) found = found || v == e;
      if (!found) return at + ": not one of " + s["enum"].dump();
    }
    // Bounds apply to numbers only; a value of another type passes them unless "type" rejects it.
    if (v.is_number()) {
      const double x = v.get<double>();
      if (s.contains("minimum") && x < s["minimum"].get<double>()) return at + ": too small";
      if (s.contains("maximum") && x > s["maximum"].get<double>()) return at + ": too large";
      if (s.contains("exclusiveMinimum") && x <= s["exclusiveMinimum"].get<double>()) {
        return at + ": too small";
      }
    }
    if (v.is_string()) {
      const std::wstring text = wide(v.get<std::string>());
      if (s.contains("minLength") && text.size() < s["minLength"].get<std::size_t>()) {
        return at + ": too short";
      }
      if (s.contains("pattern")) {
        const std::string pattern = s["pattern"].get<std::string>();
        auto found = patterns_.find(pattern);
        // Each distinct pattern is compiled once, on first use; a malformed one throws
        // std::regex_error before anything is stored.
        if (found == patterns_.end())
          found = patterns_.emplace(pattern, std::wregex(wide(pattern))).first;
        // A search, not a full match: a pattern must carry its own ^ and $ to cover the whole
        // text.
        if (!std::regex_search(text, found->second)) return at + ": not matching " + pattern;
      }
    }
    if (v.is_object()) {
      if (s.contains("required")) {
        for (const auto& name : s["required"]) {
          if (!v.contains(name.get<std::string>())) return at + ": lacks " + name.dump();
        }
      }
      for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string where = at + "." + it.key();
        if (s.contains("properties") && s["properties"].contains(it.key())) {
          const std::string broken = check(s["properties"][it.key()], it.value(), where);
          // additionalProperties sees only members that properties does not name. When it is
          // false, an extra member x of the root gives "$.x: not allowed".
          if (!broken.empty()) return broken;
        } else if (s.contains("additionalProperties")) {
          const std::string broken = check(s["additionalProperties"], it.value(), where);
          if (!broken.empty()) return broken;
        }
      }
    }
    if (v.is_array() && s.contains("items")) {
      for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string broken = check(s["items"], v[i], at + "[" + std::to_string(i) + "]");
        if (!broken.empty()) return broken;
      }
    }
    if (s.contains("allOf")) {
      for (const auto& part : s["allOf"]) {
        const std::string broken = check(part, v, at);
        if (!broken.empty()) return broken;
      }
    }
    if (s.contains("anyOf")) {
      bool any = false;
      for (const auto& part : s["anyOf"]) any = any || check(part, v, at).empty();
      if (!any) return at + ": none of anyOf";
    }
    if (s.contains("oneOf")) {
      int matching = 0;
      // Every part is tried, with no early exit, because a second match must fail the value as
      // well as none.
      for (const auto& part : s["oneOf"]) matching += check(part, v, at).empty();
      if (matching != 1) return at + ": " + std::to_string(matching) + " of oneOf";
    }
    if (s.contains("if")) {
      // The outcome of "if" only picks the branch: its message is dropped, and a missing branch
      // accepts the value.
      const bool holds = check(s["if"], v, at).empty();
      const char* branch = holds ? "then" : "else";
      if (s.contains(branch)) {
        const std::string broken = check(s[branch], v, at);
        if (!broken.empty()) return broken;
      }
    }
    return "";
  }

  nlohmann::json schema_;
  // Keyed by the UTF-8 pattern text; entries are never removed.
  std::map<std::string, std::wregex> patterns_;
};

}  // namespace corvane::fuzz

#endif  // CORVANE_FUZZ_JSON_SCHEMA_H
