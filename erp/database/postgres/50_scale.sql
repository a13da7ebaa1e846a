-- The ERP's scale-station routines on PostgreSQL (twins of SqliteScale.cpp).
-- zelta_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca: the serial port
-- where the station's scale item was found.
CREATE OR REPLACE FUNCTION zelta_pcp_pkg_parametro_balanca_item_setar_porta_serial_balanca(
    p_id_parametro_balanca_item numeric, p_porta varchar) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    UPDATE zelta_pcp.parametro_balanca_item
       SET porta = p_porta
     WHERE id_parametro_balanca_item = p_id_parametro_balanca_item;
END
$$;
