/* SPDX-License-Identifier: MIT */
/* c_interface_test.c - the C interface as a C99 host uses it: a golden table, the status
 * bits of rejected inputs, the batch call against the single one, texts into short buffers,
 * rows of texts against the single texts, and the result table. Prints every failure with its
 * input; exits 1 if there was one. */
#include <corvane_c.h>
#include <locale.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counted by CHECK over the whole run and read once by main for the exit code. */
static int failures = 0;

/* Reports and goes on, so one run shows every failure. The condition is evaluated once and the
   message arguments only on failure. A format string is required after the condition, and the
   do-while makes the macro one statement, usable in an if without braces. */
#define CHECK(condition, ...)                                         \
  do {                                                                \
    if (!(condition)) {                                               \
      ++failures;                                                     \
      fprintf(stderr, "%s:%d: %s: ", __FILE__, __LINE__, #condition); \
      fprintf(stderr, __VA_ARGS__);                                   \
      fputc('\n', stderr);                                            \
    }                                                                 \
  } while (0)

/* The fields stand in the argument order of corvane_compute, which the tables below rely on with
   their positional initializers. */
struct inputs {
  double weight;
  int32_t height, age, adc, sex;
};

/* The C++ record's texts for these inputs, written short: fixed texts without their five
 * trailing zeros. */
struct golden {
  struct inputs in;
  /* The level has no text in the record, so it stands apart from the texts. */
  int32_t obesity_level;
  /* Indexed by corvane_result. A new or moved result shifts every row of the table. */
  const char* text[CORVANE_RESULT_COUNT];
};

/* Eight texts a line. */
/* clang-format off */
static const struct golden goldens[] = {
    {{70, 175, 30, 500, 1}, 2,
     {"22.8", "2.9", "52.4", "60.1", "17.7", "15.9", "17.6", "7",
      "1555", "30", "66.5", "3.5", "12.4", "57.6", "36.7", "12.3"}},
    {{60, 165, 45, 550, 2}, 2,
     {"22.0", "2.5", "39.5", "51.2", "29.9", "27.8", "14.0", "5",
      "1233", "46", "57.0", "3.0", "17.9", "42.1", "23.7", "8.4"}},
    /* under 5: fixed values, body age = age */
    {{60, 165, 3, 450, 2}, 2,
     {"22.0", "1.0", "5.0", "60.0", "5.0", "10.0", "10.0", "1",
      "0", "3", "57.0", "3.0", "3.0", "57.0", "3.0", "6.0"}},
    /* under 10; a difference of exactly -6 shows as -5.9 */
    {{30, 130, 7, 500, 2}, 1,
     {"17.7", "1.0", "5.0", "63.3", "5.0", "10.0", "23.7", "3",
      "1035", "7", "36.0", "-5.9", "1.5", "28.5", "1.5", "7.1"}},
    {{40, 150, 12, 520, 1}, 1,
     {"17.7", "1.8", "30.7", "69.9", "12.2", "10.9", "14.2", "4",
      "1151", "12", "49.0", "-8.9", "4.9", "35.1", "12.3", "5.7"}},
    {{60, 170, 16, 480, 2}, 2,
     {"20.7", "2.9", "42.8", "56.6", "22.7", "21.5", "15.4", "3",
      "1444", "16", "60.0", "0.0", "13.6", "46.4", "25.7", "9.2"}},
    /* the longest text; a negative standard weight */
    {{220, 1, 120, 1000, 2}, 0,
     {"2200000.0", "4.4", "24.7", "24.9", "50.0", "45.4", "18.8", "20",
      "1826", "130", "-41.3", "261.3", "110.0", "110.0", "54.3", "41.4"}},
    {{0.05, 270, 30, 500, 1}, 0,
     {"0.0", "1.0", "65.0", "70.0", "5.0", "10.0", "10.0", "1",
      "1671", "20", "133.0", "-132.9", "0.0", "0.1", "0.0", "0.0"}},
    /* a negative whole number */
    {{5, 50, 120, 1000, 2}, 0,
     {"20.0", "1.0", "15.0", "45.8", "37.5", "34.4", "12.3", "20",
      "-150", "114", "-11.9", "16.9", "1.9", "3.1", "0.8", "0.6"}},
    /* -0.06 shows as 0.0, never -0.0; -0.16 as -0.1 */
    {{69.94, 180, 30, 500, 1}, 2,
     {"21.5", "3.0", "54.1", "62.2", "14.8", "13.3", "18.3", "6",
      "1599", "29", "70.0", "0.0", "10.4", "59.5", "37.8", "12.8"}},
    {{69.84, 180, 30, 500, 1}, 2,
     {"21.5", "3.0", "54.0", "62.2", "14.8", "13.3", "18.3", "6",
      "1598", "29", "70.0", "-0.1", "10.3", "59.5", "37.7", "12.8"}},
    {{95.5, 182, 52, 380, 1}, 4,
     {"28.8", "3.5", "65.1", "54.8", "24.5", "22.0", "16.4", "14",
      "1932", "59", "71.4", "24.1", "23.4", "72.1", "62.2", "15.7"}},
    /* the clamps */
    {{220, 270, 18, 1, 1}, 4,
     {"30.1", "7.5", "75.0", "20.0", "50.0", "44.9", "23.9", "12",
      "4738", "21", "133.0", "87.0", "110.0", "110.0", "165.0", "52.6"}},
    {{45, 160, 80, 1000, 2}, 1,
     {"17.5", "1.1", "27.5", "50.1", "31.6", "29.3", "13.6", "8",
      "790", "70", "54.0", "-8.9", "14.2", "30.8", "12.4", "6.1"}},
};
/* clang-format on */
#define GOLDEN_COUNT (sizeof goldens / sizeof goldens[0])

static void describe(char* out, size_t size, struct inputs in) {
  /* %.17g is enough digits to read back the same double, so a printed failure can be repeated
     exactly. The casts to long match %ld whatever type int32_t is. */
  snprintf(out, size, "(weight %.17g, height %ld, age %ld, adc %ld, sex %ld)", in.weight,
           (long)in.height, (long)in.age, (long)in.adc, (long)in.sex);
}

/* The full text of a short golden text: fixed texts get their zeros and the separator. */
static void full_text(char* out, const char* short_text, int scale, const char* separator) {
  /* Splits at the point and rebuilds the text: "22.8" with separator "," becomes "22" "," "8"
     "00000", or "22,800000". The separator is a string because some locales use more than one
     byte. Whole results such as "1555" are copied as they are. */
  const char* point = strchr(short_text, '.');
  if (scale == 1 || point == NULL) {
    strcpy(out, short_text);
    return;
  }
  sprintf(out, "%.*s%s%s00000", (int)(point - short_text), short_text, separator, point + 1);
}

/* The value a short golden text stands for: its digits without the point. */
static int32_t golden_value(const char* short_text) {
  /* Dropping the point turns tenths into the stored integer: "-5.9" gives "-59" and so -59, and
     "-0.1" gives "-01" and so -1. Base 10 is stated because "0.8" becomes "08", which base 0 would
     read as octal. */
  char digits[32];
  size_t n = 0;
  for (; *short_text; ++short_text) {
    if (*short_text != '.') digits[n++] = *short_text;
  }
  digits[n] = '\0';
  return (int32_t)strtol(digits, NULL, 10);
}

/* Looks at raw bytes, so for a whole record it covers padding and reserved fields too, which
   comparing field by field would miss. */
static int is_zero(const void* bytes, size_t size) {
  const unsigned char* p = (const unsigned char*)bytes;
  size_t i;
  for (i = 0; i < size; ++i) {
    if (p[i] != 0) return 0;
  }
  return 1;
}

/* Runs every golden row through the single call. The caller sets the locale first and passes the
   separator that this locale and these flags should give together; the values must come out the
   same under any of them. */
static void check_goldens(unsigned flags, const char* separator) {
  size_t g;
  int r;
  for (g = 0; g < GOLDEN_COUNT; ++g) {
    const struct golden* row = &goldens[g];
    corvane_record record;
    char what[128];
    unsigned status;
    describe(what, sizeof what, row->in);
    memset(&record, 0xA5, sizeof record); /* garbage the call must overwrite */
    status = corvane_compute(row->in.weight, row->in.height, row->in.age, row->in.adc, row->in.sex,
                             flags, &record);
    CHECK(status == 0, "%s flags %u: status %u", what, flags, status);
    for (r = 0; r < CORVANE_RESULT_COUNT; ++r) {
      char expected[64];
      const char* text = record.text[r];
      const size_t length = strlen(text);
      /* The scale comes from the library, so a wrong scale shows up here as a wrong text as well
         as in check_result_table. */
      full_text(expected, row->text[r], corvane_result_scale((enum corvane_result)r), separator);
      CHECK(strcmp(text, expected) == 0, "%s flags %u: %s is \"%s\", expected \"%s\"", what, flags,
            corvane_result_name((enum corvane_result)r), text, expected);
      /* The value is checked apart from its text, since a text can be right while the integer
         behind it is not. It holds tenths for scale 10, so 22.8 is 228. */
      CHECK(record.value[r] == golden_value(row->text[r]), "%s: %s value %ld, expected %ld", what,
            corvane_result_name((enum corvane_result)r), (long)record.value[r],
            (long)golden_value(row->text[r]));
      /* The record was filled with 0xA5, so the bytes after the text are zero only if the call
         wrote the field to its end. */
      CHECK(is_zero(text + length, CORVANE_TEXT_SIZE - length), "%s: %s has bytes after its NUL",
            what, corvane_result_name((enum corvane_result)r));
    }
    CHECK(record.obesity_level == row->obesity_level, "%s: obesity level %ld, expected %ld", what,
          (long)record.obesity_level, (long)row->obesity_level);
    /* Exact comparison of doubles is right here: the inputs are copied, not computed. Height is an
       int32_t on the way in and is compared as a double. */
    CHECK(record.weight == row->in.weight && record.height == (double)row->in.height &&
              record.age == row->in.age && record.adc == row->in.adc && record.sex == row->in.sex,
          "%s: the inputs are not copied", what);
    CHECK(record.reserved0 == 0 && record.reserved1 == 0, "%s: reserved fields not 0", what);
  }
}

static void check_rejections(void) {
  /* The bits must match exactly. Rows with several bad inputs show that checking does not stop at
     the first, and 31 is all five bits, 1 + 2 + 4 + 8 + 16. The row with weight 1e-05 has a valid
     weight and so must report the sex alone. */
  static const struct {
    struct inputs in;
    unsigned bits;
  } cases[] = {
      {{0, 170, 30, 500, 1}, CORVANE_BAD_WEIGHT},
      {{-0.0, 170, 30, 500, 1}, CORVANE_BAD_WEIGHT},
      {{-5.5, 170, 30, 500, 1}, CORVANE_BAD_WEIGHT},
      {{220.0001, 170, 30, 500, 1}, CORVANE_BAD_WEIGHT},
      {{70, 0, 30, 500, 1}, CORVANE_BAD_HEIGHT},
      {{70, 271, 30, 500, 1}, CORVANE_BAD_HEIGHT},
      {{70, 175, 0, 500, 1}, CORVANE_BAD_AGE},
      {{70, 175, 121, 500, 1}, CORVANE_BAD_AGE},
      {{70, 175, 30, 0, 1}, CORVANE_BAD_ADC},
      {{70, 175, 30, 1001, 1}, CORVANE_BAD_ADC},
      {{70, 175, 30, 500, 0}, CORVANE_BAD_SEX},
      {{70, 175, 30, 500, 3}, CORVANE_BAD_SEX},
      {{70, INT32_MIN, INT32_MAX, 500, 1}, CORVANE_BAD_HEIGHT | CORVANE_BAD_AGE},
      {{1e-05, 170, 30, 500, 3}, CORVANE_BAD_SEX},
      {{70, 175, 30, -7, -2}, CORVANE_BAD_ADC | CORVANE_BAD_SEX},
      {{-5.5, -3, -1, -7, -2}, 31},
      {{123456789, 300, 30, 500, 1}, CORVANE_BAD_WEIGHT | CORVANE_BAD_HEIGHT},
  };
  /* NaN makes every ordered comparison false, so a check written as "at or below 0, or above 220"
     would accept it. These rows hold the call to rejecting whatever is not inside the range. */
  const double special[] = {NAN, -NAN, INFINITY, -INFINITY};
  size_t i;
  corvane_record record;
  char what[128];
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    unsigned status;
    describe(what, sizeof what, cases[i].in);
    memset(&record, 0xA5, sizeof record);
    status = corvane_compute(cases[i].in.weight, cases[i].in.height, cases[i].in.age,
                             cases[i].in.adc, cases[i].in.sex, 0, &record);
    CHECK(status == cases[i].bits, "%s: status %u, expected %u", what, status, cases[i].bits);
    /* A rejected call must clear the record: the 0xA5 fill would show through if it returned early
       without writing, and a host that ignored the status would read stale results. */
    CHECK(is_zero(&record, sizeof record), "%s: the rejected record is not all zeros", what);
    /* A null record is allowed and asks for the status alone, which must be the same as with one. */
    CHECK(corvane_compute(cases[i].in.weight, cases[i].in.height, cases[i].in.age, cases[i].in.adc,
                          cases[i].in.sex, 0, NULL) == cases[i].bits,
          "%s: status without a record", what);
  }
  for (i = 0; i < sizeof special / sizeof special[0]; ++i) {
    memset(&record, 0xA5, sizeof record);
    CHECK(corvane_compute(special[i], 175, 30, 500, 1, 0, &record) == CORVANE_BAD_WEIGHT,
          "weight %g accepted", special[i]);
    CHECK(is_zero(&record, sizeof record), "weight %g: record not all zeros", special[i]);
  }
  /* Every range's inclusive bounds are accepted. */
  {
    /* Weight has no inclusive lower bound, so 4.9e-324, the smallest positive double, stands in
       for it. The other inputs are tried at both ends. */
    const struct inputs bounds[] = {{220, 170, 30, 500, 1},
                                    {1e-300, 170, 30, 500, 1},
                                    {70, 1, 1, 1, 1},
                                    {70, 270, 120, 1000, 2},
                                    {4.9e-324, 1, 1, 1, 2}};
    for (i = 0; i < sizeof bounds / sizeof bounds[0]; ++i) {
      unsigned status = corvane_compute(bounds[i].weight, bounds[i].height, bounds[i].age,
                                        bounds[i].adc, bounds[i].sex, 0, &record);
      describe(what, sizeof what, bounds[i]);
      /* A rejected record is all zeros and so has sex 0, which makes the sex enough to show that
         the record was filled. */
      CHECK(status == 0 && record.sex == bounds[i].sex, "%s: rejected (%u)", what, status);
    }
  }
}

/* The batch call gives each row what the single call gives, NULL outputs included. */
static void check_compute_many(void) {
  /* 14 golden rows and three rejected ones, 17 in all. The rejected rows come last, so index
     GOLDEN_COUNT + 2 is the one with every input bad. */
  enum { ROWS = GOLDEN_COUNT + 3 };
  double weight[ROWS];
  int32_t height[ROWS], age[ROWS], adc[ROWS], sex[ROWS];
  /* One row of results per body, laid end to end: result r of row i is at i * CORVANE_RESULT_COUNT
     + r in the flat array the batch call gets. */
  int32_t values[ROWS][CORVANE_RESULT_COUNT], levels[ROWS];
  unsigned status[ROWS];
  size_t i, computed;
  for (i = 0; i < GOLDEN_COUNT; ++i) {
    weight[i] = goldens[i].in.weight;
    height[i] = goldens[i].in.height;
    age[i] = goldens[i].in.age;
    adc[i] = goldens[i].in.adc;
    sex[i] = goldens[i].in.sex;
  }
  /* Rejected rows among them: a NaN weight, a bad sex, everything bad. */
  weight[GOLDEN_COUNT] = NAN;
  height[GOLDEN_COUNT] = 175, age[GOLDEN_COUNT] = 30, adc[GOLDEN_COUNT] = 500;
  sex[GOLDEN_COUNT] = 1;
  weight[GOLDEN_COUNT + 1] = 70, height[GOLDEN_COUNT + 1] = 175, age[GOLDEN_COUNT + 1] = 30;
  adc[GOLDEN_COUNT + 1] = 500, sex[GOLDEN_COUNT + 1] = 3;
  weight[GOLDEN_COUNT + 2] = -1, height[GOLDEN_COUNT + 2] = 0, age[GOLDEN_COUNT + 2] = 0;
  adc[GOLDEN_COUNT + 2] = 0, sex[GOLDEN_COUNT + 2] = 0;

  /* As above, the fill shows what the call leaves unwritten. It matters most for the rejected
     rows, whose values and level must be zeroed as the single call zeroes its record. */
  memset(values, 0xA5, sizeof values);
  memset(levels, 0xA5, sizeof levels);
  memset(status, 0xA5, sizeof status);
  computed =
      corvane_compute_many(ROWS, weight, height, age, adc, sex, 0, &values[0][0], levels, status);
  /* The return value counts the accepted rows, 14 of the 17, and not the rows read. */
  CHECK(computed == GOLDEN_COUNT, "%lu rows computed", (unsigned long)computed);
  for (i = 0; i < ROWS; ++i) {
    corvane_record record;
    /* The single call was held to the golden table before this, so it can serve here as the
       reference, for the rejected rows too. */
    const unsigned single =
        corvane_compute(weight[i], height[i], age[i], adc[i], sex[i], 0, &record);
    CHECK(status[i] == single, "row %lu: status %u, single call %u", (unsigned long)i, status[i],
          single);
    CHECK(memcmp(values[i], record.value, sizeof record.value) == 0,
          "row %lu: values differ from the single call", (unsigned long)i);
    CHECK(levels[i] == record.obesity_level, "row %lu: obesity level %ld, single call %ld",
          (unsigned long)i, (long)levels[i], (long)record.obesity_level);
  }
  /* Any output may be NULL; n = 0 reads nothing. */
  memset(status, 0, sizeof status);
  /* Leaving out values and levels must change neither the count nor the status of each row, so a
     host can validate a batch without room for results. */
  CHECK(corvane_compute_many(ROWS, weight, height, age, adc, sex, 0, NULL, NULL, status) ==
            GOLDEN_COUNT,
        "without values and levels");
  CHECK(status[GOLDEN_COUNT + 2] == 31, "row status without values: %u", status[GOLDEN_COUNT + 2]);
  CHECK(corvane_compute_many(ROWS, weight, height, age, adc, sex, 0, NULL, NULL, NULL) ==
            GOLDEN_COUNT,
        "with no outputs at all");
  CHECK(corvane_compute_many(0, NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL) == 0, "no rows");
}

static void check_format(void) {
  /* Values go straight to the formatter, so they can lie beyond what the model gives. -1 in tenths
     must keep its sign although its whole part is 0, and INT32_MIN has no positive counterpart in
     32 bits, so code that negates it as an int32_t would overflow. */
  static const struct {
    enum corvane_result result;
    int32_t value;
    const char* text;
  } cases[] = {
      {CORVANE_FAT_PERCENT, 177, "17.700000"},
      {CORVANE_BMI, 22000000, "2200000.000000"},
      {CORVANE_WEIGHT_DIFFERENCE, -59, "-5.900000"},
      {CORVANE_WEIGHT_DIFFERENCE, -1, "-0.100000"},
      {CORVANE_FAT_MASS, 0, "0.000000"},
      {CORVANE_BMR, -150, "-150"},
      {CORVANE_BODY_AGE, 0, "0"},
      {CORVANE_VISCERAL_FAT_LEVEL, 20, "20"},
      {CORVANE_BMR, INT32_MIN, "-2147483648"},
      {CORVANE_BMR, INT32_MAX, "2147483647"},
      {CORVANE_PROTEIN_MASS, INT32_MIN, "-214748364.800000"},
      {CORVANE_PROTEIN_MASS, INT32_MAX, "214748364.700000"},
  };
  size_t i, size;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const size_t length = strlen(cases[i].text);
    /* The extra bytes leave room for a marker after the longest text and its NUL, to catch a write
       past the size. */
    char buffer[CORVANE_TEXT_SIZE + 8];
    const char* name = corvane_result_name(cases[i].result);
    /* Every size from 0 to one past the text's: too small writes only the NUL. */
    for (size = 0; size <= length + 1; ++size) {
      size_t returned;
      memset(buffer, 'x', sizeof buffer);
      returned = corvane_format(cases[i].result, cases[i].value, CORVANE_POINT, buffer, size);
      /* The length returned does not depend on the size given, so a result at or above the size
         tells the caller that the text did not fit. */
      CHECK(returned == length, "%s %ld, size %lu: returned %lu", name, (long)cases[i].value,
            (unsigned long)size, (unsigned long)returned);
      if (size > length) {
        CHECK(strcmp(buffer, cases[i].text) == 0, "%s %ld: \"%s\"", name, (long)cases[i].value,
              buffer);
      } else if (size > 0) {
        CHECK(buffer[0] == '\0', "%s %ld, size %lu: not emptied", name, (long)cases[i].value,
              (unsigned long)size);
      }
      /* Picks the first byte the call may not touch: index 0 for size 0, index 1 for a size that
         is too small, as the NUL took index 0, and length + 1 when the text fits. For "0", of
         length 1, sizes 0, 1 and 2 look at indexes 0, 1 and 2. */
      CHECK(buffer[size < length + 1 ? (size ? 1 : 0) : length + 1] == 'x',
            "%s %ld, size %lu: wrote past what it may", name, (long)cases[i].value,
            (unsigned long)size);
    }
    CHECK(corvane_format(cases[i].result, cases[i].value, CORVANE_POINT, NULL, 0) == length,
          "%s: the length without a buffer", name);
  }
  {
    char buffer[8] = "xxxxxxx";
    CHECK(corvane_format((enum corvane_result)CORVANE_RESULT_COUNT, 1, 0, buffer, sizeof buffer) ==
                  0 &&
              buffer[0] == '\0',
          "an unknown result gives \"\"");
    /* An enum may be signed or unsigned, so -1 can arrive as a negative or as a huge number; both
       must count as unknown. */
    CHECK(corvane_format((enum corvane_result) - 1, 1, 0, buffer, sizeof buffer) == 0,
          "result -1 gives \"\"");
  }
}

/* A row as corvane_format_row should write it, from corvane_format's texts; its length. */
static size_t expected_row(const int32_t* values, unsigned flags, char delimiter, char* out) {
  /* Builds the row field by field from corvane_format, which check_format has already tested, so
     that a faster way of writing rows can be compared with a plain one. Every text is followed by
     the delimiter, the last included, and there is no NUL. */
  size_t length = 0;
  int r;
  for (r = 0; r < CORVANE_RESULT_COUNT; ++r) {
    char text[CORVANE_TEXT_SIZE];
    size_t i, n = corvane_format((enum corvane_result)r, values[r], flags, text, sizeof text);
    int quoted = 0;
    /* Without CORVANE_QUOTE the loop does not run and nothing is quoted. With it, in a comma
       locale and with delimiter ',', 22,800000 must be written as "22,800000" in quotes, or it
       would read as two fields. */
    for (i = 0; i < n && (flags & CORVANE_QUOTE); ++i) {
      if (text[i] == delimiter || text[i] == '"' || text[i] == '\n' || text[i] == '\r') quoted = 1;
    }
    if (quoted) out[length++] = '"';
    for (i = 0; i < n; ++i) {
      if (quoted && text[i] == '"') out[length++] = '"';
      out[length++] = text[i];
    }
    if (quoted) out[length++] = '"';
    out[length++] = delimiter;
  }
  return length;
}

/* Rows of texts: those of the goldens, then values no model row has (long texts, the extremes
 * of 32 bits, the bounds of the short forms), each with delimiters that need quotes under
 * the separator and some that do not, into a buffer of exactly its length and one too short. */
static void check_format_row(unsigned flags) {
  enum { EXTRA = 6 };
  /* The last two rows each put one large negative among small values: -100000 as the
     weightDifference and -10000 as the bmr. A check that looks at the upper bounds alone, or at
     the other results, would miss them. */
  static const int32_t extremes[EXTRA][CORVANE_RESULT_COUNT] = {
      {INT32_MIN, INT32_MAX, -1, 0, 8191, 8192, -8192, 99999999, 100000000, INT32_MIN, INT32_MAX,
       -8193, 22000000, 9, 10, -9},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {8191, 8191, 8191, 8191, 8191, 8191, 8191, 8191, 8191, 8191, -8192, -8192, 8191, 8191, 8191,
       8191},
      {1, 2, 3, 4, 5, 6, 7, 8, -8191, 10, -1, -10, 99, 100, 999, 1000},
      /* Every value in the short forms' bounds but one that may be negative, far past them. */
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -100000, 0, 0, 0, 0},
      {1, 1, 1, 1, 1, 1, 1, 1, -10000, 1, 1, 1, 1, 1, 1, 1},
  };
  /* Texts hold '-' and digits under any separator: quoting for them must not depend on it. */
  static const char delimiters[] = {',', ';', '\t', '|', '.', '"', '-', '0', '5', '9'};
  size_t g, d;
  for (g = 0; g < GOLDEN_COUNT + EXTRA; ++g) {
    int32_t values[CORVANE_RESULT_COUNT];
    if (g < GOLDEN_COUNT) {
      /* The golden rows take their values from the single call, so rows are also checked on what
         the model really gives. */
      corvane_record record;
      const struct inputs in = goldens[g].in;
      corvane_compute(in.weight, in.height, in.age, in.adc, in.sex, flags, &record);
      memcpy(values, record.value, sizeof values);
    } else {
      memcpy(values, extremes[g - GOLDEN_COUNT], sizeof values);
    }
    /* The array is a list of characters and not a string, so its size is the number of delimiters,
       with no NUL among them. */
    for (d = 0; d < sizeof delimiters; ++d) {
      unsigned quote;
      /* Two passes, without quoting and with it: the step takes quote from 0 to CORVANE_QUOTE and
         then past the limit. */
      for (quote = 0; quote <= CORVANE_QUOTE; quote += CORVANE_QUOTE) {
        /* One byte more than the longest row, so that row[size] below is inside the array even for
           a row of full length. */
        char expected[CORVANE_ROW_SIZE], row[CORVANE_ROW_SIZE + 1];
        const char delimiter = delimiters[d];
        const size_t length = expected_row(values, flags | quote, delimiter, expected);
        size_t returned, size;
        returned = corvane_format_row(values, flags | quote, delimiter, row, sizeof row);
        CHECK(returned == length && memcmp(row, expected, length) == 0,
              "row %lu, flags %u, delimiter '%c': \"%.*s\", expected \"%.*s\"", (unsigned long)g,
              flags | quote, delimiter, (int)returned, row, (int)length, expected);
        /* A row has no NUL, so a size of exactly its length is enough, where corvane_format needs
           one more. The length is at least one delimiter per result, so length - 1 cannot wrap. */
        for (size = length - 1; size <= length; ++size) {
          memset(row, 'x', sizeof row);
          returned = corvane_format_row(values, flags | quote, delimiter, row, size);
          CHECK(returned == length, "row %lu, size %lu: returned %lu, expected %lu",
                (unsigned long)g, (unsigned long)size, (unsigned long)returned,
                (unsigned long)length);
          /* A row that does not fit leaves the buffer untouched, unlike corvane_format, which
             empties it. No text or delimiter here holds an 'x', so the marker cannot be mistaken
             for output. */
          CHECK(size < length ? row[0] == 'x' : memcmp(row, expected, length) == 0,
                "row %lu, size %lu: \"%.*s\"", (unsigned long)g, (unsigned long)size,
                (int)length, row);
          CHECK(row[size] == 'x', "row %lu, size %lu: wrote past the size", (unsigned long)g,
                (unsigned long)size);
        }
      }
    }
  }
  CHECK(corvane_format_row(extremes[0], flags, ',', NULL, 0) > 0, "the length without a buffer");
}

static void check_result_table(void) {
  /* Listed in corvane_result order. Hosts may use these names and units as column heads, and the
     scale is the divisor that turns a stored value into its unit, so 177 at scale 10 is 17.7. */
  static const struct {
    const char* name;
    const char* unit;
    int scale;
  } expected[CORVANE_RESULT_COUNT] = {
      {"bmi", "kg/m2", 10},         {"boneMass", "kg", 10},
      {"musclePercent", "%", 10},   {"waterPercent", "%", 10},
      {"fatPercent", "%", 10},      {"subcutaneousFatPercent", "%", 10},
      {"proteinPercent", "%", 10},  {"visceralFatLevel", "", 1},
      {"bmr", "kcal/day", 1},       {"bodyAge", "years", 1},
      {"standardWeight", "kg", 10}, {"weightDifference", "kg", 10},
      {"fatMass", "kg", 10},        {"leanBodyMass", "kg", 10},
      {"muscleMass", "kg", 10},     {"proteinMass", "kg", 10},
  };
  int r;
  for (r = 0; r < CORVANE_RESULT_COUNT; ++r) {
    const enum corvane_result result = (enum corvane_result)r;
    const char* name = corvane_result_name(result);
    const char* unit = corvane_result_unit(result);
    /* The pointer is tested before strcmp and again in the message, so a missing name is reported
       as a failure and does not crash the run. */
    CHECK(name && strcmp(name, expected[r].name) == 0, "result %d: name %s", r,
          name ? name : "NULL");
    CHECK(unit && strcmp(unit, expected[r].unit) == 0, "result %d: unit %s", r,
          unit ? unit : "NULL");
    CHECK(corvane_result_scale(result) == expected[r].scale, "result %d: scale %d", r,
          corvane_result_scale(result));
  }
  CHECK(corvane_result_name(CORVANE_RESULT_COUNT) == NULL &&
            corvane_result_unit(CORVANE_RESULT_COUNT) == NULL &&
            corvane_result_scale(CORVANE_RESULT_COUNT) == 0,
        "an unknown result has no name, unit or scale");
}

static void check_version(void) {
  char expected[32];
  const unsigned number = corvane_version_number();
  /* The number packs the parts as major * 10000 + minor * 100 + patch: 10203 would unpack to 1,
     10203 / 100 % 100 = 2 and 3, or "1.2.3". Minor and patch must therefore stay below 100. */
  sprintf(expected, "%u.%u.%u", number / 10000, number / 100 % 100, number % 100);
  /* The functions answer for the linked library and the macros for the header this was compiled
     with, so a mismatch means the two come from different versions. */
  CHECK(strcmp(corvane_version(), CORVANE_VERSION_STRING) == 0, "version %s, header %s",
        corvane_version(), CORVANE_VERSION_STRING);
  CHECK(number == CORVANE_VERSION_NUMBER, "version number %u, header %u", number,
        (unsigned)CORVANE_VERSION_NUMBER);
  CHECK(strcmp(corvane_version(), expected) == 0, "version %s, number %u", corvane_version(),
        number);
}

int main(void) {
  /* A C program starts in the "C" locale, so flags 0 also writes "." until setlocale is called
     below. The single call and the formatter are checked before the row checks that build on them. */
  check_goldens(0, ".");
  check_goldens(CORVANE_POINT, ".");
  check_rejections();
  check_compute_many();
  check_format();
  check_format_row(CORVANE_POINT);
  check_format_row(0);
  check_result_table();
  check_version();
  /* A comma locale: flags 0 follows it, CORVANE_POINT does not. */
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8") != NULL) {
    check_goldens(0, ",");
    check_goldens(CORVANE_POINT, ".");
    check_format_row(0);
    check_format_row(CORVANE_POINT);
    setlocale(LC_NUMERIC, "C");
  } else {
    printf("de_DE.UTF-8 is not installed: the comma locale is not checked\n");
  }
  /* The count decides the exit code, which is what a test runner sees; any failure gives 1. */
  if (failures) {
    fprintf(stderr, "%d failures\n", failures);
    return 1;
  }
  printf("C interface: all checks passed\n");
  return 0;
}
