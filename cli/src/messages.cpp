// SPDX-License-Identifier: MIT
// messages.cpp - the escaping of what messages quote.
#include "messages.h"

#include "json.h"

namespace corvane::cli {

std::string printable(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  const auto escape = [&](unsigned char b) {
    out += "\\x";
    out += hex[b >> 4];
    out += hex[b & 15];
  };
  while (p != end) {
    const unsigned char c = *p;
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      escape(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Bytes that are not UTF-8 are escaped too: a lone 0x9b is CSI to a terminal that
      // reads 8-bit controls. So are the C1 controls in UTF-8 (U+0080 to U+009F).
      bool valid = false;
      const std::size_t n = utf8Sequence(p, end, valid);
      const bool c1 = valid && c == 0xc2 && p[1] < 0xa0;
      if (valid && !c1) {
        out.append(reinterpret_cast<const char*>(p), n);
      } else {
        for (std::size_t k = 0; k < n; ++k) escape(p[k]);
      }
      p += n;
      continue;
    }
    ++p;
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
