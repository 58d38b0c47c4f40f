// SPDX-License-Identifier: MIT
// baseline.h - the two references the library's call is measured against: the same model with
// its texts rendered through snprintf, and the model with no texts at all.
#ifndef CORVANE_BENCH_BASELINE_H
#define CORVANE_BENCH_BASELINE_H

#include <corvane.h>

#include <cstdint>

#include "model/body_composition.h"

namespace corvane::bench {

// A whole call with "%f" texts made as printf does it: measure, then print into a string of
// that length. Rejected inputs return the initial record without a diagnostic line.
BodyfatResults* snprintfCall(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                             std::int32_t sex);

// The record's allocation, the checks and the arithmetic; the texts are left empty and the
// values go to `values` so that nothing is optimised away.
BodyfatResults* modelOnlyCall(double weight, std::int32_t height, std::int32_t age,
                              std::int32_t adc, std::int32_t sex, ShownValues& values);

}  // namespace corvane::bench

#endif  // CORVANE_BENCH_BASELINE_H
