/* SPDX-License-Identifier: MIT */
/* oracle.c - the C interface's answers for the Java tests: one line per input row.
 * Reads lines "WEIGHT_BITS HEIGHT AGE ADC SEX" (the weight's IEEE bits in hex, so that NaN,
 * infinities and -0 pass exactly) and writes, tab-separated: the status, the obesity level, the
 * sixteen texts joined by blanks (empty when rejected) and the rejection's sentence. */
#include <corvane_c.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  char bits[32];
  long height, age, adc, sex;
  while (scanf("%31s %ld %ld %ld %ld", bits, &height, &age, &adc, &sex) == 5) {
    const unsigned long long u = strtoull(bits, NULL, 16);
    char sentence[1024];
    corvane_record r;
    double weight;
    unsigned status;
    int i;
    memcpy(&weight, &u, sizeof weight);
    status = corvane_compute(weight, (int32_t)height, (int32_t)age, (int32_t)adc, (int32_t)sex,
                             CORVANE_POINT, &r);
    corvane_describe_rejection(status, weight, (int32_t)height, (int32_t)age, (int32_t)adc,
                               (int32_t)sex, sentence, sizeof sentence);
    printf("%u\t%d\t", status, (int)r.obesity_level);
    for (i = 0; i < CORVANE_RESULT_COUNT; ++i) printf(i == 0 ? "%s" : " %s", r.text[i]);
    printf("\t%s\n", sentence);
  }
  return 0;
}
