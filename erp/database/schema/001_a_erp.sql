-- The ERP's schemas and its general tables (schema zelta): the session hand-over, the
-- one-row system configuration, the users of the embedded database and their rights.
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
CREATE INDEX ix_zelta_session_name ON zelta.zelta_session (name);

-- The one-row system configuration: one column per setting.
CREATE TABLE zelta.config_zelta (
    lotes_abate_manual_reservados NUMERIC(1) DEFAULT 0,
    utiliza_ordem_recebimento NUMERIC(1) DEFAULT 0,
    codigo_pais_empresa NUMERIC(5) DEFAULT 55,
    calculo_faturamento VARCHAR(30),
    layout_ticket_balancao_receb VARCHAR(30),
    arquivo_balancao VARCHAR(255),
    permite_pecuarista_nulo_oc NUMERIC(1) DEFAULT 0
);

-- Users of the embedded database (PostgreSQL uses login roles instead).
CREATE TABLE zelta.usuario (
    login VARCHAR(30) NOT NULL PRIMARY KEY,
    senha_hash VARCHAR(255) NOT NULL
);

-- Rights of a user on the screens: 1 = may not insert / update / delete.  A user
-- without a row has every right.
CREATE TABLE zelta.usuario_direito (
    usuario VARCHAR(30) NOT NULL PRIMARY KEY,
    no_insert NUMERIC(1) DEFAULT 0 NOT NULL,
    no_update NUMERIC(1) DEFAULT 0 NOT NULL,
    no_delete NUMERIC(1) DEFAULT 0 NOT NULL
);

-- Companies a user may work for.  A user without any row may work for every company.
CREATE TABLE zelta.usuario_empresa (
    usuario VARCHAR(30) NOT NULL,
    codigo_empresa NUMERIC(5) NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);
