// SPDX-License-Identifier: MIT
// dispatch.cpp - which batch path this process uses: the widest the processor runs, unless
// CORVANE_KERNEL names one; chosen on the first batch and kept.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "batch/paths.h"

namespace corvane {
namespace batch {

#if defined(CORVANE_BATCH_AVX512)
extern const Path kAvx512Path;
#endif
#if defined(CORVANE_BATCH_AVX2)
extern const Path kAvx2Path;
#endif
#if defined(CORVANE_BATCH_NEON)
extern const Path kNeonPath;
#endif
#if defined(CORVANE_BATCH_SIMD128)
extern const Path kSimd128Path;
#endif

namespace {

// The libgcc and compiler-rt checks of AVX and AVX-512 include the operating system's saving
// of the wider registers (XGETBV).
#if defined(CORVANE_BATCH_AVX512)
bool runsAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
}
#endif
#if defined(CORVANE_BATCH_AVX2)
bool runsAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif
// NEON is part of every aarch64 processor; a module with simd128 only loads where it runs.
bool runsAlways() { return true; }

struct Candidate {
  const Path* path;
  bool (*processorRuns)();
};

// Widest first: the default is the first one the processor runs.
const Candidate kPaths[] = {
#if defined(CORVANE_BATCH_AVX512)
    {&kAvx512Path, runsAvx512},
#endif
#if defined(CORVANE_BATCH_AVX2)
    {&kAvx2Path, runsAvx2},
#endif
#if defined(CORVANE_BATCH_NEON)
    {&kNeonPath, runsAlways},
#endif
#if defined(CORVANE_BATCH_SIMD128)
    {&kSimd128Path, runsAlways},
#endif
    {&kScalarPath, runsAlways},
};

// Asked for by name and missing: the scalar path computes, under a name that says so.
const Path kUnavailable = {"unavailable", 1, scalarRows, scalarColumns};

// Constant-initialised, so no guard (which would need the C++ runtime); a race between the
// first two batches only makes both choose, the same way.
std::atomic<const Path*> chosen{nullptr};

const Path* choose() {
  const char* asked = std::getenv("CORVANE_KERNEL");
  const bool named = asked != nullptr && *asked != '\0';
  for (const Candidate& c : kPaths) {
    if (named && std::strcmp(asked, c.path->name) != 0) continue;
    if (c.processorRuns()) return c.path;
    if (named) break;
  }
  return &kUnavailable;
}

const Path& current() {
  const Path* path = chosen.load(std::memory_order_acquire);
  if (!path) {
    path = choose();
    chosen.store(path, std::memory_order_release);
  }
  return *path;
}

}  // namespace

const char* builtPathName(std::size_t k) {
  return k < sizeof kPaths / sizeof kPaths[0] ? kPaths[k].path->name : nullptr;
}

const Path& activePath() { return current(); }

const char* activePathName() { return current().name; }

const Path* pathNamed(const char* name) {
  for (const Candidate& c : kPaths) {
    if (std::strcmp(name, c.path->name) == 0) return c.processorRuns() ? c.path : nullptr;
  }
  return nullptr;
}

}  // namespace batch
}  // namespace corvane
