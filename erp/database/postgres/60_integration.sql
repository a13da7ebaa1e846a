-- The ERP's integration routines on PostgreSQL (twins in SqliteIntegration.cpp).
--
-- zelta_mat.pkg_integracao_log.inserir_log: writes one exchange of an API resource into
-- the integration log.  Earlier pending rows of the same resource, identifier and key
-- are superseded by the new row; the new row is pending (resolve_integracao = 1) unless
-- it reports a clean exchange ("Executada", "Resolvido") and no pending flag is asked
-- for.  The resource keeps its last status, and its pointer follows clean exchanges.
CREATE OR REPLACE FUNCTION zelta_mat_pkg_integracao_log_inserir_log(
    p_id_integracao_recurso numeric, p_identificador text, p_chave text, p_situacao text,
    p_jsonenvio text, p_jsonretorno text, p_mensagemretorno text, p_resolve_pendencia numeric,
    p_id_corvantaapi_contingencia numeric) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    v_id numeric;
    v_limpa boolean := p_situacao IN ('Executada', 'Resolvido');
    v_resolve numeric;
BEGIN
    v_resolve := CASE WHEN v_limpa AND COALESCE(p_resolve_pendencia, 0) = 0 THEN 0 ELSE 1 END;
    v_id := nextval('zelta_mat.sq_integracao_log');
    UPDATE zelta_mat.integracao_log
       SET resolve_integracao = 0, id_resolve_integracao = v_id
     WHERE id_integracao_recurso = p_id_integracao_recurso
       AND identificador = p_identificador
       AND COALESCE(chave_caracter, chave) = p_chave
       AND resolve_integracao = 1;
    INSERT INTO zelta_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log, identificador,
                                          chave, chave_caracter, situacao, json_envio, json_retorno,
                                          mensagem_retorno, resolve_integracao, id_corvantaapi_contingencia)
    VALUES (v_id, p_id_integracao_recurso, localtimestamp(0), p_identificador, p_chave, p_chave, p_situacao,
            p_jsonenvio, p_jsonretorno, p_mensagemretorno, v_resolve, p_id_corvantaapi_contingencia);
    UPDATE zelta_mat.integracao_recurso
       SET ultima_mensagem = p_situacao,
           ponteiro_integracao = CASE WHEN v_limpa THEN to_char(localtimestamp(0), 'DD/MM/YYYY HH24:MI:SS')
                                      ELSE ponteiro_integracao END
     WHERE id_integracao_recurso = p_id_integracao_recurso;
END
$$;
-- @@
-- A sample outside-ERP (Protheus) resource procedure: the receiving of an order is
-- queued for the outside ERP as a pending row of the log of the resource
-- RECEBIMENTOANIMAIS of the PROTHEUS API, where the outside ERP picks it up.
CREATE OR REPLACE FUNCTION zelta_mat_pkg_integracao_protheus_recebimento_animais(p_id text, p_operacao text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    v_recurso numeric;
BEGIN
    IF p_operacao IS NULL OR p_operacao NOT IN ('I', 'U', 'D') THEN
        RAISE EXCEPTION 'Operação de integração inválida: %', COALESCE(p_operacao, '');
    END IF;
    SELECT min(r.id_integracao_recurso) INTO v_recurso
      FROM zelta_mat.integracao_recurso r
      JOIN zelta_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api
     WHERE upper(a.nome) LIKE '%PROTHEUS%' AND r.nome_recurso = 'RECEBIMENTOANIMAIS';
    IF v_recurso IS NULL THEN
        RETURN;
    END IF;
    PERFORM zelta_mat_pkg_integracao_log_inserir_log(
        v_recurso,
        CASE p_operacao WHEN 'I' THEN 'INCLUSÃO' WHEN 'U' THEN 'ALTERAÇÃO' ELSE 'EXCLUSÃO' END,
        p_id, 'Aguardando Protheus', NULL, NULL, NULL, 1, NULL);
END
$$;
