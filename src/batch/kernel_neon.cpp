// SPDX-License-Identifier: MIT
// kernel_neon.cpp - the batch paths in NEON (aarch64): groups of four rows, two vectors a value.
#define CORVANE_BATCH_VECTOR_LANES 2
#define CORVANE_BATCH_VECTORS 2
#include "batch/group.h"

namespace corvane {
namespace batch {

extern const Path kNeonPath;
const Path kNeonPath = {"neon", kLanes, groupRows, groupColumns};

}  // namespace batch
}  // namespace corvane
