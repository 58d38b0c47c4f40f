// SPDX-License-Identifier: MIT
// environment_test.cpp - prints the floating-point context, so a failure elsewhere arrives with it.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cstdio>

namespace {

// The guarded cases exist because a platform defines only the rounding macros it supports. An
// undetermined mode, reported as a negative value, ends in the default.
const char* roundingMode() {
  switch (std::fegetround()) {
    case FE_TONEAREST:
      return "to nearest";
#if defined(FE_TOWARDZERO)
    case FE_TOWARDZERO:
      return "toward zero";
#endif
#if defined(FE_UPWARD)
    case FE_UPWARD:
      return "upward";
#endif
#if defined(FE_DOWNWARD)
    case FE_DOWNWARD:
      return "downward";
#endif
    default:
      return "unknown";
  }
}

const char* architecture() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86-64";
#elif defined(__i386__) || defined(_M_IX86)
  return "x86 (32-bit)";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#elif defined(__arm__) || defined(_M_ARM)
  return "arm (32-bit)";
#else
  return "other";
#endif
}

TEST(Environment, PrintsTheFloatingPointContext) {
#if defined(__clang__)
  // Clang is tested first because it usually defines __GNUC__ as well and would otherwise be
  // reported as gcc.
  const char* compiler = "clang " __clang_version__;
#elif defined(__GNUC__)
  const char* compiler = "gcc " __VERSION__;
#elif defined(_MSC_VER)
  const char* compiler = "msvc";
#else
  const char* compiler = "unknown";
#endif
  // Printed ahead of the checks, so the context is in the log even when they fail.
  std::printf("compiler: %s\narchitecture: %s\nFLT_EVAL_METHOD: %d\nrounding: %s\n", compiler,
              architecture(), static_cast<int>(FLT_EVAL_METHOD), roundingMode());
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  // Subnormals survive: nothing in this process flushes them to zero.
  volatile double tiny = 1e-310;
  // 1e-310 is already below the smallest normal double, about 2.2e-308, and half of it is still
  // representable as a subnormal. With flushing on, the product would be 0. The volatile read
  // keeps the multiplication at run time.
  EXPECT_NE(tiny * 0.5, 0.0);
}

}  // namespace
