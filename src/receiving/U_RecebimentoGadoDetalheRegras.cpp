// The rules of a receiving of the order detail: the defaults of a new receiving and of a
// new truck weighing, the save-time checks of a receiving and the vehicle check.
//
// They run on Q_Recebimento and Q_Pesagem alone, with the order's values from MainTable
// (the list's row) and the company's switches from Q_Parametro; no dialog is needed.  The
// controls they move the focus to belong to the receiving entry, which edits Q_Recebimento:
// they are reached by object name on the entry that is open, and nothing moves without one.
//
// A refusal shows its message and throws Abort: the post stops with the row still in edit,
// and the save around it (TF_DetailGrid5::Grava) rolls back whatever the checks wrote.
#include "U_RecebimentoGadoDetalhe.h"

#include "UltimaConferenciaAssinatura.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/Messages.h"

#include <QApplication>
#include <QDateTime>
#include <QSqlDriver>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <map>

namespace zelta {

namespace {

const QString seqPesagem = QStringLiteral("ZELTA_PEC.SQ_PESAGEM_GADO");
const QString seqRecebimento = QStringLiteral("zelta_pec.sq_recebimento_gado");

/// No value: Null or blank text.
bool vazio(const QVariant& value) {
    return value.isNull() || value.toString().trimmed().isEmpty();
}

/// No id: Null, blank or zero (a zero id means none).
bool semId(const QVariant& value) {
    return vazio(value) || value.toDouble() == 0;
}

/// A number field, or Null when it has none.
QVariant numeroOuNulo(const QVariant& value) {
    return vazio(value) ? QVariant() : QVariant(value.toDouble());
}

/// The order's value of a field of the list's row.
QVariant ordem(const TF_RecebimentoGadoDetalhe& detalhe, const QString& campo) {
    if (!detalhe.MainTable || !detalhe.MainTable->active() || detalhe.MainTable->isEmpty())
        throw Error(QStringLiteral("Nenhuma ordem de compra selecionada."));
    return detalhe.MainTable->fieldByName(campo).value();
}

double numeroOrdem(const TF_RecebimentoGadoDetalhe& detalhe) {
    return ordem(detalhe, QStringLiteral("Número Ordem Compra")).toDouble();
}

/// A switch of the company's receiving parameters; 0 when the company has no row.
int parametro(const TF_RecebimentoGadoDetalhe& detalhe, const QString& campo) {
    const Dataset* q = detalhe.Q_Parametro;
    if (!q || !q->active() || q->isEmpty())
        return 0;
    return static_cast<int>(q->fieldByName(campo).asInteger());
}

/// The receiving entry open on the detail's receivings, or nullptr.
QWidget* entradaAberta(const TF_RecebimentoGadoDetalhe& detalhe) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        auto* form = qobject_cast<TF_DetailGrid5*>(window);
        if (form && form != &detalhe && form->MainTable == detalhe.Q_Recebimento && form->isVisible())
            return form;
    }
    return nullptr;
}

/// Gives the focus to a control of the open entry when it can take it.
void focar(const TF_RecebimentoGadoDetalhe& detalhe, const char* nome) {
    QWidget* entrada = entradaAberta(detalhe);
    if (!entrada)
        return;
    QWidget* control = entrada->findChild<QWidget*>(QLatin1String(nome));
    if (control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
        control->setFocus(Qt::OtherFocusReason);
}

[[noreturn]] void recusaAtencao(const QString& texto) {
    messages().atencao(texto);
    throw Abort();
}

[[noreturn]] void recusa(Messages::Kind kind, const QString& texto) {
    messages().show(kind, texto, QString(), Messages::Buttons::Ok, Messages::Answer::Ok);
    throw Abort();
}

/// A date-time as the wall clock shows it, in seconds from a fixed day: no time zone and no
/// daylight-saving shift enters a difference.
qint64 segundosRelogio(const QVariant& value) {
    static const QDate origem(2000, 1, 1);
    QDate date;
    QTime time(0, 0);
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        date = dt.date();
        time = dt.time();
    } else {
        date = value.toDate();
    }
    return origem.daysTo(date) * 86400 + QTime(0, 0).secsTo(time);
}

/// True when two date-times are more than thirty days apart (exactly thirty days is not).
bool maisDeTrintaDias(const QVariant& a, const QVariant& b) {
    return std::llabs(segundosRelogio(a) - segundosRelogio(b)) > qint64(30) * 86400;
}

/// Hours with the minutes in the first two decimals as "HH:MM" (at least two digits of
/// hours; "-02:45" for a negative span).
QString horasMinutos(double horas) {
    const qint64 centesimos = std::llround(std::fabs(horas) * 100.0);
    const QString texto = QStringLiteral("%1:%2")
                              .arg(centesimos / 100, 2, 10, QLatin1Char('0'))
                              .arg(centesimos % 100, 2, 10, QLatin1Char('0'));
    return horas < 0 && centesimos != 0 ? QStringLiteral("-") + texto : texto;
}

} // namespace

// --- the rules' statements ------------------------------------------------------------------
// A save runs a dozen short lookups; each stays prepared on the library's connection, so a
// lookup costs one round trip to a database server instead of three (prepare, run, free).
// A new connection starts afresh; a statement that fails is prepared again the next time.

struct TF_RecebimentoGadoDetalhe::ConsultasRegras {
    const QSqlDriver* driver = nullptr;
    std::map<QString, std::unique_ptr<Query>> consultas;
};

void TF_RecebimentoGadoDetalhe::liberarConsultasRegras() noexcept {
    if (!consultasRegras_)
        return;
    for (auto& [texto, query] : consultasRegras_->consultas)
        if (query)
            query->raw().finish();
}

/// Ends the rules' readings when a rule routine returns, also by an exception.
struct TF_RecebimentoGadoDetalhe::LiberaConsultasRegras {
    TF_RecebimentoGadoDetalhe& detalhe;
    ~LiberaConsultasRegras() { detalhe.liberarConsultasRegras(); }
};

Query& TF_RecebimentoGadoDetalhe::consultaRegra(const QString& texto, const QVariantMap& valores) {
    QSqlDatabase db = Data_Base();
    if (!consultasRegras_ || consultasRegras_->driver != db.driver()) {
        consultasRegras_ = std::make_shared<ConsultasRegras>();
        consultasRegras_->driver = db.driver();
    }
    std::unique_ptr<Query>& query = consultasRegras_->consultas[texto];
    if (!query) {
        query = std::make_unique<Query>(db);
        query->sql(texto);
    }
    try {
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            query->bind(it.key(), it.value());
        query->exec();
    } catch (...) {
        consultasRegras_->consultas.erase(texto);
        throw;
    }
    return *query;
}

// --- defaults of a new receiving -------------------------------------------------------

void TF_RecebimentoGadoDetalhe::Q_RecebimentoAfterInsert() {
    Dataset& r = *Q_Recebimento;
    try {
        // 1-2. Numbers: the weighing entered inside the receiving first, then the receiving.
        if (parametro(*this, QStringLiteral("pesagem_recebimento")) == 0)
            r.fieldByName(QStringLiteral("Código Pesagem Gado")).setValue(ProximoSequencial(seqPesagem));
        r.fieldByName(QStringLiteral("Número Recebimento")).setValue(ProximoSequencial(seqRecebimento));

        // 3. The order, the clerk, the slaughter date.
        const double idOrdem = numeroOrdem(*this);
        r.fieldByName(QStringLiteral("Número Ordem")).setValue(idOrdem);
        r.fieldByName(QStringLiteral("Conferente")).setValue(UsuarioAtual());
        r.fieldByName(QStringLiteral("Data Emissão")).setValue(ordem(*this, QStringLiteral("Data Abate")));

        // 4. The order's own farmer and property.
        r.fieldByName(QStringLiteral("CODIGO_PECUARISTA_OC"))
            .setValue(ordem(*this, QStringLiteral("Codigo Pecuarista")));
        r.fieldByName(QStringLiteral("nome_pecuraista_oc"))
            .setValue(ordem(*this, QStringLiteral("Pecuarista")));
        r.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL_OC"))
            .setValue(ordem(*this, QStringLiteral("ID_PROPRIEDADE_RURAL")));
        r.fieldByName(QStringLiteral("descricao_propriedade_oc"))
            .setValue(ordem(*this, QStringLiteral("Propriedade Rural")));

        // 5. By truck.
        r.fieldByName(QStringLiteral("MEIO_TRANSPORTE")).setValue(QStringLiteral("CA"));

        // 6. The supplier: the one recorded on the order by an earlier receiving, or the
        //    order's own.
        const QVariant propriedadeReceb = ordem(*this, QStringLiteral("ID_PROPRIEDADE_RURAL_RECEB"));
        if (!semId(propriedadeReceb)) {
            r.fieldByName(QStringLiteral("Código Propriedade Rural")).setValue(propriedadeReceb);
            r.fieldByName(QStringLiteral("Propriedade Rural"))
                .setValue(ordem(*this, QStringLiteral("DESCRICAO_PROPRIEDADE_RECEB")));
            r.fieldByName(QStringLiteral("Código Pecuarista"))
                .setValue(ordem(*this, QStringLiteral("CODIGO_ENTIDADE_RECEB")));
            r.fieldByName(QStringLiteral("Pecuarista"))
                .setValue(ordem(*this, QStringLiteral("NOME_PECUARISTA_RECEB")));
            r.fieldByName(QStringLiteral("PECUARISTA_PRINCIPAL")).setValue(1);
        } else {
            r.fieldByName(QStringLiteral("Código Propriedade Rural"))
                .setValue(ordem(*this, QStringLiteral("ID_PROPRIEDADE_RURAL")));
            r.fieldByName(QStringLiteral("Propriedade Rural"))
                .setValue(ordem(*this, QStringLiteral("Propriedade Rural")));
            r.fieldByName(QStringLiteral("Código Pecuarista"))
                .setValue(ordem(*this, QStringLiteral("Codigo Pecuarista")));
            r.fieldByName(QStringLiteral("Pecuarista")).setValue(ordem(*this, QStringLiteral("Pecuarista")));
            r.fieldByName(QStringLiteral("PECUARISTA_PRINCIPAL")).setValue(0);
        }

        // 7. Distance, arrival, carrier.
        r.fieldByName(QStringLiteral("KM Negociado")).setValue(0);
        r.fieldByName(QStringLiteral("Chegada")).setValue(DataHoraServidor());
        const QVariant transportadora = ordem(*this, QStringLiteral("Transportadora"));
        if (vazio(transportadora)) {
            r.fieldByName(QStringLiteral("Transportadora")).clear();
        } else {
            r.fieldByName(QStringLiteral("Transportadora")).setValue(transportadora);
            // The entry shows the order's carrier by name, as it does one typed.
            r.fieldByName(QString::fromUtf8("Razão Social"))
                .setValue(BuscaCampo(QStringLiteral("zelta_ven.transportadora"),
                                     QStringLiteral("razao_social"),
                                     QStringLiteral("sequencial_transportadora"), transportadora));
        }
        r.fieldByName(QStringLiteral("KM Recebimento"))
            .setValue(ordem(*this, QStringLiteral("Distância Total")));

        // 8. The documentation check that authorised the receiving.
        r.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA"))
            .setValue(UltimaConferenciaAssinatura(idOrdem));
    } catch (...) {
        // Nothing half-built stays in insert.
        if (r.state() == Dataset::State::Insert)
            r.cancel();
        throw;
    }
}

// --- defaults of a new truck weighing ----------------------------------------------------

void TF_RecebimentoGadoDetalhe::Q_PesagemAfterInsert() {
    Dataset& p = *Q_Pesagem;
    try {
        if (parametro(*this, QStringLiteral("pesagem_recebimento")) != 0)
            p.fieldByName(QStringLiteral("ID_PESAGEM_GADO")).setValue(ProximoSequencial(seqPesagem));
        else if (Q_Recebimento->active() && !Q_Recebimento->isEmpty())
            p.fieldByName(QStringLiteral("ID_PESAGEM_GADO"))
                .setValue(Q_Recebimento->fieldByName(QStringLiteral("Código Pesagem Gado")).value());
        p.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setValue(numeroOrdem(*this));
        p.fieldByName(QStringLiteral("Balanceiro")).setValue(UsuarioAtual());
        p.fieldByName(QStringLiteral("Peso Líquido")).setValue(0);
        p.fieldByName(QStringLiteral("Peso Bruto")).setValue(0);
        p.fieldByName(QStringLiteral("Tara")).setValue(0);
        p.fieldByName(QStringLiteral("Data Chegada")).setValue(DataHoraServidor());
        p.fieldByName(QStringLiteral("Km Rodado")).setValue(ordem(*this, QStringLiteral("Distância Total")));
    } catch (...) {
        if (p.state() == Dataset::State::Insert)
            p.cancel();
        throw;
    }
}

// --- save-time checks of a receiving -------------------------------------------------------

void TF_RecebimentoGadoDetalhe::Q_RecebimentoBeforePost() {
    const LiberaConsultasRegras libera{*this};
    Dataset& r = *Q_Recebimento;
    const auto campo = [&r](const char* nome) -> Field& {
        return r.fieldByName(QString::fromUtf8(nome));
    };
    const int pesagemRecebimento = parametro(*this, QStringLiteral("pesagem_recebimento"));

    // 1. The property belongs to the farmer.
    {
        Query& query = consultaRegra(
            QStringLiteral(
                "Select /*PRG# 3411*/ p.id_propriedade_rural from zelta_pec.propriedade_rural p "
                ",zelta_ven.entidade e where p.id_entidade = e.id_entidade and e.codigo_entidade = "
                ":codigo_entidade and p.id_propriedade_rural = :id_propriedade_rural"),
            {{QStringLiteral("codigo_entidade"), numeroOuNulo(campo("Código Pecuarista").value())},
             {QStringLiteral("id_propriedade_rural"),
              numeroOuNulo(campo("Código Propriedade Rural").value())}});
        if (!query.next())
            recusaAtencao(QStringLiteral("A Propriedade Rural não é do Pecuarista Informado!"));
    }

    // 2. The distance travelled.
    if (vazio(campo("KM Recebimento").value()) || campo("KM Recebimento").asFloat() == 0)
        recusa(Messages::Kind::Warning,
               QStringLiteral("Atenção! Distância \"KM\" não informada no Cadastro de Propriedade Rural! Por "
                              "favor, verifique."));

    // 3. The weighing entered inside the receiving is written with it.  After a refused save
    //    the weighing may wait posted in the cache: it is copied again and applied once.
    if (pesagemRecebimento == 0 && Q_Pesagem->active() && !Q_Pesagem->isEmpty() &&
        (Q_Pesagem->editing() || Q_Pesagem->updatesPending())) {
        Dataset& p = *Q_Pesagem;
        if (!p.editing())
            p.edit();
        p.fieldByName(QStringLiteral("Placa")).setValue(campo("Placa").value());
        p.fieldByName(QStringLiteral("UF Placa")).setValue(campo("UF Placa").value());
        p.fieldByName(QStringLiteral("Km Rodado")).setValue(campo("KM Recebimento").value());
        p.fieldByName(QStringLiteral("Motorista")).setValue(campo("Motorista").value());
        p.fieldByName(QStringLiteral("Observação")).setValue(campo("Observação").value());
        p.post();
        p.applyUpdates();
    }

    // 4. The city of the property.
    {
        Query& query = consultaRegra(
            QStringLiteral(
                "SELECT C.DESCRICAO FROM ZELTA_PEC.PROPRIEDADE_RURAL PR JOIN ZELTA_FIN.CEP CEP ON CEP.CEP = "
                "PR.CEP JOIN ZELTA_FIN.CIDADE C ON C.ID_CIDADE = CEP.CODIGO_CIDADE WHERE "
                "PR.ID_PROPRIEDADE_RURAL = :id_propriedade_rural"),
            {{QStringLiteral("id_propriedade_rural"),
              numeroOuNulo(campo("Código Propriedade Rural").value())}});
        campo("Cidade").setValue(query.next() ? query.value(0) : QVariant());
    }

    // 5. Travel time of a separate truck weighing (the entry shows it in its header).
    if (pesagemRecebimento != 0 && !semId(campo("Código Pesagem Gado").value())) {
        Query& query = consultaRegra(
            QStringLiteral(
                "SELECT zelta_horas(zelta_diferenca_data_hora(DATA_CHEGADA, DATA_EMBARQUE)) HORAS FROM "
                "ZELTA_PEC.PESAGEM_GADO WHERE ID_PESAGEM_GADO = :id_pesagem_gado"),
            {{QStringLiteral("id_pesagem_gado"), campo("Código Pesagem Gado").asFloat()}});
        // A weighing without both times leaves the travel time typed by the clerk.
        if (query.next() && !query.value(0).isNull())
            campo("TEMPO_VIAGEM").setValue(horasMinutos(query.value(0).toDouble()));
    }

    // The active flag of an entity, as EntidadeAtiva reads it (an entity not found counts as
    // inactive).
    const auto entidadeInativa = [this](const QVariant& idEntidade) {
        Query& query = consultaRegra(
            QStringLiteral(
                " select ativa \n   from zelta_ven.entidade \n  where id_entidade = :id_entidade "),
            {{QStringLiteral("id_entidade"), idEntidade.toDouble()}});
        return !query.next() || query.value(0).toInt() == 0;
    };
    // The entity of a carrier or driver (as BuscaCampo reads it) with its active flag, in one
    // lookup: {entity or Null, inactive}.
    const auto entidadeDe = [this](const QString& tabela, const QString& chave, const QVariant& valor) {
        Query& query = consultaRegra(
            QStringLiteral("SELECT x.id_entidade, e.ativa FROM ") + tabela +
                QStringLiteral(
                    " x LEFT JOIN zelta_ven.entidade e ON e.id_entidade = x.id_entidade WHERE x.") +
                chave + QStringLiteral(" = :valor"),
            {{QStringLiteral("valor"), valor.isNull() ? QString() : valor.toString()}});
        if (!query.next())
            return std::pair{QVariant(), false};
        return std::pair{query.value(0), query.value(1).toInt() == 0};
    };

    // 6. The farmer is active.
    if (!semId(campo("ID_ENTIDADE_PROPRIETARIO").value()) &&
        entidadeInativa(campo("ID_ENTIDADE_PROPRIETARIO").value()))
        recusa(Messages::Kind::Error,
               QStringLiteral("Atenção! Esse Pecuarista encontra-se inativado no Sistema. "
                              "Verificar o Cadastro de Entidades! "));

    // 7. The carrier is active; a carrier without entity is dropped.
    if (!vazio(campo("Razão Social").value()) && !vazio(campo("Transportadora").value())) {
        const auto [entidade, inativa] =
            entidadeDe(QStringLiteral("zelta_ven.transportadora"),
                       QStringLiteral("sequencial_transportadora"), campo("Transportadora").value());
        if (semId(entidade))
            campo("Transportadora").clear();
        else if (inativa)
            recusa(Messages::Kind::Error,
                   QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no "
                                  "Sistema. Verificar o Cadastro de Entidades! "));
    }

    // 8. The driver is active; an unknown driver code is dropped.
    if (!vazio(campo("CODIGO_MOTORISTA").value())) {
        const auto [entidade, inativa] =
            entidadeDe(QStringLiteral("zelta_rh.funcionario"), QStringLiteral("codigo_funcionario"),
                       campo("CODIGO_MOTORISTA").value());
        if (semId(entidade))
            campo("CODIGO_MOTORISTA").clear();
        else if (inativa)
            recusa(Messages::Kind::Error,
                   QStringLiteral("Atenção! Esse Motorista encontra-se inativado no Sistema. "
                                  "Verificar o Cadastro de Entidades! "));
    }

    // 9. A supplier different from the order's.
    if (campo("PECUARISTA_PRINCIPAL").asInteger() == 1) {
        // 9.1 It cannot be the order's own farmer.
        if (campo("Código Pecuarista").asString() == campo("CODIGO_PECUARISTA_OC").asString()) {
            messages().atencao(
                QStringLiteral("Flag de Fornecedor diferente da OC foi marcada! O Pecuarista não "
                               "pode ser o mesmo informado na OC!"));
            campo("Código Pecuarista").clear();
            campo("Pecuarista").clear();
            campo("Código Propriedade Rural").clear();
            campo("Propriedade Rural").clear();
            focar(*this, "DBEditPecuarista");
            throw Abort();
        }
        // 9.2 Its property is not blocked.
        {
            Dataset& situacao = *Q_VerificaSituacao;
            situacao.close();
            situacao.setParam(QStringLiteral("ID_PROPRIEDADE_RURAL"),
                              numeroOuNulo(campo("Código Propriedade Rural").value()));
            situacao.open();
            if (!situacao.isEmpty() &&
                situacao.fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("B")) {
                const QString motivo = situacao.fieldByName(QStringLiteral("MOTIVO")).asString();
                messages().atencao(QStringLiteral("Atenção! Propriedade Rural Bloqueada!") +
                                   QLatin1Char('\r') + QStringLiteral("Motivo: ") + motivo);
                campo("Propriedade Rural").clear();
                focar(*this, "DBEditPropriedade");
                throw Abort();
            }
        }
        // 9.3 The order records its actual supplier (inside the saving transaction: a later
        //     refusal rolls it back).  Later receivings of the order default to it.
        if (semId(ordem(*this, QStringLiteral("ID_PROPRIEDADE_RURAL_RECEB")))) {
            consultaRegra(
                QStringLiteral(
                    "update zelta_pec.ordem_compra_gado set id_propriedade_rural_receb = "
                    ":id_propriedade_rural_receb ,id_entidade_proprietario_receb = "
                    ":id_entidade_proprietario_receb where id_ordem_compra_gado = :id_ordem_compra_gado"),
                {{QStringLiteral("id_propriedade_rural_receb"),
                  numeroOuNulo(campo("Código Propriedade Rural").value())},
                 {QStringLiteral("id_entidade_proprietario_receb"),
                  numeroOuNulo(campo("ID_ENTIDADE_PROPRIETARIO").value())},
                 {QStringLiteral("id_ordem_compra_gado"), numeroOuNulo(campo("Número Ordem").value())}});
        }
    }

    // 10. The vehicle.
    if (!ValidarVeiculo(r))
        throw Abort();

    // 11. The dates: an emission date, loading and arrival within thirty days of it.
    const QVariant emissao = campo("Data Emissão").value();
    if (vazio(emissao)) {
        messages().atencao(QStringLiteral("Operação não permitida! Data de Emissão Inválida, Verifique!"));
        focar(*this, "AdrockDBDateTimeEdit1");
        throw Abort();
    }
    const QVariant embarque = campo("Data Embarque").value();
    if (!vazio(embarque) && maisDeTrintaDias(emissao, embarque)) {
        messages().atencao(QStringLiteral("Operação não permitida! Data de Embarque Inválida, Verifique!"));
        focar(*this, "AdrockDBDateTimeEdit5");
        throw Abort();
    }
    const QVariant chegada = campo("Chegada").value();
    if (!vazio(chegada) && maisDeTrintaDias(emissao, chegada)) {
        messages().atencao(QStringLiteral("Operação não permitida! Data de Chegada Inválida, Verifique!"));
        focar(*this, "AdrockDBDateTimeEdit6");
        throw Abort();
    }
}

// --- the vehicle check -----------------------------------------------------------------------

bool TF_RecebimentoGadoDetalhe::ValidarVeiculo(Dataset& recebimento) {
    const LiberaConsultasRegras libera{*this};
    Field& placa = recebimento.fieldByName(QStringLiteral("Placa"));
    Field& ufPlaca = recebimento.fieldByName(QStringLiteral("UF Placa"));
    Field& equipamento = recebimento.fieldByName(QStringLiteral("EQUIPAMENTO_CODIGO"));
    Field& carimbo = recebimento.fieldByName(QStringLiteral("CARIMBO_RECEPCAO"));

    // 1. The registered vehicle of the plate, compared as stored.
    bool ativo = false;
    if ((!vazio(placa.value()) || !vazio(ufPlaca.value())) && recebimento.editing()) {
        Query& query = consultaRegra(
            QStringLiteral(
                "select eq.codigo_equipamento ,eq.carimbo_recepcao ,eq.ativo_inativo ,t.codigo_tipo "
                ",t.descricao from zelta_fro.equipamento eq ,zelta_fro.tipo_frota t where eq.codigo_tipo "
                "= t.codigo_tipo and eq.numero_placa = :numero_placa and eq.uf_placa = :uf_placa"),
            {{QStringLiteral("numero_placa"), placa.asString()},
             {QStringLiteral("uf_placa"), ufPlaca.asString()}});
        if (query.next()) {
            carimbo.setValue(query.value(QStringLiteral("carimbo_recepcao")));
            equipamento.setValue(query.value(QStringLiteral("codigo_equipamento")));
            ativo = query.value(QStringLiteral("ativo_inativo")).toString() == QLatin1String("A");
        } else {
            // No registered vehicle: nothing of another truck stays on the receiving.
            equipamento.clear();
            carimbo.clear();
        }
    }

    // 2. Only plants that ask for it demand the vehicle.
    if (parametro(*this, QStringLiteral("informar_veiculo_ponto1")) == 0)
        return true;

    const QString veiculo = placa.asString() + QStringLiteral(" - ") + ufPlaca.asString();
    if (vazio(placa.value()) || vazio(ufPlaca.value())) {
        messages().atencao(QStringLiteral("Atenção! Placa ou UF Placa do Veículo não informados"));
        return false;
    }
    if (vazio(equipamento.value())) {
        messages().atencao(QStringLiteral("Atenção! Veículo não Localizado com a Placa Informada: ") +
                           veiculo);
        return false;
    }
    if (vazio(carimbo.value())) {
        messages().atencao(
            QStringLiteral("Atenção! Veículo não Possui Carimbo Recepção Informado! Verifique o Veículo: ") +
            veiculo);
        return false;
    }
    if (vazio(recebimento.fieldByName(QStringLiteral("CODIGO_MOTORISTA")).value())) {
        messages().atencao(QStringLiteral("Atenção! Motorista não Informado!"));
        return false;
    }
    if (!ativo) {
        messages().atencao(QStringLiteral("Atenção! Veículo encontra-se Inativo no sistema. Verifique!"));
        return false;
    }
    return true;
}

} // namespace zelta
