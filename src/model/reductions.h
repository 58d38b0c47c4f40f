// SPDX-License-Identifier: MIT
// reductions.h - the two one-decimal reductions every shown value passes through.
#ifndef CORVANE_MODEL_REDUCTIONS_H
#define CORVANE_MODEL_REDUCTIONS_H

#include <cstdint>

#include "model/fp_guard.h"
#include "model/tables.h"

namespace corvane {

// A value reduced to a whole number of tenths. The count is the 32-bit integer the reduction
// passed through; the text forms print it directly, the formulas use value().
struct Tenths {
  std::int32_t count;

  double value() const {
    if (static_cast<std::uint32_t>(count) < static_cast<std::uint32_t>(tables::kTenths)) {
      return tables::kTenthsTable.value[count];
    }
    return tables::tenthsValue(count);
  }
};

// x times 10, cut toward zero to a 32-bit integer. x must be finite and |10 x| < 2^31.
inline Tenths truncateToTenth(double x) {
  double scaled = x * 10;
  return Tenths{static_cast<std::int32_t>(scaled)};
}

// x times 10, plus 0.5 as its own operation, cut toward zero: negative values move toward
// zero (-12.0 becomes -11.9). Same domain as truncateToTenth.
inline Tenths roundToTenth(double x) {
  double scaled = x * 10;
  scaled = scaled + 0.5;
  return Tenths{static_cast<std::int32_t>(scaled)};
}

}  // namespace corvane

#endif  // CORVANE_MODEL_REDUCTIONS_H
