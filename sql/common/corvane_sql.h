/* SPDX-License-Identifier: MIT */
/* corvane_sql.h - what the SQLite and PostgreSQL extensions share, over the C interface only:
 * a measurement as a database hands it over, its rejection sentence, field names, the record as
 * JSON. Plain C; nothing here allocates, and every text goes into a caller's buffer. */
#ifndef CORVANE_SQL_H
#define CORVANE_SQL_H

#include <stddef.h>
#include <stdint.h>

#include "corvane_c.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The five inputs as a database gave them. An input whose value its C parameter cannot hold
 * has its bit (1u << input) in beyond and its words in beyond_text, which the host keeps
 * alive. Most are out of range by what they are (a whole number beyond 32 bits, a weight
 * beyond a double), which the library says like any other. Those that are no value of their
 * kind also have their bit in unreadable, and are named first, in the tool's words: a weight
 * text that is no number; for the others a fraction, NaN or infinity, or a text that is no
 * whole number (for sex, none of the tool's spellings either). Their bit in quoted says the
 * words are a text as given, which the sentence quotes. */
typedef struct corvane_sql_measurement {
  double weight;
  int32_t whole[CORVANE_INPUT_COUNT]; /* height, age, adc and sex at their inputs' indices */
  unsigned beyond;
  unsigned unreadable;
  unsigned quoted;
  const char* beyond_text[CORVANE_INPUT_COUNT];
} corvane_sql_measurement;

/* What a value reads as for a whole input. */
enum corvane_sql_reading {
  CORVANE_SQL_NONE,     /* a text that is no plain decimal: another reading may help */
  CORVANE_SQL_WHOLE,    /* a whole number int32_t holds, in *out */
  CORVANE_SQL_FRACTION, /* a fraction, NaN or infinity: no whole number */
  CORVANE_SQL_LARGE     /* a whole number beyond int32_t: out of range */
};

/* A whole input from a double: never CORVANE_SQL_NONE. */
enum corvane_sql_reading corvane_sql_whole_from_double(double value, int32_t* out);

/* A whole input from a decimal text ("175", "-3", "+175.000", blanks around). */
enum corvane_sql_reading corvane_sql_whole_from_text(const char* text, size_t length,
                                                     int32_t* out);

/* A sex as the tool spells it in words: m or male (1), f or female (2), in any case, blanks
 * around; 1 when it is one. */
int corvane_sql_sex_from_text(const char* text, size_t length, int32_t* out);

/* The status bits of every rejected input (beyond ones included), 0 when the library computes
 * the record; with out, the record itself (texts with "." whatever the locale). */
unsigned corvane_sql_compute(const corvane_sql_measurement* m, corvane_record* out);

/* As corvane_sql_compute, values only (corvane_compute_many): value of one result, or the
 * obesity level when result is CORVANE_RESULT_COUNT. */
unsigned corvane_sql_value(const corvane_sql_measurement* m, int result, int32_t* value);

/* The library's sentence for a rejection (status from corvane_sql_compute), with the buffer
 * contract of corvane_describe_rejection: the length without the NUL is returned. */
size_t corvane_sql_rejection(const corvane_sql_measurement* m, unsigned status, char* buffer,
                             size_t size);

/* The result named name (length bytes, no NUL needed), or -1. */
int corvane_sql_field(const char* name, size_t length);

/* "bmi, boneMass, ..., proteinMass": every result's name, for errors about unknown ones. */
size_t corvane_sql_field_names(char* buffer, size_t size);

/* The number shown by a result's value (corvane_record.value): 17.7 for 177 tenths. */
double corvane_sql_number(int result, int32_t value);

/* A double in the shortest form that reads back as it, as the library writes the weight in
 * its sentences ("70.5", "1e-05"). Returns the length; the buffer holds 32 bytes. */
size_t corvane_sql_shortest(double value, char buffer[32]);

/* The record as one line of `corvane batch --format jsonl` for an accepted row: the five
 * inputs, the sixteen texts, obesityLevel, "status":"ok" and an empty detail. Returns the
 * length without the NUL; CORVANE_SQL_JSON_SIZE always suffices. */
#define CORVANE_SQL_JSON_SIZE 1024
size_t corvane_sql_json(const corvane_record* record, char* buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_SQL_H */
