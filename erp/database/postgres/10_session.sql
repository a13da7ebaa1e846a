-- The ERP's functions and procedures on PostgreSQL, under the same callable names as
-- their SQLite twins (SqliteFunctions.cpp).  Each routine is separated by a "-- @@" line.
-- Session state (the session company) lives in custom settings of the session.
CREATE OR REPLACE FUNCTION zelta_sysdate() RETURNS timestamp(0) LANGUAGE sql AS $$
    SELECT localtimestamp(0)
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
