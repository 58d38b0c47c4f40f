// SPDX-License-Identifier: MIT
// scalar.cpp - the batch paths row by row through the scalar model: the path of every
// platform, and the rows after a vector path's last whole group.
#include <cstring>
#include <limits>

#include "batch/paths.h"
#include "model/body_composition.h"
#include "model/fields.h"

namespace corvane {
namespace batch {

std::size_t scalarRows(const Inputs& in, const RowOutputs& out, std::size_t begin,
                       std::size_t end) {
  std::size_t computed = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const unsigned bits =
        rejectedInputs(in.weight[i], in.height[i], in.age[i], in.adc[i], in.sex[i]);
    std::int32_t* row = out.values ? out.values + i * kResultCount : nullptr;
    std::int32_t level = 0;
    if (bits == 0) {
      const ShownValues shown =
          evaluateShownValues(in.weight[i], in.height[i], in.age[i], in.adc[i], in.sex[i]);
      if (row) shownCounts(shown, row);
      level = shown.obesityLevel;
      ++computed;
    } else if (row) {
      std::memset(row, 0, kResultCount * sizeof *row);
    }
    if (out.obesity) out.obesity[i] = level;
    if (out.status) out.status[i] = bits;
  }
  return computed;
}

std::size_t scalarColumns(const Inputs& in, const ColumnOutputs& out, std::size_t begin,
                          std::size_t end) {
  std::size_t computed = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const unsigned bits =
        rejectedInputs(in.weight[i], in.height[i], in.age[i], in.adc[i], in.sex[i]);
    std::int32_t counts[kResultCount] = {};
    std::int32_t level = -1;
    if (bits == 0) {
      const ShownValues shown =
          evaluateShownValues(in.weight[i], in.height[i], in.age[i], in.adc[i], in.sex[i]);
      shownCounts(shown, counts);
      level = shown.obesityLevel;
      ++computed;
    }
    for (std::size_t r = 0; out.results && r < kResultCount; ++r) {
      if (!out.results[r]) continue;
      double value = std::numeric_limits<double>::quiet_NaN();
      if (bits == 0) {
        // As Tenths::value() ends a count of tenths: a division, not a product with 0.1.
        value = static_cast<double>(counts[r]);
        if (kResults[r].scale != 1) value = value / kResults[r].scale;
      }
      out.results[r][i] = value;
    }
    if (out.obesity) out.obesity[i] = static_cast<std::int8_t>(level);
    if (out.status) out.status[i] = static_cast<std::uint8_t>(bits);
  }
  return computed;
}

const Path kScalarPath = {"scalar", 1, scalarRows, scalarColumns};

}  // namespace batch
}  // namespace corvane
