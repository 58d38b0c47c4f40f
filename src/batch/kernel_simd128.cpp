// SPDX-License-Identifier: MIT
// kernel_simd128.cpp - the batch paths in WebAssembly simd128: four rows a group, two vectors.
#define CORVANE_BATCH_VECTOR_LANES 2
#define CORVANE_BATCH_VECTORS 2
#include "batch/group.h"

namespace corvane {
namespace batch {

extern const Path kSimd128Path;
const Path kSimd128Path = {"simd128", kLanes, groupRows, groupColumns};

}  // namespace batch
}  // namespace corvane
