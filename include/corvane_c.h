/* SPDX-License-Identifier: MIT */
/* corvane_c.h - the Corvane library for every language: plain C types, no C++ runtime.
 *
 * The same model, the same floating-point rules and byte for byte the same texts as the C++
 * record of corvane.h, behind an interface that C, and any language that calls C, can use:
 * the caller owns all memory, nothing is allocated, nothing is written to any stream.
 *
 * The contract
 * - Exact: IEEE double arithmetic, one rounding per operation, identical on every supported
 *   platform, compiler and flag set.
 * - corvane_compute, corvane_compute_many and corvane_compute_columns never allocate, never
 *   write to a stream, never throw or abort, keep no state, and are safe from any number of
 *   threads at once.
 * - Texts: fixed texts are the "%f" form of a whole number of tenths ("17.700000"); their
 *   decimal separator is that of the calling thread's numeric locale (flags 0), as in the C++
 *   record, or "." whatever the locale (CORVANE_POINT). A locale's separator is read once per
 *   call of corvane_compute or corvane_compute_many.
 * - Compiles as C99 and as C++11 and later. The record's layout is frozen for the library's
 *   SONAME 1 (libcorvane_c.so.1, corvane_c.dll) and checked below.
 * - A host compares the run-time library with this header through corvane_version_number()
 *   and CORVANE_VERSION_NUMBER: the same major version is compatible, a newer minor adds only.
 */
#ifndef CORVANE_C_H
#define CORVANE_C_H

#include <stddef.h>
#include <stdint.h>

#include "corvane_version.h"

#if defined(_WIN32)
#if defined(CORVANE_C_BUILDING)
#define CORVANE_C_API __declspec(dllexport)
#else
#define CORVANE_C_API __declspec(dllimport)
#endif
#define CORVANE_C_CALL __cdecl
#else
#define CORVANE_C_API __attribute__((visibility("default")))
#define CORVANE_C_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The sixteen results, in the order of the C++ record's fields. */
enum corvane_result {
  CORVANE_BMI = 0,                      /* body-mass index, kg/m2, truncated */
  CORVANE_BONE_MASS = 1,                /* kg, truncated */
  CORVANE_MUSCLE_PERCENT = 2,           /* % of the weight, truncated */
  CORVANE_WATER_PERCENT = 3,            /* %, truncated */
  CORVANE_FAT_PERCENT = 4,              /* %, rounded */
  CORVANE_SUBCUTANEOUS_FAT_PERCENT = 5, /* %, truncated */
  CORVANE_PROTEIN_PERCENT = 6,          /* %, truncated */
  CORVANE_VISCERAL_FAT_LEVEL = 7,       /* whole number 1..20 */
  CORVANE_BMR = 8,                      /* basal metabolic rate, kcal/day, whole; may be < 0 */
  CORVANE_BODY_AGE = 9,                 /* years, whole */
  CORVANE_STANDARD_WEIGHT = 10,         /* kg, rounded; may be <= 0 */
  CORVANE_WEIGHT_DIFFERENCE = 11,       /* weight - standard weight, kg, rounded */
  CORVANE_FAT_MASS = 12,                /* kg, rounded */
  CORVANE_LEAN_BODY_MASS = 13,          /* kg, rounded */
  CORVANE_MUSCLE_MASS = 14,             /* kg, rounded */
  CORVANE_PROTEIN_MASS = 15,            /* kg, rounded */
  CORVANE_RESULT_COUNT = 16
};

/* The bytes of one text with its NUL. The longest text of a result is the bmi of 220 kg at
 * 1 cm, "2200000.000000": 13 bytes besides the separator. 32 also holds the fixed text of any
 * 32-bit count ("-214748364.800000", 16 bytes besides the separator) with a separator of up
 * to 15 bytes and the NUL; locales' separators are one character, 1 to 4 bytes in UTF-8. A
 * locale whose separator were longer than 15 bytes would get ".", so a text always fits. */
#define CORVANE_TEXT_SIZE 32

/* The results of one measurement, owned by the caller. */
typedef struct corvane_record {
  /* Per result: the count of tenths of a fixed-point result (177 for 17.7), the number itself
   * for CORVANE_VISCERAL_FAT_LEVEL, CORVANE_BMR and CORVANE_BODY_AGE (corvane_result_scale). */
  int32_t value[CORVANE_RESULT_COUNT];
  /* Per result: the C++ record's text, NUL-terminated; the bytes after the NUL are 0. */
  char text[CORVANE_RESULT_COUNT][CORVANE_TEXT_SIZE];
  /* Deviation d from the standard weight, in %: 0 d < -20, 1 -20 <= d < -10, 2 |d| <= 10,
   * 3 10 < d <= 20, 4 d > 20. */
  int32_t obesity_level;
  int32_t reserved0; /* 0; places weight at the same offset on every ABI */
  double weight;     /* the weight argument, kg */
  double height;     /* the height argument, cm (not metres) */
  int32_t age;       /* the age argument */
  int32_t adc;       /* the adc argument */
  int32_t sex;       /* the sex argument; 0 in a rejected call's record */
  int32_t reserved1; /* 0; the same size on every ABI (i386 aligns doubles to 4) */
} corvane_record;

/* The frozen layout: any change here is a new SONAME. */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define CORVANE_C_LAYOUT(condition, name) static_assert(condition, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define CORVANE_C_LAYOUT(condition, name) _Static_assert(condition, #name)
#else
#define CORVANE_C_LAYOUT(condition, name) typedef char corvane_layout_##name[(condition) ? 1 : -1]
#endif
CORVANE_C_LAYOUT(sizeof(int32_t) == 4 && sizeof(double) == 8, sizes);
CORVANE_C_LAYOUT(offsetof(corvane_record, value) == 0, value);
CORVANE_C_LAYOUT(offsetof(corvane_record, text) == 64, text);
CORVANE_C_LAYOUT(offsetof(corvane_record, obesity_level) == 576, obesity_level);
CORVANE_C_LAYOUT(offsetof(corvane_record, weight) == 584, weight);
CORVANE_C_LAYOUT(offsetof(corvane_record, height) == 592, height);
CORVANE_C_LAYOUT(offsetof(corvane_record, age) == 600, age);
CORVANE_C_LAYOUT(offsetof(corvane_record, adc) == 604, adc);
CORVANE_C_LAYOUT(offsetof(corvane_record, sex) == 608, sex);
CORVANE_C_LAYOUT(sizeof(corvane_record) == 616, size);
#undef CORVANE_C_LAYOUT

/* The five inputs, in the order of the parameters of corvane_compute. */
enum corvane_input {
  CORVANE_WEIGHT = 0, /* body weight, kg: greater than 0 and at most 220 */
  CORVANE_HEIGHT = 1, /* body height, cm: 1 to 270 */
  CORVANE_AGE = 2,    /* whole years: 1 to 120 */
  CORVANE_ADC = 3,    /* the device's raw impedance count: 1 to 1000 */
  CORVANE_SEX = 4,    /* 1 male, 2 female */
  CORVANE_INPUT_COUNT = 5
};

/* Status bits: the inputs out of their accepted range, input i's bit being 1u << i. */
#define CORVANE_BAD_WEIGHT 1u /* not 0 < weight <= 220; NaN is out */
#define CORVANE_BAD_HEIGHT 2u
#define CORVANE_BAD_AGE 4u
#define CORVANE_BAD_ADC 8u
#define CORVANE_BAD_SEX 16u

/* Flags. 0: texts with the calling thread's numeric-locale decimal separator. The other bits
 * are reserved and must be 0. */
#define CORVANE_POINT 1u /* texts with "." whatever the locale */

/* Computes one measurement into *out. Returns 0 when the record was computed, or the status
 * bits of every rejected input, in which case *out is all zeros (empty texts). out may be
 * NULL: then only the inputs are checked. */
CORVANE_C_API unsigned CORVANE_C_CALL corvane_compute(double weight, int32_t height, int32_t age,
                                                      int32_t adc, int32_t sex, unsigned flags,
                                                      corvane_record* out);

/* n measurements from columns, for columnar callers: no texts, only the values. Row i reads
 * weight[i] .. sex[i] and writes values[i * CORVANE_RESULT_COUNT + r] for every result r
 * (as corvane_record.value), obesity_level[i] and status[i] (as corvane_compute returns it).
 * Any output pointer may be NULL; a rejected row's values and obesity level are 0. flags are
 * as for corvane_compute (no text is written, so CORVANE_POINT changes nothing). Returns the
 * number of rows computed, that is, of rows whose status is 0. */
CORVANE_C_API size_t CORVANE_C_CALL corvane_compute_many(size_t n, const double* weight,
                                                         const int32_t* height, const int32_t* age,
                                                         const int32_t* adc, const int32_t* sex,
                                                         unsigned flags, int32_t* values,
                                                         int32_t* obesity_level, unsigned* status);

/* n measurements from columns into columns of numbers, for hosts of arrays (NumPy, typed
 * arrays): no texts, no transposition. Reads weight[i] .. sex[i] as corvane_compute_many does.
 * results holds CORVANE_RESULT_COUNT pointers, in the order of enum corvane_result, each NULL
 * (that result is not written) or to n doubles; results itself may be NULL. results[r][i] is
 * result r of row i as the number it shows: its count of tenths divided by 10 (an IEEE
 * division, so 17.7 is the double nearest to 17.7, the number a host reads from its text) or
 * the whole number itself (corvane_result_scale), and NaN when row i is rejected.
 * obesity_level[i] is 0 to 4, or -1 for a rejected row; status[i] holds the status bits of
 * corvane_compute (they all fit in 8 bits). Any output pointer may be NULL; flags are as for
 * corvane_compute_many. Returns the number of rows computed, that is, of rows whose status is
 * 0. Same guarantees as corvane_compute_many: exact, no allocation, safe from any number of
 * threads. For both, no output may overlap an input: rows are read a group at a time, after
 * earlier rows are written. */
CORVANE_C_API size_t CORVANE_C_CALL corvane_compute_columns(size_t n, const double* weight,
                                                            const int32_t* height,
                                                            const int32_t* age, const int32_t* adc,
                                                            const int32_t* sex, unsigned flags,
                                                            double* const* results,
                                                            int8_t* obesity_level,
                                                            uint8_t* status);

/* The text of one value of a result, as in corvane_record.text: value is a count of tenths
 * or a whole number, as in corvane_record.value. Writes the text and its NUL into buffer and
 * returns its length without the NUL. When size is too small (size <= the length) it writes
 * only a NUL, if size > 0, and returns the length it needs. An unknown result gives "" and 0.
 * Reads the locale's separator on every call unless flags holds CORVANE_POINT. */
CORVANE_C_API size_t CORVANE_C_CALL corvane_format(enum corvane_result result, int32_t value,
                                                   unsigned flags, char* buffer, size_t size);

/* Flag of corvane_format_row: a text holding the delimiter, '"', CR or LF is written in double
 * quotes with its quotes doubled, as CSV quotes a field (only a locale whose decimal separator
 * is the delimiter makes one). */
#define CORVANE_QUOTE 2u

/* The most one row of corvane_format_row takes: sixteen texts of up to CORVANE_TEXT_SIZE - 1
 * bytes, each quoted with every byte doubled, and a delimiter each. */
#define CORVANE_ROW_SIZE (CORVANE_RESULT_COUNT * (2 * CORVANE_TEXT_SIZE + 1))

/* One row's sixteen texts, for writers of delimited text (CSV): the text of values[r] for r
 * from 0 to CORVANE_RESULT_COUNT - 1 (values as corvane_record.value; the texts as
 * corvane_format and corvane_record.text give them), each followed by the byte delimiter,
 * back to back into buffer, with no NUL. Returns the number of bytes written. When size is
 * too small (below the length) it writes nothing and returns the length it needs;
 * CORVANE_ROW_SIZE always suffices. Bytes of buffer after the returned length, up to size,
 * may be changed. flags: CORVANE_POINT, CORVANE_QUOTE; the locale's separator is read once
 * per call. Writes no stream, allocates nothing, and is safe from any number of threads. */
CORVANE_C_API size_t CORVANE_C_CALL corvane_format_row(const int32_t* values, unsigned flags,
                                                       char delimiter, char* buffer, size_t size);

/* About each input, so that hosts check, document and name them without a copy of their own.
 * Names ("weight"), units ("kg", "" when none) and ranges in words ("greater than 0 and at
 * most 220 kg", as every rejection names them) are static strings. The accepted values lie
 * from lowest to highest, both included except lowest when lowest_excluded is 1 (the weight's
 * 0); whole is 1 for the integer parameters. An unknown input gives NULL, NaN and 0. */
CORVANE_C_API const char* CORVANE_C_CALL corvane_input_name(enum corvane_input input);
CORVANE_C_API const char* CORVANE_C_CALL corvane_input_unit(enum corvane_input input);
CORVANE_C_API const char* CORVANE_C_CALL corvane_input_range(enum corvane_input input);
CORVANE_C_API double CORVANE_C_CALL corvane_input_lowest(enum corvane_input input);
CORVANE_C_API double CORVANE_C_CALL corvane_input_highest(enum corvane_input input);
CORVANE_C_API int CORVANE_C_CALL corvane_input_lowest_excluded(enum corvane_input input);
CORVANE_C_API int CORVANE_C_CALL corvane_input_whole(enum corvane_input input);

/* The one English sentence for a rejection: every input whose bit is set in status, in the
 * parameters' order, with its value and range, joined by "; ":
 *   weight 0 is out of range (greater than 0 and at most 220 kg); sex 3 is out of range (1 or
 *   2, male or female)
 * The weight is written in the shortest form that reads back as it ("0", "220.5", "1e+300",
 * "-0", "nan", "inf"), integers in decimal; "." whatever the locale. Status 0 gives "". The
 * buffer contract is corvane_format's: the sentence and its NUL when size is above its length,
 * else only a NUL (if size > 0); the length without the NUL is returned either way. */
CORVANE_C_API size_t CORVANE_C_CALL corvane_describe_rejection(unsigned status, double weight,
                                                               int32_t height, int32_t age,
                                                               int32_t adc, int32_t sex,
                                                               char* buffer, size_t size);

/* The same words for one input whose value the host holds as text because the parameter's
 * type cannot ("height 99999999999 is out of range (1 to 270 cm)", "weight 1e999 ..."). value
 * is written as given. An unknown input or a NULL value gives "". */
CORVANE_C_API size_t CORVANE_C_CALL corvane_describe_rejected_input(enum corvane_input input,
                                                                    const char* value,
                                                                    char* buffer, size_t size);

/* How a result's shown value is reduced. */
enum corvane_reduction {
  CORVANE_NO_REDUCTION = 0, /* an unknown result */
  CORVANE_TRUNCATED = 1,    /* cut toward zero to one decimal */
  CORVANE_ROUNDED = 2,      /* 0.5 added to the tenfold value, then cut: -12.0 shows -11.9 */
  CORVANE_WHOLE = 3         /* a whole number */
};

/* About each result, so that bindings enumerate and explain them: the C++ record's field name
 * ("fatPercent"), the unit ("%", "kg", "" when none), the scale of its value (10: counts of
 * tenths, 1: whole numbers), its reduction, whether its value may be negative (the metabolic
 * rate, the standard weight and the weight difference), the age its formula starts at (1 when
 * it applies at every age) with the fixed value below that age in words ("5", "the age"; ""
 * when none), and in English a short title ("Body fat"), its meaning and the values valid
 * inputs give. Strings are static; an unknown result gives NULL and 0. */
CORVANE_C_API const char* CORVANE_C_CALL corvane_result_name(enum corvane_result result);
CORVANE_C_API const char* CORVANE_C_CALL corvane_result_unit(enum corvane_result result);
CORVANE_C_API int CORVANE_C_CALL corvane_result_scale(enum corvane_result result);
CORVANE_C_API enum corvane_reduction CORVANE_C_CALL
corvane_result_reduction(enum corvane_result result);
CORVANE_C_API int CORVANE_C_CALL corvane_result_may_be_negative(enum corvane_result result);
CORVANE_C_API int CORVANE_C_CALL corvane_result_formula_from_age(enum corvane_result result);
CORVANE_C_API const char* CORVANE_C_CALL corvane_result_fixed_value(enum corvane_result result);
CORVANE_C_API const char* CORVANE_C_CALL corvane_result_title(enum corvane_result result);
CORVANE_C_API const char* CORVANE_C_CALL corvane_result_meaning(enum corvane_result result);
CORVANE_C_API const char* CORVANE_C_CALL corvane_result_range(enum corvane_result result);
/* The same range as numbers, for a picture: 15 and 75 for "15 to 75". NaN where the range
 * follows the measurement (bone mass, subcutaneous fat, body age) or has no bound (the
 * metabolic rate), and for an unknown result. */
CORVANE_C_API double CORVANE_C_CALL corvane_result_lowest(enum corvane_result result);
CORVANE_C_API double CORVANE_C_CALL corvane_result_highest(enum corvane_result result);

/* The run-time library's version: "1.2.0" and 10200 (major * 10000 + minor * 100 + patch),
 * equal to CORVANE_VERSION_STRING and CORVANE_VERSION_NUMBER of the header it was built with. */
CORVANE_C_API const char* CORVANE_C_CALL corvane_version(void);
CORVANE_C_API unsigned CORVANE_C_CALL corvane_version_number(void);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_C_H */
