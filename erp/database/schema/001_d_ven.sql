-- Sales schema: entities (farmers, advisers, carriers, drivers, suppliers), their
-- types, carriers, products and ICMS groups.
CREATE TABLE zelta_ven.entidade (
    id_entidade NUMERIC(15) NOT NULL PRIMARY KEY,
    codigo_entidade NUMERIC(10) NOT NULL,
    nome VARCHAR(100) NOT NULL,
    fantasia VARCHAR(100),
    cpf_cnpj VARCHAR(20),
    tipo_pessoa VARCHAR(1),
    cep VARCHAR(8),
    endereco VARCHAR(100),
    telefone VARCHAR(20),
    ativa NUMERIC(1) DEFAULT 1 NOT NULL
);
CREATE UNIQUE INDEX ux_entidade_codigo ON zelta_ven.entidade (codigo_entidade);
CREATE SEQUENCE zelta_ven.sq_entidade;

CREATE VIEW zelta_ven.v_entidade AS
SELECT e.id_entidade, e.codigo_entidade, e.nome, e.fantasia, e.cpf_cnpj, e.tipo_pessoa, e.ativa
  FROM zelta_ven.entidade e;

-- Entity types: 5 = farmer (pecuarista).
CREATE TABLE zelta_ven.tipo_entidade (
    id_tipo_entidade NUMERIC(10) NOT NULL PRIMARY KEY,
    codigo_tipo_entidade NUMERIC(5) NOT NULL,
    descricao VARCHAR(60) NOT NULL
);
CREATE UNIQUE INDEX ux_tipo_entidade_codigo ON zelta_ven.tipo_entidade (codigo_tipo_entidade);

CREATE TABLE zelta_ven.relacionamento_entidade (
    id_entidade NUMERIC(15) NOT NULL REFERENCES zelta_ven.entidade (id_entidade),
    id_tipo_entidade NUMERIC(10) NOT NULL REFERENCES zelta_ven.tipo_entidade (id_tipo_entidade),
    PRIMARY KEY (id_entidade, id_tipo_entidade)
);
CREATE INDEX ix_relacionamento_tipo ON zelta_ven.relacionamento_entidade (id_tipo_entidade);

CREATE TABLE zelta_ven.transportadora (
    sequencial_transportadora NUMERIC(10) NOT NULL PRIMARY KEY,
    id_entidade NUMERIC(15) REFERENCES zelta_ven.entidade (id_entidade),
    razao_social VARCHAR(100) NOT NULL,
    cnpj VARCHAR(20)
);
CREATE INDEX ix_transportadora_entidade ON zelta_ven.transportadora (id_entidade);

CREATE TABLE zelta_ven.produto (
    codigo_material NUMERIC(15) NOT NULL PRIMARY KEY,
    descricao VARCHAR(100) NOT NULL,
    unidade VARCHAR(6)
);

-- ICMS rules of a group: by destination region and operation nature.
CREATE TABLE zelta_ven.item_grupo_icms (
    sequencial_item_grupo_icms NUMERIC(10) NOT NULL PRIMARY KEY,
    sequencial_grupo_icms NUMERIC(10) NOT NULL,
    destino VARCHAR(10) NOT NULL,
    codigo_natureza_operacao NUMERIC(5) NOT NULL,
    codigo_situacao_tributaria NUMERIC(5) NOT NULL
);
CREATE INDEX ix_item_grupo_icms_grupo ON zelta_ven.item_grupo_icms (sequencial_grupo_icms, codigo_natureza_operacao);
