// SPDX-License-Identifier: MIT
// frozen_inputs.cpp - the frozen table's seeded inputs and its digest, without the C++ record:
// also built where only the C library is (the batch checks of the WebAssembly build).
#include "frozen/frozen_spread.h"

namespace corvane::test {
namespace {

using Random = SplitMix64;

int clampInt(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

// A weight of n hundredths (or thousandths) of a kilogram: one correctly rounded division, the
// same double a host gets from parsing the decimal.
double hundredths(int n) { return static_cast<double>(n) / 100; }
double thousandths(int n) { return static_cast<double>(n) / 1000; }

// A body of a given height whose bmi is about bmiTenths / 10, to the hundredth of a kilogram.
double bodyWeight(Random& random, int height, int bmiTenths) {
  const long long n = static_cast<long long>(bmiTenths) * height * height / 1000;
  return hundredths(clampInt(static_cast<int>(n) + random.between(-50, 50), 1, 22000));
}

}  // namespace

Inputs frozenInputs(int index) {
  Random random{kFrozenSeed ^ (static_cast<std::uint64_t>(index) * 0xd1b54a32d192ed03)};
  Inputs in{};
  in.sex = random.between(1, 2);
  switch (index % 10) {
    case 4:  // anything the entry accepts
      in.height = random.between(1, 270);
      in.weight = thousandths(random.between(1, 220000));
      in.age = random.between(1, 120);
      in.adc = random.between(1, 1000);
      break;
    case 5: {  // the first and last ages of every band
      static const int edges[] = {1, 4, 5, 6, 9, 10, 11, 14, 15, 16, 17, 18, 19, 119, 120};
      in.age = edges[random.between(0, static_cast<int>(sizeof edges / sizeof edges[0]) - 1)];
      in.height = random.between(90, 210);
      in.weight = bodyWeight(random, in.height, random.between(110, 450));
      in.adc = random.between(150, 900);
      break;
    }
    case 6:  // the water and fat divisors change sign between adc 25 and 31
      in.height = random.between(100, 210);
      in.weight = bodyWeight(random, in.height, random.between(120, 450));
      in.age = random.between(1, 120);
      in.adc = random.between(20, 36);
      break;
    case 7:  // bmi 0: weight under a tenth of the squared height in metres, and just above
      in.height = random.between(100, 270);
      in.weight = thousandths(random.between(1, in.height * in.height / 50));
      in.age = random.between(1, 120);
      in.adc = random.between(1, 1000);
      break;
    case 8:  // tiny heights: huge bmi, zero and negative standard weights
      in.height = random.between(1, 90);
      in.weight = random.between(0, 9) == 0 ? 220.0 : hundredths(random.between(100, 22000));
      in.age = random.between(1, 120);
      in.adc = random.between(1, 1000);
      break;
    case 9:  // extreme bodies and impedances: the clamps
      in.height = random.between(120, 210);
      in.weight = bodyWeight(random, in.height, random.between(80, 800));
      in.age = random.between(5, 120);
      in.adc = random.between(0, 1) == 0 ? random.between(1, 120) : random.between(880, 1000);
      break;
    default:  // everyday bodies
      in.height = random.between(100, 210);
      in.weight = bodyWeight(random, in.height, random.between(120, 450));
      in.age = random.between(1, 120);
      in.adc = random.between(150, 900);
      break;
  }
  return in;
}

std::string hex64(std::uint64_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 15];
  return text;
}

std::uint64_t fnv1a(const std::string& bytes, std::uint64_t hash) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3;
  }
  return hash;
}

}  // namespace corvane::test
