-- The ERP's functions and procedures on PostgreSQL, under the same callable names as
-- their SQLite twins (SqliteFunctions.cpp).  Each routine is separated by a "-- @@" line.
-- Session state (the session company) lives in custom settings of the session.
CREATE OR REPLACE FUNCTION zelta_sysdate() RETURNS timestamp(0) LANGUAGE sql AS $$
    -- Truncated to the second, as the embedded database does: rounding would put the
    -- server half a second ahead of the clock it reads.
    SELECT date_trunc('second', localtimestamp)
$$;
-- @@
CREATE OR REPLACE FUNCTION zelta_pkg_zelta_get_empresa() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT COALESCE(NULLIF(current_setting('zelta.empresa', true), '')::numeric, 1)
$$;
-- @@
CREATE OR REPLACE FUNCTION zelta_pkg_zelta_set_empresa(p_empresa numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF p_empresa IS NOT NULL THEN
        PERFORM set_config('zelta.empresa', p_empresa::text, false);
    END IF;
END
$$;
-- @@
-- The date and number conventions of the session (dates day/month/year on input).
CREATE OR REPLACE FUNCTION zelta_set_nls_parameters() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('DateStyle', 'ISO, DMY', false);
    PERFORM set_config('zelta.nls', '1', false);
END
$$;
-- @@
-- The database user of the session, as Oracle's USER: the login, not a role set since.
CREATE OR REPLACE FUNCTION zelta_usuario() RETURNS text LANGUAGE sql STABLE AS $$
    SELECT upper(session_user::text)
$$;
-- @@
-- Rights of the session user on the screens: 1 = may not; no row = every right.
CREATE OR REPLACE FUNCTION zelta_pkg_zelta_get_no_insert() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT COALESCE((SELECT no_insert FROM zelta.usuario_direito WHERE usuario = zelta_usuario()), 0)
$$;
-- @@
CREATE OR REPLACE FUNCTION zelta_pkg_zelta_get_no_update() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT COALESCE((SELECT no_update FROM zelta.usuario_direito WHERE usuario = zelta_usuario()), 0)
$$;
-- @@
CREATE OR REPLACE FUNCTION zelta_pkg_zelta_get_no_delete() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT COALESCE((SELECT no_delete FROM zelta.usuario_direito WHERE usuario = zelta_usuario()), 0)
$$;
-- @@
-- 1 when the session user may work for the company: a user limited to some companies
-- (rows in zelta.usuario_empresa) only for those.
CREATE OR REPLACE FUNCTION zelta_permissao_empresa(p_codigo_empresa numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN p_codigo_empresa IS NULL THEN 0
                WHEN NOT EXISTS (SELECT 1 FROM zelta.usuario_empresa WHERE usuario = zelta_usuario())
                  OR EXISTS (SELECT 1 FROM zelta.usuario_empresa
                              WHERE usuario = zelta_usuario() AND codigo_empresa = p_codigo_empresa)
                THEN 1 ELSE 0 END::numeric
$$;
-- @@
-- d1 - d2 in days, fractions included.
CREATE OR REPLACE FUNCTION zelta_diferenca_data_hora(p_data1 timestamp, p_data2 timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT (extract(epoch FROM p_data1 - p_data2) / 86400)::numeric
$$;
-- @@
-- A span of days as hours with the minutes in the first two decimals.
CREATE OR REPLACE FUNCTION zelta_horas(p_dias numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
    SELECT sign(p_dias) * (floor(round(abs(p_dias) * 1440) / 60)
                           + (round(abs(p_dias) * 1440) - floor(round(abs(p_dias) * 1440) / 60) * 60) / 100)
$$;
-- @@
-- The digits of a text (null when there are none, as Oracle's empty text).
CREATE OR REPLACE FUNCTION zelta_so_numero(p_texto text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT NULLIF(regexp_replace(p_texto, '[^0-9]', '', 'g'), '')
$$;
-- @@
-- The error wording: a constraint error becomes a plain sentence naming the table and
-- column (the checks are named "table.column" and "table.column:length" by the schema);
-- any other text comes back without what the engine and driver add.
CREATE OR REPLACE FUNCTION zelta_pkg_erro_mensagem_erro(p_texto text) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
    s text := p_texto;
    had_error boolean := false;
    m text[];
    k text[];
    t text;
BEGIN
    IF p_texto IS NULL THEN
        RETURN NULL;
    END IF;
    IF position('ERROR:' IN s) > 0 THEN
        had_error := true;
        s := btrim(substr(s, position('ERROR:' IN s) + 6), E' \t\r\n');
    END IF;
    m := regexp_match(s, 'UNIQUE constraint failed: (\w+\.\w+(, \w+\.\w+)*)');
    IF m IS NOT NULL THEN
        RETURN format('Já existe um registro na tabela %s com o mesmo valor em %s.',
                      split_part(btrim(split_part(m[1], ',', 1)), '.', 1),
                      (SELECT string_agg(split_part(btrim(p), '.', 2), ', ')
                         FROM unnest(string_to_array(m[1], ',')) p));
    END IF;
    m := regexp_match(s, 'duplicate key value violates unique constraint "([^"]+)"');
    IF m IS NOT NULL THEN
        SELECT c.relname INTO t
          FROM pg_class i JOIN pg_index x ON x.indexrelid = i.oid JOIN pg_class c ON c.oid = x.indrelid
         WHERE i.relname = m[1] LIMIT 1;
        k := regexp_match(s, 'Key \(([^)]*)\)=');
        RETURN format('Já existe um registro na tabela %s com o mesmo valor em %s.',
                      COALESCE(t, regexp_replace(m[1], '_(pkey|key)$', '')), COALESCE(k[1], ''));
    END IF;
    m := regexp_match(s, 'NOT NULL constraint failed: (\w+)\.(\w+)');
    IF m IS NOT NULL THEN
        RETURN format('O campo %s da tabela %s deve ser informado.', m[2], m[1]);
    END IF;
    m := regexp_match(s, 'null value in column "(\w+)"( of relation "(\w+)")?');
    IF m IS NOT NULL THEN
        IF m[3] IS NULL THEN
            RETURN format('O campo %s deve ser informado.', m[1]);
        END IF;
        RETURN format('O campo %s da tabela %s deve ser informado.', m[1], m[3]);
    END IF;
    m := regexp_match(s, '(CHECK constraint failed: |violates check constraint ")(\w+)\.(\w+)(:(\d+))?');
    IF m IS NOT NULL THEN
        IF m[5] IS NOT NULL THEN
            RETURN format('O texto informado no campo %s da tabela %s ultrapassa o tamanho máximo de %s caracteres.',
                          m[3], m[2], m[5]);
        END IF;
        RETURN format('O valor informado no campo %s da tabela %s não é permitido.', m[3], m[2]);
    END IF;
    m := regexp_match(s, 'FOREIGN KEY constraint failed: (\w+)\.(\w+) references (\w+)');
    IF m IS NOT NULL THEN
        RETURN format('O valor informado no campo %s da tabela %s não existe na tabela %s.', m[2], m[1], m[3]);
    END IF;
    m := regexp_match(s, 'FOREIGN KEY constraint failed: (\w+) is referenced by (\w+)\.(\w+)');
    IF m IS NOT NULL THEN
        RETURN format('O registro da tabela %s não pode ser excluído ou alterado porque está sendo usado na tabela %s.',
                      m[1], m[2]);
    END IF;
    m := regexp_match(s, 'insert or update on table "(\w+)" violates foreign key constraint');
    IF m IS NOT NULL THEN
        k := regexp_match(s, 'Key \((\w+)\)=.* is not present in table "(\w+)"');
        IF k IS NOT NULL THEN
            RETURN format('O valor informado no campo %s da tabela %s não existe na tabela %s.', k[1], m[1], k[2]);
        END IF;
    END IF;
    m := regexp_match(s, 'update or delete on table "(\w+)" violates foreign key constraint "[^"]*" on table "(\w+)"');
    IF m IS NOT NULL THEN
        RETURN format('O registro da tabela %s não pode ser excluído ou alterado porque está sendo usado na tabela %s.',
                      m[1], m[2]);
    END IF;
    IF position('FOREIGN KEY constraint failed' IN s) > 0 THEN
        RETURN 'O registro está relacionado a outro registro que não existe ou que ainda o utiliza.';
    END IF;
    m := regexp_match(s, 'value too long for type character varying\((\d+)\)');
    IF m IS NOT NULL THEN
        RETURN format('O texto informado ultrapassa o tamanho máximo de %s caracteres.', m[1]);
    END IF;
    IF had_error THEN
        s := btrim(split_part(s, E'\n', 1));
    END IF;
    RETURN regexp_replace(s, '\s*(QPSQL: )?Unable to (fetch row|execute statement|execute query|create query|prepare statement)\s*$', '');
END
$$;
