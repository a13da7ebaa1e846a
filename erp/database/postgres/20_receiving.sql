-- The livestock packages on PostgreSQL: distances of rural properties, the texts and
-- lots of purchase orders, closing and reopening an order's receiving, the automatic
-- items of a receiving and the accounting-inconsistency recorder.  Twins of
-- SqliteReceiving.cpp.
-- Km from the property to the company's plant on dirt ('T') or paved ('A') road; 0 when
-- not registered.  (zelta_pec.pkg_propriedade_rural_distanc.distancia_propriedade_rural;
-- the joined name would pass PostgreSQL's 63 characters.)
CREATE OR REPLACE FUNCTION zelta_pec_distancia_propriedade_rural(
    p_id_propriedade_rural numeric, p_codigo_empresa numeric, p_tipo text) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT COALESCE((SELECT distancia FROM zelta_pec.propriedade_rural_distancia
                      WHERE id_propriedade_rural = p_id_propriedade_rural
                        AND codigo_empresa = p_codigo_empresa AND tipo_estrada = upper(p_tipo)), 0)
$$;
-- @@
CREATE OR REPLACE FUNCTION zelta_pec_pkg_ordem_compra_gado_descricao_situacao(p_situacao text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_situacao WHEN 'AB' THEN 'Aberta' WHEN 'AP' THEN 'Aprovada' WHEN 'FE' THEN 'Fechada'
                           WHEN 'RE' THEN 'Recebida' WHEN 'CA' THEN 'Cancelada' ELSE p_situacao END
$$;
-- @@
-- The slaughter sequences of the order's lots, "3" or "3, 4"; null without lots.
CREATE OR REPLACE FUNCTION zelta_pec_pkg_ordem_compra_gado_lotes(p_id_ordem_compra_gado numeric) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT string_agg(s::text, ', ' ORDER BY s)
      FROM (SELECT DISTINCT trunc(sequencia)::bigint s FROM zelta_pec.lote_abate
             WHERE id_ordem_compra_gado = p_id_ordem_compra_gado AND sequencia IS NOT NULL) x
$$;
-- @@
-- 'F' closes the receiving of the order (every receiving gets the closing date and
-- user, the order becomes received 'RE'); 'R' reopens it (the order goes back to
-- approved 'AP' or closed 'FE' by the company's approval rule).  A closed settlement or
-- a closed slaughter lot forbids reopening.
CREATE OR REPLACE FUNCTION zelta_pec_pkg_recebimento_gado_fechar_reabrir_recebimento_oc(
    p_id_ordem_compra_gado numeric, p_operacao text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    v_operacao text := upper(COALESCE(p_operacao, ''));
    v_id text;
    v_recebimentos integer;
    v_fechados integer;
    v_agora timestamp(0) := localtimestamp(0);
BEGIN
    IF p_id_ordem_compra_gado IS NULL THEN
        RAISE EXCEPTION 'Ordem de compra não informada!';
    END IF;
    IF v_operacao NOT IN ('F', 'R') THEN
        RAISE EXCEPTION 'Operação inválida para o recebimento da ordem de compra: %. Use F (fechar) ou R (reabrir).',
            v_operacao;
    END IF;
    v_id := trunc(p_id_ordem_compra_gado)::bigint::text;
    -- The order row is locked before anything is counted: of two simultaneous closes the
    -- second waits here and then finds the receiving closed.
    PERFORM 1 FROM zelta_pec.ordem_compra_gado WHERE id_ordem_compra_gado = p_id_ordem_compra_gado FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Ordem de compra % não encontrada!', v_id;
    END IF;
    SELECT count(*), count(data_fechamento) INTO v_recebimentos, v_fechados
      FROM zelta_pec.recebimento_gado WHERE id_ordem_compra_gado = p_id_ordem_compra_gado;
    IF v_operacao = 'F' THEN
        IF v_recebimentos = 0 THEN
            RAISE EXCEPTION 'A ordem de compra % não possui recebimentos para fechar!', v_id;
        END IF;
        IF v_fechados = v_recebimentos THEN
            RAISE EXCEPTION 'O recebimento da ordem de compra % já está fechado!', v_id;
        END IF;
        UPDATE zelta_pec.recebimento_gado SET data_fechamento = v_agora, usuario_fechamento = zelta_usuario()
         WHERE id_ordem_compra_gado = p_id_ordem_compra_gado AND data_fechamento IS NULL;
        UPDATE zelta_pec.ordem_compra_gado SET situacao = 'RE', data_fechamento = v_agora,
               usuario_fechamento = zelta_usuario()
         WHERE id_ordem_compra_gado = p_id_ordem_compra_gado;
        RETURN;
    END IF;
    IF v_fechados = 0 THEN
        RAISE EXCEPTION 'O recebimento da ordem de compra % não está fechado!', v_id;
    END IF;
    IF EXISTS (SELECT 1 FROM zelta_pec.acerto WHERE id_ordem_compra_gado = p_id_ordem_compra_gado
                  AND encerrado = 1 AND cancelado <> 1) THEN
        RAISE EXCEPTION 'O acerto da ordem de compra % está encerrado; o recebimento não pode ser reaberto!', v_id;
    END IF;
    IF EXISTS (SELECT 1 FROM zelta_pec.lote_abate WHERE id_ordem_compra_gado = p_id_ordem_compra_gado
                  AND data_fechamento IS NOT NULL) THEN
        RAISE EXCEPTION 'A ordem de compra % possui lote de abate fechado; o recebimento não pode ser reaberto!', v_id;
    END IF;
    UPDATE zelta_pec.recebimento_gado SET data_fechamento = NULL, usuario_fechamento = NULL
     WHERE id_ordem_compra_gado = p_id_ordem_compra_gado;
    UPDATE zelta_pec.ordem_compra_gado o
       SET situacao = (SELECT CASE WHEN max(p.aprovacao_ordem_compra) = 1 THEN 'AP' ELSE 'FE' END
                         FROM zelta_pec.parametros p WHERE p.codigo_empresa = o.codigo_empresa),
           data_fechamento = NULL, usuario_fechamento = NULL
     WHERE o.id_ordem_compra_gado = p_id_ordem_compra_gado;
END
$$;
-- @@
-- Fills an empty receiving with the animals of the order still to arrive, by species
-- (ordered minus already received on the order's other receivings).
CREATE OR REPLACE FUNCTION zelta_pec_pkg_item_recebimento_gado_inserir_itens_automatico(
    p_id_ordem_compra_gado numeric, p_id_recebimento_gado numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM zelta_pec.recebimento_gado WHERE id_recebimento_gado = p_id_recebimento_gado
                      AND id_ordem_compra_gado = p_id_ordem_compra_gado) THEN
        RAISE EXCEPTION 'O recebimento % não pertence à ordem de compra %!',
            trunc(p_id_recebimento_gado)::bigint, trunc(p_id_ordem_compra_gado)::bigint;
    END IF;
    IF EXISTS (SELECT 1 FROM zelta_pec.item_recebimento_gado WHERE id_recebimento_gado = p_id_recebimento_gado) THEN
        RETURN;
    END IF;
    INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, id_especie_gado,
                                                id_raca, quantidade)
    SELECT nextval('zelta_pec.sq_item_recebimento_gado'), p_id_recebimento_gado, x.id_especie_gado, x.id_raca,
           x.quantidade
      FROM (SELECT io.id_especie_gado,
                   CASE WHEN count(DISTINCT io.id_raca) = 1 THEN min(io.id_raca) END id_raca,
                   sum(io.quantidade) - COALESCE((SELECT sum(ir.quantidade)
                                                    FROM zelta_pec.item_recebimento_gado ir
                                                    JOIN zelta_pec.recebimento_gado r
                                                      ON r.id_recebimento_gado = ir.id_recebimento_gado
                                                   WHERE r.id_ordem_compra_gado = p_id_ordem_compra_gado
                                                     AND ir.id_especie_gado = io.id_especie_gado), 0) quantidade
              FROM zelta_pec.item_ordem_compra_gado io
             WHERE io.id_ordem_compra_gado = p_id_ordem_compra_gado
             GROUP BY io.id_especie_gado) x
     WHERE x.quantidade > 0
     ORDER BY x.id_especie_gado;
END
$$;
-- @@
-- Keeps the inconsistencies of the session user's running accounting check.
CREATE OR REPLACE FUNCTION zelta_fis_pkg_inconsistencia_contabil_grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM zelta_fis.inconsistencia_contabilizacao WHERE usuario = zelta_usuario();
    INSERT INTO zelta_fis.inconsistencia_contabilizacao (id_inconsistencia, usuario, codigo_empresa, data, chave,
                                                         especie, documento, descricao_erro, data_gravacao)
    SELECT nextval('zelta_fis.sq_inconsistencia_contabilizacao'), usuario, codigo_empresa, data, chave, especie,
           documento, descricao_erro, localtimestamp(0)
      FROM (SELECT * FROM zelta_fis.inconsistencia_contabil_temp WHERE usuario = zelta_usuario()
             ORDER BY data, especie) t;
    DELETE FROM zelta_fis.inconsistencia_contabil_temp WHERE usuario = zelta_usuario();
END
$$;
-- @@
CREATE OR REPLACE FUNCTION zelta_fis_pkg_inconsistencia_contabil_zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM zelta_fis.inconsistencia_contabilizacao WHERE usuario = zelta_usuario();
    DELETE FROM zelta_fis.inconsistencia_contabil_temp WHERE usuario = zelta_usuario();
END
$$;
-- @@
-- zelta_pec.pkg_nota_fiscal_produtor.inserir_itens_nota_automatico (the joined name would
-- pass PostgreSQL's 63 characters): fills an invoice without items with the animals
-- received, by species: those of the receiving, or of every receiving of the invoice's
-- order when no receiving is given (0 or null), valued at the order's price of the species.
CREATE OR REPLACE FUNCTION zelta_pec_inserir_itens_nota_automatico(
    p_id_recebimento_gado numeric, p_id_nota_fiscal_produtor numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM zelta_pec.nota_fiscal_produtor
                    WHERE id_nota_fiscal_produtor = p_id_nota_fiscal_produtor) THEN
        RAISE EXCEPTION 'Nota fiscal de produtor % não encontrada!', trunc(p_id_nota_fiscal_produtor)::bigint;
    END IF;
    IF EXISTS (SELECT 1 FROM zelta_pec.item_nota_fiscal_produtor
                WHERE id_nota_fiscal_produtor = p_id_nota_fiscal_produtor) THEN
        RETURN;
    END IF;
    INSERT INTO zelta_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor,
                                                     id_especie_gado, quantidade, valor, base_calculo_icms,
                                                     aliquota_icms, valor_icms)
    SELECT nextval('zelta_pec.sq_item_nota_fiscal_produtor'), p_id_nota_fiscal_produtor, x.id_especie_gado,
           x.quantidade,
           round(x.quantidade * COALESCE((SELECT avg(io.valor_unitario) FROM zelta_pec.item_ordem_compra_gado io
                                           WHERE io.id_ordem_compra_gado = x.id_ordem_compra_gado
                                             AND io.id_especie_gado = x.id_especie_gado), 0), 2),
           0, 0, 0
      FROM (SELECT n.id_ordem_compra_gado, ir.id_especie_gado, sum(ir.quantidade) quantidade
              FROM zelta_pec.nota_fiscal_produtor n
              JOIN zelta_pec.recebimento_gado r ON r.id_ordem_compra_gado = n.id_ordem_compra_gado
              JOIN zelta_pec.item_recebimento_gado ir ON ir.id_recebimento_gado = r.id_recebimento_gado
             WHERE n.id_nota_fiscal_produtor = p_id_nota_fiscal_produtor
               AND (COALESCE(p_id_recebimento_gado, 0) = 0 OR r.id_recebimento_gado = p_id_recebimento_gado)
             GROUP BY n.id_ordem_compra_gado, ir.id_especie_gado) x
     WHERE x.quantidade > 0
     ORDER BY x.id_especie_gado;
END
$$;
