/* SPDX-License-Identifier: MIT */
/* harness.c - the JNI library checked without a JVM, on the platform it was built for.
 *
 * Loads the library as a JVM would (dlopen, LoadLibrary), finds its native methods by their
 * JNI names and calls them through a small fake JNIEnv that implements just the functions
 * they use, checks every array access and flags any JNI call made inside a critical section.
 * Checks compute against the whole records of the frozen sample and computeMany against
 * compute, then writes a transcript of everything it got (records, values as bit patterns,
 * statuses, sentences, facts), which must be byte for byte the same on every platform.
 *   corvane_jni_harness LIBRARY frozen_sample.txt TRANSCRIPT
 * It proves the library loads with its dependencies, exports the methods, passes arguments
 * and arrays correctly on that ABI and computes the frozen records; not that a JVM's own
 * JNIEnv behaves like the fake one (the JUnit tests on x86-64 Linux show that). */
#include <jni.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

/* The shape is fixed here instead of taken from the library, because it sizes arrays at compile
   time; main compares kResults and kTextSize with resultCount and textSize. readSample's %31s
   leaves room for the NUL in kTextSize, so the two must change together. */
enum { kResults = 16, kTextSize = 32, kMaxRows = 256 };

/* ---- the fake JNIEnv ---------------------------------------------------------------------- */

typedef struct FakeArray {
  /* Raw elements for a primitive array; for an object array, the FakeArray pointers themselves,
     stored as jobject. */
  void* data;
  jsize length;
  /* Element size in bytes, the only type information a FakeArray carries; checkRegion compares it
     with the size each function expects. */
  size_t element;
} FakeArray;

static int failures;
/* A count and not a flag, since computeMany holds all its arrays at once: seven columns and
   sixteen results bring it to 23 before the first release. */
static int criticalHeld;

/* Counts the failure and returns, so one run can report many mismatches. Messages go to stdout,
   which leaves the transcript free of them. */
static void fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fputs("FAIL: ", stdout);
  vprintf(format, args);
  fputc('\n', stdout);
  va_end(args);
  ++failures;
}

static FakeArray* arrayOf(jobject object) { return (FakeArray*)(void*)object; }

/* JNI forbids other JNI calls between a critical Get and its Release, where a real JVM might
   deadlock; here the breach is reported by name. */
static void outsideCritical(const char* function) {
  if (criticalHeld != 0) fail("%s called inside a critical section", function);
}

/* The last test subtracts instead of adding start and length, so it cannot overflow. For the
   17-element numbers array, start 16 with length 1 passes (1 > 17 - 16 is false), while length 2
   is reported. */
static void checkRegion(const char* function, jarray array, jsize start, jsize length,
                        size_t element) {
  const FakeArray* a = arrayOf(array);
  if (a == NULL) {
    fail("%s on null", function);
  } else if (a->element != element) {
    fail("%s on an array of %u-byte elements", function, (unsigned)a->element);
  } else if (start < 0 || length < 0 || start > a->length || length > a->length - start) {
    fail("%s out of bounds: %d + %d of %d", function, (int)start, (int)length, (int)a->length);
  }
}

static jint JNICALL fakeEnsureLocalCapacity(JNIEnv* env, jint capacity) {
  (void)env;
  (void)capacity;
  outsideCritical("EnsureLocalCapacity");
  return 0;
}

static jobject JNICALL fakeGetObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index) {
  (void)env;
  outsideCritical("GetObjectArrayElement");
  checkRegion("GetObjectArrayElement", array, index, 1, sizeof(jobject));
  return ((jobject*)arrayOf(array)->data)[index];
}

/* Frees nothing: the references are the column arrays themselves, which main still reads after
   computeMany has dropped them. */
static void JNICALL fakeDeleteLocalRef(JNIEnv* env, jobject object) {
  (void)env;
  (void)object;
  outsideCritical("DeleteLocalRef");
}

/* Hands out the array's own storage, so what the library writes is visible at once. It does not
   call outsideCritical, because nested critical Gets are allowed. */
static void* JNICALL fakeGetPrimitiveArrayCritical(JNIEnv* env, jarray array, jboolean* copy) {
  (void)env;
  if (copy != NULL) *copy = JNI_FALSE;
  ++criticalHeld;
  return arrayOf(array)->data;
}

/* The mode can be ignored: with no copy made, there is nothing to write back or discard. The
   pointer must be the one Get returned for this same array, which catches releases paired with the
   wrong array. */
static void JNICALL fakeReleasePrimitiveArrayCritical(JNIEnv* env, jarray array, void* data,
                                                      jint mode) {
  (void)env;
  (void)mode;
  if (data != arrayOf(array)->data) fail("ReleasePrimitiveArrayCritical with another pointer");
  if (--criticalHeld < 0) fail("ReleasePrimitiveArrayCritical without a Get");
}

/* compute reaches this twice per accepted row: start 0 with length 16 for the values, then start
   16 with length 1 for the obesity level. */
static void JNICALL fakeSetIntArrayRegion(JNIEnv* env, jintArray array, jsize start, jsize length,
                                          const jint* values) {
  (void)env;
  outsideCritical("SetIntArrayRegion");
  checkRegion("SetIntArrayRegion", array, start, length, sizeof(jint));
  memcpy((jint*)arrayOf(array)->data + start, values, (size_t)length * sizeof(jint));
}

static void JNICALL fakeSetByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                           const jbyte* values) {
  (void)env;
  outsideCritical("SetByteArrayRegion");
  checkRegion("SetByteArrayRegion", array, start, length, 1);
  memcpy((jbyte*)arrayOf(array)->data + start, values, (size_t)length);
}

/* Elements start as zero. The one extra element keeps the request above zero bytes when length is
   0; it is not counted in length, so checkRegion still treats it as out of bounds. The caller
   releases the array with freeArray. */
static FakeArray* newArray(jsize length, size_t element) {
  FakeArray* a = (FakeArray*)calloc(1, sizeof *a);
  a->data = calloc((size_t)length + 1, element);
  a->length = length;
  a->element = element;
  return a;
}

static void freeArray(FakeArray* a) {
  if (a == NULL) return;
  free(a->data);
  free(a);
}

/* There is no garbage collector here, so the array belongs to whoever receives it from the native
   method; writeBytes frees it after printing. */
static jbyteArray JNICALL fakeNewByteArray(JNIEnv* env, jsize length) {
  (void)env;
  outsideCritical("NewByteArray");
  return (jbyteArray)(void*)newArray(length, 1);
}

/* The library looks up a class only to throw an OutOfMemoryError, so any call counts as a failure.
   Returning NULL makes it skip ThrowNew, which the fake table does not provide. */
static jclass JNICALL fakeFindClass(JNIEnv* env, const char* name) {
  (void)env;
  outsideCritical("FindClass");
  fail("FindClass(%s): the library reports an error", name);
  return NULL;
}

/* In C a JNIEnv is itself a pointer to the function table, so the table must outlive the returned
   value; main keeps both as locals. Entries not set below stay null, so a native method that
   starts using another JNI function needs a fake added here. */
static JNIEnv makeEnv(struct JNINativeInterface_* functions) {
  memset(functions, 0, sizeof *functions);
  functions->EnsureLocalCapacity = fakeEnsureLocalCapacity;
  functions->GetObjectArrayElement = fakeGetObjectArrayElement;
  functions->DeleteLocalRef = fakeDeleteLocalRef;
  functions->GetPrimitiveArrayCritical = fakeGetPrimitiveArrayCritical;
  functions->ReleasePrimitiveArrayCritical = fakeReleasePrimitiveArrayCritical;
  functions->SetIntArrayRegion = fakeSetIntArrayRegion;
  functions->SetByteArrayRegion = fakeSetByteArrayRegion;
  functions->NewByteArray = fakeNewByteArray;
  functions->FindClass = fakeFindClass;
  return functions;
}

/* ---- the library's native methods --------------------------------------------------------- */

typedef jint(JNICALL* IntOf)(JNIEnv*, jclass);
/* These types must match the exported signatures exactly, since symbol returns an untyped address
   and the compiler cannot check the call. JNICALL carries the platform's calling convention. */
typedef jint(JNICALL* IntOfIndex)(JNIEnv*, jclass, jint);
typedef jdouble(JNICALL* DoubleOfIndex)(JNIEnv*, jclass, jint);
typedef jboolean(JNICALL* BooleanOfIndex)(JNIEnv*, jclass, jint);
typedef jbyteArray(JNICALL* BytesOf)(JNIEnv*, jclass);
typedef jbyteArray(JNICALL* BytesOfIndex)(JNIEnv*, jclass, jint);
typedef jbyteArray(JNICALL* Describe)(JNIEnv*, jclass, jint, jdouble, jint, jint, jint, jint);
typedef jint(JNICALL* Compute)(JNIEnv*, jclass, jdouble, jint, jint, jint, jint, jintArray,
                               jbyteArray);
typedef void(JNICALL* ComputeMany)(JNIEnv*, jclass, jint, jdoubleArray, jintArray, jintArray,
                                   jintArray, jintArray, jobjectArray, jbyteArray, jintArray);
typedef jint(JNICALL* OnLoad)(JavaVM*, void*);

static void* library;

/* Exits at once instead of counting a failure, because the caller goes on to call through the
   address. */
static void* symbol(const char* name) {
#if defined(_WIN32)
  void* address = (void*)GetProcAddress((HMODULE)library, name);
#else
  void* address = dlsym(library, name);
#endif
  if (address == NULL) {
    printf("FAIL: the library does not export %s\n", name);
    exit(1);
  }
  return address;
}

/* Adjacent string literals join, so METHOD(IntOf, "textSize") looks up
   Java_org_corvane_Native_textSize and casts it to IntOf. */
#define METHOD(type, name) ((type)symbol("Java_org_corvane_Native_" name))

/* ---- the checks --------------------------------------------------------------------------- */

typedef struct Row {
  double weight;
  jint height, age, adc, sex;
  char texts[kResults][kTextSize];
  int obesity;
} Row;

/* Reads a double from its sixteen hex digits, with no decimal rounding on the way:
   4051800000000000 gives 70.0. The memcpy moves the bits without converting the number. */
static double fromBits(const char* hex) {
  const unsigned long long bits = strtoull(hex, NULL, 16);
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

/* The inverse of fromBits. Bit patterns show what decimal output may hide or print differently by
   platform: -0.0 gives 8000000000000000. */
static unsigned long long bitsOf(double d) {
  unsigned long long bits;
  memcpy(&bits, &d, sizeof bits);
  return bits;
}

/* The whole records of the frozen sample: index, sixteen texts, obesity level, the bits of
 * weight and height, age, adc, sex. */
static int readSample(const char* path, Row* rows) {
  char line[1024];
  int count = 0;
  FILE* in = fopen(path, "r");
  if (in == NULL) {
    printf("FAIL: cannot read %s\n", path);
    exit(1);
  }
  while (fgets(line, sizeof line, in) != NULL && count < kMaxRows) {
    char weight[32], height[32];
    Row* row = &rows[count];
    int r, used = 0, offset;
    if (line[0] == '#' || line[0] == '\n') continue;
    /* Neither the suppressed %*d nor %n counts as a conversion, so 0 is the normal result here; a
       line of blanks gives EOF and ends the reading. */
    if (sscanf(line, "%*d%n", &offset) != 0) break;
    used = offset;
    /* Each %n counts from line + used, not from the start of the line, so the offsets have to be
       added up. A missing text leaves r below kResults, which the next test turns into an error. */
    for (r = 0; r < kResults; ++r) {
      if (sscanf(line + used, "%31s%n", row->texts[r], &offset) != 1) break;
      used += offset;
    }
    if (r != kResults || sscanf(line + used, "%d %31s %31s %d %d %d", &row->obesity, weight, height,
                                &row->age, &row->adc, &row->sex) != 6) {
      printf("FAIL: unreadable sample line: %s", line);
      exit(1);
    }
    row->weight = fromBits(weight);
    /* Height is stored as the bits of a double like weight, but the native methods take it as a
       jint. */
    row->height = (jint)fromBits(height);
    ++count;
  }
  fclose(in);
  return count;
}

/* Takes ownership of the array and frees it. The length comes from the array because the bytes
   carry no terminator; a null array is written as (null). */
static void writeBytes(FILE* out, const char* label, jbyteArray array) {
  const FakeArray* a = arrayOf(array);
  fprintf(out, "%s ", label);
  if (a == NULL) {
    fputs("(null)", out);
  } else {
    fwrite(a->data, 1, (size_t)a->length, out);
  }
  fputc('\n', out);
  freeArray((FakeArray*)a);
}

int main(int argc, char** argv) {
  static Row rows[kMaxRows];
  /* Rejections: each input alone, all at once, NaN, infinity, -0, the int extremes. */
  static const Row rejected[] = {
      {0.0, 175, 30, 500, 1, {{0}}, 0},
      {220.5, 175, 30, 500, 1, {{0}}, 0},
      {70.0, 0, 30, 500, 1, {{0}}, 0},
      {70.0, 175, 121, 500, 1, {{0}}, 0},
      {70.0, 175, 30, 1001, 1, {{0}}, 0},
      {70.0, 175, 30, 500, 3, {{0}}, 0},
      {-0.0, -1, 0, 0, 0, {{0}}, 0},
      {NAN, 175, 30, 500, 1, {{0}}, 0},
      {INFINITY, 2147483647, -2147483647 - 1, 500, 1, {{0}}, 0},
      {1e300, 271, 30, 500, 2, {{0}}, 0},
  };
  const int nRejected = (int)(sizeof rejected / sizeof rejected[0]);
  struct JNINativeInterface_ functions;
  JNIEnv envValue;
  JNIEnv* env = &envValue;
  FILE* out;
  int n, i, r, total, scale[kResults];
  FakeArray *numbers, *texts, *weight, *height, *age, *adc, *sex, *values, *obesity, *status;
  FakeArray* columns[kResults];
  /* Sized for a full sample plus sixteen rejections; a longer rejected table needs both this array
     and numbersOf enlarged. */
  jint statusOf[kMaxRows + 16];
  jint numbersOf[kMaxRows + 16][kResults + 1];

  if (argc != 4) {
    fputs("usage: corvane_jni_harness LIBRARY frozen_sample.txt TRANSCRIPT\n", stderr);
    return 2;
  }
#if defined(_WIN32)
  library = (void*)LoadLibraryA(argv[1]);
  if (library == NULL) {
    printf("FAIL: LoadLibrary(%s): error %lu\n", argv[1], (unsigned long)GetLastError());
    return 1;
  }
#else
  /* RTLD_NOW resolves every function reference at load, so an unresolved dependency fails here and
     not in the middle of the checks. */
  library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    printf("FAIL: dlopen: %s\n", dlerror());
    return 1;
  }
#endif
  envValue = makeEnv(&functions);
  n = readSample(argv[2], rows);
  /* Binary mode keeps Windows from writing CR LF for each newline, which would break the
     byte-for-byte comparison. */
  out = fopen(argv[3], "wb");
  if (n == 0 || out == NULL) {
    printf("FAIL: no sample rows, or cannot write %s\n", argv[3]);
    return 1;
  }
  if (((OnLoad)symbol("JNI_OnLoad"))(NULL, NULL) < JNI_VERSION_1_6) fail("JNI_OnLoad's version");

  /* The facts. */
  if (METHOD(IntOf, "resultCount")(env, NULL) != kResults ||
      METHOD(IntOf, "textSize")(env, NULL) != kTextSize) {
    fail("the record's shape differs from the harness's");
  }
  writeBytes(out, "version", METHOD(BytesOf, "version")(env, NULL));
  fprintf(out, "versionNumber %d\n", (int)METHOD(IntOf, "versionNumber")(env, NULL));
  for (r = 0; r < kResults; ++r) {
    /* Kept for the computeMany check, which rebuilds the expected doubles from compute's whole
       numbers. */
    scale[r] = METHOD(IntOfIndex, "resultScale")(env, NULL, r);
    writeBytes(out, "resultName", METHOD(BytesOfIndex, "resultName")(env, NULL, r));
    writeBytes(out, "resultUnit", METHOD(BytesOfIndex, "resultUnit")(env, NULL, r));
    writeBytes(out, "resultTitle", METHOD(BytesOfIndex, "resultTitle")(env, NULL, r));
    fprintf(out, "resultScale %d\n", scale[r]);
  }
  /* One past the last valid index, asked for on purpose; the answer is recorded in the transcript
     and not judged here. */
  writeBytes(out, "resultName(16)", METHOD(BytesOfIndex, "resultName")(env, NULL, kResults));
  for (i = 0; i < METHOD(IntOf, "inputCount")(env, NULL); ++i) {
    writeBytes(out, "inputName", METHOD(BytesOfIndex, "inputName")(env, NULL, i));
    writeBytes(out, "inputUnit", METHOD(BytesOfIndex, "inputUnit")(env, NULL, i));
    writeBytes(out, "inputRange", METHOD(BytesOfIndex, "inputRange")(env, NULL, i));
    fprintf(out, "inputBounds %016llx %016llx %d %d\n",
            bitsOf(METHOD(DoubleOfIndex, "inputLowest")(env, NULL, i)),
            bitsOf(METHOD(DoubleOfIndex, "inputHighest")(env, NULL, i)),
            (int)METHOD(BooleanOfIndex, "inputLowestExcluded")(env, NULL, i),
            (int)METHOD(BooleanOfIndex, "inputWhole")(env, NULL, i));
  }

  /* compute: the frozen records, then the rejections with their sentences. */
  numbers = newArray(kResults + 1, sizeof(jint));
  texts = newArray(kResults * kTextSize, 1);
  total = n + nRejected;
  for (i = 0; i < total; ++i) {
    const Row* row = i < n ? &rows[i] : &rejected[i - n];
    /* The fill wipes the previous row's output, so a result that compute fails to write cannot
       pass by being left over. */
    memset(numbers->data, 0x55, (kResults + 1) * sizeof(jint));
    memset(texts->data, 0x55, kResults * kTextSize);
    statusOf[i] =
        METHOD(Compute, "compute")(env, NULL, row->weight, row->height, row->age, row->adc,
                                   row->sex, (jintArray)(void*)numbers, (jbyteArray)(void*)texts);
    /* numbers is reused for each row, so its contents are saved for the batch comparison. For a
       rejected row these are not read again. */
    memcpy(numbersOf[i], numbers->data, sizeof numbersOf[i]);
    fprintf(out, "compute %d status %d", i, (int)statusOf[i]);
    if (i < n) {
      const char* block = (const char*)texts->data;
      if (statusOf[i] != 0) fail("sample row %d rejected with status %d", i, (int)statusOf[i]);
      for (r = 0; r < kResults; ++r) {
        /* Slot r starts at r * 32, so result 3 begins at byte 96. strcmp relies on the NUL padding
           inside each slot. */
        const char* text = block + r * kTextSize;
        if (strcmp(text, row->texts[r]) != 0) {
          fail("sample row %d, result %d: %s, the frozen record has %s", i, r, text, row->texts[r]);
        }
        fprintf(out, " %s", text);
      }
      if (numbersOf[i][kResults] != row->obesity) fail("sample row %d: obesity level", i);
      fprintf(out, " %d\n", (int)numbersOf[i][kResults]);
    } else {
      if (statusOf[i] == 0) fail("rejected row %d computed", i - n);
      fputc('\n', out);
      writeBytes(out, "sentence",
                 METHOD(Describe, "describeRejection")(env, NULL, statusOf[i], row->weight,
                                                       row->height, row->age, row->adc, row->sex));
    }
  }

  /* computeMany: the same rows in one batch, equal to compute row by row. */
  weight = newArray(total, sizeof(jdouble));
  height = newArray(total, sizeof(jint));
  age = newArray(total, sizeof(jint));
  adc = newArray(total, sizeof(jint));
  sex = newArray(total, sizeof(jint));
  obesity = newArray(total, 1);
  status = newArray(total, sizeof(jint));
  values = newArray(kResults, sizeof(jobject));
  for (r = 0; r < kResults; ++r) {
    columns[r] = newArray(total, sizeof(jdouble));
    ((jobject*)values->data)[r] = (jobject)(void*)columns[r];
  }
  /* The order must be the same as in the compute loop, since row i of the batch is checked against
     statusOf[i] and numbersOf[i]. */
  for (i = 0; i < total; ++i) {
    const Row* row = i < n ? &rows[i] : &rejected[i - n];
    ((jdouble*)weight->data)[i] = row->weight;
    ((jint*)height->data)[i] = row->height;
    ((jint*)age->data)[i] = row->age;
    ((jint*)adc->data)[i] = row->adc;
    ((jint*)sex->data)[i] = row->sex;
  }
  METHOD(ComputeMany, "computeMany")
  (env, NULL, total, (jdoubleArray)(void*)weight, (jintArray)(void*)height, (jintArray)(void*)age,
   (jintArray)(void*)adc, (jintArray)(void*)sex, (jobjectArray)(void*)values,
   (jbyteArray)(void*)obesity, (jintArray)(void*)status);
  if (criticalHeld != 0) fail("computeMany left %d critical sections open", criticalHeld);
  for (i = 0; i < total; ++i) {
    const jint bits = ((const jint*)status->data)[i];
    const int level = ((const jbyte*)obesity->data)[i];
    if (bits != statusOf[i])
      fail("computeMany row %d: status %d, compute %d", i, bits, statusOf[i]);
    /* A rejected row is marked -1 in the batch; reading the byte as a signed jbyte keeps it -1 and
       not 255. */
    if (level != (bits != 0 ? -1 : numbersOf[i][kResults])) {
      fail("computeMany row %d: obesity level %d", i, level);
    }
    fprintf(out, "computeMany %d status %d obesity %d", i, (int)bits, level);
    for (r = 0; r < kResults; ++r) {
      const double value = ((const jdouble*)columns[r]->data)[i];
      /* Exact equality works because both sides divide a whole number by the scale. Multiplying by
         a reciprocal would not match: 3 / 10.0 is 0.3, but 3 * 0.1 is 0.30000000000000004.
         Rejected rows need isnan, as NaN never equals itself. */
      const double expected = bits != 0 ? NAN : (double)numbersOf[i][r] / scale[r];
      if (bits != 0 ? !isnan(value) : value != expected) {
        fail("computeMany row %d, result %d: %016llx", i, r, bitsOf(value));
      }
      fprintf(out, " %016llx", bitsOf(value));
    }
    fputc('\n', out);
  }
  fclose(out);
  printf("corvane_jni_harness: %d rows through compute and computeMany, %d failures\n", total,
         failures);
  /* Mismatches give exit status 1 although the transcript has been written in full; wrong usage
     gives 2. */
  return failures == 0 ? 0 : 1;
}
