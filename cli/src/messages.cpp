// SPDX-License-Identifier: MIT
// messages.cpp - the escaping of what messages quote.
#include "messages.h"

namespace corvane::cli {

std::string printable(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool c1 = c == 0xc2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) < 0xa0;
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f || c1) {
      for (std::size_t k = 0; k < (c1 ? 2u : 1u); ++k) {
        const unsigned char b = static_cast<unsigned char>(text[i + k]);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
      }
      i += c1 ? 1 : 0;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {

// The first kQuotedMost bytes of text, not cutting a UTF-8 character.
std::string_view cut(std::string_view text) {
  if (text.size() <= kQuotedMost) return text;
  std::size_t n = kQuotedMost;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
  return text.substr(0, n);
}

std::string bytesNote(std::string_view text) {
  return "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string shortened(std::string_view text) {
  const std::string_view start = cut(text);
  return start.size() == text.size() ? std::string(text) : std::string(start) + bytesNote(text);
}

std::string quoted(std::string_view whole) {
  const std::string_view text = cut(whole);
  std::string q = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') q += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      q += '?';
      continue;
    }
    q += c;
  }
  if (text.size() != whole.size()) return q + "...\" (" + std::to_string(whole.size()) + " bytes)";
  q += '"';
  return q;
}

}  // namespace corvane::cli
