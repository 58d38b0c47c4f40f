// SPDX-License-Identifier: MIT
// host.cpp - the smallest host: compute one measurement and print its results.
#include <corvane.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
  // weight (kg), height (cm), age (years), adc (impedance count), sex (1 male, 2 female)
  const double weight = argc > 1 ? std::atof(argv[1]) : 70;
  const int height = argc > 2 ? std::atoi(argv[2]) : 175;
  const int age = argc > 3 ? std::atoi(argv[3]) : 30;
  const int adc = argc > 4 ? std::atoi(argv[4]) : 500;
  const int sex = argc > 5 ? std::atoi(argv[5]) : 1;

  // The caller owns the record and frees it with delete.
  std::unique_ptr<BodyfatResults> r(getBodyfatResults(weight, height, age, adc, sex));
  if (r->sex == 0) return 1;  // rejected: the library has printed its diagnostic line
  std::printf(
      "bmi %s\nfat %% %s\nwater %% %s\nmuscle %% %s\nbone kg %s\nvisceral fat %s\n"
      "bmr kcal %s\nbody age %s\nobesity level %d\n",
      r->bmi.c_str(), r->fatPercent.c_str(), r->waterPercent.c_str(), r->musclePercent.c_str(),
      r->boneMass.c_str(), r->visceralFatLevel.c_str(), r->bmr.c_str(), r->bodyAge.c_str(),
      r->obesityLevel);
  return 0;
}
