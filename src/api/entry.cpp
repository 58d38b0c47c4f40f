// SPDX-License-Identifier: MIT
// entry.cpp - getBodyfatResults: create the record, check the inputs, diagnose or evaluate.
#include "api/entry.h"

#include <cstdio>
#include <cwchar>
#include <iostream>
#include <memory>

#include "api/record.h"
#include "model/fields.h"

namespace corvane {

bool inputsAccepted(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                    std::int32_t sex) {
  return rejectedInputs(weight, height, age, adc, sex) == 0;
}

void writeDiagnosticLine(double weight, std::int32_t height, std::int32_t age, std::int32_t adc,
                         std::int32_t sex) {
  // A wide write to an unoriented stdout makes it wide-oriented on glibc, and the host's later
  // printf/std::cout output is then silently dropped. Byte orientation keeps both working:
  // the synchronised std::wcout still writes through it.
  if (std::fwide(stdout, 0) == 0) std::fwide(stdout, -1);
  std::wcout << L"[input params invalid] weight:" << weight << L" height:" << height << L" age:"
             << age << L" adc:" << adc << L" sex:" << sex << std::endl;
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
