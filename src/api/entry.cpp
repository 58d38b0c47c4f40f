// SPDX-License-Identifier: MIT
// entry.cpp - getBodyfatResults: create the record, check the inputs, diagnose or evaluate.
#include "api/entry.h"

#include <memory>

#include "model/body_composition.h"

namespace corvane {

bool inputsAccepted(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                    std::int32_t sex) {
  // Written so that a NaN weight fails: the model's integer truncations need a finite weight.
  if (!(weight > 0)) return false;
  if (weight > 220) return false;
  if (height < 1 || height > 270) return false;
  if (age < 1 || age > 120) return false;
  if (adc < 1 || adc > 1000) return false;
  if (sex < 1 || sex > 2) return false;
  return true;
}

BodyfatResults* computeBodyfatResults(double weight, std::int32_t height, std::int32_t age,
                                      std::int32_t adc, std::int32_t sex) {
  // Owned here until returned, so a std::bad_alloc from a text does not leak the record.
  // Default-initialised: the member initialisers already give sixteen empty texts and zeros,
  // and the "()" form would first zero all ~560 bytes (a rep stos: a tenth of a call).
  std::unique_ptr<BodyfatResults> record(new BodyfatResults);
  if (inputsAccepted(weight, height, age, adc, sex)) {
    evaluateBodyComposition(*record, weight, height, age, adc, sex);
  } else {
    writeDiagnosticLine(weight, height, age, adc, sex);
  }
  return record.release();
}

}  // namespace corvane

extern "C" CORVANE_API BodyfatResults* CORVANE_CALL getBodyfatResults(
    double weight, std::int32_t height, std::int32_t age, std::int32_t adc, std::int32_t sex) {
  return corvane::computeBodyfatResults(weight, height, age, adc, sex);
}
