/* SPDX-License-Identifier: MIT */
/* corvane_sqlite.c - the SQLite loadable extension mod_corvane: the library's results as SQL
 * functions, over the C interface only (no C++ runtime is loaded with it). */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <stdlib.h>
#include <string.h>

#include "corvane_sql.h"

#if defined(_WIN32)
#define CORVANE_SQLITE_ENTRY __declspec(dllexport)
#else
#define CORVANE_SQLITE_ENTRY __attribute__((visibility("default")))
#endif

/* An integer: exact in the weight up to 2^53, a whole input when 32 bits hold it. */
static void read_integer(corvane_sql_measurement* m, int i, sqlite3_value* v) {
  const sqlite3_int64 n = sqlite3_value_int64(v);
  if (i == CORVANE_WEIGHT) {
    if (n >= -9007199254740992LL && n <= 9007199254740992LL) {
      m->weight = (double)n;
    } else {
      corvane_sql_set_beyond(m, i, (const char*)sqlite3_value_text(v));
    }
  } else if (n >= INT32_MIN && n <= INT32_MAX) {
    m->whole[i] = (int32_t)n;
  } else {
    corvane_sql_set_beyond(m, i, (const char*)sqlite3_value_text(v));
  }
}

/* Reads argv[0..4]; 0 when one of them is NULL. Texts are read as SQLite reads numbers (no
 * locale), a whole input's decimal text exactly ("175.000" is 175, "175.5" a fraction), a
 * sex also in the tool's words; any other text is no value of its kind, rejected as given. */
static int read_inputs(sqlite3_value** argv, corvane_sql_measurement* m) {
  int i;
  memset(m, 0, sizeof *m);
  for (i = 0; i < CORVANE_INPUT_COUNT; ++i) {
    sqlite3_value* v = argv[i];
    int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return 0;
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
      const char* text = (const char*)sqlite3_value_text(v);
      if (i != CORVANE_WEIGHT && text &&
          corvane_sql_read_whole_text(m, i, text, (size_t)sqlite3_value_bytes(v), 1)) {
        continue;
      }
      /* Converts the value in place when its text is a number; earlier text pointers of this
       * value are not used after it. */
      type = sqlite3_value_numeric_type(v);
      if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        corvane_sql_set_unreadable(m, i, (const char*)sqlite3_value_text(v), 1);
        continue;
      }
    }
    if (type == SQLITE_INTEGER) {
      read_integer(m, i, v);
    } else {
      corvane_sql_read_double(m, i, sqlite3_value_double(v), NULL, 0);
    }
  }
  return 1;
}

/* The result named by argv[5], cached while the argument is constant; -1 after reporting an
 * unknown name, -2 for a NULL one. */
static int read_field(sqlite3_context* context, sqlite3_value** argv) {
  const int* cached = (const int*)sqlite3_get_auxdata(context, 5);
  const char* name;
  int field, *saved;
  if (cached) return *cached;
  if (sqlite3_value_type(argv[5]) == SQLITE_NULL) return -2;
  name = (const char*)sqlite3_value_text(argv[5]);
  field = name ? corvane_sql_field(name, (size_t)sqlite3_value_bytes(argv[5])) : -1;
  if (field < 0) {
    char names[512];
    char* message;
    corvane_sql_field_names(names, sizeof names);
    message = sqlite3_mprintf("%s: unknown field '%s'; the fields are %s",
                              (const char*)sqlite3_user_data(context), name ? name : "", names);
    sqlite3_result_error(context, message ? message : "unknown field", -1);
    sqlite3_free(message);
    return -1;
  }
  saved = (int*)sqlite3_malloc(sizeof *saved);
  if (saved) {
    *saved = field;
    sqlite3_set_auxdata(context, 5, saved, sqlite3_free);
  }
  return field;
}

static void text_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  corvane_sql_measurement in;
  corvane_record record;
  int field;
  (void)argc;
  /* NULL in, NULL out, before the field is judged: as a strict function does. */
  if (!read_inputs(argv, &in) || (field = read_field(context, argv)) < 0) return;
  if (corvane_sql_compute(&in, &record) != 0) return;
  sqlite3_result_text(context, record.text[field], -1, SQLITE_TRANSIENT);
}

static void value_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  corvane_sql_measurement in;
  int32_t value;
  int field;
  (void)argc;
  if (!read_inputs(argv, &in) || (field = read_field(context, argv)) < 0) return;
  if (corvane_sql_value(&in, field, &value) != 0) return;
  sqlite3_result_double(context, corvane_sql_number(field, value));
}

static void obesity_level_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  corvane_sql_measurement in;
  int32_t level;
  (void)argc;
  if (!read_inputs(argv, &in)) return;
  if (corvane_sql_value(&in, CORVANE_RESULT_COUNT, &level) != 0) return;
  sqlite3_result_int(context, level);
}

static void json_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  corvane_sql_measurement in;
  corvane_record record;
  char json[CORVANE_SQL_JSON_SIZE];
  (void)argc;
  if (!read_inputs(argv, &in)) return;
  if (corvane_sql_compute(&in, &record) != 0) return;
  corvane_sql_json(&record, json, sizeof json);
  sqlite3_result_text(context, json, -1, SQLITE_TRANSIENT);
}

static void rejection_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  corvane_sql_measurement in;
  unsigned status;
  size_t length;
  char* sentence;
  (void)argc;
  if (!read_inputs(argv, &in)) return;
  status = corvane_sql_compute(&in, NULL);
  if (status == 0) return;
  /* A text given as an input may be long: the sentence is as long as it needs. */
  length = corvane_sql_rejection(&in, status, NULL, 0);
  sentence = (char*)sqlite3_malloc64(length + 1);
  if (!sentence) {
    sqlite3_result_error_nomem(context);
    return;
  }
  corvane_sql_rejection(&in, status, sentence, length + 1);
  sqlite3_result_text(context, sentence, (int)length, sqlite3_free);
}

static void version_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  (void)argc;
  (void)argv;
  sqlite3_result_text(context, corvane_version(), -1, SQLITE_STATIC);
}

/* The entry point SQLite derives from the file name mod_corvane. */
CORVANE_SQLITE_ENTRY int sqlite3_modcorvane_init(sqlite3* db, char** error,
                                                 const sqlite3_api_routines* api) {
  /* Deterministic: usable in indexes and generated columns; innocuous: also in a schema
   * that is not trusted, since the functions have no side effects. */
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  static const struct {
    const char* name;
    int arguments;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
  } functions[] = {
      {"corvane_text", 6, text_function},
      {"corvane_value", 6, value_function},
      {"corvane_obesity_level", 5, obesity_level_function},
      {"corvane_json", 5, json_function},
      {"corvane_rejection", 5, rejection_function},
      {"corvane_version", 0, version_function},
  };
  size_t i;
  SQLITE_EXTENSION_INIT2(api);
  if (corvane_version_number() / 10000 != CORVANE_VERSION_NUMBER / 10000) {
    *error = sqlite3_mprintf("mod_corvane: built for Corvane %s, loaded libcorvane_c %s",
                             CORVANE_VERSION_STRING, corvane_version());
    return SQLITE_ERROR;
  }
  for (i = 0; i < sizeof functions / sizeof functions[0]; ++i) {
    const int rc = sqlite3_create_function_v2(db, functions[i].name, functions[i].arguments, flags,
                                              (void*)functions[i].name, functions[i].function,
                                              NULL, NULL, NULL);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}
