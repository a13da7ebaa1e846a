/*
 * Sends the producer invoices of a purchase order to the webhook API, one JSON message per
 * invoice. Post_RecebimentoAnimais reads the invoice headers, then the items of each header in
 * turn, has mensagemNota join the two and passes the message to TConexao. The column
 * id_nota_fiscal_produtor ties the steps together: it selects the items and becomes id_integracao,
 * but is taken out of the data sent. The answers are reduced to one text, in which a failure, once
 * stored, is not overwritten.
 */
#include "RecebimentoAnimais.h"

#include "Conexao.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"

#include <memory>

namespace zelta::integration {

namespace {

const QString api = QStringLiteral("CorvantaWebhooks");
const QString recurso = QStringLiteral("RecebimentoAnimais");

// Computed columns, whose kind SQLite cannot report.
const QMap<QString, JsonColumnKind> kindsNotas{
    {QStringLiteral("tipo"), JsonColumnKind::Text},
    {QStringLiteral("modelo_documento"), JsonColumnKind::Text},
    {QStringLiteral("cnpj"), JsonColumnKind::Text},
    {QStringLiteral("cnpj_propriedade_rural"), JsonColumnKind::Text},
};
const QMap<QString, JsonColumnKind> kindsItens{
    {QStringLiteral("valor_unitario"), JsonColumnKind::Float},
};

} // namespace

// The alias id_nota_fiscal_produtor is looked up by name in mensagemNota and
// Post_RecebimentoAnimais, so renaming it breaks both. An invoice without a rural property stays
// in the list with a Null cnpj_propriedade_rural, and a fiscal model other than 1, 4, 5, 6 or 7
// gives a Null modelo_documento.
QString TRecebimentoAnimais::sqlRecebimentoAnimais() {
    return QStringLiteral(
        "SELECT oc.codigo_empresa AS \"codigo_empresa\",\n"
        "       CASE WHEN n.codigo_natureza_operacao IN (1901, 2901) THEN 'B' ELSE 'N' END AS \"tipo\",\n"
        "       n.id_ordem_compra_gado AS \"id_ordem_compra\",\n"
        "       CASE n.modelo_documento_fiscal WHEN 1 THEN '1B' WHEN 4 THEN '04' WHEN 5 THEN '55'\n"
        "                                      WHEN 6 THEN '01' WHEN 7 THEN 'GTA' END AS "
        "\"modelo_documento\",\n"
        "       n.especie AS \"especie\",\n"
        "       n.numero_nota_fiscal_produtor AS \"documento\",\n"
        "       n.serie AS \"serie\",\n"
        "       n.chave_acesso AS \"chave_acesso\",\n"
        "       p.cpf_cnpj AS \"cnpj\",\n"
        "       pr.cnpj_propriedade AS \"cnpj_propriedade_rural\",\n"
        "       n.data_emissao AS \"data_emissao\",\n"
        "       n.data_entrada AS \"data_entrada\",\n"
        "       n.valor_total AS \"valor_total\",\n"
        "       n.id_nota_fiscal_produtor AS id_nota_fiscal_produtor\n"
        "  FROM zelta_pec.ordem_compra_gado oc\n"
        "  JOIN zelta_pec.nota_fiscal_produtor n ON n.id_ordem_compra_gado = oc.id_ordem_compra_gado\n"
        "  JOIN zelta_ven.entidade p ON p.id_entidade = n.id_entidade\n"
        "  LEFT JOIN zelta_pec.propriedade_rural pr ON pr.id_propriedade_rural = n.id_propriedade_rural\n"
        " WHERE oc.id_ordem_compra_gado = :id_ordem_compra_gado\n"
        " ORDER BY n.id_nota_fiscal_produtor");
}

// The factor 1.0 keeps the division from being done in whole numbers: 1000 for 3 head gives
// 333.33. A quantity of 0 gives a unit value of 0 instead of a division error.
QString TRecebimentoAnimais::sqlRecebimentoAnimaisItem() {
    return QStringLiteral(
        "SELECT e.codigo_material_recebimento AS \"codigo_produto\",\n"
        "       i.quantidade AS \"quantidade\",\n"
        "       CASE WHEN i.quantidade = 0 THEN 0 ELSE ROUND(i.valor * 1.0 / i.quantidade, 2) END AS "
        "\"valor_unitario\",\n"
        "       i.valor AS \"valor_total\"\n"
        "  FROM zelta_pec.item_nota_fiscal_produtor i\n"
        "  JOIN zelta_pec.especie_gado e ON e.id_especie_gado = i.id_especie_gado\n"
        "  LEFT JOIN zelta_ven.produto p ON p.codigo_material = e.codigo_material_recebimento\n"
        " WHERE i.id_nota_fiscal_produtor = :id_nota_fiscal_produtor\n"
        " ORDER BY i.id_item_nota_fiscal_produtor");
}

OrderedJson TRecebimentoAnimais::mensagemNota(const RowSet& notas, int row, const RowSet& itens,
                                              const QString& operacao) {
    const int idColumn = notas.column(QStringLiteral("id_nota_fiscal_produtor"));
    const QVariant id = notas.rows.at(row).at(idColumn);
    OrderedJson dados = rowToJson(notas, row);
    // The id is a key of the database, not part of the invoice data; it travels in id_integracao
    // instead.
    dados.remove(QStringLiteral("id_nota_fiscal_produtor"));
    // The member "itens" is left out altogether when the conversion yields no list.
    if (const auto lista = dataSetToJsonArray(itens))
        dados.add(QStringLiteral("itens"), *lista);
    OrderedJson mensagem;
    mensagem.add(QStringLiteral("documento"), QStringLiteral("RecebimentoAnimais"));
    mensagem.add(QStringLiteral("operacao"), operacao);
    mensagem.add(QStringLiteral("id_integracao"), id.toDouble());
    mensagem.add(QStringLiteral("dados"), dados);
    return mensagem;
}

QString TRecebimentoAnimais::Post_RecebimentoAnimais(const QString& AId_Recebimento_Gado,
                                                     const QString& AOperacao, const QString& AJsonRetorno) {
    QString resultado;
    try {
        TConexao conexao;
        // Tested before any query: a disabled resource counts as success and nothing is read or
        // sent.
        if (!conexao.RecursoHabilitado(api, recurso))
            return QStringLiteral("OK");
        Query notasQuery;
        // Text that is not a number converts to 0 here, so it searches for order 0 instead of
        // raising an error.
        notasQuery.sql(sqlRecebimentoAnimais())
            .bind(QStringLiteral("id_ordem_compra_gado"), AId_Recebimento_Gado.trimmed().toDouble())
            .exec();
        const RowSet notas = RowSet::read(notasQuery, kindsNotas);
        // An order without invoices is reported as a failure text, not as "OK".
        if (notas.isEmpty())
            return QStringLiteral("Não foi encontrado nenhuma nota fiscal para o recebimento ") +
                   AId_Recebimento_Gado;
        const int idColumn = notas.column(QStringLiteral("id_nota_fiscal_produtor"));
        const QString operacao = TConexao::RetornaOperacao(AOperacao);
        const QString servico = conexao.RetornaNomeServico(api, recurso);
        for (int i = 0; i < notas.rows.size(); ++i) {
            Query itensQuery;
            itensQuery.sql(sqlRecebimentoAnimaisItem())
                .bind(QStringLiteral("id_nota_fiscal_produtor"), notas.rows[i].at(idColumn))
                .exec();
            const RowSet itens = RowSet::read(itensQuery, kindsItens);
            const OrderedJson mensagem = mensagemNota(notas, i, itens, operacao);
            int status = 0;
            // Every invoice is sent (an HTTP error status comes back as text, not raised);
            // the first failure is the result, so one refused invoice fails the whole report.
            const QString answer =
                conexao.RequestJson(api, QStringLiteral("I"), servico, AId_Recebimento_Gado, mensagem, status,
                                    AOperacao, AJsonRetorno);
            // Answers "OK", "refused", "OK" give "refused": the second replaces the first, and the
            // third no longer passes this test.
            if (resultado.isEmpty() || resultado == QLatin1String("OK"))
                resultado = answer;
        }
    } catch (const std::exception& e) {
        // An error raised by an exchange stops the loop; an earlier failure stays the result.
        if (resultado.isEmpty() || resultado == QLatin1String("OK"))
            return messageOf(e);
    }
    // Reached after the whole loop, or after an exception that followed an earlier failure.
    return resultado;
}

} // namespace zelta::integration
