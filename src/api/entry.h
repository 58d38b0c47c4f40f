// SPDX-License-Identifier: MIT
// entry.h - the library's one routine behind its export, for the tests.
#ifndef CORVANE_API_ENTRY_H
#define CORVANE_API_ENTRY_H

#include <cstdint>

#include "corvane.h"

namespace corvane {

// True when every input is in its accepted range; a NaN weight is rejected.
bool inputsAccepted(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                    std::int32_t sex);

// Writes "[input params invalid] weight:... sex:..." and a newline to std::wcout, then flushes;
// where that would give glibc's stdout its orientation, the same bytes go to its descriptor.
void writeDiagnosticLine(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                         std::int32_t sex);

// Creates the record, checks the inputs, then diagnoses or evaluates.
BodyfatResults* computeBodyfatResults(double weight, std::int32_t height, std::int32_t age,
                                      std::int32_t adc, std::int32_t sex);

}  // namespace corvane

#endif  // CORVANE_API_ENTRY_H
