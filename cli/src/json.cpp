// SPDX-License-Identifier: MIT
// json.cpp - UTF-8 validation and the escaping of JSON strings.
#include "json.h"

#include "bytes.h"

namespace corvane::cli {

std::size_t utf8Sequence(const unsigned char* p, const unsigned char* end, bool& valid) {
  const unsigned lead = *p;
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xbf;  // the range of the first continuation byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  } else {
    valid = false;
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (p + i == end || p[i] < low || p[i] > high) {
      valid = false;
      return i;
    }
    low = 0x80;
    high = 0xbf;
  }
  valid = true;
  return length;
}

// The bytes JSON takes for one ASCII byte: 2 for " and \ (escaped), 6 for a control
// character (\u00XX), 1 for the rest. The writer and the size below both follow it.
namespace {
int jsonAsciiSize(unsigned char u) {
  if (u == '"' || u == '\\') return 2;
  if (u < 0x20) return 6;
  return 1;
}
}  // namespace

// JSON is UTF-8, and a reader such as Python's json refuses anything else.
char* putJsonString(char* out, std::string_view text, bool& replaced) {
  *out++ = '"';
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  while (p != end) {
    const unsigned char u = *p;
    if (u < 0x80) {
      switch (jsonAsciiSize(u)) {
        case 2:
          *out++ = '\\';
          *out++ = static_cast<char>(u);
          break;
        case 6: {
          static const char hex[] = "0123456789abcdef";
          out = put(out, "\\u00", 4);
          *out++ = hex[u >> 4];
          *out++ = hex[u & 15];
          break;
        }
        default:
          *out++ = static_cast<char>(u);
      }
      ++p;
    } else {
      bool valid = false;
      const std::size_t n = utf8Sequence(p, end, valid);
      if (valid) {
        out = put(out, reinterpret_cast<const char*>(p), n);
      } else {
        out = put(out, "\xEF\xBF\xBD", 3);
        replaced = true;
      }
      p += n;
    }
  }
  *out++ = '"';
  return out;
}

std::string jsonKey(std::string_view name) {
  std::string key(name.size() * kJsonGrowth + 3, '\0');
  bool replaced = false;
  char* end = putJsonString(key.data(), name, replaced);
  *end++ = ':';
  key.resize(static_cast<std::size_t>(end - key.data()));
  return key;
}

std::size_t jsonStringSize(std::string_view text) {
  std::size_t size = 2;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  while (p != end) {
    const unsigned char u = *p;
    if (u < 0x80) {
      size += static_cast<std::size_t>(jsonAsciiSize(u));
      ++p;
    } else {
      bool valid = false;
      const std::size_t n = utf8Sequence(p, end, valid);
      size += valid ? n : 3;
      p += n;
    }
  }
  return size;
}

void appendJsonString(std::string& out, std::string_view text) {
  const std::size_t size = out.size();
  const std::size_t n = jsonStringSize(text);
  // With room for what usually follows: a string grown by a byte past its room would double
  // it, and a 96 MiB one would be copied into 192 MiB.
  if (out.capacity() < size + n) out.reserve(size + n + 4096);
  out.resize(size + n);
  bool replaced = false;
  putJsonString(out.data() + size, text, replaced);
}

void JsonObject::key(std::string_view name) {
  if (!first_) out_ += ',';
  first_ = false;
  appendJsonString(out_, name);
  out_ += ':';
}

JsonObject& JsonObject::string(std::string_view name, std::string_view value) {
  key(name);
  appendJsonString(out_, value);
  return *this;
}

JsonObject& JsonObject::number(std::string_view name, std::string_view text) {
  key(name);
  out_ += text;
  return *this;
}

JsonObject& JsonObject::number(std::string_view name, unsigned long long value) {
  return number(name, std::to_string(value));
}

JsonObject& JsonObject::literal(std::string_view name, const char* value) {
  key(name);
  out_ += value;
  return *this;
}

}  // namespace corvane::cli
