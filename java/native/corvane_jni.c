/* SPDX-License-Identifier: MIT */
/* corvane_jni.c - the native methods of org.corvane.Native, over the C interface only.
 *
 * Only mechanics live here: the calls, the copies into Java arrays and the batch's layout.
 * Every string leaves as UTF-8 bytes (Java decodes them; JNI's own strings are modified
 * UTF-8), and texts are always made with CORVANE_POINT, whatever the process's locale.
 * Nothing is kept between calls: every function is safe from any number of threads. */
#include <corvane_c.h>
#include <jni.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

/* jint and int32_t are one type on every JNI platform; the arrays are handed over as such. */
typedef char corvane_jni_int_size[sizeof(jint) == sizeof(int32_t) ? 1 : -1];
typedef char corvane_jni_double_size[sizeof(jdouble) == sizeof(double) ? 1 : -1];

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved) {
  (void)vm;
  (void)reserved;
  return JNI_VERSION_1_6;
}

static jbyteArray bytesOf(JNIEnv* env, const char* text, size_t length) {
  jbyteArray array = (*env)->NewByteArray(env, (jsize)length);
  if (array != NULL) (*env)->SetByteArrayRegion(env, array, 0, (jsize)length, (const jbyte*)text);
  return array;
}

/* A static string of the C interface; NULL (an unknown index) stays null. */
static jbyteArray stringOf(JNIEnv* env, const char* text) {
  return text == NULL ? NULL : bytesOf(env, text, strlen(text));
}

static void throwOutOfMemory(JNIEnv* env, const char* what) {
  jclass error = (*env)->FindClass(env, "java/lang/OutOfMemoryError");
  if (error != NULL) (*env)->ThrowNew(env, error, what);
}

/* The natives that only hand a C interface fact over: a constant, or a fact of one result or
 * input by index. JNI passes env and the class to each; none of these needs them. */
#define CORVANE_JNI_CONSTANT(type, method, value)                                    \
  JNIEXPORT type JNICALL Java_org_corvane_Native_##method(JNIEnv* env, jclass cls) { \
    (void)env;                                                                       \
    (void)cls;                                                                       \
    return (type)(value);                                                            \
  }
#define CORVANE_JNI_FACT(type, method, index, convert, call)                                 \
  JNIEXPORT type JNICALL Java_org_corvane_Native_##method(JNIEnv* env, jclass cls, jint i) { \
    (void)env;                                                                               \
    (void)cls;                                                                               \
    return convert(env, call((enum index)i));                                                \
  }
/* The converters from a fact's C type to its JNI one (stringOf above takes env too). */
#define CORVANE_JNI_AS_IS(env, value) (value)
#define CORVANE_JNI_BOOLEAN(env, value) ((value) ? JNI_TRUE : JNI_FALSE)

CORVANE_JNI_CONSTANT(jint, resultCount, CORVANE_RESULT_COUNT)
CORVANE_JNI_CONSTANT(jint, inputCount, CORVANE_INPUT_COUNT)
CORVANE_JNI_CONSTANT(jint, textSize, CORVANE_TEXT_SIZE)
CORVANE_JNI_CONSTANT(jint, versionNumber, corvane_version_number())

JNIEXPORT jbyteArray JNICALL Java_org_corvane_Native_version(JNIEnv* env, jclass cls) {
  (void)cls;
  return stringOf(env, corvane_version());
}

CORVANE_JNI_FACT(jbyteArray, resultName, corvane_result, stringOf, corvane_result_name)
CORVANE_JNI_FACT(jbyteArray, resultUnit, corvane_result, stringOf, corvane_result_unit)
CORVANE_JNI_FACT(jbyteArray, resultTitle, corvane_result, stringOf, corvane_result_title)
CORVANE_JNI_FACT(jint, resultScale, corvane_result, CORVANE_JNI_AS_IS, corvane_result_scale)
CORVANE_JNI_FACT(jbyteArray, inputName, corvane_input, stringOf, corvane_input_name)
CORVANE_JNI_FACT(jbyteArray, inputUnit, corvane_input, stringOf, corvane_input_unit)
CORVANE_JNI_FACT(jbyteArray, inputRange, corvane_input, stringOf, corvane_input_range)
CORVANE_JNI_FACT(jdouble, inputLowest, corvane_input, CORVANE_JNI_AS_IS, corvane_input_lowest)
CORVANE_JNI_FACT(jdouble, inputHighest, corvane_input, CORVANE_JNI_AS_IS, corvane_input_highest)
CORVANE_JNI_FACT(jboolean, inputLowestExcluded, corvane_input, CORVANE_JNI_BOOLEAN,
                 corvane_input_lowest_excluded)
CORVANE_JNI_FACT(jboolean, inputWhole, corvane_input, CORVANE_JNI_BOOLEAN, corvane_input_whole)

/* The library's sentence for a rejection, as UTF-8 bytes. */
JNIEXPORT jbyteArray JNICALL Java_org_corvane_Native_describeRejection(JNIEnv* env, jclass cls,
                                                                       jint status, jdouble weight,
                                                                       jint height, jint age,
                                                                       jint adc, jint sex) {
  char small[512];
  char* text = small;
  jbyteArray result;
  size_t length;
  (void)cls;
  length = corvane_describe_rejection((unsigned)status, weight, height, age, adc, sex, small,
                                      sizeof small);
  if (length >= sizeof small) {
    /* Five inputs with their ranges fit in far less; this only keeps the contract whole. */
    text = (char*)malloc(length + 1);
    if (text == NULL) {
      throwOutOfMemory(env, "corvane: the rejection's sentence");
      return NULL;
    }
    corvane_describe_rejection((unsigned)status, weight, height, age, adc, sex, text, length + 1);
  }
  result = bytesOf(env, text, length);
  if (text != small) free(text);
  return result;
}

/* One measurement. Returns the status bits; when they are 0, numbers holds the sixteen values
 * then the obesity level, and texts the record's text block (CORVANE_RESULT_COUNT slots of
 * CORVANE_TEXT_SIZE bytes, each NUL-padded). Both arrays are left alone on a rejection. */
JNIEXPORT jint JNICALL Java_org_corvane_Native_compute(JNIEnv* env, jclass cls, jdouble weight,
                                                       jint height, jint age, jint adc, jint sex,
                                                       jintArray numbers, jbyteArray texts) {
  corvane_record record;
  const unsigned status = corvane_compute(weight, height, age, adc, sex, CORVANE_POINT, &record);
  (void)cls;
  if (status == 0) {
    (*env)->SetIntArrayRegion(env, numbers, 0, CORVANE_RESULT_COUNT, (const jint*)record.value);
    (*env)->SetIntArrayRegion(env, numbers, CORVANE_RESULT_COUNT, 1,
                              (const jint*)&record.obesity_level);
    (*env)->SetByteArrayRegion(env, texts, 0, (jsize)sizeof record.text, (const jbyte*)record.text);
  }
  return (jint)status;
}

/* The batch: the Java arrays are used in place (critical access), a slice of rows at a time,
 * so that no copy is made on VMs that pin, and a collector that must wait for the critical
 * section waits at most one slice (about a millisecond), however long the batch. */
enum { kChunk = 256, kSlice = 16384 };
enum { kWeight, kHeight, kAge, kAdc, kSex, kObesity, kStatus, kColumns };
enum { kArrays = kColumns + CORVANE_RESULT_COUNT };

/* Rows [first, first + count) of one slice; every pointer is the slice's array base. */
static void computeRows(void* const* base, const double* scale, jint first, jint count) {
  const jdouble* weight = (const jdouble*)base[kWeight];
  const jint* height = (const jint*)base[kHeight];
  const jint* age = (const jint*)base[kAge];
  const jint* adc = (const jint*)base[kAdc];
  const jint* sex = (const jint*)base[kSex];
  jbyte* obesity = (jbyte*)base[kObesity];
  jint* status = (jint*)base[kStatus];
  /* The library writes rows of sixteen values; Java wants one column per result. A chunk's
   * values stay in the first-level cache between the call and the transposition. */
  int32_t counts[kChunk * CORVANE_RESULT_COUNT];
  int32_t levels[kChunk];
  unsigned bits[kChunk];
  jint done, k;
  int r;
  for (done = 0; done < count; done += kChunk) {
    const jint rows = count - done < kChunk ? count - done : kChunk;
    const jint row = first + done;
    int32_t column[kChunk];
    jint rejected = 0;
    corvane_compute_many((size_t)rows, weight + row, height + row, age + row, adc + row, sex + row,
                         CORVANE_POINT, counts, levels, bits);
    for (k = 0; k < rows; ++k) {
      obesity[row + k] = bits[k] != 0 ? (jbyte)-1 : (jbyte)levels[k];
      status[row + k] = (jint)bits[k];
      rejected += bits[k] != 0;
    }
    for (r = 0; r < CORVANE_RESULT_COUNT; ++r) {
      jdouble* out = (jdouble*)base[kColumns + r] + row;
      const double divisor = scale[r];
      /* One result's counts side by side first, so that the division runs over contiguous
       * memory (vectorised); division, as the library's reduction ends: a product with 0.1
       * would differ in the last bit. */
      for (k = 0; k < rows; ++k) column[k] = counts[k * CORVANE_RESULT_COUNT + r];
      for (k = 0; k < rows; ++k) out[k] = column[k] / divisor;
      if (rejected != 0) {
        for (k = 0; k < rows; ++k) {
          if (bits[k] != 0) out[k] = (jdouble)NAN;
        }
      }
    }
  }
}

/* n rows of five columns of length n; values holds CORVANE_RESULT_COUNT columns of length n.
 * The Java side has checked every length. */
JNIEXPORT void JNICALL Java_org_corvane_Native_computeMany(JNIEnv* env, jclass cls, jint n,
                                                           jdoubleArray weight, jintArray height,
                                                           jintArray age, jintArray adc,
                                                           jintArray sex, jobjectArray values,
                                                           jbyteArray obesity, jintArray status) {
  jarray arrays[kArrays];
  void* base[kArrays];
  double scale[CORVANE_RESULT_COUNT];
  jint first;
  int i, r;
  (void)cls;
  if ((*env)->EnsureLocalCapacity(env, CORVANE_RESULT_COUNT) != 0) return;
  arrays[kWeight] = weight;
  arrays[kHeight] = height;
  arrays[kAge] = age;
  arrays[kAdc] = adc;
  arrays[kSex] = sex;
  arrays[kObesity] = obesity;
  arrays[kStatus] = status;
  for (r = 0; r < CORVANE_RESULT_COUNT; ++r) {
    arrays[kColumns + r] = (jarray)(*env)->GetObjectArrayElement(env, values, r);
    scale[r] = corvane_result_scale((enum corvane_result)r);
  }
  for (first = 0; first < n; first += kSlice) {
    const jint count = n - first < kSlice ? n - first : kSlice;
    int held = 0;
    /* No other JNI call may come between these and their releases. */
    for (i = 0; i < kArrays; ++i, ++held) {
      base[i] = (*env)->GetPrimitiveArrayCritical(env, arrays[i], NULL);
      if (base[i] == NULL) break;
    }
    if (held == kArrays) computeRows(base, scale, first, count);
    /* Inputs are not written back; a VM that copied them only frees its copy. */
    for (i = held - 1; i >= 0; --i) {
      (*env)->ReleasePrimitiveArrayCritical(env, arrays[i], base[i], i < kObesity ? JNI_ABORT : 0);
    }
    if (held != kArrays) {
      throwOutOfMemory(env, "corvane: no access to the batch's arrays");
      break;
    }
  }
  for (r = 0; r < CORVANE_RESULT_COUNT; ++r) (*env)->DeleteLocalRef(env, arrays[kColumns + r]);
}
