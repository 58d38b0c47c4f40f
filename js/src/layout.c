/* SPDX-License-Identifier: MIT */
/* layout.c - what the JavaScript glue must know of the C interface's types in this build: where
 * corvane_record keeps its fields (the glue reads the record straight from the module's memory)
 * and the status bit of each input. */
#include <corvane_c.h>
#include <stddef.h>

/* out receives: the record's size, the offsets of value, text and obesity_level, the size of
 * one text slot, then the status bits of weight, height, age, adc and sex. */
void corvane_wasm_layout(int32_t* out) {
  out[0] = (int32_t)sizeof(corvane_record);
  out[1] = (int32_t)offsetof(corvane_record, value);
  out[2] = (int32_t)offsetof(corvane_record, text);
  out[3] = (int32_t)offsetof(corvane_record, obesity_level);
  out[4] = CORVANE_TEXT_SIZE;
  out[5] = CORVANE_BAD_WEIGHT;
  out[6] = CORVANE_BAD_HEIGHT;
  out[7] = CORVANE_BAD_AGE;
  out[8] = CORVANE_BAD_ADC;
  out[9] = CORVANE_BAD_SEX;
}
