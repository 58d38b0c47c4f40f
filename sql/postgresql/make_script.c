/* SPDX-License-Identifier: MIT */
/* make_script.c - writes the extension's SQL script from its template, with the columns of
 * corvane_record and their comments taken from the C interface's table of results. */
#include <stdio.h>
#include <string.h>

#include "corvane_c.h"

/* A SQL string literal's body: quotes doubled. */
static void literal(FILE* out, const char* text) {
  for (; *text; ++text) {
    if (*text == '\'') fputc('\'', out);
    fputc(*text, out);
  }
}

int main(int argc, char** argv) {
  char line[1024];
  FILE *in, *out;
  int r;
  if (argc != 3) {
    fprintf(stderr, "usage: %s TEMPLATE SCRIPT\n", argv[0]);
    return 2;
  }
  in = fopen(argv[1], "r");
  out = fopen(argv[2], "w");
  if (!in || !out) {
    perror(!in ? argv[1] : argv[2]);
    return 1;
  }
  while (fgets(line, sizeof line, in)) {
    if (strcmp(line, "-- corvane: record columns\n") == 0) {
      for (r = 0; r < CORVANE_RESULT_COUNT; ++r) {
        fprintf(out, "  \"%s\" text,\n", corvane_result_name((enum corvane_result)r));
      }
      /* The C++ record's name for the level, as the tool's outputs have it. */
      fputs("  \"obesityLevel\" integer\n", out);
    } else if (strcmp(line, "-- corvane: record comments\n") == 0) {
      for (r = 0; r < CORVANE_RESULT_COUNT; ++r) {
        const enum corvane_result result = (enum corvane_result)r;
        fprintf(out, "COMMENT ON COLUMN corvane_record.\"%s\" IS '", corvane_result_name(result));
        literal(out, corvane_result_title(result));
        if (*corvane_result_unit(result)) {
          fputs(", ", out);
          literal(out, corvane_result_unit(result));
        }
        fputs("';\n", out);
      }
      fputs("COMMENT ON COLUMN corvane_record.\"obesityLevel\" IS 'Obesity level';\n",
            out);
    } else {
      fputs(line, out);
    }
  }
  if (ferror(in) || fclose(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  fclose(in);
  return 0;
}
