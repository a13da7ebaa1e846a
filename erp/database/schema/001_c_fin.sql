-- Financial schema: cities and postal codes.
CREATE TABLE zelta_fin.cidade (
    id_cidade NUMERIC(10) NOT NULL PRIMARY KEY,
    codigo NUMERIC(10) NOT NULL,
    descricao VARCHAR(60) NOT NULL,
    uf VARCHAR(2) NOT NULL,
    codigo_ibge NUMERIC(7)
);
CREATE UNIQUE INDEX ux_cidade_codigo ON zelta_fin.cidade (codigo);

CREATE TABLE zelta_fin.cep (
    cep VARCHAR(8) NOT NULL PRIMARY KEY,
    codigo_cidade NUMERIC(10) NOT NULL REFERENCES zelta_fin.cidade (id_cidade),
    logradouro VARCHAR(100),
    bairro VARCHAR(60)
);
CREATE INDEX ix_cep_cidade ON zelta_fin.cep (codigo_cidade);
