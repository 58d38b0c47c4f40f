// SPDX-License-Identifier: MIT
// results.cpp - names and texts of the results, read from the C interface.
#include "results.h"

#include "json.h"
#include "platform.h"

namespace corvane::cli {

// Supplies the fixed wording for results and adapts the library's number texts for output. The
// locale's decimal separator is found by formatting a zero, then checked as UTF-8 and converted
// when it is not. inUtf8 takes both forms and swaps one for the other in a text. Nothing is
// cached, so each separator call formats again.
const ObesityBand kObesityBands[5] = {
    {0, "d < -20", "more than 20 % below the standard weight"},
    {1, "-20 <= d < -10", "10 to 20 % below the standard weight"},
    {2, "-10 <= d <= 10", "within 10 % of the standard weight"},
    {3, "10 < d <= 20", "10 to 20 % above the standard weight"},
    {4, "d > 20", "more than 20 % above the standard weight (also a standard weight of 0)"},
};

const char* const kObesityMeaning =
    "class of the deviation d of the weight from the standard weight, in percent of it";
const char* const kObesityRange = "0 to 4";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    // Only ASCII letters are folded, whatever the locale; other bytes must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string libraryDecimalSeparator() {
  // The text of 0 tenths is "0", the separator, then "000000": whatever is between is the
  // separator, in the library's own reading of the locale.
  char text[CORVANE_TEXT_SIZE];
  const std::size_t n = corvane_format(CORVANE_BMI, 0, 0, text, sizeof text);
  // The digits take 7 bytes, so "0.000000" gives n = 8 and a separator of 8 - 7 = 1 byte. Below 8
  // there is no room for one, and the point is the fallback.
  if (n < 8 || n >= sizeof text) return ".";
  return std::string(text + 1, n - 7);
}

std::string libraryDecimalSeparatorUtf8() {
  const std::string separator = libraryDecimalSeparator();
  bool valid = true;
  const auto* p = reinterpret_cast<const unsigned char*>(separator.data());
  const auto* end = p + separator.size();
  while (valid && p != end) {
    std::size_t n = 1;
    if (*p >= 0x80) n = utf8Sequence(p, end, valid);
    p += n;
  }
  if (valid) return separator;
  const std::string converted = platform::numericLocaleToUtf8(separator);
  return converted.empty() ? "\xEF\xBF\xBD" : converted;
}

std::string inUtf8(std::string_view text, const std::string& separator, const std::string& utf8) {
  std::string out(text);
  if (separator == utf8) return out;
  // Only the first occurrence is replaced, which is enough for a single number; a text without the
  // separator comes back unchanged.
  const std::size_t at = out.find(separator);
  if (at != std::string::npos) out.replace(at, separator.size(), utf8);
  return out;
}

std::size_t findResult(std::string_view name) {
  for (std::size_t r = 0; r < kResultCount; ++r) {
    if (equalsIgnoringCase(resultName(r), name)) return r;
  }
  return kResultCount;
}

std::string_view shortFixedText(std::string_view text) {
  // Only the ending is tested, so the text must be a fixed one: "100000" would become "1".
  if (text.size() > 5 && text.substr(text.size() - 5) == "00000") text.remove_suffix(5);
  return text;
}

const char* reductionText(corvane_reduction reduction) {
  switch (reduction) {
    case CORVANE_TRUNCATED:
      return "truncated to one decimal";
    case CORVANE_ROUNDED:
      return "rounded to one decimal";
    case CORVANE_WHOLE:
      return "a whole number";
    case CORVANE_NO_REDUCTION:
      // Shares the empty text with values outside the enumeration.
      break;
  }
  return "";
}

}  // namespace corvane::cli
