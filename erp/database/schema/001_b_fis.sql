-- Fiscal schema: companies, tax situations, stamped forms, accounting inconsistencies.
CREATE TABLE zelta_fis.empresa (
    codigo_empresa NUMERIC(5) NOT NULL PRIMARY KEY,
    razao_social VARCHAR(100) NOT NULL,
    nome_fantasia VARCHAR(60),
    cgc VARCHAR(20),
    inscricao_estadual VARCHAR(20),
    uf VARCHAR(2),
    codigo_cidade NUMERIC(10),
    logotipo BLOB
);

CREATE TABLE zelta_fis.situacao_tributaria (
    codigo_situacao_tributaria NUMERIC(5) NOT NULL PRIMARY KEY,
    descricao VARCHAR(100) NOT NULL,
    codigo_tipo_tributacao NUMERIC(2) NOT NULL
);

-- Stamped invoice forms of a supplier ("timbrado"), with their validity.
CREATE TABLE zelta_fis.controle_timbrado (
    id_controle_timbrado NUMERIC(15) NOT NULL PRIMARY KEY,
    codigo_fornecedor NUMERIC(10) NOT NULL,
    numero_timbrado NUMERIC(15) NOT NULL,
    data_validade DATE NOT NULL
);
CREATE INDEX ix_controle_timbrado_forn ON zelta_fis.controle_timbrado (codigo_fornecedor, numero_timbrado);
CREATE SEQUENCE zelta_fis.sq_controle_timbrado;

-- Inconsistencies found by the on-line accounting check.  The check writes the rows of
-- the running session into the work table; grava_inconsistencia keeps them in
-- inconsistencia_contabilizacao, zera_inconsistencia clears them.
CREATE TABLE zelta_fis.inconsistencia_contabil_temp (
    usuario VARCHAR(30) NOT NULL,
    codigo_empresa NUMERIC(5) NOT NULL,
    data DATE NOT NULL,
    chave VARCHAR(100),
    especie VARCHAR(30),
    documento VARCHAR(60),
    descricao_erro VARCHAR(4000)
);
CREATE TABLE zelta_fis.inconsistencia_contabilizacao (
    id_inconsistencia NUMERIC(15) NOT NULL PRIMARY KEY,
    usuario VARCHAR(30) NOT NULL,
    codigo_empresa NUMERIC(5) NOT NULL,
    data DATE NOT NULL,
    chave VARCHAR(100),
    especie VARCHAR(30),
    documento VARCHAR(60),
    descricao_erro VARCHAR(4000),
    data_gravacao TIMESTAMP
);
CREATE INDEX ix_inconsistencia_usuario ON zelta_fis.inconsistencia_contabilizacao (usuario);
CREATE SEQUENCE zelta_fis.sq_inconsistencia_contabilizacao;
