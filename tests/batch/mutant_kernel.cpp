// SPDX-License-Identifier: MIT
// mutant_kernel.cpp - a vector path with one operation changed (the fat mass with x * 0.01 for
// x / 100), two lanes wide so that it builds for any target: batch_check --mutant shows that
// the hard set catches the one-ulp differences it makes.
#define CORVANE_BATCH_VECTOR_LANES 2
#define CORVANE_BATCH_VECTORS 1
#define CORVANE_BATCH_MUTANT_FAT_MASS
#include "batch/group.h"

namespace corvane {
namespace batch {

extern const Path kMutantPath;
const Path kMutantPath = {"mutant", kLanes, groupRows, groupColumns};

}  // namespace batch
}  // namespace corvane
