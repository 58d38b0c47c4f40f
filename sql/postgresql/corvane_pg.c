/* SPDX-License-Identifier: MIT */
/* corvane_pg.c - the PostgreSQL extension corvane: the library's results as SQL functions and
 * the record type corvane_record, over the C interface only. */
#include "postgres.h"

#include <errno.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "access/htup_details.h"
#include "catalog/pg_type.h"
#include "fmgr.h"
#include "funcapi.h"
#include "parser/parse_coerce.h"
#include "utils/builtins.h"
#include "utils/lsyscache.h"

#include "corvane_sql.h"

PG_MODULE_MAGIC;

void _PG_init(void);

void _PG_init(void) {
  if (corvane_version_number() / 10000 != CORVANE_VERSION_NUMBER / 10000) {
    ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                    errmsg("corvane was built for Corvane %s, but libcorvane_c is %s",
                           CORVANE_VERSION_STRING, corvane_version())));
  }
}

/* What one call site keeps across rows: its arguments' types (they are "any"), output
 * functions for those read as text, the last field name and the record type. */
typedef struct call_site {
  Oid types[CORVANE_INPUT_COUNT];
  bool text[CORVANE_INPUT_COUNT]; /* of the string category, or an untyped literal */
  FmgrInfo output[CORVANE_INPUT_COUNT];
  int field;
  int field_length;
  char field_name[64];
  TupleDesc record;
} call_site;

static call_site* site_of(FunctionCallInfo fcinfo) {
  call_site* site = (call_site*)fcinfo->flinfo->fn_extra;
  int i;
  if (site) return site;
  site = (call_site*)MemoryContextAllocZero(fcinfo->flinfo->fn_mcxt, sizeof *site);
  for (i = 0; i < CORVANE_INPUT_COUNT; ++i) {
    const Oid type = get_fn_expr_argtype(fcinfo->flinfo, i);
    Oid output;
    bool varlena;
    if (!OidIsValid(type)) {
      ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                      errmsg("could not determine the type of %s",
                             corvane_input_name((enum corvane_input)i))));
    }
    site->types[i] = getBaseType(type);
    site->text[i] =
        site->types[i] == UNKNOWNOID || TypeCategory(site->types[i]) == TYPCATEGORY_STRING;
    getTypeOutputInfo(type, &output, &varlena);
    fmgr_info_cxt(output, &site->output[i], fcinfo->flinfo->fn_mcxt);
  }
  site->field = -1;
  fcinfo->flinfo->fn_extra = site;
  return site;
}

static void read_integer(corvane_sql_measurement* m, int i, int64 n) {
  if (i == CORVANE_WEIGHT && n >= -(INT64CONST(1) << 53) && n <= (INT64CONST(1) << 53)) {
    m->weight = (double)n;
  } else if (i != CORVANE_WEIGHT && n >= PG_INT32_MIN && n <= PG_INT32_MAX) {
    m->whole[i] = (int32)n;
  } else {
    corvane_sql_set_beyond(m, i, psprintf(INT64_FORMAT, n));
  }
}

/* What a text reads as in a double. */
typedef enum { NO_NUMBER, BEYOND_DOUBLE, A_DOUBLE } number_reading;

/* The whole text as a double: strtod reads "." in the backend, whose LC_NUMERIC is always C
 * (lc_numeric only changes to_char). Beyond a double (1e999, or 1e-400 read as 0) is a number
 * all the same; a subnormal one (5e-324) is a double, though strtod reports its range too. */
static number_reading read_number(const char* text, double* out) {
  char* end;
  size_t length = strlen(text);
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
  errno = 0;
  *out = strtod(text, &end);
  if (end == text || (size_t)(end - text) != length) return NO_NUMBER;
  return errno != ERANGE || (*out != 0 && !isinf(*out)) ? A_DOUBLE : BEYOND_DOUBLE;
}

/* A value from its text: a whole input's decimal exactly, a sex also in the tool's words
 * when it is a text, then any number strtod reads. quoted: a text (the words quote it); a
 * value of any other type that is no number has its type named after it. */
static void read_text(corvane_sql_measurement* m, int i, const char* text, bool quoted,
                      const char* type) {
  double d;
  number_reading reading;
  if (i != CORVANE_WEIGHT && corvane_sql_read_whole_text(m, i, text, strlen(text), quoted)) {
    return;
  }
  reading = read_number(text, &d);
  if (reading == A_DOUBLE) {
    corvane_sql_read_double(m, i, d, text, quoted);
  } else if (reading == BEYOND_DOUBLE) {
    corvane_sql_set_beyond(m, i, text);
  } else {
    corvane_sql_set_unreadable(m, i, type ? psprintf("%s::%s", text, type) : text, quoted);
  }
}

/* Any numeric type as it is; any other type from its text, as numeric values are. */
static void read_inputs(FunctionCallInfo fcinfo, call_site* site, corvane_sql_measurement* m) {
  int i;
  memset(m, 0, sizeof *m);
  for (i = 0; i < CORVANE_INPUT_COUNT; ++i) {
    const Datum value = PG_GETARG_DATUM(i);
    switch (site->types[i]) {
      case INT2OID:
        read_integer(m, i, DatumGetInt16(value));
        break;
      case INT4OID:
        read_integer(m, i, DatumGetInt32(value));
        break;
      case INT8OID:
        read_integer(m, i, DatumGetInt64(value));
        break;
      case FLOAT8OID:
        corvane_sql_read_double(m, i, DatumGetFloat8(value), NULL, false);
        break;
      case FLOAT4OID:
        corvane_sql_read_double(m, i, (double)DatumGetFloat4(value),
                                OutputFunctionCall(&site->output[i], value), false);
        break;
      case NUMERICOID:
        read_text(m, i, OutputFunctionCall(&site->output[i], value), false, NULL);
        break;
      default:
        /* A text (text, varchar, char, name, citext, an untyped literal) is a value as
         * written; any other type is named with its text. */
        read_text(m, i, OutputFunctionCall(&site->output[i], value), site->text[i],
                  site->text[i] ? NULL : format_type_be(site->types[i]));
        break;
    }
  }
}

/* The last record computed in this process: the columns of (corvane(...)).* are one call
 * each, on the same inputs. A backend runs one query at a time, on one thread. */
static struct {
  bool valid;
  uint64 weight;
  int32 whole[CORVANE_INPUT_COUNT];
  unsigned status;
  corvane_record record;
} last;

static unsigned compute(const corvane_sql_measurement* m, const corvane_record** record) {
  uint64 weight;
  if (m->beyond) return corvane_sql_compute(m, NULL);
  memcpy(&weight, &m->weight, sizeof weight);
  if (!last.valid || last.weight != weight ||
      memcmp(last.whole, m->whole, sizeof last.whole) != 0) {
    last.valid = false;
    last.status = corvane_sql_compute(m, &last.record);
    last.weight = weight;
    memcpy(last.whole, m->whole, sizeof last.whole);
    last.valid = true;
  }
  *record = &last.record;
  return last.status;
}

static int field_of(FunctionCallInfo fcinfo, call_site* site) {
  text* name = PG_GETARG_TEXT_PP(5);
  const char* bytes = VARDATA_ANY(name);
  const int length = (int)VARSIZE_ANY_EXHDR(name);
  int field;
  if (site->field >= 0 && length == site->field_length &&
      memcmp(bytes, site->field_name, (size_t)length) == 0) {
    return site->field;
  }
  field = corvane_sql_field(bytes, (size_t)length);
  if (field < 0) {
    char names[512];
    corvane_sql_field_names(names, sizeof names);
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("unknown field \"%s\"", text_to_cstring(name)),
                    errdetail("The fields are %s.", names)));
  }
  if (length < (int)sizeof site->field_name) {
    memcpy(site->field_name, bytes, (size_t)length);
    site->field_length = length;
    site->field = field;
  }
  return field;
}

PG_FUNCTION_INFO_V1(pg_corvane_text);
Datum pg_corvane_text(PG_FUNCTION_ARGS) {
  call_site* site = site_of(fcinfo);
  const int field = field_of(fcinfo, site);
  corvane_sql_measurement m;
  const corvane_record* record;
  read_inputs(fcinfo, site, &m);
  if (compute(&m, &record) != 0) PG_RETURN_NULL();
  PG_RETURN_TEXT_P(cstring_to_text(record->text[field]));
}

PG_FUNCTION_INFO_V1(pg_corvane_value);
Datum pg_corvane_value(PG_FUNCTION_ARGS) {
  call_site* site = site_of(fcinfo);
  const int field = field_of(fcinfo, site);
  corvane_sql_measurement m;
  int32 value;
  read_inputs(fcinfo, site, &m);
  if (corvane_sql_value(&m, field, &value) != 0) PG_RETURN_NULL();
  PG_RETURN_FLOAT8(corvane_sql_number(field, value));
}

PG_FUNCTION_INFO_V1(pg_corvane_obesity_level);
Datum pg_corvane_obesity_level(PG_FUNCTION_ARGS) {
  corvane_sql_measurement m;
  int32 level;
  read_inputs(fcinfo, site_of(fcinfo), &m);
  if (corvane_sql_value(&m, CORVANE_RESULT_COUNT, &level) != 0) PG_RETURN_NULL();
  PG_RETURN_INT32(level);
}

PG_FUNCTION_INFO_V1(pg_corvane_json);
Datum pg_corvane_json(PG_FUNCTION_ARGS) {
  corvane_sql_measurement m;
  const corvane_record* record;
  char json[CORVANE_SQL_JSON_SIZE];
  read_inputs(fcinfo, site_of(fcinfo), &m);
  if (compute(&m, &record) != 0) PG_RETURN_NULL();
  corvane_sql_json(record, json, sizeof json);
  PG_RETURN_DATUM(DirectFunctionCall1(jsonb_in, CStringGetDatum(json)));
}

PG_FUNCTION_INFO_V1(pg_corvane_rejection);
Datum pg_corvane_rejection(PG_FUNCTION_ARGS) {
  corvane_sql_measurement m;
  unsigned status;
  size_t length;
  char* sentence;
  read_inputs(fcinfo, site_of(fcinfo), &m);
  status = corvane_sql_compute(&m, NULL);
  if (status == 0) PG_RETURN_NULL();
  length = corvane_sql_rejection(&m, status, NULL, 0);
  sentence = palloc(length + 1);
  corvane_sql_rejection(&m, status, sentence, length + 1);
  PG_RETURN_TEXT_P(cstring_to_text_with_len(sentence, (int)length));
}

/* corvane_record: the sixteen texts in the library's order, then the obesity level. */
PG_FUNCTION_INFO_V1(pg_corvane);
Datum pg_corvane(PG_FUNCTION_ARGS) {
  call_site* site = site_of(fcinfo);
  corvane_sql_measurement m;
  const corvane_record* record;
  Datum values[CORVANE_RESULT_COUNT + 1];
  bool nulls[CORVANE_RESULT_COUNT + 1] = {false};
  int r;
  if (!site->record) {
    TupleDesc type;
    MemoryContext old;
    if (get_call_result_type(fcinfo, NULL, &type) != TYPEFUNC_COMPOSITE ||
        type->natts != CORVANE_RESULT_COUNT + 1) {
      ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                      errmsg("corvane_record does not have the library's %d results and the "
                             "obesity level",
                             CORVANE_RESULT_COUNT)));
    }
    old = MemoryContextSwitchTo(fcinfo->flinfo->fn_mcxt);
    site->record = BlessTupleDesc(CreateTupleDescCopy(type));
    MemoryContextSwitchTo(old);
  }
  read_inputs(fcinfo, site, &m);
  if (compute(&m, &record) != 0) PG_RETURN_NULL();
  for (r = 0; r < CORVANE_RESULT_COUNT; ++r) values[r] = CStringGetTextDatum(record->text[r]);
  values[CORVANE_RESULT_COUNT] = Int32GetDatum(record->obesity_level);
  PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(site->record, values, nulls)));
}

PG_FUNCTION_INFO_V1(pg_corvane_version);
Datum pg_corvane_version(PG_FUNCTION_ARGS) {
  (void)fcinfo;
  PG_RETURN_TEXT_P(cstring_to_text(corvane_version()));
}
