-- Who reads what on a shared server, enforced by the server itself.
--
-- korva_user is a role without login that holds every right the module's
-- statements need (USAGE on the schemas, SELECT on the tables, the
-- functions). The logins granted companies (korva-host grant-company) are its
-- members without inheriting its rights, so their own login holds none of
-- them; SET ROLE korva_user gives the rights, and the rows stay hidden until
-- korva_server.enable_role has checked the role password on the server: it
-- then leaves a token in the session, a temporary table owned by the schema
-- owner, which no login can create, and which ends with the session.
-- Every KORVA table has row security, forced on its owner too: a row that
-- belongs to a company (directly, or through the row it hangs from) is seen
-- only by the sessions holding the token whose login was granted that
-- company; the other rows only by sessions holding the token.
-- The password hash lives in korva_server.settings, which only its owner reads.

DO $$
DECLARE r record;
BEGIN
  SELECT rolcanlogin, rolsuper, rolbypassrls INTO r FROM pg_catalog.pg_roles WHERE rolname = 'korva_user';
  IF NOT FOUND THEN
    CREATE ROLE korva_user NOLOGIN NOINHERIT;
  ELSIF r.rolcanlogin OR r.rolsuper OR r.rolbypassrls THEN
    RAISE EXCEPTION 'the role korva_user exists and may log in or pass row security: it cannot be the module''s role';
  END IF;
END $$;

CREATE TABLE IF NOT EXISTS korva_server.company_grants (
  login name NOT NULL, codigo_empresa numeric(4) NOT NULL, PRIMARY KEY (login, codigo_empresa));
REVOKE ALL ON korva_server.company_grants, korva_server.settings FROM PUBLIC;

-- The session's token: true once enable_role accepted the password in this session.
CREATE OR REPLACE FUNCTION korva_server.role_enabled() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_class c
                  WHERE c.relname = 'korva_role_token' AND c.relnamespace = pg_catalog.pg_my_temp_schema()
                    AND c.relowner = (SELECT n.nspowner FROM pg_catalog.pg_namespace n WHERE n.nspname = 'korva_server')) $$;

-- The companies of the session's own login, none without the token.
CREATE OR REPLACE FUNCTION korva_server.my_companies() RETURNS numeric[]
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT CASE WHEN korva_server.role_enabled()
              THEN coalesce((SELECT pg_catalog.array_agg(g.codigo_empresa) FROM korva_server.company_grants g
                              WHERE g.login = session_user), '{}')
              ELSE '{}'::numeric[] END $$;

-- SET ROLE KORVA_USER IDENTIFIED BY ...: refused for a login that is no user
-- of the module (ORA-01924) and for a wrong password (ORA-01979), leaving the
-- session as it was; otherwise the token is left in the session. True when the
-- session must then SET ROLE korva_user (false for the owner and superusers,
-- who hold the rights already).
CREATE OR REPLACE FUNCTION korva_server.enable_role(role text, password text) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  stored text;
  trusted boolean;
BEGIN
  IF upper(role) IS DISTINCT FROM 'KORVA_USER' THEN PERFORM korva_server.ora_raise(1919, upper(role)); END IF;
  SELECT r.rolsuper OR r.oid = (SELECT n.nspowner FROM pg_catalog.pg_namespace n WHERE n.nspname = 'korva_server')
    INTO trusted FROM pg_catalog.pg_roles r WHERE r.rolname = session_user;
  IF NOT trusted AND NOT pg_catalog.pg_has_role(session_user, 'korva_user', 'MEMBER') THEN
    PERFORM korva_server.ora_raise(1924, 'KORVA_USER');
  END IF;
  SELECT s.value INTO stored FROM korva_server.settings s WHERE s.key = 'role_password';
  IF stored IS NULL OR password IS NULL OR stored !~ '^[0-9a-f]+\$[0-9a-f]+$'
     OR pg_catalog.sha256(pg_catalog.decode(split_part(stored, '$', 1), 'hex') || pg_catalog.convert_to(password, 'UTF8'))
        <> pg_catalog.decode(split_part(stored, '$', 2), 'hex') THEN
    PERFORM korva_server.ora_raise(1979, 'KORVA_USER');
  END IF;
  IF NOT korva_server.role_enabled() THEN
    IF pg_catalog.to_regclass('pg_temp.korva_role_token') IS NOT NULL THEN
      PERFORM korva_server.ora_raise(1979, 'KORVA_USER'); -- a table of the login's own under the token's name
    END IF;
    CREATE TEMP TABLE korva_role_token ();
    REVOKE ALL ON pg_temp.korva_role_token FROM PUBLIC;
  END IF;
  RETURN NOT trusted;
END $$;

-- The server's clock offset, without handing out the settings table.
CREATE OR REPLACE FUNCTION korva_server.clock_offset_seconds() RETURNS bigint
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT coalesce((SELECT s.value::bigint FROM korva_server.settings s WHERE s.key = 'clock_offset_seconds'), 0) $$;

REVOKE ALL ON FUNCTION korva_server.role_enabled(), korva_server.my_companies() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION korva_server.role_enabled(), korva_server.my_companies() TO korva_user;
-- Any login may ask; the function itself refuses those that are no users of the module.
REVOKE ALL ON FUNCTION korva_server.enable_role(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION korva_server.enable_role(text, text) TO PUBLIC;

GRANT USAGE ON SCHEMA korva_server TO PUBLIC;
GRANT USAGE ON SCHEMA korva, korva_fis, korva_pcp, korva_mat, korva_ven TO korva_user;
GRANT SELECT ON korva_server.dual, korva_server.error_messages TO korva_user;

-- Row security on the KORVA tables that exist: by the company column, through
-- the row a row hangs from, or the token alone.
DO $$
DECLARE
  t record;
  rule text;
BEGIN
  FOR t IN SELECT * FROM (VALUES
      ('korva_fis', 'empresa', 'company', NULL, NULL),
      ('korva', 'empresas_permitidas', 'company', NULL, NULL),
      ('korva_fis', 'inconsistencia_contabilizacao', 'company', NULL, NULL),
      ('korva_mat', 'almoxarifado', 'company', NULL, NULL),
      ('korva_mat', 'camara', 'company', NULL, NULL),
      ('korva_ven', 'ordem_venda', 'company', NULL, NULL),
      ('korva_pcp', 'linha_producao', 'company', NULL, NULL),
      ('korva_pcp', 'tabela_pcp', 'company', NULL, NULL),
      ('korva_pcp', 'item_tabela_pcp', 'company', NULL, NULL),
      ('korva_mat', 'endereco_almoxarifado', 'parent', 'korva_mat.camara', 'ID_CAMARA'),
      ('korva_pcp', 'pallet', 'parent', 'korva_mat.camara', 'ID_CAMARA'),
      ('korva_pcp', 'lote_entrada', 'parent', 'korva_pcp.tabela_pcp', 'ID_TABELA_PCP'),
      ('korva_fis', 'pais', 'shared', NULL, NULL),
      ('korva_ven', 'linha', 'shared', NULL, NULL),
      ('korva_ven', 'produto', 'shared', NULL, NULL),
      ('korva_ven', 'produto_mix', 'shared', NULL, NULL),
      ('korva_ven', 'produto_mix_item', 'shared', NULL, NULL)) AS v(schema, name, kind, parent, key)
  LOOP
    IF pg_catalog.to_regclass(format('%I.%I', t.schema, t.name)) IS NULL THEN CONTINUE; END IF;
    -- A one-time value of the statement (an InitPlan), so that indexes serve the predicate.
    -- A row without a company (or without the row it would hang from) belongs
    -- to none: every session with the token sees it.
    rule := CASE t.kind
      WHEN 'company' THEN '"CODIGO_EMPRESA" = ANY ((SELECT korva_server.my_companies())::numeric[]) '
                          'OR ("CODIGO_EMPRESA" IS NULL AND (SELECT korva_server.role_enabled()))'
      -- Not correlated: the rows it hangs from are read once into a hash, not once a row.
      WHEN 'parent' THEN format('%I IN (SELECT p.%I FROM %s p) OR (%I IS NULL AND (SELECT korva_server.role_enabled()))',
                                t.key, t.key, t.parent, t.key)
      ELSE '(SELECT korva_server.role_enabled())' END;
    EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY', t.schema, t.name);
    EXECUTE format('ALTER TABLE %I.%I FORCE ROW LEVEL SECURITY', t.schema, t.name);
    EXECUTE format('DROP POLICY IF EXISTS korva_rows ON %I.%I', t.schema, t.name);
    EXECUTE format('CREATE POLICY korva_rows ON %I.%I USING (%s)', t.schema, t.name, rule);
    EXECUTE format('REVOKE ALL ON %I.%I FROM PUBLIC', t.schema, t.name);
    EXECUTE format('GRANT SELECT ON %I.%I TO korva_user', t.schema, t.name);
  END LOOP;
END $$;
