// SPDX-License-Identifier: MIT
// encoding.cpp - Latin-1, Windows-1252 and UTF-16 to UTF-8.
#include "encoding.h"

namespace corvane::cli {
namespace {

// Windows-1252 differs from Latin-1 in 0x80 to 0x9F. The five bytes it leaves undefined keep
// their Latin-1 control character, as web browsers decode them, so no byte is lost.
constexpr unsigned short kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr unsigned kReplacement = 0xFFFD;

// Expects c to be at most 0x10FFFF and not a surrogate, and checks neither; the UTF-16 branch of
// decode() pairs or replaces surrogates before calling. For example, 0x20AC takes the three-byte
// form and becomes E2 82 AC.
void appendUtf8(std::string& out, unsigned c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// Matches exactly, including case; out is left untouched when the name is not known.
bool encodingFromName(std::string_view name, Encoding& out) {
  if (name == "utf-8" || name == "utf8") {
    out = Encoding::utf8;
  } else if (name == "latin1" || name == "iso-8859-1") {
    out = Encoding::latin1;
  } else if (name == "cp1252" || name == "windows-1252") {
    out = Encoding::cp1252;
  } else if (name == "utf-16" || name == "utf16") {
    // The name gives no byte order, so little-endian is the default until encodingFromStart sees a
    // big-endian mark.
    out = Encoding::utf16le;
  } else {
    return false;
  }
  return true;
}

// Only looks at the mark and does not remove it. A start shorter than a mark matches none and
// yields given.
Encoding encodingFromStart(std::string_view start, Encoding given) {
  if (start.substr(0, 3) == "\xEF\xBB\xBF") return Encoding::utf8;
  if (start.substr(0, 2) == "\xFF\xFE") return Encoding::utf16le;
  if (start.substr(0, 2) == "\xFE\xFF") return Encoding::utf16be;
  return given;
}

// Appends to out. Input may be split anywhere, even inside a UTF-16 unit or between two
// surrogates: pending_ and highSurrogate_ carry the rest to the next call, so calls must follow
// input order and end with finish().
void Decoder::decode(const char* bytes, std::size_t size, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  const auto* end = p + size;
  switch (encoding_) {
    case Encoding::utf8:
      out.append(bytes, size);
      return;
    case Encoding::latin1:
      for (; p != end; ++p) appendUtf8(out, *p);
      return;
    case Encoding::cp1252:
      for (; p != end; ++p) appendUtf8(out, *p >= 0x80 && *p < 0xA0 ? kCp1252High[*p - 0x80] : *p);
      return;
    case Encoding::utf16le:
    case Encoding::utf16be:
      break;
  }
  const bool little = encoding_ == Encoding::utf16le;
  for (;;) {
    unsigned char pair[2];
    if (hasPending_) {
      if (p == end) return;
      pair[0] = pending_;
      pair[1] = *p++;
      hasPending_ = false;
    } else if (end - p >= 2) {
      pair[0] = p[0];
      pair[1] = p[1];
      p += 2;
    } else {
      if (p != end) {
        pending_ = *p;
        hasPending_ = true;
      }
      return;
    }
    const unsigned unit = little ? pair[0] | pair[1] << 8 : pair[0] << 8 | pair[1];
    if (highSurrogate_ != 0) {
      if (unit >= 0xDC00 && unit < 0xE000) {
        // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        appendUtf8(out, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
        highSurrogate_ = 0;
        continue;
      }
      // The high surrogate had no partner. There is no continue here, because the current unit is
      // still to be handled and may itself be a high surrogate.
      appendUtf8(out, kReplacement);
      highSurrogate_ = 0;
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
      // Held back until the next unit shows whether it pairs; 0 can mean none, as a high surrogate
      // is at least 0xD800.
      highSurrogate_ = unit;
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, unit);
    }
  }
}

void Decoder::finish(std::string& out) {
  // An odd byte and an unpaired surrogate left together give one replacement character, not two.
  if (hasPending_ || highSurrogate_ != 0) appendUtf8(out, kReplacement);
  hasPending_ = false;
  highSurrogate_ = 0;
}

}  // namespace corvane::cli
