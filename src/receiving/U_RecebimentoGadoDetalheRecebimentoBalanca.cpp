// The scale of the receiving entry's "Pesagem" tab: the weight buttons, the live weight
// display, the port setup and the ports opened at show and closed at close.  The weighing
// itself (where a weight comes from, what is written) is the truck weighing shared with the
// weighing dialog (PesagemCaminhao.h); the scale is one ConexaoBalanca.
#include "U_RecebimentoGadoDetalheRecebimento.h"

#include "U_RecebimentoGado.h"
#include "U_RecebimentoGadoDetalhe.h"

#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/Field.h"
#include "framework/FieldBinding.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "scale/ConexaoBalanca.h"
#include "scale/DialogoPortaSerial.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace zelta {

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
bool vazio(const QVariant& value) {
    return value.isNull() || value.toString().trimmed().isEmpty();
}
} // namespace

void TF_RecebimentoGadoDetalheRecebimento::criarBalanca() {
    configurarPorta = [this](QSerialPort& porta) {
        return DialogoPortaSerial::configurar(porta, this);
    };
    relogioBalanca_ = new QTimer(this);
    relogioBalanca_->setInterval(1000);
    connectGuarded(relogioBalanca_, &QTimer::timeout, this, [this] { mostrarIdade(); });
    b_Configuracao->setToolTip(QStringLiteral("Configurar a porta serial da balança"));
    b_Configuracao->setEnabled(false);
    mostrarPeso(QStringLiteral("0"), false);
}

void TF_RecebimentoGadoDetalheRecebimento::destruirBalanca() {
    if (relogioBalanca_)
        relogioBalanca_->stop();
    // Closes the port (and gives a port taken over back) before the form goes.
    delete conexao_;
}

ConexaoBalanca* TF_RecebimentoGadoDetalheRecebimento::conexaoBalanca() const {
    return conexao_;
}

double TF_RecebimentoGadoDetalheRecebimento::Numero() const {
    return conexao_ ? conexao_->Numero() : 0.0;
}

void TF_RecebimentoGadoDetalheRecebimento::MostrarBalanca() {
    // 1. The weight file, read at every show.
    arquivo_balancao = BuscaConfig(QStringLiteral("arquivo_balancao"));
    const bool usaBalanca = vazio(arquivo_balancao);
    pnlVisorPesagem->setVisible(usaBalanca);
    b_Configuracao->setEnabled(false);

    // 2. The scale of this workstation: a fresh connection (Numero back to 0), its ports
    // opened for the list's station record.  A connection of an earlier show (B_Novo) is
    // closed first, its settings stored.
    if (conexao_) {
        conexao_->fechar(true);
        delete conexao_;
    }
    relogioBalanca_->stop();
    const OrigemRecebimento o = origem();
    const TParametrizacaoPeriferico parametro = o.periferico ? *o.periferico : TParametrizacaoPeriferico{};
    mostrarPeso(QStringLiteral("0"), false);
    if (usaBalanca) {
        conexao_ = new ConexaoBalanca(parametro, TelaPesagem::Caminhao, this);
        connect(conexao_, &ConexaoBalanca::pesoExibido, this,
                [this](const QString& texto, bool estavel) { mostrarPeso(texto, estavel); });
        connect(conexao_, &ConexaoBalanca::numeroAlterado, this, [this] { mostrarIdade(); });
        connect(conexao_, &ConexaoBalanca::numeroZerado, this, [this] { mostrarIdade(); });
        const bool aberta = conexao_->abrir();
        if (aberta && conexao_->usaPortaSerial())
            b_Configuracao->setEnabled(true);
        relogioBalanca_->start();
    }

    // 3. The station's record decides the display; the box only while the clerk sees the
    // "Pesagem" tab (a company weighing trucks apart never weighs here).
    if (parametro.Parametrizado) {
        pnlVisorPesagem->setVisible(true);
    } else {
        if (abaPesagemVisivel())
            messages().show(
                Messages::Kind::Warning,
                s("Atenção! Balança não parametrizada, verifique as Parametrizações da Estação em "
                  "Parâmetros da Produção!"),
                s("Atenção"), Messages::Buttons::Ok, Messages::Answer::Ok);
        pnlVisorPesagem->setVisible(false);
    }
    // 4. Numero is 0: the connection was opened afresh (or there is none).
    mostrarIdade();
}

void TF_RecebimentoGadoDetalheRecebimento::FecharPortasBalanca() {
    relogioBalanca_->stop();
    if (vazio(arquivo_balancao) && conexao_)
        conexao_->fechar(true); // FecharPortaPeriferico: the serial settings are stored
}

void TF_RecebimentoGadoDetalheRecebimento::LiberarPortaSerialBalanca() {
    if (!conexao_ || !conexao_->usaPortaSerial() || !conexao_->portaSerial().isOpen())
        return;
    conexao_->fechar(true);
    mostrarIdade();
}

void TF_RecebimentoGadoDetalheRecebimento::mostrarPeso(const QString& texto, bool estavel) {
    lblPesoBruto->setText(texto);
    lblPesoBruto->setStyleSheet(estavel
                                    ? QStringLiteral("color: lime; font-size: 28pt; font-weight: bold;")
                                    : QStringLiteral("color: yellow; font-size: 28pt; font-weight: bold;"));
    lblPesoBruto->setProperty("estavel", estavel);
}

void TF_RecebimentoGadoDetalheRecebimento::mostrarIdade() {
    lblIdadePeso->setText(conexao_ ? conexao_->textoIdadeNumero() : QString());
}

void TF_RecebimentoGadoDetalheRecebimento::tomarPeso(PesoCaminhao peso) {
    commitBindings(this);
    pesagem_caminhao::FontePeso fonte;
    fonte.arquivo = arquivo_balancao;
    fonte.numero = Numero();
    fonte.data = Data;
    fonte.modeloBalanca = parametro(QStringLiteral("balanca")).toString();
    QDateTimeEdit* edit = peso == PesoCaminhao::Bruto ? AdrockDBDateTimeEdit2 : AdrockDBDateTimeEdit3;
    pesagem_caminhao::tomarPeso(*detalhe_->Q_Pesagem, peso, opcoesPesagem_, fonte, [edit] {
        if (edit->isEnabled() && edit->isVisible())
            edit->setFocus(Qt::OtherFocusReason);
    });
}

void TF_RecebimentoGadoDetalheRecebimento::b_PesoBrutoClick() {
    if (!b_PesoBruto->isEnabled())
        return;
    tomarPeso(PesoCaminhao::Bruto);
}

void TF_RecebimentoGadoDetalheRecebimento::b_TaraClick() {
    if (!b_Tara->isEnabled())
        return;
    tomarPeso(PesoCaminhao::Tara);
}

void TF_RecebimentoGadoDetalheRecebimento::b_PesagemClick() {
    using namespace pesagem_caminhao;
    if (!b_Pesagem->isEnabled())
        return;
    commitBindings(this);
    Dataset& pes = *detalhe_->Q_Pesagem;
    if (!pes.active())
        return;
    QDate dia = F_RecebimentoGado ? F_RecebimentoGado->dataAbate() : QDate();
    if (!dia.isValid())
        dia = Data.isValid() ? Data.date() : DataHoraServidor().date();
    const bool sqlite = pes.database().driverName() == QLatin1String("QSQLITE");
    const QVariant escolhida = pesquisarPesagensGerais(opcoesPesagem_, dia, sqlite);
    if (escolhida.isNull())
        return;
    const std::optional<PesagemGeral> geral = lerPesagemGeral(escolhida);
    if (!geral)
        return;
    aplicarPesagemGeral(pes, *geral);
    // The truck's plate goes to the receiving.
    Dataset& rec = recebimento();
    if (rec.active() && !rec.editing() && !rec.isEmpty())
        rec.edit();
    if (rec.editing()) {
        rec.fieldByName(QStringLiteral("Placa")).setValue(geral->placa);
        rec.fieldByName(QStringLiteral("UF Placa")).setValue(geral->ufPlaca);
    }
}

void TF_RecebimentoGadoDetalheRecebimento::b_ConfiguracaoClick() {
    if (!b_Configuracao->isEnabled() || !conexao_)
        return;
    // The port closed, the setup dialog, the chosen settings stored in PORT.INI, the port
    // opened with them and its buffers cleared.
    conexao_->reconfigurarPorta(
        [this](QSerialPort& porta) {
            if (configurarPorta)
                configurarPorta(porta);
        },
        false);
}

} // namespace zelta
