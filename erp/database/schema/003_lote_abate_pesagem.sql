-- Version 3: the pen allocations of an item follow its lot weighings.
--
-- Every group of animals weighed into a pen (zelta_pec.lote_abate_pesagem) counts in the
-- item's allocation row for that pen (zelta_pec.lote_abate_curral), created when the item
-- has none for the pen (id from sq_lote_abate_curral, situacao 'C', rastreado the
-- order's or 0).  The heads go to the column of the weighing's kind: 'V' quantidade,
-- 'M' quantidade_morto, 'R' quantidade_rejeitado, 'E' quantidade_emergencia; the weighing
-- gets the allocation's id.  Changing a weighing moves its heads (a new pen or item: the
-- allocation of that pen; a new id_lote_abate_curral: that allocation); deleting it takes
-- them away.  An allocation left with no heads, no slaughter lot and no weighing is
-- dropped.  Counts change in the statement itself (x = x + n) under the item's lock
-- (PostgreSQL locks the item row; SQLite has one writer), so two workstations never make
-- two rows for one item and pen, nor lose a count.
--
-- PostgreSQL keeps the same rule in ../postgres/70_lote_abate_pesagem.sql (replaced on
-- every start); the SQLite triggers live here.
-- @sqlite
CREATE TRIGGER zelta_pec.lote_abate_pesagem_curral_i AFTER INSERT ON lote_abate_pesagem
FOR EACH ROW WHEN NEW.numero_curral IS NOT NULL OR NEW.id_lote_abate_curral IS NOT NULL
BEGIN
    INSERT INTO lote_abate_curral (id_lote_abate_curral, id_item_recebimento_gado, numero_curral, quantidade,
                                   quantidade_morto, quantidade_rejeitado, quantidade_emergencia, situacao,
                                   rastreado)
    SELECT nextval('zelta_pec.sq_lote_abate_curral'), NEW.id_item_recebimento_gado, NEW.numero_curral, 0, 0, 0,
           0, 'C',
           COALESCE((SELECT oc.rastreado FROM item_recebimento_gado i
                       JOIN recebimento_gado r ON r.id_recebimento_gado = i.id_recebimento_gado
                       JOIN ordem_compra_gado oc ON oc.id_ordem_compra_gado = r.id_ordem_compra_gado
                      WHERE i.id_item_recebimento_gado = NEW.id_item_recebimento_gado), 0)
     WHERE NEW.id_lote_abate_curral IS NULL
       AND NOT EXISTS (SELECT 1 FROM lote_abate_curral c
                        WHERE c.id_item_recebimento_gado = NEW.id_item_recebimento_gado
                          AND c.numero_curral = NEW.numero_curral);
    UPDATE lote_abate_pesagem
       SET id_lote_abate_curral = (SELECT min(c.id_lote_abate_curral) FROM lote_abate_curral c
                                    WHERE c.id_item_recebimento_gado = NEW.id_item_recebimento_gado
                                      AND c.numero_curral = NEW.numero_curral)
     WHERE id_lote_abate_pesagem = NEW.id_lote_abate_pesagem AND NEW.id_lote_abate_curral IS NULL;
    UPDATE lote_abate_curral
       SET quantidade = COALESCE(quantidade, 0) + CASE NEW.tipo_pesagem WHEN 'V' THEN NEW.quantidade ELSE 0 END,
           quantidade_morto = COALESCE(quantidade_morto, 0) + CASE NEW.tipo_pesagem WHEN 'M' THEN NEW.quantidade ELSE 0 END,
           quantidade_rejeitado = COALESCE(quantidade_rejeitado, 0) + CASE NEW.tipo_pesagem WHEN 'R' THEN NEW.quantidade ELSE 0 END,
           quantidade_emergencia = COALESCE(quantidade_emergencia, 0) + CASE NEW.tipo_pesagem WHEN 'E' THEN NEW.quantidade ELSE 0 END
     WHERE id_lote_abate_curral = (SELECT p.id_lote_abate_curral FROM lote_abate_pesagem p
                                    WHERE p.id_lote_abate_pesagem = NEW.id_lote_abate_pesagem);
END;
CREATE TRIGGER zelta_pec.lote_abate_pesagem_curral_u AFTER UPDATE ON lote_abate_pesagem
FOR EACH ROW WHEN OLD.quantidade IS NOT NEW.quantidade OR OLD.tipo_pesagem IS NOT NEW.tipo_pesagem
               OR OLD.numero_curral IS NOT NEW.numero_curral
               OR OLD.id_item_recebimento_gado IS NOT NEW.id_item_recebimento_gado
               OR (OLD.id_lote_abate_curral IS NOT NULL AND OLD.id_lote_abate_curral IS NOT NEW.id_lote_abate_curral)
BEGIN
    UPDATE lote_abate_curral
       SET quantidade = COALESCE(quantidade, 0) - CASE OLD.tipo_pesagem WHEN 'V' THEN OLD.quantidade ELSE 0 END,
           quantidade_morto = COALESCE(quantidade_morto, 0) - CASE OLD.tipo_pesagem WHEN 'M' THEN OLD.quantidade ELSE 0 END,
           quantidade_rejeitado = COALESCE(quantidade_rejeitado, 0) - CASE OLD.tipo_pesagem WHEN 'R' THEN OLD.quantidade ELSE 0 END,
           quantidade_emergencia = COALESCE(quantidade_emergencia, 0) - CASE OLD.tipo_pesagem WHEN 'E' THEN OLD.quantidade ELSE 0 END
     WHERE id_lote_abate_curral = OLD.id_lote_abate_curral;
    INSERT INTO lote_abate_curral (id_lote_abate_curral, id_item_recebimento_gado, numero_curral, quantidade,
                                   quantidade_morto, quantidade_rejeitado, quantidade_emergencia, situacao,
                                   rastreado)
    SELECT nextval('zelta_pec.sq_lote_abate_curral'), NEW.id_item_recebimento_gado, NEW.numero_curral, 0, 0, 0,
           0, 'C',
           COALESCE((SELECT oc.rastreado FROM item_recebimento_gado i
                       JOIN recebimento_gado r ON r.id_recebimento_gado = i.id_recebimento_gado
                       JOIN ordem_compra_gado oc ON oc.id_ordem_compra_gado = r.id_ordem_compra_gado
                      WHERE i.id_item_recebimento_gado = NEW.id_item_recebimento_gado), 0)
     WHERE NOT (NEW.id_lote_abate_curral IS NOT NULL AND NEW.id_lote_abate_curral IS NOT OLD.id_lote_abate_curral)
       AND NOT (OLD.id_lote_abate_curral IS NOT NULL AND NEW.numero_curral IS OLD.numero_curral
                AND NEW.id_item_recebimento_gado IS OLD.id_item_recebimento_gado)
       AND NEW.numero_curral IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM lote_abate_curral c
                        WHERE c.id_item_recebimento_gado = NEW.id_item_recebimento_gado
                          AND c.numero_curral = NEW.numero_curral);
    UPDATE lote_abate_pesagem
       SET id_lote_abate_curral =
           CASE WHEN NEW.id_lote_abate_curral IS NOT NULL AND NEW.id_lote_abate_curral IS NOT OLD.id_lote_abate_curral
                THEN NEW.id_lote_abate_curral
                WHEN OLD.id_lote_abate_curral IS NOT NULL AND NEW.numero_curral IS OLD.numero_curral
                     AND NEW.id_item_recebimento_gado IS OLD.id_item_recebimento_gado
                THEN OLD.id_lote_abate_curral
                ELSE (SELECT min(c.id_lote_abate_curral) FROM lote_abate_curral c
                       WHERE c.id_item_recebimento_gado = NEW.id_item_recebimento_gado
                         AND c.numero_curral = NEW.numero_curral) END
     WHERE id_lote_abate_pesagem = NEW.id_lote_abate_pesagem;
    UPDATE lote_abate_curral
       SET quantidade = COALESCE(quantidade, 0) + CASE NEW.tipo_pesagem WHEN 'V' THEN NEW.quantidade ELSE 0 END,
           quantidade_morto = COALESCE(quantidade_morto, 0) + CASE NEW.tipo_pesagem WHEN 'M' THEN NEW.quantidade ELSE 0 END,
           quantidade_rejeitado = COALESCE(quantidade_rejeitado, 0) + CASE NEW.tipo_pesagem WHEN 'R' THEN NEW.quantidade ELSE 0 END,
           quantidade_emergencia = COALESCE(quantidade_emergencia, 0) + CASE NEW.tipo_pesagem WHEN 'E' THEN NEW.quantidade ELSE 0 END
     WHERE id_lote_abate_curral = (SELECT p.id_lote_abate_curral FROM lote_abate_pesagem p
                                    WHERE p.id_lote_abate_pesagem = NEW.id_lote_abate_pesagem);
    DELETE FROM lote_abate_curral
     WHERE id_lote_abate_curral = OLD.id_lote_abate_curral AND id_lote_abate IS NULL
       AND COALESCE(quantidade, 0) = 0 AND COALESCE(quantidade_morto, 0) = 0
       AND COALESCE(quantidade_rejeitado, 0) = 0 AND COALESCE(quantidade_emergencia, 0) = 0
       AND NOT EXISTS (SELECT 1 FROM lote_abate_pesagem p WHERE p.id_lote_abate_curral = OLD.id_lote_abate_curral);
END;
CREATE TRIGGER zelta_pec.lote_abate_pesagem_curral_d AFTER DELETE ON lote_abate_pesagem
FOR EACH ROW WHEN OLD.id_lote_abate_curral IS NOT NULL
BEGIN
    UPDATE lote_abate_curral
       SET quantidade = COALESCE(quantidade, 0) - CASE OLD.tipo_pesagem WHEN 'V' THEN OLD.quantidade ELSE 0 END,
           quantidade_morto = COALESCE(quantidade_morto, 0) - CASE OLD.tipo_pesagem WHEN 'M' THEN OLD.quantidade ELSE 0 END,
           quantidade_rejeitado = COALESCE(quantidade_rejeitado, 0) - CASE OLD.tipo_pesagem WHEN 'R' THEN OLD.quantidade ELSE 0 END,
           quantidade_emergencia = COALESCE(quantidade_emergencia, 0) - CASE OLD.tipo_pesagem WHEN 'E' THEN OLD.quantidade ELSE 0 END
     WHERE id_lote_abate_curral = OLD.id_lote_abate_curral;
    DELETE FROM lote_abate_curral
     WHERE id_lote_abate_curral = OLD.id_lote_abate_curral AND id_lote_abate IS NULL
       AND COALESCE(quantidade, 0) = 0 AND COALESCE(quantidade_morto, 0) = 0
       AND COALESCE(quantidade_rejeitado, 0) = 0 AND COALESCE(quantidade_emergencia, 0) = 0
       AND NOT EXISTS (SELECT 1 FROM lote_abate_pesagem p WHERE p.id_lote_abate_curral = OLD.id_lote_abate_curral);
END;
-- @end
