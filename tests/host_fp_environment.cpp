// SPDX-License-Identifier: MIT
// host_fp_environment.cpp - a host whose floating-point environment must survive loading the
// library: a shared object linked with crtfastmath.o turns on flush-to-zero in its constructor.
#include <corvane.h>

#include <cfenv>
#include <cstdio>
#include <memory>

int main() {
  volatile double tiny = 1e-310;  // subnormal
  const double half = tiny * 0.5;
  const double back = tiny / 1e10 * 1e10;
  std::unique_ptr<BodyfatResults> r(getBodyfatResults(70, 175, 30, 500, 1));
  std::printf("1e-310 * 0.5 = %g, 1e-310 / 1e10 * 1e10 = %g, rounding %s\n", half, back,
              std::fegetround() == FE_TONEAREST ? "to nearest" : "changed");
  const bool kept = half != 0 && back != 0 && std::fegetround() == FE_TONEAREST;
  if (!kept) std::printf("the process flushes subnormals or rounds differently\n");
  return kept && r->sex == 1 ? 0 : 1;
}
