-- Materials schema: operation natures, states, suppliers, entry notes and the
-- integration console (APIs, their resources and the exchange log).
CREATE TABLE zelta_mat.natureza_operacao (
    codigo_natureza_operacao NUMERIC(5) NOT NULL PRIMARY KEY,
    nome VARCHAR(100) NOT NULL,
    cfop VARCHAR(5)
);

CREATE TABLE zelta_mat.estado (
    uf VARCHAR(2) NOT NULL PRIMARY KEY,
    nome VARCHAR(60) NOT NULL,
    codigo_regiao_uf VARCHAR(10),
    codigo_orgao_sefaz NUMERIC(2)
);

CREATE TABLE zelta_mat.fornecedor (
    codigo_fornecedor NUMERIC(10) NOT NULL PRIMARY KEY,
    id_entidade NUMERIC(15) NOT NULL,
    razao_social VARCHAR(100) NOT NULL,
    cnpj VARCHAR(20)
);
CREATE INDEX ix_fornecedor_entidade ON zelta_mat.fornecedor (id_entidade);

CREATE TABLE zelta_mat.nota_entrada (
    sequencial_nota_entrada NUMERIC(15) NOT NULL PRIMARY KEY,
    codigo_empresa NUMERIC(5) NOT NULL,
    nota_entrada NUMERIC(10) NOT NULL,
    serie VARCHAR(3),
    data_entrada DATE NOT NULL,
    codigo_fornecedor NUMERIC(10),
    valor_total NUMERIC(15,2)
);

-- Documents referenced by an entry note, producer invoices among them.
CREATE TABLE zelta_mat.nota_entrada_documentos (
    sequencial_nota_entrada NUMERIC(15) NOT NULL REFERENCES zelta_mat.nota_entrada (sequencial_nota_entrada),
    sequencia NUMERIC(5) NOT NULL,
    id_nota_fiscal_produtor NUMERIC(15),
    PRIMARY KEY (sequencial_nota_entrada, sequencia)
);
CREATE INDEX ix_nota_entrada_doc_nfp ON zelta_mat.nota_entrada_documentos (id_nota_fiscal_produtor);

CREATE TABLE zelta_mat.nota_entrada_parametros (
    codigo_empresa NUMERIC(5) NOT NULL PRIMARY KEY,
    mascara_numero_documento VARCHAR(30)
);

-- One outside API: base URL and the HTTP Basic credentials.
CREATE TABLE zelta_mat.integracao_api (
    id_integracao_api NUMERIC(15) NOT NULL PRIMARY KEY,
    nome VARCHAR(60) NOT NULL,
    url VARCHAR(255),
    usuario VARCHAR(100),
    senha VARCHAR(255)
);
CREATE SEQUENCE zelta_mat.sq_integracao_api;

-- A resource of an API: a service path or, for the outside ERP, a database procedure.
CREATE TABLE zelta_mat.integracao_recurso (
    id_integracao_recurso NUMERIC(15) NOT NULL PRIMARY KEY,
    id_integracao_api NUMERIC(15) NOT NULL REFERENCES zelta_mat.integracao_api (id_integracao_api),
    nome_recurso VARCHAR(60) NOT NULL,
    stored_procedure VARCHAR(255),
    frequencia NUMERIC(10),
    id_job NUMERIC(15),
    ponteiro_integracao VARCHAR(30),
    ultima_mensagem VARCHAR(255),
    resolve_automatico NUMERIC(1) DEFAULT 0
);
CREATE INDEX ix_integracao_recurso_api ON zelta_mat.integracao_recurso (id_integracao_api, nome_recurso);
CREATE SEQUENCE zelta_mat.sq_integracao_recurso;

-- One exchange with an API resource.
CREATE TABLE zelta_mat.integracao_log (
    id_integracao_log NUMERIC(15) NOT NULL PRIMARY KEY,
    id_integracao_recurso NUMERIC(15) NOT NULL REFERENCES zelta_mat.integracao_recurso (id_integracao_recurso),
    timestamp_log TIMESTAMP NOT NULL,
    identificador VARCHAR(100),
    chave VARCHAR(100),
    chave_caracter VARCHAR(100),
    situacao VARCHAR(60),
    json_envio TEXT,
    json_retorno TEXT,
    mensagem_retorno TEXT,
    resolve_integracao NUMERIC(1) DEFAULT 0,
    id_resolve_integracao NUMERIC(15),
    id_corvantaapi_contingencia NUMERIC(15)
);
CREATE INDEX ix_integracao_log_pendente ON zelta_mat.integracao_log (id_integracao_recurso, identificador, chave, resolve_integracao);
CREATE SEQUENCE zelta_mat.sq_integracao_log;
