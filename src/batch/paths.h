// SPDX-License-Identifier: MIT
// paths.h - the ways a batch of rows is computed (the scalar model row by row, or several rows
// at once in vector lanes) and the choice among them, made once per process.
#ifndef CORVANE_BATCH_PATHS_H
#define CORVANE_BATCH_PATHS_H

#include <cstddef>
#include <cstdint>

#include "corvane_c.h"

namespace corvane {
namespace batch {

// The input columns of a batch, each n long.
struct Inputs {
  const double* weight;
  const std::int32_t* height;
  const std::int32_t* age;
  const std::int32_t* adc;
  const std::int32_t* sex;
};

// corvane_compute_many's outputs: rows of sixteen counts, then two columns. Any may be null.
struct RowOutputs {
  std::int32_t* values;
  std::int32_t* obesity;
  unsigned* status;
};

// corvane_compute_columns's outputs: a column of shown numbers per result (any null), then
// two narrow columns. results itself may be null.
struct ColumnOutputs {
  double* const* results;
  std::int8_t* obesity;
  std::uint8_t* status;
};

// One path. Each function computes rows [begin, end) of the columns, every one of those rows
// as the scalar model does, and returns how many it accepted; a vector path does whole groups
// of `lanes` rows and the rest with the scalar model.
struct Path {
  const char* name;
  std::size_t lanes;
  std::size_t (*rows)(const Inputs& in, const RowOutputs& out, std::size_t begin, std::size_t end);
  std::size_t (*columns)(const Inputs& in, const ColumnOutputs& out, std::size_t begin,
                         std::size_t end);
};

// The scalar model row by row, on every platform; also the vector paths' tails.
extern const Path kScalarPath;
std::size_t scalarRows(const Inputs& in, const RowOutputs& out, std::size_t begin, std::size_t end);
std::size_t scalarColumns(const Inputs& in, const ColumnOutputs& out, std::size_t begin,
                          std::size_t end);

// The path corvane_compute_many and corvane_compute_columns use: the widest this processor
// runs, or the one the environment variable CORVANE_KERNEL names (scalar, avx2, avx512, neon,
// simd128), for tests and benchmarks. A name this build or processor lacks, or an unknown one,
// is not replaced by another path silently: the scalar path computes (its results are the same)
// and activePathName() says "unavailable". Chosen on the first call, then kept.
const Path& activePath();
const char* activePathName();

// The path called name if this build has it and this processor runs it, else null: for tests
// that run every path in one process.
const Path* pathNamed(const char* name);

// The name of the k-th path this build has, widest first, whether or not this processor runs
// it; null past the last.
const char* builtPathName(std::size_t k);

}  // namespace batch
}  // namespace corvane

// Exported by the C library without a declaration in corvane_c.h, so not a stable interface:
// activePathName() of the library itself, for tests and benchmarks.
extern "C" CORVANE_C_API const char* CORVANE_C_CALL corvane_internal_kernel(void);

#endif  // CORVANE_BATCH_PATHS_H
