#pragma once
// The client of the maker's integration API: the receiving of a purchase order (sent
// when the receiving is closed, withdrawn when it is reopened), the slaughter schedule
// of a date and the carcass weighings of a lot.  Each production line decides whether
// it uses the API and whether it runs online or in contingency (offline) mode; offline,
// nothing is sent but the operation is logged as "Offline" under the line's open
// contingency period, to be resent later with resolverIntegracao.  Every exchange is
// logged through the ERP's procedure zelta_mat.pkg_integracao_log.inserir_log on the
// integration connection (TConexao), so that the row stays whatever the caller's
// transaction does; the payload queries run on the connection the client was given
// (they must see what the caller's transaction wrote).

#include "DataSetJson.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

namespace zelta::integration {

struct TResultado {
    bool result = false;
    QString jsonEnvio;
    QString jsonRetorno;
    QString mensagemRetorno;
    QString situacaoIntegracao; // "Executada", "Resolvido", "Falha na Execução" or "Offline"
};

enum class tOperacao { tInsere, tDelete };
enum class tModoOperacao { tonline, toffline };

/// The queries of the client, all on the connection handed to tCorvantaApi.
struct TDMCorvantaAPI {
    static QString Q_LinhaProducaoOrdemCompra();
    static QString Q_LinhaProducao();
    static QString Q_CorvantaApi_Contingencia();
    static QString Q_OrdemCompraGado();
    static QString Q_recebimento_cnpj();
    static QString q_recebimento_gado();
    static QString q_recebimento_gado_item();
    static QString q_recebimento_curral();
    static QString q_recebimento_balancao();
    static QString q_recebimento_nota_produtor();
    static QString q_recebimento_nota_produtor_item();
    static QString q_lote_abate();
    static QString q_lote_abate_curral();
    static QString q_lote_abate_cnpj();
    static QString q_carcaca_pesagem_lote();
    static QString q_carcaca_pesagem();
    static QString q_log_integracao();
    static QString Q_InsereLog();
};

class tCorvantaApi {
public:
    /// Reads the API's address ("CORVANTAAPI"); throws Error when its URL has no port.
    explicit tCorvantaApi(const QSqlDatabase& dataBase);
    ~tCorvantaApi();
    tCorvantaApi(const tCorvantaApi&) = delete;
    tCorvantaApi& operator=(const tCorvantaApi&) = delete;

    TResultado integrarRecebimentoGado(double id_ordem_compra_gado, tOperacao operacao);
    TResultado integrarEscalaAbate(const QDate& data_abate, tOperacao operacao);
    TResultado integrarPesagensAbate(double id_lote_abate, const QDate& data_abate, tOperacao operacao);
    TResultado resolverIntegracao(double id_log);

    // The six operations (the integrar* routines choose one); public for the tests.
    TResultado enviarRecebimento(double id_ordem_compra_gado);
    TResultado excluirRecebimento(double id_ordem_compra_gado);
    TResultado enviarEscalaAbate(const QDate& data_abate);
    TResultado excluirEscalaAbate(const QDate& data_abate);
    TResultado enviarPesagensAbate(double id_lote_abate);
    TResultado excluirPesagensAbate(double id_lote_abate);

    /// Looks a resource of the API up; false when neither it nor the API is configured.
    bool BuscarRecurso(const QString& nome);
    /// Evaluates an answer.
    TResultado TratarRetorno(const QString& jsonEnvio, const QString& resposta) const;

    QString host() const { return FHost; }
    int porta() const { return FPorta; }
    QString servico() const { return FServico; }
    QString servicoHost() const { return FServicoHost; }
    tModoOperacao modoOperacao() const { return FModoOperacao; }
    void setModoOperacao(tModoOperacao modo) { FModoOperacao = modo; }
    QVariant idContingencia() const { return FidCorvantaAPIContingencia; }

private:
    void CarregarDadosApi();
    void CarregarContingencia(const QVariant& id_linha_producao);
    QString EnviarRequisicao(const QByteArray& method, const QByteArray& json);
    void GravarLogIntegracao(const QString& chave, const QString& identificador, const TResultado& resultado);
    TResultado executar(const QString& recurso, const QByteArray& method,
                        const std::function<OrderedJson()>& corpo, const QString& chave,
                        const QString& identificador);
    RowSet rows(const QString& sql, const QString& parameter, const QVariant& value);

    tModoOperacao FModoOperacao = tModoOperacao::tonline;
    QSqlDatabase FDataBase;
    QString FHost;
    int FPorta = 0;
    QString FUsuario;
    QString FSenha;
    QString FServico;
    QString FServicoHost;
    qlonglong FServicoIdRecurso = 0;
    bool FResolve = false;
    QVariant FidCorvantaAPIContingencia;
};

/// Key texts of the log: "dd/mm/yyyy" for dates, the plain number for ids.
QString chaveData(const QDate& date);
QString chaveId(double id);

} // namespace zelta::integration
