// text_forms.h - the two text forms of the record's results.
#ifndef CORVANE_API_TEXT_FORMS_H
#define CORVANE_API_TEXT_FORMS_H

#include <cstdint>
#include <string>

#include "model/reductions.h"

namespace corvane {

// The bytes printf("%f") gives for value.value(), with the calling thread's numeric-locale
// decimal separator: sign, integer digits, separator, the tenths digit, "00000". Exact for any
// count, because a count of tenths below 2^31 prints with no rounding error at six decimals.
std::string fixedText(Tenths value);

// Decimal text of n: "-" when negative, no leading zeros or blanks.
std::string integerText(std::int32_t n);

}  // namespace corvane

#endif  // CORVANE_API_TEXT_FORMS_H
