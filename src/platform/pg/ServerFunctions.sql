-- The server's functions on PostgreSQL: Oracle's built-in functions and
-- semantics as the translated statements call them (ora_...), in the schema
-- korva_server, and the KORVA packages in their schemas. Errors are raised
-- as SQLSTATE KO000 with the Oracle error number as the message and its
-- arguments in the detail, so that the client words them as the embedded
-- server does. Session state lives in the session's own settings (korva.*).

CREATE OR REPLACE FUNCTION korva_server.ora_raise(code integer, VARIADIC args text[] DEFAULT '{}')
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'KO000', MESSAGE = code::text, DETAIL = array_to_string(args, chr(31));
END $$;

-- NLS settings of the session (KORVA.SET_NLS_PARAMETERS sets them).
CREATE OR REPLACE FUNCTION korva_server.nls_date_format() RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('korva.nls_date_format', true), ''), 'DD/MM/YYYY') $$;
CREATE OR REPLACE FUNCTION korva_server.nls_decimal() RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('korva.nls_decimal', true), ''), '.') $$;
CREATE OR REPLACE FUNCTION korva_server.nls_group() RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('korva.nls_group', true), ''), ',') $$;

-- A date beyond Oracle's range is refused.
CREATE OR REPLACE FUNCTION korva_server.checked_date(v timestamp) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF v IS NOT NULL AND (v >= '10000-01-01' OR v < '4713-01-01 BC') THEN PERFORM korva_server.ora_raise(1841); END IF;
  RETURN v;
END $$;

-- ---- conversions ----
-- Oracle's text of a number: no trailing zeros, ".5" for 0.5.
CREATE OR REPLACE FUNCTION korva_server.ora_to_char(v numeric) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT replace(regexp_replace(trim_scale(v)::text, '^(-?)0\.', '\1.'), '.', korva_server.nls_decimal()) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_to_char(v timestamp) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT nullif(to_char(v, korva_server.nls_date_format()), '') $$;
CREATE OR REPLACE FUNCTION korva_server.ora_to_char(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION korva_server.ora_to_char(v timestamp, fmt text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT nullif(to_char(v, fmt), '') $$;
CREATE OR REPLACE FUNCTION korva_server.ora_to_char(v numeric, fmt text) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE r text;
BEGIN
  IF v IS NULL OR fmt IS NULL THEN RETURN NULL; END IF;
  r := to_char(v, fmt);
  -- A number too wide for the format prints as #, one more than the format's length.
  IF position('#' in r) > 0 THEN RETURN repeat('#', length(fmt) + 1); END IF;
  -- D and G are the session's separators.
  IF upper(fmt) ~ '[DG]' AND (korva_server.nls_decimal() <> '.' OR korva_server.nls_group() <> ',') THEN
    r := translate(r, '.,', korva_server.nls_decimal() || korva_server.nls_group());
  END IF;
  RETURN nullif(r, '');
END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_to_char(v text, fmt text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT korva_server.ora_to_char(korva_server.ora_to_number(v), fmt) $$;

CREATE OR REPLACE FUNCTION korva_server.ora_to_number(v text) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE s text := btrim(v); d text := korva_server.nls_decimal();
BEGIN
  IF s IS NULL OR s = '' THEN RETURN NULL; END IF;
  IF d <> '.' THEN
    IF position('.' in s) > 0 THEN PERFORM korva_server.ora_raise(1722); END IF;
    s := replace(s, d, '.');
  END IF;
  IF s !~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$' THEN PERFORM korva_server.ora_raise(1722); END IF;
  RETURN s::numeric;
END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_to_number(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION korva_server.ora_to_number(v text, fmt text) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE s text := v; f text := upper(fmt);
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  -- A format only tells which characters may appear: group separators it allows go.
  IF position('G' in f) > 0 THEN s := replace(s, korva_server.nls_group(), ''); END IF;
  IF position(',' in f) > 0 THEN s := replace(s, ',', ''); END IF;
  IF position('.' in f) > 0 AND korva_server.nls_decimal() <> '.' THEN
    IF btrim(s) !~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)$' THEN PERFORM korva_server.ora_raise(1722); END IF;
    RETURN btrim(s)::numeric;
  END IF;
  RETURN korva_server.ora_to_number(s);
END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_to_number(v numeric, fmt text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;

CREATE OR REPLACE FUNCTION korva_server.ora_num(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION korva_server.ora_num(v text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT korva_server.ora_to_number(v) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_num(v timestamp) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  PERFORM korva_server.ora_raise(932, 'NUMBER', 'DATE');
END $$;

CREATE OR REPLACE FUNCTION korva_server.ora_to_date(v text, fmt text) RETURNS timestamp(0) LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF v IS NULL OR btrim(v) = '' THEN RETURN NULL; END IF;
  IF btrim(v) !~ '^[0-9]' THEN PERFORM korva_server.ora_raise(1858); END IF;
  RETURN korva_server.checked_date(to_timestamp(btrim(v), fmt)::timestamp);
EXCEPTION
  WHEN datetime_field_overflow THEN PERFORM korva_server.ora_raise(1839);
  WHEN invalid_datetime_format THEN PERFORM korva_server.ora_raise(1858);
END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_to_date(v text) RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
  SELECT korva_server.ora_to_date(v, korva_server.nls_date_format()) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_to_date(v timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT v $$;
CREATE OR REPLACE FUNCTION korva_server.ora_to_date(v timestamp, fmt text) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT v $$;
CREATE OR REPLACE FUNCTION korva_server.ora_date(v timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT v $$;
CREATE OR REPLACE FUNCTION korva_server.ora_date(v text) RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
  SELECT korva_server.ora_to_date(v) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_date(v numeric) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  PERFORM korva_server.ora_raise(932, 'DATE', 'NUMBER');
END $$;

-- ---- TRUNC and ROUND ----
CREATE OR REPLACE FUNCTION korva_server.digits(n numeric) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT greatest(-400, least(400, trunc(n)))::integer $$;
CREATE OR REPLACE FUNCTION korva_server.ora_trunc(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT trunc(v) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_trunc(v numeric, n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN korva_server.digits(n) < -(scale(v) + 1000) THEN 0 ELSE trunc(v, korva_server.digits(n)) END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_trunc(v text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT trunc(korva_server.ora_to_number(v)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_trunc(v timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT date_trunc('day', v) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_trunc(v timestamp, fmt text) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  CASE upper(coalesce(fmt, ''))
    WHEN '', 'DD', 'DDD', 'J' THEN RETURN date_trunc('day', v);
    WHEN 'MM', 'MON', 'MONTH' THEN RETURN date_trunc('month', v);
    WHEN 'YYYY', 'YEAR', 'YY', 'RRRR' THEN RETURN date_trunc('year', v);
    WHEN 'HH', 'HH24' THEN RETURN date_trunc('hour', v);
    WHEN 'MI' THEN RETURN date_trunc('minute', v);
    ELSE PERFORM korva_server.ora_raise(1898);
  END CASE;
END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_round(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT round(v) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_round(v numeric, n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT round(v, korva_server.digits(n)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_round(v text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT round(korva_server.ora_to_number(v)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_round(v timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT date_trunc('day', v + interval '12 hours') $$;

-- ---- arithmetic: day arithmetic on dates, text read as numbers ----
CREATE OR REPLACE FUNCTION korva_server.plus_days(d timestamp, n numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT korva_server.checked_date(d + make_interval(secs => round(n * 86400))) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_add(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT a + b $$;
CREATE OR REPLACE FUNCTION korva_server.ora_add(a timestamp, b numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT korva_server.plus_days(a, b) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_add(a numeric, b timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT korva_server.plus_days(b, a) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_add(a timestamp, b text) RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
  SELECT korva_server.plus_days(a, korva_server.ora_to_number(b)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_add(a text, b timestamp) RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
  SELECT korva_server.plus_days(b, korva_server.ora_to_number(a)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_add(a text, b numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT korva_server.ora_to_number(a) + b $$;
CREATE OR REPLACE FUNCTION korva_server.ora_add(a numeric, b text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT a + korva_server.ora_to_number(b) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_add(a text, b text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT korva_server.ora_to_number(a) + korva_server.ora_to_number(b) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_add(a timestamp, b timestamp) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  PERFORM korva_server.ora_raise(975);
END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_sub(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT a - b $$;
CREATE OR REPLACE FUNCTION korva_server.ora_sub(a timestamp, b numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT korva_server.plus_days(a, -b) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_sub(a timestamp, b text) RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
  SELECT korva_server.plus_days(a, -korva_server.ora_to_number(b)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_sub(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT trim_scale(round(extract(epoch from a - b) / 86400, 12)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_sub(a text, b numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT korva_server.ora_to_number(a) - b $$;
CREATE OR REPLACE FUNCTION korva_server.ora_sub(a numeric, b text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT a - korva_server.ora_to_number(b) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_sub(a text, b text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT korva_server.ora_to_number(a) - korva_server.ora_to_number(b) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_sub(a numeric, b timestamp) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  PERFORM korva_server.ora_raise(932, 'NUMBER', 'DATE');
END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_div(a numeric, b numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  IF b = 0 THEN PERFORM korva_server.ora_raise(1476); END IF;
  RETURN a / b;
END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_abs(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT abs(v) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_abs(v text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT abs(korva_server.ora_to_number(v)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_floor(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT floor(v) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_floor(v text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT floor(korva_server.ora_to_number(v)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_ceil(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT ceil(v) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_ceil(v text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT ceil(korva_server.ora_to_number(v)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_sign(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT sign(v) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_sign(v text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT sign(korva_server.ora_to_number(v)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_mod(m numeric, n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n = 0 THEN m ELSE m - n * trunc(m / n) END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_greatest(VARIADIC v anycompatiblearray) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN array_position(v, NULL) IS NOT NULL THEN NULL ELSE (SELECT max(x) FROM unnest(v) x) END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_least(VARIADIC v anycompatiblearray) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN array_position(v, NULL) IS NOT NULL THEN NULL ELSE (SELECT min(x) FROM unnest(v) x) END $$;

-- ---- dates ----
CREATE OR REPLACE FUNCTION korva_server.ora_add_months(d timestamp, n numeric) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE AS $$
  SELECT korva_server.checked_date(CASE
    WHEN d + interval '1 day' = date_trunc('month', d) + interval '1 month' + (d - date_trunc('day', d))
      THEN date_trunc('month', d) + make_interval(months => trunc(n)::integer + 1) - interval '1 day' + (d - date_trunc('day', d))
    ELSE d + make_interval(months => trunc(n)::integer) END) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_last_day(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT date_trunc('month', d) + interval '1 month' - interval '1 day' + (d - date_trunc('day', d)) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_months_between(a timestamp, b timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT (extract(year from a) - extract(year from b)) * 12 + extract(month from a) - extract(month from b)
    + CASE WHEN extract(day from a) = extract(day from b)
             OR (a::date = (date_trunc('month', a) + interval '1 month - 1 day')::date
                 AND b::date = (date_trunc('month', b) + interval '1 month - 1 day')::date) THEN 0
           ELSE (extract(day from a) - extract(day from b)) / 31.0 END $$;

-- ---- text: an empty result is NULL ----
CREATE OR REPLACE FUNCTION korva_server.ora_upper(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(upper(v), '') $$;
CREATE OR REPLACE FUNCTION korva_server.ora_lower(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(lower(v), '') $$;
CREATE OR REPLACE FUNCTION korva_server.ora_initcap(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(initcap(v), '') $$;
CREATE OR REPLACE FUNCTION korva_server.ora_length(v text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(length(v), 0) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_length(v numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT length(korva_server.ora_to_char(v)) $$;
CREATE OR REPLACE FUNCTION korva_server.substr_start(s text, p numeric) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN q = 0 THEN 1 WHEN q < 0 THEN length(s) + q + 1 ELSE q END
  FROM (SELECT trunc(greatest(-1e12, least(1e12, p)))::bigint AS q) x $$;
CREATE OR REPLACE FUNCTION korva_server.ora_substr(s text, p numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN q BETWEEN 1 AND length(s) THEN nullif(substr(s, q::integer), '') END
  FROM (SELECT korva_server.substr_start(s, p) AS q) x $$;
CREATE OR REPLACE FUNCTION korva_server.ora_substr(s text, p numeric, n numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN q BETWEEN 1 AND length(s) AND n >= 1
              THEN nullif(substr(s, q::integer, least(trunc(n), 1e9)::integer), '') END
  FROM (SELECT korva_server.substr_start(s, p) AS q) x $$;
CREATE OR REPLACE FUNCTION korva_server.ora_substr(s numeric, p numeric) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT korva_server.ora_substr(korva_server.ora_to_char(s), p) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_substr(s numeric, p numeric, n numeric) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT korva_server.ora_substr(korva_server.ora_to_char(s), p, n) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_instr(s text, sub text, p numeric DEFAULT 1, occ numeric DEFAULT 1)
RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE pos bigint; n bigint; found bigint := 0; i bigint;
BEGIN
  IF s IS NULL OR sub IS NULL OR p IS NULL OR occ IS NULL THEN RETURN NULL; END IF;
  pos := trunc(greatest(-1e12, least(1e12, p)));
  n := trunc(greatest(-1e12, least(1e12, occ)));
  IF pos = 0 OR n < 1 THEN RETURN 0; END IF;
  IF pos > 0 THEN
    i := pos;
    WHILE n > 0 AND i <= length(s) LOOP
      found := strpos(substr(s, i::integer), sub);
      IF found = 0 THEN RETURN 0; END IF;
      found := found + i - 1;
      i := found + 1;
      n := n - 1;
    END LOOP;
    RETURN CASE WHEN n = 0 THEN found ELSE 0 END;
  END IF;
  i := length(s) + pos + 1;
  WHILE n > 0 LOOP
    IF i < 1 THEN RETURN 0; END IF;
    found := 0;
    WHILE i >= 1 LOOP
      IF substr(s, i::integer, length(sub)) = sub THEN found := i; EXIT; END IF;
      i := i - 1;
    END LOOP;
    IF found = 0 THEN RETURN 0; END IF;
    i := found - 1;
    n := n - 1;
  END LOOP;
  RETURN found;
END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_replace(s text, f text, t text DEFAULT NULL) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN f IS NULL OR f = '' THEN s ELSE nullif(replace(s, f, coalesce(t, '')), '') END $$;
CREATE OR REPLACE FUNCTION korva_server.ora_trim(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(btrim(v, ' '), '') $$;
CREATE OR REPLACE FUNCTION korva_server.ora_ltrim(v text, chars text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(ltrim(v, chars), '') $$;
CREATE OR REPLACE FUNCTION korva_server.ora_rtrim(v text, chars text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(rtrim(v, chars), '') $$;
CREATE OR REPLACE FUNCTION korva_server.ora_lpad(s text, n numeric, fill text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(lpad(s, trunc(greatest(0, least(32767, n)))::integer, fill), '') $$;
CREATE OR REPLACE FUNCTION korva_server.ora_rpad(s text, n numeric, fill text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(rpad(s, trunc(greatest(0, least(32767, n)))::integer, fill), '') $$;
CREATE OR REPLACE FUNCTION korva_server.ora_lpad(s numeric, n numeric, fill text DEFAULT ' ') RETURNS text
LANGUAGE sql STABLE AS $$ SELECT korva_server.ora_lpad(korva_server.ora_to_char(s), n, fill) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_rpad(s numeric, n numeric, fill text DEFAULT ' ') RETURNS text
LANGUAGE sql STABLE AS $$ SELECT korva_server.ora_rpad(korva_server.ora_to_char(s), n, fill) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_concat(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(coalesce(a, '') || coalesce(b, ''), '') $$;

-- ---- the session ----
-- The server's clock: its own time plus the clock offset setting, to the second.
CREATE OR REPLACE FUNCTION korva_server.ora_sysdate() RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
  SELECT date_trunc('second', localtimestamp
         + make_interval(secs => korva_server.clock_offset_seconds())) $$;
CREATE OR REPLACE FUNCTION korva_server.ora_user() RETURNS text LANGUAGE sql STABLE AS $$ SELECT upper(session_user) $$;

-- ---- the packages ----
CREATE OR REPLACE FUNCTION korva.pkg_korva__set_empresa(p numeric) RETURNS void LANGUAGE sql AS $$
  SELECT set_config('korva.empresa', coalesce(p::text, ''), false); $$;
CREATE OR REPLACE FUNCTION korva.pkg_korva__get_empresa() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('korva.empresa', true), '')::numeric $$;
-- The suite's Brazilian session formats.
CREATE OR REPLACE FUNCTION korva.set_nls_parameters() RETURNS void LANGUAGE sql AS $$
  SELECT set_config('korva.nls_date_format', 'DD/MM/YYYY', false), set_config('korva.nls_decimal', ',', false),
         set_config('korva.nls_group', '.', false); $$;
CREATE OR REPLACE FUNCTION korva.pkg_erro__mensagem_erro(t text) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE code integer := substring(t from 'ORA-([0-9]{5})')::integer; m text;
BEGIN
  IF t IS NULL THEN RETURN NULL; END IF;
  IF code BETWEEN 20000 AND 20999 THEN
    RETURN nullif(btrim(substring(t from 'ORA-20[0-9]{3}: ?([^
]*)')), '');
  END IF;
  SELECT message INTO m FROM korva_server.error_messages WHERE error = code;
  RETURN coalesce(m, t);
END $$;
-- The on-line accounting writes its findings into
-- KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO as it posts; the server keeps no
-- further state.
CREATE OR REPLACE FUNCTION korva_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
LANGUAGE sql AS $$ SELECT $$;
CREATE OR REPLACE FUNCTION korva_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
LANGUAGE sql AS $$ SELECT $$;
-- The traceability functions run once for each row of the report: each is one
-- expression, without FROM, and no stricter than what it calls (to_char of a
-- timestamp is STABLE), so that the planner inlines it into the statement
-- instead of calling it row by row.
CREATE OR REPLACE FUNCTION korva_server.zero_padded(n numeric, width integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT lpad(coalesce(trunc(n), 0)::bigint::text, greatest(width, length(coalesce(trunc(n), 0)::bigint::text)), '0') $$;
-- Traceability code of a box: company (3 digits), plant (SIF, 4 digits) and
-- slaughter date (DDMMYY), as "EEE-SSSS-DDMMYY".
CREATE OR REPLACE FUNCTION korva_pcp.pkg_parametros__formata_cod_rastreabilidade(empresa numeric, sif numeric,
  abate timestamp) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN abate IS NOT NULL THEN korva_server.zero_padded(empresa, 3) || '-'
              || korva_server.zero_padded(sif, 4) || '-' || to_char(abate, 'DDMMYY') END $$;
-- A stored traceability text in the same layout: blanks dropped, upper case,
-- the company prefix added when the text lacks it.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_parametros__reformata_cod_rastreabilidade(empresa numeric, t text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN t IS NULL THEN NULL
              WHEN starts_with(replace(upper(t), ' ', ''), korva_server.zero_padded(empresa, 3) || '-')
              THEN replace(upper(t), ' ', '')
              ELSE korva_server.zero_padded(empresa, 3) || '-' || replace(upper(t), ' ', '') END $$;
