-- SPDX-License-Identifier: MIT
-- Every function of the extension is immutable, strict and parallel safe.
SELECT p.proname, pg_get_function_identity_arguments(p.oid) AS arguments,
       p.provolatile, p.proisstrict, p.proparallel, pg_get_function_result(p.oid) AS result
FROM pg_proc p JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid
JOIN pg_extension e ON d.refobjid = e.oid AND e.extname = 'corvane'
ORDER BY p.proname;

SELECT attname, format_type(atttypid, atttypmod) AS type,
       col_description('corvane_record'::regclass, attnum) AS description
FROM pg_attribute WHERE attrelid = 'corvane_record'::regclass AND attnum > 0 ORDER BY attnum;
