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
 * alive (or in shortest, for a double named in its shortest form). Most are out of range by
 * what they are (a whole number beyond 32 bits, a weight beyond a double), which the library
 * says like any other. Those that are no value of their kind also have their bit in
 * unreadable, and are named first, in the tool's words: a weight text that is no number; for
 * the others a fraction, NaN or infinity, or a text that is no whole number (for sex, none of
 * the tool's spellings either). Their bit in quoted says the words are a text as given, which
 * the sentence quotes. */
typedef struct corvane_sql_measurement {
  double weight;
  int32_t whole[CORVANE_INPUT_COUNT]; /* height, age, adc and sex at their inputs' indices */
  unsigned beyond;
  unsigned unreadable;
  unsigned quoted;
  const char* beyond_text[CORVANE_INPUT_COUNT];
  char shortest[CORVANE_INPUT_COUNT][32];
} corvane_sql_measurement;

/* An input beyond its C type, out of range, named by words. */
void corvane_sql_set_beyond(corvane_sql_measurement* m, int input, const char* words);

/* An input that is no value of its kind, named by words (quoted: a text as given). */
void corvane_sql_set_unreadable(corvane_sql_measurement* m, int input, const char* words,
                                int quoted);

/* A double for an input: the weight as it is; a whole input when it is one, else rejected (a
 * whole number beyond 32 bits as out of range, anything else as not whole). words name it in
 * the sentence, or NULL for its shortest form; quoted as for corvane_sql_set_unreadable. */
void corvane_sql_read_double(corvane_sql_measurement* m, int input, double value,
                             const char* words, int quoted);

/* The text of a whole input, as a decimal ("175", "-3", "+175.000", blanks around) and, when
 * quoted (the value is a text), a sex in the tool's words (m or male, f or female, in any
 * case). 1 when that decides the input: read, or rejected as a fraction or as beyond 32 bits;
 * 0 when the text is neither, and another reading of it may help. */
int corvane_sql_read_whole_text(corvane_sql_measurement* m, int input, const char* text,
                                size_t length, int quoted);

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
