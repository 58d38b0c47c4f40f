// SPDX-License-Identifier: MIT
// encoding.h - input text in another encoding, turned into UTF-8 before the CSV reader sees it.
#ifndef CORVANE_CLI_ENCODING_H
#define CORVANE_CLI_ENCODING_H

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::cli {

enum class Encoding { utf8, latin1, cp1252, utf16le, utf16be };

// "utf-8", "latin1", "cp1252" or "utf-16" (little-endian unless a byte order mark says
// otherwise); false for any other name.
bool encodingFromName(std::string_view name, Encoding& out);

// The encoding a byte order mark at the start of the input names, or given when there is none:
// a UTF-8 or UTF-16 mark always wins, since no Latin-1 text starts with one.
Encoding encodingFromStart(std::string_view start, Encoding given);

// Decodes a stream given in pieces of any size: a code unit or surrogate pair cut between two
// pieces is completed by the next one. Every byte sequence decodes; what has no character
// (a lone surrogate, an odd last byte) becomes U+FFFD.
class Decoder {
 public:
  explicit Decoder(Encoding encoding) : encoding_(encoding) {}
  void decode(const char* bytes, std::size_t size, std::string& out);
  void finish(std::string& out);  // at the end of the input

 private:
  Encoding encoding_;
  unsigned char pending_ = 0;  // the first byte of a code unit cut between two pieces
  bool hasPending_ = false;
  unsigned highSurrogate_ = 0;  // waiting for its low half; 0 when none
};

}  // namespace corvane::cli

#endif  // CORVANE_CLI_ENCODING_H
