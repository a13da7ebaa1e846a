-- Fleet schema: fleet types and vehicles.
CREATE TABLE zelta_fro.tipo_frota (
    codigo_tipo NUMERIC(5) NOT NULL PRIMARY KEY,
    descricao VARCHAR(60) NOT NULL,
    visibilidade_compras NUMERIC(1) DEFAULT 1 NOT NULL
);

CREATE TABLE zelta_fro.equipamento (
    codigo_equipamento NUMERIC(15) NOT NULL PRIMARY KEY,
    descricao VARCHAR(100),
    numero_placa VARCHAR(10) NOT NULL,
    uf_placa VARCHAR(2) NOT NULL,
    codigo_tipo NUMERIC(5) NOT NULL REFERENCES zelta_fro.tipo_frota (codigo_tipo),
    carimbo_recepcao VARCHAR(30),
    ativo_inativo VARCHAR(1) DEFAULT 'A' NOT NULL CHECK (ativo_inativo IN ('A', 'I'))
);
CREATE INDEX ix_equipamento_placa ON zelta_fro.equipamento (numero_placa, uf_placa);
CREATE SEQUENCE zelta_fro.sq_equipamento;
