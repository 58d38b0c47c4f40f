// SPDX-License-Identifier: MIT
// frozen_spread.h - the seeded inputs of the frozen table and the canonical form of a record.
//
// Both are computed the same way on every platform: the inputs from integer arithmetic and one
// correctly rounded division each, the record line from the record's texts and the bit patterns
// of its doubles, so the digests only change when a record does.
#ifndef CORVANE_TESTS_FROZEN_SPREAD_H
#define CORVANE_TESTS_FROZEN_SPREAD_H

#include <corvane.h>

#include <cstdint>
#include <string>

#include "record_fields.h"

namespace corvane::test {

// splitmix64: a fixed, portable sequence (the standard distributions differ between libraries).
struct SplitMix64 {
  std::uint64_t state;

  std::uint64_t next() {
    state += 0x9e3779b97f4a7c15;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }

  // Uniform in [low, high] (the modulo's slight bias is part of the fixed sequence).
  int between(int low, int high) {
    return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
  }

  // Uniform in [0, 1), from 53 bits.
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

constexpr std::uint64_t kFrozenSeed = 0x434f5256414e4531;  // "CORVANE1"
constexpr int kFrozenRecords = 100000;
constexpr int kFrozenBlockSize = 50;
constexpr int kFrozenBlocks = kFrozenRecords / kFrozenBlockSize;
// The sample stores whole records: the first one of every kFrozenSampleStride-th block.
constexpr int kFrozenSampleStride = 20;

// The inputs of record `index` (0 <= index < kFrozenRecords), independent of every other index.
Inputs frozenInputs(int index);

// One line: the sixteen texts, the obesity level, the bit patterns of weight and height, then
// age, adc and sex, separated by blanks.
std::string canonicalLine(const BodyfatResults& record);

// FNV-1a, 64 bits, continued from `hash`.
std::uint64_t fnv1a(const std::string& bytes, std::uint64_t hash = 0xcbf29ce484222325);

std::string hex64(std::uint64_t value);

// The digest of one block: the canonical lines of its records, each ended by '\n'.
std::uint64_t blockDigest(int block);

}  // namespace corvane::test

#endif  // CORVANE_TESTS_FROZEN_SPREAD_H
