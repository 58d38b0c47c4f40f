// SPDX-License-Identifier: MIT
// missing.h - CORVANE_MISSING: a test this machine lacks something for is skipped, but fails
// in CI, whose machine ci/deps.sh prepares with everything the tests need.
#ifndef CORVANE_TESTS_MISSING_H
#define CORVANE_TESTS_MISSING_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace corvane::test {

// CI runs with CI=true in the environment, which the emulators of the cross builds pass on.
inline bool inCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace corvane::test

// Where GTEST_SKIP() would be: skips the test for lack of `what` (anything a gtest message
// takes), or under CI=true fails it, naming what is missing.
#define CORVANE_MISSING(what)                                              \
  switch (0)                                                               \
  case 0:                                                                  \
  default:                                                                 \
    if (::corvane::test::inCi())                                           \
      GTEST_FAIL() << what << ", and under CI=true no test may be skipped"; \
    else                                                                   \
      GTEST_SKIP() << what

#endif  // CORVANE_TESTS_MISSING_H
