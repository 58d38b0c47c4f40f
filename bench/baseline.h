// baseline.h - the two references the library's call is measured against: the same model with
// its texts rendered through snprintf, and the model with no texts at all.
#ifndef CORVANE_BENCH_BASELINE_H
#define CORVANE_BENCH_BASELINE_H

#include <corvane.h>

#include <cstdint>

#include "model/reductions.h"

namespace corvane::bench {

// Every shown value of one accepted call, before it becomes text.
struct ModelValues {
  Tenths bmi, fatPercent, boneMass, musclePercent, waterPercent, subcutaneousFatPercent,
      proteinPercent;
  std::int32_t visceralFatLevel, bmr, bodyAge;
  Tenths standardWeight, weightDifference, fatMass, leanBodyMass, muscleMass, proteinMass;
  std::int32_t obesityLevel;
};

// The library's arithmetic, in the library's order, for validated inputs.
ModelValues evaluateValues(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                           std::int32_t sex);

// A whole call with "%f" texts made as printf does it: measure, then print into a string of
// that length. Rejected inputs return the initial record without a diagnostic line.
BodyfatResults* snprintfCall(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                             std::int32_t sex);

// The record's allocation, the checks and the arithmetic; the texts are left empty and the
// values go to `values` so that nothing is optimised away.
BodyfatResults* modelOnlyCall(double weight, std::int32_t height, std::int32_t age,
                              std::int32_t adc, std::int32_t sex, ModelValues& values);

}  // namespace corvane::bench

#endif  // CORVANE_BENCH_BASELINE_H
