/*
 * Prepares an order detail so that its rules can run in a test or a benchmark. A single function
 * walks over the detail's datasets and fills each gap on its own condition: a dataset without SQL
 * lines gets a statement, and the receiving and weighing datasets get an update object along with
 * it. Empty event slots are then pointed at the detail's own handlers. The column aliases in the
 * SELECT statements are the names that the update objects use as parameters, so the two sides have
 * to change together. The update objects live in one static instance shared by the details
 * prepared in the process.
 */
#pragma once
// The order detail's datasets as the rules of a receiving use them, for the tests and the
// benchmark of the rules, as long as the detail does not define them itself: statements and
// update objects where the detail has none, and the rules' events wired where the detail has
// not wired them.  A detail that defines its own datasets is left as it is.

#include "framework/Dataset.h"
#include "framework/UpdateSql.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"

namespace zelta::test {

// The detail's datasets as the rules use them, for as long as the detail does not define
// them itself: statements and update objects where the detail has none, and the events wired
// where the detail has not wired them.
struct DatasetsSubstitutos {
    // The statements stand in the order update, insert, delete. Parameters carry the field aliases
    // of the Q_Recebimento SELECT, quoted where the alias has spaces or accents. Update and delete
    // find the row by the OLD_ parameter, while the insert takes the plain key. CONFERENTE,
    // ID_ORDEM_COMPRA_GADO and ID_RECEBIMENTO_GADO_ASSINATURA are written by the insert alone, so
    // a later edit of them does not reach the table through this object. A null "KM Negociado" is
    // stored as 0 by both statements.
    UpdateSql recebimento{
        QStringLiteral(
            "UPDATE ZELTA_PEC.RECEBIMENTO_GADO SET DATA_EMISSAO = :\"Data Emissão\", ID_PROPRIEDADE_RURAL = "
            ":\"Código Propriedade Rural\", ID_ENTIDADE_PROPRIETARIO = :ID_ENTIDADE_PROPRIETARIO, OBSERVACAO "
            "= "
            ":\"Observação\", ID_PESAGEM_GADO = :\"Código Pesagem Gado\", TEMPO_VIAGEM = :TEMPO_VIAGEM, "
            "MEIO_TRANSPORTE = :MEIO_TRANSPORTE, PECUARISTA_PRINCIPAL = :PECUARISTA_PRINCIPAL, "
            "SEQUENCIAL_TRANSPORTADORA = :\"Transportadora\", DATA_EMBARQUE = :\"Data Embarque\", MOTORISTA "
            "= "
            ":\"Motorista\", KM_RECEBIMENTO = :\"KM Recebimento\", KM_NEGOCIADO = COALESCE(:\"KM "
            "Negociado\", 0), "
            "DATA_CHEGADA = :\"Chegada\", PLACA_CAMINHAO = :\"Placa\", UF_PLACA = :\"UF Placa\", MINUTA = "
            ":\"Minuta\", CODIGO_TIPO_FROTA = :\"Codigo Frota\", CODIGO_MOTORISTA = :CODIGO_MOTORISTA, "
            "EQUIPAMENTO_CODIGO = :EQUIPAMENTO_CODIGO WHERE ID_RECEBIMENTO_GADO = :\"OLD_Número "
            "Recebimento\""),
        QStringLiteral(
            "INSERT INTO ZELTA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, CONFERENTE, DATA_EMISSAO, "
            "ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL, ID_ENTIDADE_PROPRIETARIO, OBSERVACAO, "
            "ID_PESAGEM_GADO, "
            "TEMPO_VIAGEM, MEIO_TRANSPORTE, PECUARISTA_PRINCIPAL, SEQUENCIAL_TRANSPORTADORA, DATA_EMBARQUE, "
            "MOTORISTA, KM_RECEBIMENTO, KM_NEGOCIADO, DATA_CHEGADA, PLACA_CAMINHAO, UF_PLACA, MINUTA, "
            "CODIGO_TIPO_FROTA, CODIGO_MOTORISTA, ID_RECEBIMENTO_GADO_ASSINATURA, EQUIPAMENTO_CODIGO) VALUES "
            "(:\"Número Recebimento\", :\"Conferente\", :\"Data Emissão\", :\"Número Ordem\", :\"Código "
            "Propriedade Rural\", :ID_ENTIDADE_PROPRIETARIO, :\"Observação\", :\"Código Pesagem Gado\", "
            ":TEMPO_VIAGEM, :MEIO_TRANSPORTE, :PECUARISTA_PRINCIPAL, :\"Transportadora\", :\"Data "
            "Embarque\", "
            ":\"Motorista\", :\"KM Recebimento\", COALESCE(:\"KM Negociado\", 0), :\"Chegada\", :\"Placa\", "
            ":\"UF "
            "Placa\", :\"Minuta\", :\"Codigo Frota\", :CODIGO_MOTORISTA, :ID_RECEBIMENTO_GADO_ASSINATURA, "
            ":EQUIPAMENTO_CODIGO)"),
        QStringLiteral("DELETE FROM ZELTA_PEC.RECEBIMENTO_GADO WHERE ID_RECEBIMENTO_GADO = :\"OLD_Número "
                       "Recebimento\"")};
    // Same order of statements as above. The order number is written on insert and then left
    // alone. The SELECT of Q_Pesagem also reads "Data" and ID_PROPRIEDADE_RURAL, which neither
    // statement stores. The arrival is called "Data Chegada" here but "Chegada" in the receiving,
    // so parameter names cannot be copied from one object to the other.
    UpdateSql pesagem{
        QStringLiteral(
            "UPDATE ZELTA_PEC.PESAGEM_GADO SET PESO_BRUTO = :\"Peso Bruto\", PESO_LIQUIDO = :\"Peso "
            "Líquido\", TARA = :\"Tara\", BALANCEIRO = :\"Balanceiro\", QUANTIDADE_BOVINO = "
            ":\"Quantidade Bovino\", DATA_PESO_BRUTO = :\"Data Peso Bruto\", DATA_TARA = :\"Data Tara\", "
            "PLACA_CAMINHAO = :\"Placa\", UF_PLACA = :\"UF Placa\", KM_RODADO = :\"Km Rodado\", MOTORISTA "
            "= :\"Motorista\", DATA_EMBARQUE = :\"Data Embarque\", DATA_CHEGADA = :\"Data Chegada\", "
            "OBSERVACAO = :\"Observação\" WHERE ID_PESAGEM_GADO = :OLD_ID_PESAGEM_GADO"),
        QStringLiteral(
            "INSERT INTO ZELTA_PEC.PESAGEM_GADO (ID_PESAGEM_GADO, ID_ORDEM_COMPRA_GADO, PESO_BRUTO, "
            "PESO_LIQUIDO, TARA, BALANCEIRO, QUANTIDADE_BOVINO, DATA_PESO_BRUTO, DATA_TARA, "
            "PLACA_CAMINHAO, UF_PLACA, KM_RODADO, MOTORISTA, DATA_EMBARQUE, DATA_CHEGADA, OBSERVACAO) "
            "VALUES (:ID_PESAGEM_GADO, :ID_ORDEM_COMPRA_GADO, :\"Peso Bruto\", :\"Peso Líquido\", "
            ":\"Tara\", :\"Balanceiro\", :\"Quantidade Bovino\", :\"Data Peso Bruto\", :\"Data Tara\", "
            ":\"Placa\", :\"UF Placa\", :\"Km Rodado\", :\"Motorista\", :\"Data Embarque\", :\"Data "
            "Chegada\", :\"Observação\")"),
        QStringLiteral("DELETE FROM ZELTA_PEC.PESAGEM_GADO WHERE ID_PESAGEM_GADO = :OLD_ID_PESAGEM_GADO")};
};

// Declares a field by hand, giving just its name and kind; what else a FieldDef holds keeps its
// default. The name is decoded as UTF-8, so accented field names work too.
inline void definir(Dataset& q, const char* name, FieldKind kind) {
    FieldDef def;
    def.name = QString::fromUtf8(name);
    def.kind = kind;
    q.defineField(def);
}

// Calling this twice on the same detail changes nothing the second time, because each step first
// looks whether its place is still empty. The event lambdas hold the detail by reference, so they
// may run only while the detail exists.
inline void datasetsDoDetalhe(TF_RecebimentoGadoDetalhe& d) {
    // The datasets are handed the address of these objects, so they have to outlive this call; as
    // a plain local they would be gone on return. Being static, they are also shared: a change
    // made to them through one detail shows in the others.
    static DatasetsSubstitutos substitutos;
    // The SQL lines alone decide about the whole block. A detail with its own statement keeps its
    // own update object too, even when it has set none.
    if (d.Q_Recebimento->sqlLines().isEmpty()) {
        // The order is joined strictly and the rest with LEFT JOIN, so a receiving without
        // carrier, fleet type, equipment or property still gives a row, with nulls in those
        // columns. P and PR follow the owner and property of the receiving, P_OC and PR_OC those
        // of the order, which lets the rules compare the two. TEMPO_VIAGEM is read twice, the
        // second time as TEMPO. The parameter is ID_ORDEM_COMPRA, without the suffix used by
        // Q_Pesagem.
        d.Q_Recebimento->setSqlLines({
            QStringLiteral("SELECT R.ID_RECEBIMENTO_GADO \"Número Recebimento\", P.NOME \"Pecuarista\","),
            QStringLiteral(
                "       P.CODIGO_ENTIDADE \"Código Pecuarista\", PR.DESCRICAO \"Propriedade Rural\","),
            QStringLiteral(
                "       R.ID_PROPRIEDADE_RURAL \"Código Propriedade Rural\", C.DESCRICAO \"Cidade\", C.UF "
                "\"UF\","),
            QStringLiteral("       R.CONFERENTE \"Conferente\", R.DATA_EMISSAO \"Data Emissão\","),
            QStringLiteral("       R.ID_ORDEM_COMPRA_GADO \"Número Ordem\", R.ID_ENTIDADE_PROPRIETARIO,"),
            QStringLiteral(
                "       R.OBSERVACAO \"Observação\", SUBSTR(R.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRA,"),
            QStringLiteral(
                "       R.ID_PESAGEM_GADO \"Código Pesagem Gado\", R.TEMPO_VIAGEM, R.TEMPO_VIAGEM TEMPO,"),
            QStringLiteral("       R.MEIO_TRANSPORTE, R.PECUARISTA_PRINCIPAL,"),
            QStringLiteral(
                "       R.SEQUENCIAL_TRANSPORTADORA \"Transportadora\", T.RAZAO_SOCIAL \"Razão Social\","),
            QStringLiteral("       R.KM_RECEBIMENTO \"KM Recebimento\", R.KM_NEGOCIADO \"KM Negociado\","),
            QStringLiteral("       R.DATA_EMBARQUE \"Data Embarque\", R.DATA_CHEGADA \"Chegada\","),
            QStringLiteral(
                "       R.MOTORISTA \"Motorista\", R.CODIGO_MOTORISTA, R.PLACA_CAMINHAO \"Placa\","),
            QStringLiteral(
                "       R.UF_PLACA \"UF Placa\", R.MINUTA \"Minuta\", R.CODIGO_TIPO_FROTA \"Codigo Frota\","),
            QStringLiteral(
                "       F.DESCRICAO \"Descrição Frota\", P_OC.CODIGO_ENTIDADE CODIGO_PECUARISTA_OC,"),
            QStringLiteral(
                "       P_OC.NOME nome_pecuraista_oc, O.ID_PROPRIEDADE_RURAL ID_PROPRIEDADE_RURAL_OC,"),
            QStringLiteral(
                "       PR_OC.DESCRICAO descricao_propriedade_oc, R.ID_RECEBIMENTO_GADO_ASSINATURA,"),
            QStringLiteral(
                "       R.EQUIPAMENTO_CODIGO, EQ.CARIMBO_RECEPCAO, R.DATA_FECHAMENTO, R.USUARIO_FECHAMENTO"),
            QStringLiteral("  FROM ZELTA_PEC.RECEBIMENTO_GADO R"),
            QStringLiteral(
                "  JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO"),
            QStringLiteral("  LEFT JOIN ZELTA_VEN.ENTIDADE P ON P.ID_ENTIDADE = R.ID_ENTIDADE_PROPRIETARIO"),
            QStringLiteral("  LEFT JOIN ZELTA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = "
                           "R.ID_PROPRIEDADE_RURAL"),
            QStringLiteral("  LEFT JOIN ZELTA_FIN.CEP CEP ON CEP.CEP = PR.CEP"),
            QStringLiteral("  LEFT JOIN ZELTA_FIN.CIDADE C ON C.ID_CIDADE = CEP.CODIGO_CIDADE"),
            QStringLiteral("  LEFT JOIN ZELTA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = "
                           "R.SEQUENCIAL_TRANSPORTADORA"),
            QStringLiteral("  LEFT JOIN ZELTA_FRO.TIPO_FROTA F ON F.CODIGO_TIPO = R.CODIGO_TIPO_FROTA"),
            QStringLiteral(
                "  LEFT JOIN ZELTA_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = R.EQUIPAMENTO_CODIGO"),
            QStringLiteral(
                "  LEFT JOIN ZELTA_VEN.ENTIDADE P_OC ON P_OC.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"),
            QStringLiteral("  LEFT JOIN ZELTA_PEC.PROPRIEDADE_RURAL PR_OC ON PR_OC.ID_PROPRIEDADE_RURAL = "
                           "O.ID_PROPRIEDADE_RURAL"),
            QStringLiteral(" WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA"),
            QStringLiteral(" ORDER BY R.ID_RECEBIMENTO_GADO"),
        });
        // This column is an expression, the first 250 characters of the observation, and no
        // statement of the update object writes it. Its kind is stated here as text.
        definir(*d.Q_Recebimento, "OBSERVACAO_MOSTRA", FieldKind::Text);
        // Has to go with the SELECT above, since the parameters of the update object are the
        // aliases defined there.
        d.Q_Recebimento->setUpdateObject(&substitutos.recebimento);
    }
    if (d.Q_Pesagem->sqlLines().isEmpty()) {
        // Both parameters must match: a weighing is found only under the order it belongs to. With
        // a null weighing number the comparison is never true, so a receiving that has no weighing
        // yet gives an empty dataset.
        d.Q_Pesagem->setSqlLines({
            QStringLiteral("SELECT P.ID_PESAGEM_GADO, P.ID_ORDEM_COMPRA_GADO, P.PLACA_CAMINHAO \"Placa\","),
            QStringLiteral(
                "       P.UF_PLACA \"UF Placa\", P.KM_RODADO \"Km Rodado\", P.DATA_EMBARQUE \"Data "
                "Embarque\","),
            QStringLiteral("       P.DATA_CHEGADA \"Data Chegada\", P.MOTORISTA \"Motorista\","),
            QStringLiteral("       P.QUANTIDADE_BOVINO \"Quantidade Bovino\", P.PESO_BRUTO \"Peso Bruto\","),
            QStringLiteral(
                "       P.DATA_PESO_BRUTO \"Data Peso Bruto\", P.PESO_LIQUIDO \"Peso Líquido\", P.DATA "
                "\"Data\","),
            QStringLiteral(
                "       P.OBSERVACAO \"Observação\", P.BALANCEIRO \"Balanceiro\", P.TARA \"Tara\","),
            QStringLiteral("       P.DATA_TARA \"Data Tara\", P.ID_PROPRIEDADE_RURAL"),
            QStringLiteral("  FROM ZELTA_PEC.PESAGEM_GADO P"),
            QStringLiteral(" WHERE P.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
            QStringLiteral("   AND P.ID_PESAGEM_GADO = :ID_PESAGEM_GADO"),
            QStringLiteral(" ORDER BY P.ID_PESAGEM_GADO"),
        });
        d.Q_Pesagem->setUpdateObject(&substitutos.pesagem);
    }
    // The parameters are read for one company. This dataset gets a statement but no update object,
    // so nothing here provides for writing it back.
    if (d.Q_Parametro->sqlLines().isEmpty())
        d.Q_Parametro->setSql(QStringLiteral(
            "SELECT balanca, pesagem_recebimento, itens_compra_automatico, itens_recebido_automatico, "
            "pesagem_item_recebimento, tipo_lote_abate, informar_veiculo_ponto1 FROM zelta_pec.parametros "
            "WHERE "
            "codigo_empresa = :codigo_empresa"));
    // Sorted by date descending, so the first row is the latest entry in the property's blocking
    // history and can be read as its present state.
    if (d.Q_VerificaSituacao->sqlLines().isEmpty())
        d.Q_VerificaSituacao->setSql(
            QStringLiteral("SELECT H.TIPO, H.MOTIVO FROM ZELTA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H WHERE "
                           "H.ID_PROPRIEDADE_RURAL = "
                           ":ID_PROPRIEDADE_RURAL ORDER BY H.DATA DESC"));
    // Each event slot is tested by itself, so a detail that has wired one of them keeps that
    // handler and still receives the others.
    if (!d.Q_Recebimento->afterInsert)
        d.Q_Recebimento->afterInsert = [&d](Dataset&) {
            d.Q_RecebimentoAfterInsert();
        };
    // The dataset passed to the handler is ignored; the detail's method takes no argument and
    // works on the detail itself.
    if (!d.Q_Recebimento->beforePost)
        d.Q_Recebimento->beforePost = [&d](Dataset&) {
            d.Q_RecebimentoBeforePost();
        };
    // The weighing gets just the insert event. No beforePost is wired for it, unlike the
    // receiving.
    if (!d.Q_Pesagem->afterInsert)
        d.Q_Pesagem->afterInsert = [&d](Dataset&) {
            d.Q_PesagemAfterInsert();
        };
}

} // namespace zelta::test
