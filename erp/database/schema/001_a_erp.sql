-- The ERP's schemas, tables, indexes and sequences.
CREATE SCHEMA zelta;
CREATE SCHEMA zelta_pec;
CREATE SCHEMA zelta_mat;
CREATE SCHEMA zelta_fin;
CREATE SCHEMA zelta_ven;
CREATE SCHEMA zelta_fis;
CREATE SCHEMA zelta_pcp;
CREATE SCHEMA zelta_fro;
CREATE SCHEMA zelta_rh;

-- Session hand-over from the host: rows "*BDE*" + parameter name.
CREATE TABLE zelta.zelta_session (
    name VARCHAR(100) NOT NULL,
    c_value VARCHAR(4000),
    n_value NUMERIC(15)
);

-- The one-row system configuration.
CREATE TABLE zelta.config_zelta (
    lotes_abate_manual_reservados NUMERIC(1),
    utiliza_ordem_recebimento NUMERIC(1),
    codigo_pais_empresa NUMERIC(5),
    calculo_faturamento VARCHAR(30),
    layout_ticket_balancao_receb VARCHAR(1),
    arquivo_balancao VARCHAR(255),
    permite_pecuarista_nulo_oc NUMERIC(1)
);

-- Users of the embedded database (PostgreSQL uses login roles instead).
CREATE TABLE zelta.usuario (
    login VARCHAR(30) NOT NULL PRIMARY KEY,
    senha_hash VARCHAR(255) NOT NULL
);

CREATE TABLE zelta_fis.empresa (
    codigo_empresa NUMERIC(5) NOT NULL PRIMARY KEY,
    razao_social VARCHAR(100) NOT NULL,
    nome_fantasia VARCHAR(60),
    logotipo BLOB
);

CREATE TABLE zelta_ven.entidade (
    id_entidade NUMERIC(15) NOT NULL PRIMARY KEY,
    nome VARCHAR(100) NOT NULL,
    ativa NUMERIC(1) DEFAULT 1 NOT NULL
);
CREATE SEQUENCE zelta_ven.sq_entidade;
