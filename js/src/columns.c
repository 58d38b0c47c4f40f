/* SPDX-License-Identifier: MIT */
/* columns.c - computeMany's rows inside the module: its input columns as JavaScript holds
 * them, one column of doubles per result, the obesity levels and the status bits out. */
#include <corvane_c.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>

/* Rows per call of the C interface: a slice's status bits stay in the first-level cache. */
#define SLICE 256

/* Doubles of an integer input into the int32 column the C interface takes; a double that is
 * not a whole number within 32 bits becomes 0 and sets the input's bit in bad: converting
 * would cut 175.5 to 175 or wrap 2^32 + 175 to 175. */
static void whole(size_t n, const double* from, int32_t* to, uint8_t bit, uint8_t* bad) {
  for (size_t i = 0; i < n; ++i) {
    const double x = from[i];
    int32_t v = 0;
    if (x >= -2147483648.0 && x <= 2147483647.0) v = (int32_t)x;
    if ((double)v != x) {
      v = 0;
      bad[i] |= bit;
    }
    to[i] = v;
  }
}

/* n rows of one block whose columns hold stride rows each. weight: n doubles. ints: the
 * height, age, adc and sex columns as int32; where bit k of from_doubles is set, column k is
 * read from doubles[k * stride] instead (and checked). values: sixteen columns in the
 * results' order. A rejected row gets NaN values, obesity level -1 and the status bits of
 * every input at fault; an accepted one status 0. */
void corvane_js_compute_columns(size_t n, const double* weight, const double* doubles,
                                int32_t* ints, unsigned from_doubles, size_t stride,
                                double* values, int8_t* obesity, uint8_t* status) {
  static const uint8_t bits[4] = {CORVANE_BAD_HEIGHT, CORVANE_BAD_AGE, CORVANE_BAD_ADC,
                                  CORVANE_BAD_SEX};
  for (size_t i = 0; i < n; ++i) status[i] = 0;
  for (int k = 0; k < 4; ++k) {
    if (from_doubles & (1u << k)) whole(n, doubles + k * stride, ints + k * stride, bits[k], status);
  }
  /* Rejected rows come back as NaN and -1; those only this file rejects are set here. */
  double* results[CORVANE_RESULT_COUNT];
  uint8_t computed[SLICE];
  for (size_t first = 0; first < n; first += SLICE) {
    const size_t rows = n - first < SLICE ? n - first : SLICE;
    for (int r = 0; r < CORVANE_RESULT_COUNT; ++r) results[r] = values + r * stride + first;
    corvane_compute_columns(rows, weight + first, ints + first, ints + stride + first,
                            ints + 2 * stride + first, ints + 3 * stride + first, CORVANE_POINT,
                            results, obesity + first, computed);
    uint8_t* bad = status + first;
    unsigned any = 0;
    for (size_t i = 0; i < rows; ++i) {
      bad[i] |= computed[i];
      any |= bad[i];
    }
    if (any == 0) continue;
    for (size_t i = 0; i < rows; ++i) {
      if (bad[i] == 0) continue;
      obesity[first + i] = -1;
      for (int r = 0; r < CORVANE_RESULT_COUNT; ++r) values[r * stride + first + i] = NAN;
    }
  }
}
