// SPDX-License-Identifier: MIT
// kernel_avx512.cpp - the batch paths in AVX-512 (x86-64): sixteen rows a group, two vectors.
#define CORVANE_BATCH_VECTOR_LANES 8
#define CORVANE_BATCH_VECTORS 2
#include "batch/group.h"

namespace corvane {
namespace batch {

extern const Path kAvx512Path;
const Path kAvx512Path = {"avx512", kLanes, groupRows, groupColumns};

}  // namespace batch
}  // namespace corvane
