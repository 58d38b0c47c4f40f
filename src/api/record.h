// SPDX-License-Identifier: MIT
// record.h - the C++ record of one accepted measurement.
#ifndef CORVANE_API_RECORD_H
#define CORVANE_API_RECORD_H

#include <cstdint>

#include "corvane.h"

namespace corvane {

// A new record of validated inputs, every field filled: the shown values, then their texts.
// Throws only std::bad_alloc, and then leaks nothing.
BodyfatResults* newRecord(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                          std::int32_t sex);

}  // namespace corvane

#endif  // CORVANE_API_RECORD_H
