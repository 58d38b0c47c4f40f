// SPDX-License-Identifier: MIT
// frozen_spread.cpp - the canonical record line and the block digests of the C++ record (the
// inputs are in frozen_inputs.cpp).
#include "frozen/frozen_spread.h"

#include <cstring>
#include <memory>

namespace corvane::test {

std::string canonicalLine(const BodyfatResults& r) {
  auto bits = [](double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return hex64(u);
  };
  std::string line;
  for (const TextField& f : kTextFields) line += r.*f.member + " ";
  line += std::to_string(r.obesityLevel) + " " + bits(r.weight) + " " + bits(r.height) + " " +
          std::to_string(r.age) + " " + std::to_string(r.adc) + " " + std::to_string(r.sex);
  return line;
}

std::uint64_t blockDigest(int block) {
  std::uint64_t hash = fnv1a("");
  for (int i = block * kFrozenBlockSize; i < (block + 1) * kFrozenBlockSize; ++i) {
    const Inputs in = frozenInputs(i);
    std::unique_ptr<BodyfatResults> r(
        getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex));
    hash = fnv1a(canonicalLine(*r) + "\n", hash);
  }
  return hash;
}

}  // namespace corvane::test
