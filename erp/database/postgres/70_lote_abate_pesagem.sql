-- The pen allocations of an item follow its lot weighings (twin of the SQLite triggers of
-- ../schema/003_lote_abate_pesagem.sql, where the rule is described).  The item row is
-- locked first, so weighings of one item are counted one after the other: two
-- workstations never make two allocation rows for one item and pen, nor lose a count.
-- The allocation of an item's pen: its lowest id; created when the item has none for the
-- pen (situacao 'C', rastreado the order's or 0).
CREATE OR REPLACE FUNCTION zelta_pec_lote_abate_curral_do_curral(
    p_id_item_recebimento_gado numeric, p_numero_curral numeric) RETURNS numeric LANGUAGE plpgsql AS $$
DECLARE
    v_id numeric;
BEGIN
    IF p_numero_curral IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT min(id_lote_abate_curral) INTO v_id FROM zelta_pec.lote_abate_curral
     WHERE id_item_recebimento_gado = p_id_item_recebimento_gado AND numero_curral = p_numero_curral;
    IF v_id IS NULL THEN
        v_id := nextval('zelta_pec.sq_lote_abate_curral');
        INSERT INTO zelta_pec.lote_abate_curral (id_lote_abate_curral, id_item_recebimento_gado, numero_curral,
                                                 quantidade, quantidade_morto, quantidade_rejeitado,
                                                 quantidade_emergencia, situacao, rastreado)
        SELECT v_id, p_id_item_recebimento_gado, p_numero_curral, 0, 0, 0, 0, 'C',
               COALESCE((SELECT oc.rastreado FROM zelta_pec.item_recebimento_gado i
                           JOIN zelta_pec.recebimento_gado r ON r.id_recebimento_gado = i.id_recebimento_gado
                           JOIN zelta_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = r.id_ordem_compra_gado
                          WHERE i.id_item_recebimento_gado = p_id_item_recebimento_gado), 0);
    END IF;
    RETURN v_id;
END
$$;
-- @@
-- Adds (sinal 1) or takes away (sinal -1) a weighing's heads in the column of its kind.
CREATE OR REPLACE FUNCTION zelta_pec_lote_abate_curral_contar(
    p_id_lote_abate_curral numeric, p_tipo_pesagem text, p_quantidade numeric, p_sinal integer)
    RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    v_n numeric := p_sinal * COALESCE(p_quantidade, 0);
BEGIN
    IF p_id_lote_abate_curral IS NULL THEN
        RETURN;
    END IF;
    UPDATE zelta_pec.lote_abate_curral
       SET quantidade = COALESCE(quantidade, 0) + CASE p_tipo_pesagem WHEN 'V' THEN v_n ELSE 0 END,
           quantidade_morto = COALESCE(quantidade_morto, 0) + CASE p_tipo_pesagem WHEN 'M' THEN v_n ELSE 0 END,
           quantidade_rejeitado = COALESCE(quantidade_rejeitado, 0) + CASE p_tipo_pesagem WHEN 'R' THEN v_n ELSE 0 END,
           quantidade_emergencia = COALESCE(quantidade_emergencia, 0) + CASE p_tipo_pesagem WHEN 'E' THEN v_n ELSE 0 END
     WHERE id_lote_abate_curral = p_id_lote_abate_curral;
END
$$;
-- @@
-- Before a weighing is written: lock the item, choose its allocation and count its heads
-- there (a changed weighing first takes its old heads away).
CREATE OR REPLACE FUNCTION zelta_pec_lote_abate_pesagem_antes() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF OLD.quantidade IS NOT DISTINCT FROM NEW.quantidade
           AND OLD.tipo_pesagem IS NOT DISTINCT FROM NEW.tipo_pesagem
           AND OLD.numero_curral IS NOT DISTINCT FROM NEW.numero_curral
           AND OLD.id_item_recebimento_gado IS NOT DISTINCT FROM NEW.id_item_recebimento_gado
           AND (NEW.id_lote_abate_curral IS NULL
                OR NEW.id_lote_abate_curral IS NOT DISTINCT FROM OLD.id_lote_abate_curral) THEN
            -- Nothing that counts changed: the weighing keeps its allocation.
            NEW.id_lote_abate_curral := COALESCE(OLD.id_lote_abate_curral, NEW.id_lote_abate_curral);
            RETURN NEW;
        END IF;
        PERFORM 1 FROM zelta_pec.item_recebimento_gado
          WHERE id_item_recebimento_gado IN (OLD.id_item_recebimento_gado, NEW.id_item_recebimento_gado)
          ORDER BY id_item_recebimento_gado FOR UPDATE;
        PERFORM zelta_pec_lote_abate_curral_contar(OLD.id_lote_abate_curral, OLD.tipo_pesagem, OLD.quantidade, -1);
        IF NEW.id_lote_abate_curral IS NOT NULL
           AND NEW.id_lote_abate_curral IS DISTINCT FROM OLD.id_lote_abate_curral THEN
            NULL; -- moved to the allocation the writer named
        ELSIF OLD.id_lote_abate_curral IS NOT NULL
              AND NEW.numero_curral IS NOT DISTINCT FROM OLD.numero_curral
              AND NEW.id_item_recebimento_gado IS NOT DISTINCT FROM OLD.id_item_recebimento_gado THEN
            NEW.id_lote_abate_curral := OLD.id_lote_abate_curral;
        ELSE
            NEW.id_lote_abate_curral :=
                zelta_pec_lote_abate_curral_do_curral(NEW.id_item_recebimento_gado, NEW.numero_curral);
        END IF;
    ELSE
        PERFORM 1 FROM zelta_pec.item_recebimento_gado
          WHERE id_item_recebimento_gado = NEW.id_item_recebimento_gado FOR UPDATE;
        IF NEW.id_lote_abate_curral IS NULL THEN
            NEW.id_lote_abate_curral :=
                zelta_pec_lote_abate_curral_do_curral(NEW.id_item_recebimento_gado, NEW.numero_curral);
        END IF;
    END IF;
    PERFORM zelta_pec_lote_abate_curral_contar(NEW.id_lote_abate_curral, NEW.tipo_pesagem, NEW.quantidade, 1);
    RETURN NEW;
END
$$;
-- @@
-- After a weighing was changed or deleted: a deleted one's heads are taken away; an
-- allocation it left with no heads, no slaughter lot and no weighing is dropped.
CREATE OR REPLACE FUNCTION zelta_pec_lote_abate_pesagem_depois() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF OLD.id_lote_abate_curral IS NULL THEN
        RETURN NULL;
    END IF;
    IF TG_OP = 'DELETE' THEN
        PERFORM 1 FROM zelta_pec.item_recebimento_gado
          WHERE id_item_recebimento_gado = OLD.id_item_recebimento_gado FOR UPDATE;
        PERFORM zelta_pec_lote_abate_curral_contar(OLD.id_lote_abate_curral, OLD.tipo_pesagem, OLD.quantidade, -1);
    ELSIF NEW.id_lote_abate_curral IS NOT DISTINCT FROM OLD.id_lote_abate_curral THEN
        RETURN NULL;
    END IF;
    DELETE FROM zelta_pec.lote_abate_curral c
     WHERE c.id_lote_abate_curral = OLD.id_lote_abate_curral AND c.id_lote_abate IS NULL
       AND COALESCE(c.quantidade, 0) = 0 AND COALESCE(c.quantidade_morto, 0) = 0
       AND COALESCE(c.quantidade_rejeitado, 0) = 0 AND COALESCE(c.quantidade_emergencia, 0) = 0
       AND NOT EXISTS (SELECT 1 FROM zelta_pec.lote_abate_pesagem p
                        WHERE p.id_lote_abate_curral = OLD.id_lote_abate_curral);
    RETURN NULL;
END
$$;
-- @@
CREATE OR REPLACE TRIGGER lote_abate_pesagem_curral_antes
    BEFORE INSERT OR UPDATE ON zelta_pec.lote_abate_pesagem
    FOR EACH ROW EXECUTE FUNCTION zelta_pec_lote_abate_pesagem_antes();
-- @@
CREATE OR REPLACE TRIGGER lote_abate_pesagem_curral_depois
    AFTER UPDATE OR DELETE ON zelta_pec.lote_abate_pesagem
    FOR EACH ROW EXECUTE FUNCTION zelta_pec_lote_abate_pesagem_depois();
