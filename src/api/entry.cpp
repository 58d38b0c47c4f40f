// SPDX-License-Identifier: MIT
// entry.cpp - getBodyfatResults: create the record, check the inputs, diagnose or evaluate.
#include "api/entry.h"

#include <memory>

#include "api/record.h"
#include "model/fields.h"

namespace corvane {

bool inputsAccepted(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                    std::int32_t sex) {
  return rejectedInputs(weight, height, age, adc, sex) == 0;
}

BodyfatResults* computeBodyfatResults(double weight, std::int32_t height, std::int32_t age,
                                      std::int32_t adc, std::int32_t sex) {
  if (inputsAccepted(weight, height, age, adc, sex))
    return newRecord(weight, height, age, adc, sex);
  // Owned here until returned, so that an exception from the diagnostic line does not leak
  // the record. Default-initialised: the member initialisers already give sixteen empty texts
  // and zeros, and the "()" form would first zero all ~560 bytes.
  std::unique_ptr<BodyfatResults> record(new BodyfatResults);
  writeDiagnosticLine(weight, height, age, adc, sex);
  return record.release();
}

}  // namespace corvane

extern "C" CORVANE_API BodyfatResults* CORVANE_CALL getBodyfatResults(
    double weight, std::int32_t height, std::int32_t age, std::int32_t adc, std::int32_t sex) {
  return corvane::computeBodyfatResults(weight, height, age, adc, sex);
}
