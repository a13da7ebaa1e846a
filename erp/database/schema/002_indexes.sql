-- Version 2: an index on every foreign-key column that had none, so that deleting a
-- parent row (species, breeds, farms, destinations, signature cards...) and the joins
-- from a parent to its rows stay quick as the years of receivings pile up.
CREATE INDEX ix_item_recebimento_especie ON zelta_pec.item_recebimento_gado (id_especie_gado);
CREATE INDEX ix_item_recebimento_raca ON zelta_pec.item_recebimento_gado (id_raca);
CREATE INDEX ix_item_ordem_compra_especie ON zelta_pec.item_ordem_compra_gado (id_especie_gado);
CREATE INDEX ix_item_ordem_compra_raca ON zelta_pec.item_ordem_compra_gado (id_raca);
CREATE INDEX ix_item_nfp_especie ON zelta_pec.item_nota_fiscal_produtor (id_especie_gado);
CREATE INDEX ix_recebimento_gado_propriedade ON zelta_pec.recebimento_gado (id_propriedade_rural);
CREATE INDEX ix_recebimento_gado_assinatura ON zelta_pec.recebimento_gado (id_recebimento_gado_assinatura);
CREATE INDEX ix_ordem_compra_propriedade ON zelta_pec.ordem_compra_gado (id_propriedade_rural);
CREATE INDEX ix_ordem_compra_propriedade_rec ON zelta_pec.ordem_compra_gado (id_propriedade_rural_receb);
CREATE INDEX ix_ordem_compra_destino ON zelta_pec.ordem_compra_gado (id_destino_abate);
CREATE INDEX ix_nota_fiscal_produtor_receb ON zelta_pec.nota_fiscal_produtor (id_recebimento_gado);
CREATE INDEX ix_nota_fiscal_produtor_prop ON zelta_pec.nota_fiscal_produtor (id_propriedade_rural);
CREATE INDEX ix_nota_fiscal_produtor_ent ON zelta_pec.nota_fiscal_produtor (id_entidade);
CREATE INDEX ix_lote_abate_destino ON zelta_pec.lote_abate (id_destino_abate);
CREATE INDEX ix_receb_assinatura_cartao ON zelta_pec.recebimento_gado_assinatura (id_pecuarista_assinatura);
CREATE INDEX ix_receb_assinatura_motivo ON zelta_pec.recebimento_gado_assinatura (id_motivo_recusa_documentacao);
CREATE INDEX ix_pesagem_categoria ON zelta_pec.pesagem (id_categoria_pesagem);
CREATE INDEX ix_equipamento_tipo ON zelta_fro.equipamento (codigo_tipo);
CREATE INDEX ix_parametro_balanca_item_bal ON zelta_pcp.parametro_balanca_item (id_balanca);
