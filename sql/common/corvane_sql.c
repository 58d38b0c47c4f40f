/* SPDX-License-Identifier: MIT */
/* corvane_sql.c - the measurement, rejection, field and JSON helpers both extensions share. */
#include "corvane_sql.h"

#include <stdio.h>
#include <string.h>

/* What a value reads as for a whole input. */
enum reading {
  NONE,     /* a text that is no plain decimal: another reading may help */
  WHOLE,    /* a whole number int32_t holds, in *out */
  FRACTION, /* a fraction, NaN or infinity: no whole number */
  LARGE     /* a whole number beyond int32_t: out of range */
};

static enum reading whole_from_double(double value, int32_t* out) {
  /* The bounds as doubles are exact and NaN fails both comparisons, so the conversion is
   * defined; it cuts a fraction off, which the comparison back then shows. */
  int32_t whole;
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) {
    /* Beyond the bounds every finite double is whole. */
    return value - value == 0 ? LARGE : FRACTION;
  }
  whole = (int32_t)value;
  if ((double)whole != value) return FRACTION;
  *out = whole;
  return WHOLE;
}

static int blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

static void trim(const char* text, size_t* at, size_t* end) {
  while (*at < *end && blank(text[*at])) ++*at;
  while (*end > *at && blank(text[*end - 1])) --*end;
}

static enum reading whole_from_text(const char* text, size_t length, int32_t* out) {
  size_t at = 0, end = length;
  int negative = 0;
  int64_t value = 0;
  int digits = 0, fraction = 0, large = 0;
  trim(text, &at, &end);
  if (at < end && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  for (; at < end && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
    /* Past 2^31 the number is out of range whatever follows; keep counting digits only. */
    if (value <= 2147483648LL) value = value * 10 + (text[at] - '0');
    large |= value > 2147483648LL;
  }
  if (at < end && text[at] == '.') {
    for (++at; at < end && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
      fraction |= text[at] != '0';
    }
  }
  if (digits == 0 || at != end) return NONE;
  if (fraction) return FRACTION;
  if (negative) value = -value;
  if (large || value < -2147483648LL || value > 2147483647LL) return LARGE;
  *out = (int32_t)value;
  return WHOLE;
}

static int is_word(const char* text, size_t at, size_t end, const char* word) {
  size_t i;
  if (end - at != strlen(word)) return 0;
  for (i = 0; at + i < end; ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != word[i]) return 0;
  }
  return 1;
}

static int sex_from_text(const char* text, size_t length, int32_t* out) {
  size_t at = 0, end = length;
  trim(text, &at, &end);
  if (is_word(text, at, end, "m") || is_word(text, at, end, "male")) {
    *out = 1;
  } else if (is_word(text, at, end, "f") || is_word(text, at, end, "female")) {
    *out = 2;
  } else {
    return 0;
  }
  return 1;
}

void corvane_sql_set_beyond(corvane_sql_measurement* m, int input, const char* words) {
  m->beyond |= 1u << input;
  m->beyond_text[input] = words ? words : "";
}

void corvane_sql_set_unreadable(corvane_sql_measurement* m, int input, const char* words,
                                int quoted) {
  corvane_sql_set_beyond(m, input, words);
  m->unreadable |= 1u << input;
  if (quoted) m->quoted |= 1u << input;
}

void corvane_sql_read_double(corvane_sql_measurement* m, int input, double value,
                             const char* words, int quoted) {
  enum reading reading;
  if (input == CORVANE_WEIGHT) {
    m->weight = value;
    return;
  }
  reading = whole_from_double(value, &m->whole[input]);
  if (reading == WHOLE) return;
  if (!words) {
    corvane_sql_shortest(value, m->shortest[input]);
    words = m->shortest[input];
  }
  if (reading == LARGE) {
    corvane_sql_set_beyond(m, input, words);
  } else {
    corvane_sql_set_unreadable(m, input, words, quoted);
  }
}

int corvane_sql_read_whole_text(corvane_sql_measurement* m, int input, const char* text,
                                size_t length, int quoted) {
  const enum reading reading = whole_from_text(text, length, &m->whole[input]);
  if (reading == WHOLE) return 1;
  if (input == CORVANE_SEX && quoted && sex_from_text(text, length, &m->whole[input])) return 1;
  if (reading == LARGE) {
    corvane_sql_set_beyond(m, input, text);
  } else if (reading == FRACTION) {
    corvane_sql_set_unreadable(m, input, text, quoted);
  }
  return reading != NONE;
}

/* The call's inputs, with every beyond one replaced by an accepted value so the library judges
 * the others. */
static void library_inputs(const corvane_sql_measurement* m, double* weight, int32_t whole[]) {
  int i;
  *weight = (m->beyond & CORVANE_BAD_WEIGHT) ? corvane_input_highest(CORVANE_WEIGHT) : m->weight;
  for (i = CORVANE_HEIGHT; i < CORVANE_INPUT_COUNT; ++i) {
    whole[i] = (m->beyond & (1u << i)) ? (int32_t)corvane_input_highest((enum corvane_input)i)
                                       : m->whole[i];
  }
}

unsigned corvane_sql_compute(const corvane_sql_measurement* m, corvane_record* out) {
  double weight;
  int32_t w[CORVANE_INPUT_COUNT];
  library_inputs(m, &weight, w);
  return corvane_compute(weight, w[CORVANE_HEIGHT], w[CORVANE_AGE], w[CORVANE_ADC],
                         w[CORVANE_SEX], CORVANE_POINT, m->beyond ? NULL : out) |
         m->beyond;
}

unsigned corvane_sql_value(const corvane_sql_measurement* m, int result, int32_t* value) {
  double weight;
  int32_t w[CORVANE_INPUT_COUNT];
  int32_t values[CORVANE_RESULT_COUNT];
  int32_t obesity = 0;
  unsigned status = 0;
  library_inputs(m, &weight, w);
  if (m->beyond) return corvane_compute(weight, w[1], w[2], w[3], w[4], 0, NULL) | m->beyond;
  corvane_compute_many(1, &weight, &w[CORVANE_HEIGHT], &w[CORVANE_AGE], &w[CORVANE_ADC],
                       &w[CORVANE_SEX], 0, values, &obesity, &status);
  *value = result == CORVANE_RESULT_COUNT ? obesity : values[result];
  return status;
}

/* Appends a part written by a describe function: written while it fits, counted always. */
typedef struct sentence {
  char* buffer;
  size_t size;
  size_t length;
} sentence;

static char* room(sentence* s, size_t* left) {
  *left = s->length < s->size ? s->size - s->length : 0;
  return *left ? s->buffer + s->length : NULL;
}

/* The words after a value that is no value of its kind, as the tool and Python say them. */
static const char* unreadable_words(int input, int text) {
  if (input == CORVANE_WEIGHT) return " is not a number";
  if (input == CORVANE_SEX && text) return " is not 1, 2, m, f, male or female";
  return " is not a whole number";
}

static void append(sentence* s, const char* text, size_t n) {
  size_t left;
  char* at = room(s, &left);
  if (at) memcpy(at, text, n < left ? n : left);
  s->length += n;
}

size_t corvane_sql_rejection(const corvane_sql_measurement* m, unsigned status, char* buffer,
                             size_t size) {
  sentence s = {buffer, size, 0};
  char pair[512], first[256];
  size_t separator_at = 0, separator_length = 0, left;
  int pass, i;
  if (!(status & m->beyond)) {
    return corvane_describe_rejection(status, m->weight, m->whole[1], m->whole[2], m->whole[3],
                                      m->whole[4], buffer, size);
  }
  /* The library joins its parts with a separator of its own: read it off a sentence of two. */
  {
    size_t pair_length =
        corvane_describe_rejection(CORVANE_BAD_WEIGHT | CORVANE_BAD_HEIGHT, 0, 0, 1, 1, 1, pair,
                                   sizeof pair);
    size_t first_length = corvane_describe_rejection(CORVANE_BAD_WEIGHT, 0, 0, 1, 1, 1, first,
                                                     sizeof first);
    size_t second_length = corvane_describe_rejection(CORVANE_BAD_HEIGHT, 0, 0, 1, 1, 1, NULL, 0);
    separator_at = first_length;
    separator_length = pair_length - first_length - second_length;
  }
  /* As the tool: first the values that are no value of their kind, then those out of range,
   * each in the inputs' order. */
  for (pass = 0; pass < 2; ++pass) {
    for (i = 0; i < CORVANE_INPUT_COUNT; ++i) {
      const unsigned bit = 1u << i;
      char* at;
      if (!(status & bit) || (pass == 0) != ((m->unreadable & bit) != 0)) continue;
      if (s.length) append(&s, pair + separator_at, separator_length);
      if (pass == 0) {
        const char* name = corvane_input_name((enum corvane_input)i);
        const int quote = (m->quoted & bit) != 0;
        const char* words = unreadable_words(i, quote);
        append(&s, name, strlen(name));
        append(&s, quote ? " \"" : " ", quote ? 2 : 1);
        append(&s, m->beyond_text[i], strlen(m->beyond_text[i]));
        if (quote) append(&s, "\"", 1);
        append(&s, words, strlen(words));
        continue;
      }
      at = room(&s, &left);
      if (m->beyond & bit) {
        s.length += corvane_describe_rejected_input((enum corvane_input)i, m->beyond_text[i], at,
                                                    left);
      } else {
        s.length += corvane_describe_rejection(bit, m->weight, m->whole[1], m->whole[2],
                                               m->whole[3], m->whole[4], at, left);
      }
    }
  }
  if (s.length < size) {
    buffer[s.length] = '\0';
  } else if (size > 0) {
    buffer[0] = '\0';
  }
  return s.length;
}

int corvane_sql_field(const char* name, size_t length) {
  int r;
  for (r = 0; r < CORVANE_RESULT_COUNT; ++r) {
    const char* known = corvane_result_name((enum corvane_result)r);
    if (strlen(known) == length && memcmp(known, name, length) == 0) return r;
  }
  return -1;
}

size_t corvane_sql_field_names(char* buffer, size_t size) {
  size_t length = 0;
  int r;
  for (r = 0; r < CORVANE_RESULT_COUNT; ++r) {
    const char* name = corvane_result_name((enum corvane_result)r);
    const size_t n = strlen(name);
    if (r > 0 && length + 2 < size) memcpy(buffer + length, ", ", 2);
    length += r > 0 ? 2 : 0;
    if (length + n < size) memcpy(buffer + length, name, n);
    length += n;
  }
  if (size > 0) buffer[length < size ? length : 0] = '\0';
  return length;
}

double corvane_sql_number(int result, int32_t value) {
  /* One correctly rounded division: the double that reading the text gives. */
  return (double)value / (double)corvane_result_scale((enum corvane_result)result);
}

size_t corvane_sql_shortest(double value, char buffer[32]) {
  /* The library writes a rejected weight in the shortest form: the words around a marker
   * given as the value show where it stands in the sentence. */
  char marked[256], words[256];
  const size_t marked_length =
      corvane_describe_rejected_input(CORVANE_WEIGHT, "\x01", marked, sizeof marked);
  const size_t before = (size_t)(strchr(marked, '\x01') - marked);
  const size_t after = marked_length - before - 1;
  const size_t length = corvane_describe_rejection(CORVANE_BAD_WEIGHT, value, 1, 1, 1, 1, words,
                                                   sizeof words);
  size_t n = length - before - after;
  if (n > 31) n = 31;
  memcpy(buffer, words + before, n);
  buffer[n] = '\0';
  return n;
}

typedef struct writer {
  char* out;
  size_t size;
  size_t length;
} writer;

static void put(writer* w, const char* text) {
  const size_t n = strlen(text);
  if (w->length + n < w->size) memcpy(w->out + w->length, text, n);
  w->length += n;
}

static void put_key(writer* w, const char* name) {
  put(w, "\"");
  put(w, name);
  put(w, "\":");
}

size_t corvane_sql_json(const corvane_record* record, char* buffer, size_t size) {
  writer w = {buffer, size, 0};
  char number[32];
  const int32_t whole[CORVANE_INPUT_COUNT] = {0, (int32_t)record->height, record->age,
                                              record->adc, record->sex};
  int i;
  put(&w, "{");
  put_key(&w, corvane_input_name(CORVANE_WEIGHT));
  corvane_sql_shortest(record->weight, number);
  put(&w, number);
  for (i = CORVANE_HEIGHT; i < CORVANE_INPUT_COUNT; ++i) {
    put(&w, ",");
    put_key(&w, corvane_input_name((enum corvane_input)i));
    snprintf(number, sizeof number, "%d", (int)whole[i]);
    put(&w, number);
  }
  for (i = 0; i < CORVANE_RESULT_COUNT; ++i) {
    put(&w, ",");
    put_key(&w, corvane_result_name((enum corvane_result)i));
    put(&w, "\"");
    put(&w, record->text[i]);
    put(&w, "\"");
  }
  put(&w, ",");
  put_key(&w, "obesityLevel");
  snprintf(number, sizeof number, "%d", (int)record->obesity_level);
  put(&w, number);
  put(&w, ",\"status\":\"ok\",\"detail\":\"\"}");
  if (size > 0) buffer[w.length < size ? w.length : 0] = '\0';
  return w.length;
}
