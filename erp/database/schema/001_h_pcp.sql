-- Production planning: production lines with their integration switches, the scale
-- models and the scale stations of the workstations, and the API contingency periods.
CREATE TABLE zelta_pcp.linha_producao (
    id_linha_producao NUMERIC(15) NOT NULL PRIMARY KEY,
    codigo_empresa NUMERIC(5) NOT NULL,
    descricao VARCHAR(60) NOT NULL,
    ativa NUMERIC(1) DEFAULT 1 NOT NULL,
    tipo_processo VARCHAR(1) DEFAULT 'M' NOT NULL,
    pesagem_item_recebimento NUMERIC(1) DEFAULT 0 NOT NULL,
    utiliza_integ_api_corvanta NUMERIC(1) DEFAULT 0 NOT NULL,
    modo_operacao_integracao NUMERIC(1) DEFAULT 0 NOT NULL
);
CREATE INDEX ix_linha_producao_empresa ON zelta_pcp.linha_producao (codigo_empresa);
CREATE SEQUENCE zelta_pcp.sq_linha_producao;

-- Periods in which a line's API integration runs offline (open while data_fim is null).
CREATE TABLE zelta_pcp.corvantaapi_contingencia (
    id_corvantaapi_contingencia NUMERIC(15) NOT NULL PRIMARY KEY,
    id_linha_producao NUMERIC(15) NOT NULL REFERENCES zelta_pcp.linha_producao (id_linha_producao),
    data_inicio TIMESTAMP NOT NULL,
    data_fim TIMESTAMP,
    usuario VARCHAR(30)
);
CREATE INDEX ix_contingencia_linha ON zelta_pcp.corvantaapi_contingencia (id_linha_producao, data_fim);
CREATE SEQUENCE zelta_pcp.sq_corvantaapi_contingencia;

-- Scale models.
CREATE TABLE zelta_pcp.balanca (
    id_balanca NUMERIC(15) NOT NULL PRIMARY KEY,
    nome_modelo_balanca VARCHAR(60) NOT NULL,
    rotina VARCHAR(10),
    forma_envio_peso NUMERIC(2),
    posicao_inicio_seq_pesagem NUMERIC(5),
    tamanho_seq_pesagem NUMERIC(5)
);
CREATE SEQUENCE zelta_pcp.sq_balanca;

-- One row per company and workstation (estacao): the station's scale and other yard
-- equipment.
CREATE TABLE zelta_pcp.parametro_balanca (
    id_parametro_balanca NUMERIC(15) NOT NULL PRIMARY KEY,
    codigo_empresa NUMERIC(5) NOT NULL,
    estacao VARCHAR(60) NOT NULL,
    balanca VARCHAR(60),
    armazena_buffer NUMERIC(1),
    porta VARCHAR(20),
    sleep NUMERIC(10),
    caracter_estab VARCHAR(5),
    caracter_zerada VARCHAR(5),
    mascara_string_peso VARCHAR(30),
    utiliza_estabilizacao_balanca NUMERIC(1),
    utiliza_estabilizacao_balancao NUMERIC(1),
    tamanho_string NUMERIC(5),
    numero_decimais NUMERIC(2),
    inicio_string NUMERIC(5),
    fim_string NUMERIC(5),
    posicoes_peso NUMERIC(5),
    posicoes_estab NUMERIC(5),
    quantidade_verificacao_peso NUMERIC(5),
    variacao_verificacao_peso NUMERIC(10),
    bits_segundos NUMERIC(10),
    bits_dados NUMERIC(2),
    bits_parada NUMERIC(3,1),
    paridade VARCHAR(10),
    controle_fluxo VARCHAR(10),
    intervalo_peso NUMERIC(10),
    casas_decimais_arredonda_peso NUMERIC(2),
    porta_leitor VARCHAR(20),
    tipo_leitor VARCHAR(20),
    string_inicio_leitor VARCHAR(20),
    string_fim_leitor VARCHAR(20),
    bits_segundos_leitor NUMERIC(10),
    bits_dados_leitor NUMERIC(2),
    bits_parada_leitor NUMERIC(3,1),
    paridade_leitor VARCHAR(10),
    controle_fluxo_leitor VARCHAR(10),
    enviar_feedback_leitor_serial NUMERIC(1),
    ativa_leitor_2 NUMERIC(1),
    porta_leitor_2 VARCHAR(20),
    tipo_leitor_2 VARCHAR(20),
    string_inicio_leitor_2 VARCHAR(20),
    string_fim_leitor_2 VARCHAR(20),
    bits_segundos_leitor_2 NUMERIC(10),
    bits_dados_leitor_2 NUMERIC(2),
    bits_parada_leitor_2 NUMERIC(3,1),
    paridade_leitor_2 VARCHAR(10),
    controle_fluxo_leitor_2 VARCHAR(10),
    env_feedback_leitor_serial_2 NUMERIC(1),
    tamanho_string_leitor_2 NUMERIC(5),
    porta_leitor_ph VARCHAR(20),
    tipo_leitor_ph VARCHAR(20),
    bits_segundos_leitor_ph NUMERIC(10),
    bits_dados_leitor_ph NUMERIC(2),
    bits_parada_leitor_ph NUMERIC(3,1),
    paridade_leitor_ph VARCHAR(10),
    controle_fluxo_leitor_ph VARCHAR(10),
    utiliza_leitor_ph NUMERIC(1),
    string_inicio_leitor_ph VARCHAR(20),
    string_fim_leitor_ph VARCHAR(20),
    tamanho_medicao_ph NUMERIC(5),
    posicao_inicio_medicao_ph NUMERIC(5),
    numero_decimais_medicao_ph NUMERIC(2),
    tamanho_string_leitor_ph NUMERIC(5),
    usa_spool_impressao_etiqueta NUMERIC(1),
    terminal_sem_porta_serial NUMERIC(1) DEFAULT 0,
    utiliza_rfid NUMERIC(1),
    equip_clas_utiliza NUMERIC(1),
    equip_clas_confirmacao_auto NUMERIC(1),
    equip_clas_carc_ini_str VARCHAR(20),
    equip_clas_carc_fim_str VARCHAR(20),
    equip_clas_porta VARCHAR(20),
    equip_clas_bits_segundos NUMERIC(10),
    equip_clas_bits_dados NUMERIC(2),
    equip_clas_bits_parada NUMERIC(3,1),
    equip_clas_paridade VARCHAR(10),
    equip_clas_controle_fluxo VARCHAR(10),
    equip_clas_inicio_toucinho NUMERIC(5),
    equip_clas_tamanho_toucinho NUMERIC(5),
    equip_clas_inicio_lombo NUMERIC(5),
    equip_clas_tamanho_lombo NUMERIC(5),
    equip_clas_inicio_pcm NUMERIC(5),
    equip_clas_tamanho_pcm NUMERIC(5),
    trocar_prod_balanca_zerada NUMERIC(1),
    terminal_dif NUMERIC(1)
);
CREATE UNIQUE INDEX ux_parametro_balanca_estacao ON zelta_pcp.parametro_balanca (codigo_empresa, estacao);
CREATE SEQUENCE zelta_pcp.sq_parametro_balanca;

-- The scales of a station row; an item overrides the station's values where set.
CREATE TABLE zelta_pcp.parametro_balanca_item (
    id_parametro_balanca_item NUMERIC(15) NOT NULL PRIMARY KEY,
    id_parametro_balanca NUMERIC(15) NOT NULL REFERENCES zelta_pcp.parametro_balanca (id_parametro_balanca),
    id_balanca NUMERIC(15) REFERENCES zelta_pcp.balanca (id_balanca),
    descricao VARCHAR(60),
    padrao NUMERIC(1),
    comunicacao VARCHAR(1) CHECK (comunicacao IN ('S', 'I')),
    ip VARCHAR(60),
    ip_porta NUMERIC(5),
    detectar_porta_serial NUMERIC(1),
    comando_leitura_balanca NUMERIC(5),
    protocolo_captura_peso NUMERIC(5),
    tamanho_buffer NUMERIC(10),
    forma_envio_peso NUMERIC(2),
    posicao_inicio_seq_pesagem NUMERIC(5),
    tamanho_seq_pesagem NUMERIC(5),
    armazena_buffer NUMERIC(1),
    porta VARCHAR(20),
    sleep NUMERIC(10),
    caracter_estab VARCHAR(5),
    caracter_zerada VARCHAR(5),
    mascara_string_peso VARCHAR(30),
    utiliza_estabilizacao_balanca NUMERIC(1),
    tamanho_string NUMERIC(5),
    numero_decimais NUMERIC(2),
    inicio_string NUMERIC(5),
    fim_string NUMERIC(5),
    posicoes_peso NUMERIC(5),
    posicoes_estab NUMERIC(5),
    quantidade_verificacao_peso NUMERIC(5),
    variacao_verificacao_peso NUMERIC(10),
    bits_segundos NUMERIC(10),
    bits_dados NUMERIC(2),
    bits_parada NUMERIC(3,1),
    paridade VARCHAR(10),
    controle_fluxo VARCHAR(10),
    intervalo_peso NUMERIC(10)
);
CREATE INDEX ix_parametro_balanca_item_pb ON zelta_pcp.parametro_balanca_item (id_parametro_balanca);
CREATE SEQUENCE zelta_pcp.sq_parametro_balanca_item;
