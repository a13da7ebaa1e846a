-- Human resources: employees (drivers among them) and their receiving permissions.
CREATE TABLE zelta_rh.funcionario (
    codigo_funcionario NUMERIC(10) NOT NULL PRIMARY KEY,
    id_entidade NUMERIC(15),
    nome VARCHAR(100) NOT NULL,
    username VARCHAR(30),
    situacao VARCHAR(1) DEFAULT 'A' NOT NULL,
    permite_recepcionar_especie NUMERIC(1) DEFAULT 0 NOT NULL,
    permite_pesomanual_recebimento NUMERIC(1) DEFAULT 0 NOT NULL
);
CREATE INDEX ix_funcionario_username ON zelta_rh.funcionario (username);
CREATE INDEX ix_funcionario_entidade ON zelta_rh.funcionario (id_entidade);
