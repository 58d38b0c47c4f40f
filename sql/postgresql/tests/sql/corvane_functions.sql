-- SPDX-License-Identifier: MIT
-- The functions on a few measurements: texts, values, the level, the record and its JSON.
CREATE TABLE m (id int PRIMARY KEY, weight float8, height int, age int, adc int, sex int);
INSERT INTO m VALUES (1, 70, 175, 30, 500, 1), (2, 70.5, 175, 3, 500, 2),
                     (3, 0.1, 1, 120, 1, 2), (4, 220, 270, 18, 1000, 1),
                     (5, 0, 175, 30, 500, 3);

SELECT id, corvane_text(weight, height, age, adc, sex, 'fatPercent') AS fat,
       corvane_value(weight, height, age, adc, sex, 'fatPercent') AS fat_value,
       corvane_text(weight, height, age, adc, sex, 'bmr') AS bmr,
       corvane_value(weight, height, age, adc, sex, 'bmr') AS bmr_value,
       corvane_obesity_level(weight, height, age, adc, sex) AS level
FROM m ORDER BY id;

-- One column per result, named as in the C interface's table.
SELECT m.id, (corvane(m.weight, m.height, m.age, m.adc, m.sex)).* FROM m ORDER BY m.id;
SELECT m.id, r."weightDifference", r."obesityLevel"
FROM m, LATERAL corvane(m.weight, m.height, m.age, m.adc, m.sex) r ORDER BY m.id;

SELECT id, corvane_json(weight, height, age, adc, sex) FROM m ORDER BY id;
SELECT corvane_json(70, 175, 30, 500, 1) ->> 'fatPercent' AS fat,
       jsonb_typeof(corvane_json(70, 175, 30, 500, 1) -> 'weight') AS weight_type;

SELECT id, corvane_rejection(weight, height, age, adc, sex) FROM m ORDER BY id;

-- Usable in an index and a generated column, since every function is immutable.
ALTER TABLE m ADD COLUMN fat text
  GENERATED ALWAYS AS (corvane_text(weight, height, age, adc, sex, 'fatPercent')) STORED;
CREATE INDEX m_fat ON m (corvane_value(weight, height, age, adc, sex, 'fatPercent'));
SELECT id, fat FROM m ORDER BY id;
SET enable_seqscan = off;
EXPLAIN (COSTS OFF)
SELECT id FROM m WHERE corvane_value(weight, height, age, adc, sex, 'fatPercent') > 20
ORDER BY id;
SELECT id FROM m WHERE corvane_value(weight, height, age, adc, sex, 'fatPercent') > 20
ORDER BY id;
RESET enable_seqscan;

SELECT corvane_version() = extversion AS same_version FROM pg_extension
WHERE extname = 'corvane';
DROP TABLE m;
