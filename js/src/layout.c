/* SPDX-License-Identifier: MIT */
/* layout.c - where corvane_record keeps its fields in this build, for the JavaScript glue,
 * which reads the record straight from the module's memory. */
#include <corvane_c.h>
#include <stddef.h>

/* out receives: the record's size, the offsets of value, text, obesity_level and sex, and
 * the size of one text slot. */
void corvane_wasm_layout(int32_t* out) {
  out[0] = (int32_t)sizeof(corvane_record);
  out[1] = (int32_t)offsetof(corvane_record, value);
  out[2] = (int32_t)offsetof(corvane_record, text);
  out[3] = (int32_t)offsetof(corvane_record, obesity_level);
  out[4] = (int32_t)offsetof(corvane_record, sex);
  out[5] = CORVANE_TEXT_SIZE;
}
