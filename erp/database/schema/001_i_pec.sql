-- Livestock schema: company receiving parameters, species and breeds, rural
-- properties, purchase orders, receivings, truck weighings, items, pens, slaughter
-- lots, lot weighings, documentation checks, producer invoices and settlements.

-- Receiving parameters of a company.
CREATE TABLE zelta_pec.parametros (
    codigo_empresa NUMERIC(5) NOT NULL PRIMARY KEY,
    aprovacao_ordem_compra NUMERIC(1) DEFAULT 0 NOT NULL,
    balanca VARCHAR(60),
    pesagem_recebimento NUMERIC(1) DEFAULT 0 NOT NULL,
    itens_compra_automatico NUMERIC(1) DEFAULT 0 NOT NULL,
    itens_recebido_automatico NUMERIC(1) DEFAULT 0 NOT NULL,
    pesagem_item_recebimento NUMERIC(1) DEFAULT 0 NOT NULL,
    tipo_lote_abate VARCHAR(1) DEFAULT 'A' NOT NULL,
    informar_veiculo_ponto1 NUMERIC(1) DEFAULT 0 NOT NULL,
    local_recebimento_animais VARCHAR(30),
    sequencial_grupo_icms NUMERIC(10),
    natureza_dentro_estado NUMERIC(5),
    natureza_fora_estado NUMERIC(5)
);

-- Purchase-order parameters of a company.
CREATE TABLE zelta_pec.parametro_ordem_compra_gado (
    codigo_empresa NUMERIC(5) NOT NULL PRIMARY KEY,
    exibicao_assessor_recebimento VARCHAR(1) DEFAULT 'R' NOT NULL
);

-- Species (categories) of cattle; sexo gives the male and female totals.
CREATE TABLE zelta_pec.especie_gado (
    id_especie_gado NUMERIC(10) NOT NULL PRIMARY KEY,
    descricao VARCHAR(60) NOT NULL,
    sexo VARCHAR(1) NOT NULL CHECK (sexo IN ('M', 'F')),
    ativo NUMERIC(1) DEFAULT 1 NOT NULL,
    codigo_material_recebimento NUMERIC(15)
);

CREATE TABLE zelta_pec.raca (
    id_raca NUMERIC(10) NOT NULL PRIMARY KEY,
    codigo_raca NUMERIC(10) NOT NULL,
    descricao VARCHAR(60) NOT NULL
);
CREATE UNIQUE INDEX ux_raca_codigo ON zelta_pec.raca (codigo_raca);

-- Producer data of a farmer entity.
CREATE TABLE zelta_pec.pecuarista (
    id_pecuarista NUMERIC(15) NOT NULL PRIMARY KEY,
    id_entidade NUMERIC(15) NOT NULL,
    cpf_cnpj VARCHAR(20),
    cnpj VARCHAR(20),
    possui_cnpj NUMERIC(1) DEFAULT 0 NOT NULL,
    utiliza_cnpj_sefaz NUMERIC(1) DEFAULT 0 NOT NULL
);
CREATE UNIQUE INDEX ux_pecuarista_entidade ON zelta_pec.pecuarista (id_entidade);
CREATE SEQUENCE zelta_pec.sq_pecuarista;

-- The producer's signature cards; the current one has no data_vigencia.
CREATE TABLE zelta_pec.pecuarista_assinatura (
    id_pecuarista_assinatura NUMERIC(15) NOT NULL PRIMARY KEY,
    id_pecuarista NUMERIC(15) NOT NULL REFERENCES zelta_pec.pecuarista (id_pecuarista),
    cartao_assinatura_nome VARCHAR(255),
    cartao_assinatura_arquivo BLOB,
    data_vigencia DATE
);
CREATE INDEX ix_pecuarista_assinatura_pec ON zelta_pec.pecuarista_assinatura (id_pecuarista);
CREATE SEQUENCE zelta_pec.sq_pecuarista_assinatura;

CREATE TABLE zelta_pec.propriedade_rural (
    id_propriedade_rural NUMERIC(15) NOT NULL PRIMARY KEY,
    id_entidade NUMERIC(15) NOT NULL,
    descricao VARCHAR(100) NOT NULL,
    inscricao_produtor VARCHAR(20),
    cep VARCHAR(8),
    cnpj_propriedade VARCHAR(20),
    endereco VARCHAR(100),
    numero VARCHAR(10),
    telefone VARCHAR(20),
    ativo NUMERIC(1) DEFAULT 1 NOT NULL
);
CREATE INDEX ix_propriedade_rural_entidade ON zelta_pec.propriedade_rural (id_entidade);
CREATE SEQUENCE zelta_pec.sq_propriedade_rural;

-- Road distance from a property to a company's plant: 'T' dirt road, 'A' paved road.
CREATE TABLE zelta_pec.propriedade_rural_distancia (
    id_propriedade_rural NUMERIC(15) NOT NULL REFERENCES zelta_pec.propriedade_rural (id_propriedade_rural),
    codigo_empresa NUMERIC(5) NOT NULL,
    tipo_estrada VARCHAR(1) NOT NULL CHECK (tipo_estrada IN ('T', 'A')),
    distancia NUMERIC(10,2) NOT NULL,
    PRIMARY KEY (id_propriedade_rural, codigo_empresa, tipo_estrada)
);

-- Block history of a property: the latest row tells whether it is blocked ('B').
CREATE TABLE zelta_pec.historico_bloqueio_propriedade (
    id_historico_bloqueio NUMERIC(15) NOT NULL PRIMARY KEY,
    id_propriedade_rural NUMERIC(15) NOT NULL REFERENCES zelta_pec.propriedade_rural (id_propriedade_rural),
    data TIMESTAMP NOT NULL,
    tipo VARCHAR(1) NOT NULL CHECK (tipo IN ('B', 'D')),
    motivo VARCHAR(500),
    usuario VARCHAR(30)
);
CREATE INDEX ix_historico_bloqueio_prop ON zelta_pec.historico_bloqueio_propriedade (id_propriedade_rural, data);
CREATE SEQUENCE zelta_pec.sq_historico_bloqueio;

-- Slaughter destinations (procedência) and whether they demand the signature check.
CREATE TABLE zelta_pec.destino_abate (
    id_destino_abate NUMERIC(10) NOT NULL PRIMARY KEY,
    descricao VARCHAR(60) NOT NULL,
    tipo_destino VARCHAR(1) DEFAULT 'P' NOT NULL,
    exige_conferencia_assinatura NUMERIC(1) DEFAULT 0 NOT NULL,
    rebaixa_procedencia_lote_aut NUMERIC(1) DEFAULT 0 NOT NULL,
    prioridade NUMERIC(5),
    ativo NUMERIC(1) DEFAULT 1 NOT NULL
);

CREATE TABLE zelta_pec.motivo_recusa_documentacao (
    id_motivo_recusa_documentacao NUMERIC(10) NOT NULL PRIMARY KEY,
    motivo VARCHAR(100) NOT NULL
);

-- Cattle purchase order.  situacao: 'AB' open, 'AP' approved, 'FE' closed for
-- receiving, 'RE' received, 'CA' cancelled.
CREATE TABLE zelta_pec.ordem_compra_gado (
    id_ordem_compra_gado NUMERIC(15) NOT NULL PRIMARY KEY,
    codigo_empresa NUMERIC(5) NOT NULL,
    id_linha_producao NUMERIC(15) NOT NULL,
    data_compra DATE NOT NULL,
    data_abate DATE NOT NULL,
    situacao VARCHAR(2) DEFAULT 'AB' NOT NULL CHECK (situacao IN ('AB', 'AP', 'FE', 'RE', 'CA')),
    id_entidade_acessor NUMERIC(15),
    id_entidade_proprietario NUMERIC(15),
    id_propriedade_rural NUMERIC(15) REFERENCES zelta_pec.propriedade_rural (id_propriedade_rural),
    id_entidade_proprietario_receb NUMERIC(15),
    id_propriedade_rural_receb NUMERIC(15) REFERENCES zelta_pec.propriedade_rural (id_propriedade_rural),
    usuario VARCHAR(30),
    valor_total NUMERIC(15,2) DEFAULT 0,
    sequencial_transportadora NUMERIC(10),
    pesar_balanca NUMERIC(1) DEFAULT 1 NOT NULL,
    peso_morto NUMERIC(1) DEFAULT 0 NOT NULL,
    rastreado NUMERIC(1),
    id_destino_abate NUMERIC(10) REFERENCES zelta_pec.destino_abate (id_destino_abate),
    observacao_recebimento VARCHAR(4000),
    data_aprovacao TIMESTAMP,
    usuario_aprovacao VARCHAR(30),
    data_fechamento TIMESTAMP,
    usuario_fechamento VARCHAR(30),
    id_ordem_compra_integracao NUMERIC(15)
);
CREATE INDEX ix_ordem_compra_linha_abate ON zelta_pec.ordem_compra_gado (id_linha_producao, data_abate);
CREATE INDEX ix_ordem_compra_empresa_abate ON zelta_pec.ordem_compra_gado (codigo_empresa, data_abate);
CREATE INDEX ix_ordem_compra_proprietario ON zelta_pec.ordem_compra_gado (id_entidade_proprietario);
CREATE SEQUENCE zelta_pec.sq_ordem_compra_gado;

-- Animals bought on an order, by species.
CREATE TABLE zelta_pec.item_ordem_compra_gado (
    id_item_ordem_compra_gado NUMERIC(15) NOT NULL PRIMARY KEY,
    id_ordem_compra_gado NUMERIC(15) NOT NULL REFERENCES zelta_pec.ordem_compra_gado (id_ordem_compra_gado),
    id_especie_gado NUMERIC(10) NOT NULL REFERENCES zelta_pec.especie_gado (id_especie_gado),
    id_raca NUMERIC(10) REFERENCES zelta_pec.raca (id_raca),
    quantidade NUMERIC(10) NOT NULL,
    valor_unitario NUMERIC(15,4),
    valor_total NUMERIC(15,2)
);
CREATE INDEX ix_item_ordem_compra_ordem ON zelta_pec.item_ordem_compra_gado (id_ordem_compra_gado);
CREATE SEQUENCE zelta_pec.sq_item_ordem_compra_gado;

-- Truck weighing of a load: gross weight, tare and net weight in kg.
CREATE TABLE zelta_pec.pesagem_gado (
    id_pesagem_gado NUMERIC(15) NOT NULL PRIMARY KEY,
    id_ordem_compra_gado NUMERIC(15) NOT NULL REFERENCES zelta_pec.ordem_compra_gado (id_ordem_compra_gado),
    data DATE DEFAULT CURRENT_DATE,
    peso_bruto NUMERIC(15,3) DEFAULT 0,
    data_peso_bruto TIMESTAMP,
    tara NUMERIC(15,3) DEFAULT 0,
    data_tara TIMESTAMP,
    peso_liquido NUMERIC(15,3) DEFAULT 0,
    balanceiro VARCHAR(30),
    quantidade_bovino NUMERIC(10),
    placa_caminhao VARCHAR(10),
    uf_placa VARCHAR(2),
    km_rodado NUMERIC(10,2),
    motorista VARCHAR(100),
    data_embarque TIMESTAMP,
    data_chegada TIMESTAMP,
    observacao VARCHAR(4000),
    id_propriedade_rural NUMERIC(15)
);
CREATE INDEX ix_pesagem_gado_ordem ON zelta_pec.pesagem_gado (id_ordem_compra_gado);
CREATE SEQUENCE zelta_pec.sq_pesagem_gado;

-- One documentation check (signature card against the documents brought).
CREATE TABLE zelta_pec.recebimento_gado_assinatura (
    id_recebimento_gado_assinatura NUMERIC(15) NOT NULL PRIMARY KEY,
    id_pecuarista_assinatura NUMERIC(15) REFERENCES zelta_pec.pecuarista_assinatura (id_pecuarista_assinatura),
    id_ordem_compra_gado NUMERIC(15) NOT NULL REFERENCES zelta_pec.ordem_compra_gado (id_ordem_compra_gado),
    data_conferencia TIMESTAMP NOT NULL,
    usuario_conferencia VARCHAR(30),
    responsavel_propriedade_nome VARCHAR(100),
    responsavel_propriedade_cpf VARCHAR(14),
    id_motivo_recusa_documentacao NUMERIC(10) REFERENCES zelta_pec.motivo_recusa_documentacao (id_motivo_recusa_documentacao),
    documentacao_aceita NUMERIC(1) DEFAULT 1 NOT NULL
);
CREATE INDEX ix_receb_assinatura_ordem ON zelta_pec.recebimento_gado_assinatura (id_ordem_compra_gado, data_conferencia);
CREATE SEQUENCE zelta_pec.sq_recebimento_gado_assinatura;

-- One arriving load of an order.
CREATE TABLE zelta_pec.recebimento_gado (
    id_recebimento_gado NUMERIC(15) NOT NULL PRIMARY KEY,
    id_ordem_compra_gado NUMERIC(15) NOT NULL REFERENCES zelta_pec.ordem_compra_gado (id_ordem_compra_gado),
    conferente VARCHAR(30),
    data_emissao DATE NOT NULL,
    id_propriedade_rural NUMERIC(15) REFERENCES zelta_pec.propriedade_rural (id_propriedade_rural),
    id_entidade_proprietario NUMERIC(15),
    observacao VARCHAR(4000),
    id_pesagem_gado NUMERIC(15),
    tempo_viagem VARCHAR(6),
    meio_transporte VARCHAR(2) DEFAULT 'CA',
    pecuarista_principal NUMERIC(1) DEFAULT 0,
    sequencial_transportadora NUMERIC(10),
    data_embarque TIMESTAMP,
    data_chegada TIMESTAMP,
    motorista VARCHAR(100),
    codigo_motorista NUMERIC(10),
    km_recebimento NUMERIC(10,2),
    km_negociado NUMERIC(10,2) DEFAULT 0,
    km_negociado_terra NUMERIC(10,2),
    valor_frete NUMERIC(15,2),
    cabecas_negociada NUMERIC(10),
    placa_caminhao VARCHAR(10),
    uf_placa VARCHAR(2),
    minuta VARCHAR(20),
    codigo_tipo_frota NUMERIC(5),
    equipamento_codigo NUMERIC(15),
    id_recebimento_gado_assinatura NUMERIC(15) REFERENCES zelta_pec.recebimento_gado_assinatura (id_recebimento_gado_assinatura),
    data_fechamento TIMESTAMP,
    usuario_fechamento VARCHAR(30),
    id_recebimento_gado_integra NUMERIC(15)
);
CREATE INDEX ix_recebimento_gado_ordem ON zelta_pec.recebimento_gado (id_ordem_compra_gado);
CREATE INDEX ix_recebimento_gado_pesagem ON zelta_pec.recebimento_gado (id_pesagem_gado);
CREATE SEQUENCE zelta_pec.sq_recebimento_gado;

-- Animals received on a load, by species.
CREATE TABLE zelta_pec.item_recebimento_gado (
    id_item_recebimento_gado NUMERIC(15) NOT NULL PRIMARY KEY,
    id_recebimento_gado NUMERIC(15) NOT NULL REFERENCES zelta_pec.recebimento_gado (id_recebimento_gado),
    id_especie_gado NUMERIC(10) NOT NULL REFERENCES zelta_pec.especie_gado (id_especie_gado),
    id_raca NUMERIC(10) REFERENCES zelta_pec.raca (id_raca),
    quantidade NUMERIC(10) NOT NULL
);
CREATE INDEX ix_item_recebimento_receb ON zelta_pec.item_recebimento_gado (id_recebimento_gado);
CREATE SEQUENCE zelta_pec.sq_item_recebimento_gado;

-- Slaughter lots of an order.
CREATE TABLE zelta_pec.lote_abate (
    id_lote_abate NUMERIC(15) NOT NULL PRIMARY KEY,
    id_ordem_compra_gado NUMERIC(15) NOT NULL REFERENCES zelta_pec.ordem_compra_gado (id_ordem_compra_gado),
    data DATE NOT NULL,
    numero_lote NUMERIC(10),
    sequencia NUMERIC(10),
    situacao_lote VARCHAR(1),
    id_destino_abate NUMERIC(10) REFERENCES zelta_pec.destino_abate (id_destino_abate),
    integral NUMERIC(1),
    rastreado NUMERIC(1),
    habilitado_ue NUMERIC(1),
    qtde_graxa_boi NUMERIC(10),
    qtde_graxa_vaca NUMERIC(10),
    data_fechamento TIMESTAMP,
    usuario_fechamento VARCHAR(30),
    data_liberacao_fat TIMESTAMP,
    usuario_liberacao_fat VARCHAR(30),
    data_encerramento TIMESTAMP,
    usuario_encerramento VARCHAR(30)
);
CREATE INDEX ix_lote_abate_ordem ON zelta_pec.lote_abate (id_ordem_compra_gado);
CREATE INDEX ix_lote_abate_data ON zelta_pec.lote_abate (data, sequencia);
CREATE SEQUENCE zelta_pec.sq_lote_abate;

-- Allocation of an item's heads to a pen (curral), optionally in a slaughter lot.
CREATE TABLE zelta_pec.lote_abate_curral (
    id_lote_abate_curral NUMERIC(15) NOT NULL PRIMARY KEY,
    id_item_recebimento_gado NUMERIC(15) NOT NULL REFERENCES zelta_pec.item_recebimento_gado (id_item_recebimento_gado),
    id_lote_abate NUMERIC(15) REFERENCES zelta_pec.lote_abate (id_lote_abate),
    numero_curral NUMERIC(10) NOT NULL,
    quantidade NUMERIC(10) DEFAULT 0,
    quantidade_morto NUMERIC(10) DEFAULT 0,
    quantidade_rejeitado NUMERIC(10) DEFAULT 0,
    quantidade_emergencia NUMERIC(10) DEFAULT 0,
    observacao VARCHAR(500),
    situacao VARCHAR(1) DEFAULT 'C',
    rastreado NUMERIC(1) DEFAULT 0
);
CREATE INDEX ix_lote_abate_curral_item ON zelta_pec.lote_abate_curral (id_item_recebimento_gado);
CREATE INDEX ix_lote_abate_curral_lote ON zelta_pec.lote_abate_curral (id_lote_abate);
CREATE SEQUENCE zelta_pec.sq_lote_abate_curral;

-- One group of animals weighed into a pen.  tipo_pesagem: 'V' alive, 'M' dead,
-- 'R' rejected, 'E' emergency.
CREATE TABLE zelta_pec.lote_abate_pesagem (
    id_lote_abate_pesagem NUMERIC(15) NOT NULL PRIMARY KEY,
    id_lote_abate_curral NUMERIC(15) REFERENCES zelta_pec.lote_abate_curral (id_lote_abate_curral),
    id_item_recebimento_gado NUMERIC(15) NOT NULL REFERENCES zelta_pec.item_recebimento_gado (id_item_recebimento_gado),
    numero_curral NUMERIC(10),
    quantidade NUMERIC(10) NOT NULL,
    peso NUMERIC(15,4) DEFAULT 0,
    tara NUMERIC(15,4) DEFAULT 0,
    manual NUMERIC(1) DEFAULT 0 NOT NULL,
    tipo_pesagem VARCHAR(1) DEFAULT 'V' NOT NULL CHECK (tipo_pesagem IN ('V', 'M', 'R', 'E')),
    data_criacao DATE,
    usuario_criacao VARCHAR(30)
);
CREATE INDEX ix_lote_abate_pesagem_item ON zelta_pec.lote_abate_pesagem (id_item_recebimento_gado);
CREATE INDEX ix_lote_abate_pesagem_curral ON zelta_pec.lote_abate_pesagem (id_lote_abate_curral);
CREATE SEQUENCE zelta_pec.sq_lote_abate_pesagem;

-- Carcass weighings of a slaughter lot (written by the slaughter floor).
CREATE TABLE zelta_pec.carcaca_pesagem (
    id_carcaca_pesagem NUMERIC(15) NOT NULL PRIMARY KEY,
    id_lote_abate NUMERIC(15) NOT NULL REFERENCES zelta_pec.lote_abate (id_lote_abate),
    id_classificacao_pesagem NUMERIC(15),
    carcaca1 NUMERIC(10),
    carcaca2 NUMERIC(10),
    peso1 NUMERIC(15,3),
    peso2 NUMERIC(15,3),
    id_qualidade_carcaca NUMERIC(10),
    id_tipificacao_gado NUMERIC(10),
    id_especie_gado NUMERIC(10),
    id_tipificacao_carcaca NUMERIC(10),
    id_endereco_almoxarifado NUMERIC(15),
    origem VARCHAR(10),
    modificado NUMERIC(1),
    tara NUMERIC(15,3),
    id_ocorrencia_abate NUMERIC(10),
    nome_terminal VARCHAR(60),
    data_pesagem TIMESTAMP
);
CREATE INDEX ix_carcaca_pesagem_lote ON zelta_pec.carcaca_pesagem (id_lote_abate);
CREATE SEQUENCE zelta_pec.sq_carcaca_pesagem;

-- General weighbridge records and their categories.
CREATE TABLE zelta_pec.categoria_pesagem (
    id_categoria_pesagem NUMERIC(10) NOT NULL PRIMARY KEY,
    descricao VARCHAR(60) NOT NULL,
    visualiza_recebimento NUMERIC(1) DEFAULT 0 NOT NULL
);
CREATE TABLE zelta_pec.pesagem (
    id_pesagem NUMERIC(15) NOT NULL PRIMARY KEY,
    id_categoria_pesagem NUMERIC(10) REFERENCES zelta_pec.categoria_pesagem (id_categoria_pesagem),
    placa VARCHAR(10),
    uf_placa VARCHAR(2),
    data_criacao DATE NOT NULL,
    peso_bruto NUMERIC(15,3),
    data_peso_bruto TIMESTAMP,
    tara NUMERIC(15,3),
    data_tara TIMESTAMP,
    peso_liquido NUMERIC(15,3),
    observacao VARCHAR(4000),
    cancelado NUMERIC(1) DEFAULT 0
);
CREATE INDEX ix_pesagem_data ON zelta_pec.pesagem (data_criacao);
CREATE SEQUENCE zelta_pec.sq_pesagem;

-- Producer invoices of an order and their items and sanitary certificates.
CREATE TABLE zelta_pec.nota_fiscal_produtor (
    id_nota_fiscal_produtor NUMERIC(15) NOT NULL PRIMARY KEY,
    id_ordem_compra_gado NUMERIC(15) NOT NULL REFERENCES zelta_pec.ordem_compra_gado (id_ordem_compra_gado),
    id_recebimento_gado NUMERIC(15) REFERENCES zelta_pec.recebimento_gado (id_recebimento_gado),
    codigo_natureza_operacao NUMERIC(5),
    id_propriedade_rural NUMERIC(15) REFERENCES zelta_pec.propriedade_rural (id_propriedade_rural),
    id_entidade NUMERIC(15) NOT NULL,
    numero_nota_fiscal_produtor NUMERIC(10),
    serie VARCHAR(3),
    data_emissao DATE,
    data_entrada DATE,
    aliquota_icms NUMERIC(7,4) DEFAULT 0,
    base_calculo_icms NUMERIC(15,2) DEFAULT 0,
    valor_icms NUMERIC(15,2) DEFAULT 0,
    valor_total NUMERIC(15,2),
    modelo_documento_fiscal NUMERIC(2),
    especie VARCHAR(3),
    chave_acesso VARCHAR(44),
    valor_icms_frete_rec_origem NUMERIC(15,2),
    id_controle_timbrado NUMERIC(15),
    forma_pagamento VARCHAR(10)
);
CREATE INDEX ix_nota_fiscal_produtor_ordem ON zelta_pec.nota_fiscal_produtor (id_ordem_compra_gado);
CREATE SEQUENCE zelta_pec.sq_nota_fiscal_produtor;

CREATE TABLE zelta_pec.item_nota_fiscal_produtor (
    id_item_nota_fiscal_produtor NUMERIC(15) NOT NULL PRIMARY KEY,
    id_nota_fiscal_produtor NUMERIC(15) NOT NULL REFERENCES zelta_pec.nota_fiscal_produtor (id_nota_fiscal_produtor),
    id_especie_gado NUMERIC(10) NOT NULL REFERENCES zelta_pec.especie_gado (id_especie_gado),
    quantidade NUMERIC(10),
    valor NUMERIC(15,2),
    observacao VARCHAR(500),
    base_calculo_icms NUMERIC(15,2) DEFAULT 0,
    aliquota_icms NUMERIC(7,4) DEFAULT 0,
    valor_icms NUMERIC(15,2) DEFAULT 0
);
CREATE INDEX ix_item_nfp_nota ON zelta_pec.item_nota_fiscal_produtor (id_nota_fiscal_produtor);
CREATE SEQUENCE zelta_pec.sq_item_nota_fiscal_produtor;

CREATE TABLE zelta_pec.atestado_sanitario (
    id_atestado_sanitario NUMERIC(15) NOT NULL PRIMARY KEY,
    id_nota_fiscal_produtor NUMERIC(15) NOT NULL REFERENCES zelta_pec.nota_fiscal_produtor (id_nota_fiscal_produtor),
    numero_atestado VARCHAR(30) NOT NULL
);
CREATE INDEX ix_atestado_sanitario_nota ON zelta_pec.atestado_sanitario (id_nota_fiscal_produtor);
CREATE SEQUENCE zelta_pec.sq_atestado_sanitario;

-- The farmer's settlement (acerto) of an order.
CREATE TABLE zelta_pec.acerto (
    id_acerto NUMERIC(15) NOT NULL PRIMARY KEY,
    id_ordem_compra_gado NUMERIC(15) NOT NULL REFERENCES zelta_pec.ordem_compra_gado (id_ordem_compra_gado),
    data_acerto DATE,
    encerrado NUMERIC(1) DEFAULT 0 NOT NULL,
    cancelado NUMERIC(1) DEFAULT 0 NOT NULL,
    valor_total NUMERIC(15,2)
);
CREATE INDEX ix_acerto_ordem ON zelta_pec.acerto (id_ordem_compra_gado);
CREATE SEQUENCE zelta_pec.sq_acerto;
