-- SPDX-License-Identifier: MIT
-- Arguments of every numeric type and width, values their parameters cannot hold, other
-- types, NULLs and unknown fields: rejections and errors, never a crash.
SELECT corvane_text(70::smallint, 175::smallint, 30::smallint, 500::smallint, 1::smallint,
                    'bmi') AS smallints,
       corvane_text(70::bigint, 175::bigint, 30::bigint, 500::bigint, 1::bigint,
                    'bmi') AS bigints,
       corvane_text(70.0, 175.000, 30.0, 500.0, 1.0, 'bmi') AS numerics,
       corvane_text(70::real, 175::real, 30::real, 500::real, 1::real, 'bmi') AS reals,
       corvane_text('70', '175', '30', '500', '1', 'bmi') AS literals;

CREATE DOMAIN kg AS numeric CHECK (VALUE > 0);
SELECT corvane_text(70.5::kg, 175, 30, 500, 1, 'fatPercent') AS domain_weight;

-- Each row: how an argument arrives, and the library's sentence for it.
SELECT given, corvane_rejection(w, h, a, d, s) AS rejection,
       corvane_text(w, h, a, d, s, 'bmi') AS bmi,
       corvane_value(w, h, a, d, s, 'bmi') AS bmi_value,
       corvane_obesity_level(w, h, a, d, s) AS level,
       corvane_json(w, h, a, d, s) AS json,
       corvane(w, h, a, d, s) IS NULL AS no_record
FROM (VALUES
  ('a fractional height',       70::numeric, 175.5::numeric, 30::numeric, 500::numeric, 1::numeric),
  ('a height beyond 32 bits',   70, 99999999999, 30, 500, 1),
  ('a huge sex',                70, 175, 30, 500, 99999999999999999999999),
  ('an adc of 5e9',             70, 175, 30, 5e9, 1),
  ('NaN weight',                'NaN', 175, 30, 500, 1),
  ('infinite weight',           'Infinity', 175, 30, 500, 1),
  ('a negative age',            70, 175, -30, 500, 1),
  ('a zero weight',             0, 175, 30, 500, 1),
  ('all five out of range',     -1, 0, 0, 1001, 3)
) AS cases(given, w, h, a, d, s);

SELECT corvane_rejection(70, 175.5::float8, 30.25::real, 500, 1) AS floats,
       corvane_rejection(9007199254740993, 175, 30, 500, 1) AS weight_beyond_2_53,
       corvane_rejection(1e400, 175, 30, 500, 1) IS NOT NULL AS weight_beyond_a_double,
       corvane_rejection(70, 175, -2147483649, 500, 1) AS age_below_32_bits,
       corvane_rejection('heavy', 'tall', 30, 500, true) AS other_types,
       corvane_rejection(70, 175, 30, 500, '1'::text) AS sex_as_text;

-- NULL in, NULL out (the functions are strict).
SELECT corvane_text(NULL, 175, 30, 500, 1, 'bmi') IS NULL AS text_null,
       corvane_value(70, NULL, 30, 500, 1, 'bmi') IS NULL AS value_null,
       corvane_text(70, 175, 30, 500, 1, NULL) IS NULL AS field_null,
       corvane_obesity_level(70, 175, NULL::int, 500, 1) IS NULL AS level_null,
       corvane_json(70, 175, 30, NULL, 1) IS NULL AS json_null,
       corvane_rejection(70, 175, 30, 500, NULL) IS NULL AS rejection_null,
       corvane(NULL, 175, 30, 500, 1) IS NULL AS record_null;

-- Errors: an unknown field, names are case-sensitive, the level is a function of its own.
SELECT corvane_text(70, 175, 30, 500, 1, 'fat');
SELECT corvane_value(70, 175, 30, 500, 1, 'FatPercent');
SELECT corvane_text(70, 175, 30, 500, 1, 'obesityLevel');
SELECT corvane_text(70, 175, 30, 500, 'bmi');
-- The server is still there.
SELECT corvane_text(70, 175, 30, 500, 1, 'fatPercent') AS after_errors;
DROP DOMAIN kg;
