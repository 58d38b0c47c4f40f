// body_composition.h - the whole model for one accepted measurement.
#ifndef CORVANE_MODEL_BODY_COMPOSITION_H
#define CORVANE_MODEL_BODY_COMPOSITION_H

#include <cstdint>

#include "corvane.h"

namespace corvane {

// Fills every field of record from validated inputs (weight in (0, 220], height 1..270,
// age 1..120, adc 1..1000, sex 1 or 2). Throws only std::bad_alloc.
void evaluateBodyComposition(BodyfatResults& record, double weight, std::int32_t height,
                             std::int32_t age, std::int32_t adc, std::int32_t sex);

}  // namespace corvane

#endif  // CORVANE_MODEL_BODY_COMPOSITION_H
