/* SPDX-License-Identifier: MIT */
/* host.c - the smallest C host: compute one measurement and print its results.
 *   cc host.c $(pkg-config --cflags --libs corvane-c)
 * Usage: host [weight height age adc sex] */
#include <corvane_c.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  /* weight (kg), height (cm), age (years), adc (impedance count), sex (1 male, 2 female) */
  const double weight = argc > 1 ? atof(argv[1]) : 70;
  const int32_t height = argc > 2 ? atoi(argv[2]) : 175;
  const int32_t age = argc > 3 ? atoi(argv[3]) : 30;
  const int32_t adc = argc > 4 ? atoi(argv[4]) : 500;
  const int32_t sex = argc > 5 ? atoi(argv[5]) : 1;
  corvane_record r; /* the caller's memory: nothing to free */
  int i;

  const unsigned status = corvane_compute(weight, height, age, adc, sex, 0, &r);
  if (status != 0) {
    fprintf(stderr, "rejected:%s%s%s%s%s\n", status & CORVANE_BAD_WEIGHT ? " weight" : "",
            status & CORVANE_BAD_HEIGHT ? " height" : "", status & CORVANE_BAD_AGE ? " age" : "",
            status & CORVANE_BAD_ADC ? " adc" : "", status & CORVANE_BAD_SEX ? " sex" : "");
    return 1;
  }
  printf("bmi %s\nfat %% %s\n", r.text[CORVANE_BMI], r.text[CORVANE_FAT_PERCENT]);
  for (i = 0; i < CORVANE_RESULT_COUNT; ++i) {
    const enum corvane_result result = (enum corvane_result)i;
    printf("%s %s %s\n", corvane_result_name(result), r.text[i], corvane_result_unit(result));
  }
  printf("obesityLevel %d\n", (int)r.obesity_level);
  return 0;
}
