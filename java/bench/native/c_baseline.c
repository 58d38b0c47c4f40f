/* SPDX-License-Identifier: MIT */
/* c_baseline.c - corvane_compute and corvane_compute_many called from Java with no binding in
 * between, so the JMH run sets the package beside the C interface it wraps. Benchmark only. */
#include <corvane_c.h>
#include <jni.h>
#include <stdlib.h>

/* Every row through corvane_compute into one record on the stack, texts included; returns a
 * sum of values so that no call can be left out. */
JNIEXPORT jlong JNICALL Java_org_corvane_bench_CBaseline_computeEach(JNIEnv* env, jclass cls,
                                                                     jdoubleArray weight,
                                                                     jintArray height,
                                                                     jintArray age, jintArray adc,
                                                                     jintArray sex) {
  const jsize n = (*env)->GetArrayLength(env, weight);
  jdouble* w = (*env)->GetPrimitiveArrayCritical(env, weight, NULL);
  jint* h = (*env)->GetPrimitiveArrayCritical(env, height, NULL);
  jint* a = (*env)->GetPrimitiveArrayCritical(env, age, NULL);
  jint* i = (*env)->GetPrimitiveArrayCritical(env, adc, NULL);
  jint* s = (*env)->GetPrimitiveArrayCritical(env, sex, NULL);
  jlong sum = 0;
  jsize k;
  (void)cls;
  for (k = 0; k < n; ++k) {
    corvane_record record;
    if (corvane_compute(w[k], h[k], a[k], i[k], s[k], CORVANE_POINT, &record) == 0) {
      sum += record.value[CORVANE_FAT_PERCENT] + record.text[CORVANE_BMI][0];
    }
  }
  (*env)->ReleasePrimitiveArrayCritical(env, sex, s, JNI_ABORT);
  (*env)->ReleasePrimitiveArrayCritical(env, adc, i, JNI_ABORT);
  (*env)->ReleasePrimitiveArrayCritical(env, age, a, JNI_ABORT);
  (*env)->ReleasePrimitiveArrayCritical(env, height, h, JNI_ABORT);
  (*env)->ReleasePrimitiveArrayCritical(env, weight, w, JNI_ABORT);
  return sum;
}

/* All rows through one corvane_compute_many call into buffers of the caller's (here, one
 * allocation per call, as a C host of a batch would have). */
JNIEXPORT jlong JNICALL Java_org_corvane_bench_CBaseline_computeMany(JNIEnv* env, jclass cls,
                                                                     jdoubleArray weight,
                                                                     jintArray height,
                                                                     jintArray age, jintArray adc,
                                                                     jintArray sex) {
  const jsize n = (*env)->GetArrayLength(env, weight);
  int32_t* values = malloc((size_t)n * CORVANE_RESULT_COUNT * sizeof *values);
  int32_t* obesity = malloc((size_t)n * sizeof *obesity);
  unsigned* status = malloc((size_t)n * sizeof *status);
  jlong sum = 0;
  (void)cls;
  if (values != NULL && obesity != NULL && status != NULL) {
    jdouble* w = (*env)->GetPrimitiveArrayCritical(env, weight, NULL);
    jint* h = (*env)->GetPrimitiveArrayCritical(env, height, NULL);
    jint* a = (*env)->GetPrimitiveArrayCritical(env, age, NULL);
    jint* i = (*env)->GetPrimitiveArrayCritical(env, adc, NULL);
    jint* s = (*env)->GetPrimitiveArrayCritical(env, sex, NULL);
    sum = (jlong)corvane_compute_many((size_t)n, w, h, a, i, s, CORVANE_POINT, values, obesity,
                                      status);
    (*env)->ReleasePrimitiveArrayCritical(env, sex, s, JNI_ABORT);
    (*env)->ReleasePrimitiveArrayCritical(env, adc, i, JNI_ABORT);
    (*env)->ReleasePrimitiveArrayCritical(env, age, a, JNI_ABORT);
    (*env)->ReleasePrimitiveArrayCritical(env, height, h, JNI_ABORT);
    (*env)->ReleasePrimitiveArrayCritical(env, weight, w, JNI_ABORT);
    if (n > 0) sum += values[CORVANE_FAT_PERCENT] + obesity[n - 1];
  }
  free(values);
  free(obesity);
  free(status);
  return sum;
}
