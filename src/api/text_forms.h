// text_forms.h - the two text forms of the record's results.
#ifndef CORVANE_API_TEXT_FORMS_H
#define CORVANE_API_TEXT_FORMS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/reductions.h"

namespace corvane {

// The decimal separator of the calling thread's numeric locale, as "%f" uses it; it may be
// several bytes (the Arabic decimal separator U+066B is two in UTF-8). nl_langinfo reads the
// thread's locale, unlike the shared buffer localeconv() fills on POSIX systems. The bytes
// belong to the locale: valid while the thread's numeric locale stays in effect.
struct DecimalSeparator {
  const char* bytes;
  std::size_t length;
};
DecimalSeparator decimalSeparator();

// The bytes printf("%f") gives for value.value(), with the calling thread's numeric-locale
// decimal separator: sign, integer digits, separator, the tenths digit, "00000". Exact for any
// count, because a count of tenths below 2^31 prints with no rounding error at six decimals.
// No grouping: "%f" has none. The second form takes a separator read once for a whole record.
std::string fixedText(Tenths value);
std::string fixedText(Tenths value, const DecimalSeparator& separator);

// Decimal text of n: "-" when negative, no leading zeros or blanks.
std::string integerText(std::int32_t n);

// The same texts written straight into a record's field, which then holds a string of exactly
// the text's length, as if the returned string had been moved into it. Every text of the model
// fits the string's inline buffer, so neither allocates.
void writeFixedText(std::string& field, Tenths value, const DecimalSeparator& separator);
void writeIntegerText(std::string& field, std::int32_t n);

}  // namespace corvane

#endif  // CORVANE_API_TEXT_FORMS_H
