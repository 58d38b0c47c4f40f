// SPDX-License-Identifier: MIT
// baseline.h - what the library's call is measured against, each the same model and the same
// record: texts through snprintf (literally, and as one would write it), through the previous
// release's writer, and no texts at all (the floor).
#ifndef CORVANE_BENCH_BASELINE_H
#define CORVANE_BENCH_BASELINE_H

#include <corvane.h>

#include <cstdint>

#include "model/body_composition.h"

namespace corvane::bench {

// Rejected inputs return the initial record without a diagnostic line in every baseline.

// "%f" texts made as the record's text rule reads: measure with snprintf, then print into a
// string of that length; integers through std::to_string.
BodyfatResults* snprintfTwiceCall(double weight, std::int32_t height, std::int32_t age,
                                  std::int32_t adc, std::int32_t sex);

// What a straightforward implementation does: one snprintf into a stack buffer, then a
// std::string of it (as std::to_string does), moved into the field.
BodyfatResults* snprintfOnceCall(double weight, std::int32_t height, std::int32_t age,
                                 std::int32_t adc, std::int32_t sex);

// The texts through release 1.0's writer (previous_writer.h).
BodyfatResults* previousWriterCall(double weight, std::int32_t height, std::int32_t age,
                                   std::int32_t adc, std::int32_t sex);

// The floor: the record's allocation with sixteen empty texts, the checks and the arithmetic;
// the values go to `values` so that nothing is optimised away.
BodyfatResults* modelOnlyCall(double weight, std::int32_t height, std::int32_t age,
                              std::int32_t adc, std::int32_t sex, ShownValues& values);

}  // namespace corvane::bench

#endif  // CORVANE_BENCH_BASELINE_H
