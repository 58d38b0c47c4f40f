// SPDX-License-Identifier: MIT
// kernel_avx2.cpp - the batch paths in AVX2 (x86-64): groups of four rows, one vector a value.
#define CORVANE_BATCH_VECTOR_LANES 4
#define CORVANE_BATCH_VECTORS 1
#include "batch/group.h"

namespace corvane {
namespace batch {

extern const Path kAvx2Path;
const Path kAvx2Path = {"avx2", kLanes, groupRows, groupColumns};

}  // namespace batch
}  // namespace corvane
