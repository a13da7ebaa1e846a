#pragma once
// The receiving message of the webhook API ("CorvantaWebhooks", resource
// "RecebimentoAnimais"): one JSON message per producer invoice of a purchase order, with
// the invoice header and its items, sent through TConexao::RequestJson (which logs it).

#include "DataSetJson.h"

#include <QString>

namespace zelta::integration {

class TRecebimentoAnimais {
public:
    /// The invoices of an order (:id_ordem_compra_gado) and the items of one invoice
    /// (:id_nota_fiscal_produtor).
    static QString sqlRecebimentoAnimais();
    static QString sqlRecebimentoAnimaisItem();

    /// Sends the invoices of the order.  "OK" when every invoice was accepted or the
    /// resource is not configured; otherwise the text of the first failure (an invoice
    /// refused with an HTTP status does not stop the others from being sent).  Never throws
    /// for a failed exchange.
    QString Post_RecebimentoAnimais(const QString& AId_Recebimento_Gado, const QString& AOperacao,
                                    const QString& AJsonRetorno);

    /// The message of one invoice (the invoice's row index in `notas`).
    static OrderedJson mensagemNota(const RowSet& notas, int row, const RowSet& itens,
                                    const QString& operacao);
};

/// A mapping between a dataset column and a member of an API message.
enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, TJSONTipoCampo ATipoDoCampoJSon,
                     const QString& ANomeColunaAPI)
        : FNomeColunaDataSet(ANomeColunaDataSet), FNomeColunaAPI(ANomeColunaAPI),
          FTipoDoCampoJSON(ATipoDoCampoJSon) {}

    void SetNomeColunaAPI(const QString& value) { FNomeColunaAPI = value; }
    void SetNomeColunaDataSet(const QString& value) { FNomeColunaDataSet = value; }
    void SetTipoDoCampoJSON(TJSONTipoCampo value) { FTipoDoCampoJSON = value; }

    QString NomeColunaDataSet() const { return FNomeColunaDataSet; }
    QString NomeColunaAPI() const { return FNomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }

private:
    QString FNomeColunaDataSet;
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

} // namespace zelta::integration
