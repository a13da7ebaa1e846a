#include "U_RecebimentoGadoDetalhe.h"

#include "DialogosDetalhe.h"
#include "framework/Dataset.h"
#include "framework/UpdateSql.h"
#include "integration/CorvantaApi.h"

#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace zelta {

TF_RecebimentoGadoDetalhe* F_RecebimentoGadoDetalhe = nullptr;

TF_RecebimentoGadoDetalhe::TF_RecebimentoGadoDetalhe(QWidget* parent) : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes do Recebimento de Gado"));
    auto dataset = [this](const char* name) {
        auto* d = new Dataset(this);
        d->setName(QLatin1String(name));
        return d;
    };
    Q_Recebimento = dataset("Q_Recebimento");
    Q_Pesagem = dataset("Q_Pesagem");
    Q_NotaFiscal = dataset("Q_NotaFiscal");
    Q_Total_Recebimento = dataset("Q_Total_Recebimento");
    Q_TotalNota = dataset("Q_TotalNota");
    Q_Parametro = dataset("Q_Parametro");
    Q_Consulta_Acerto = dataset("Q_Consulta_Acerto");
    Q_VerificaSituacao = dataset("Q_VerificaSituacao");
    Q_NotaEntradaParametro = dataset("Q_NotaEntradaParametro");
    Q_Transacao = dataset("Q_Transacao");
    FormCreate();
}

TF_RecebimentoGadoDetalhe::~TF_RecebimentoGadoDetalhe() { FormDestroy(); }

void TF_RecebimentoGadoDetalhe::FormCreate() {}
void TF_RecebimentoGadoDetalhe::FormDestroy() {}
void TF_RecebimentoGadoDetalhe::FormShow() { TF_DetailGrid5::FormShow(); }

bool TF_RecebimentoGadoDetalhe::VerificaExisteEscalaAbate() { return false; }
void TF_RecebimentoGadoDetalhe::AjustarEstadoFechamento(bool Aberto) { Q_UNUSED(Aberto); }
double TF_RecebimentoGadoDetalhe::idOrdemCompra() const { return 0; }
int TF_RecebimentoGadoDetalhe::codigoEmpresa() const { return 0; }
void TF_RecebimentoGadoDetalhe::PageControl1Change() {}
void TF_RecebimentoGadoDetalhe::b_IncluiPesagemClick(QObject* sender) { Q_UNUSED(sender); }
void TF_RecebimentoGadoDetalhe::b_ImprimeTicketClick() {}
void TF_RecebimentoGadoDetalhe::SpeedButton5Click() {}
void TF_RecebimentoGadoDetalhe::SpeedButton6Click() {}
void TF_RecebimentoGadoDetalhe::SpeedButton7Click() {}
void TF_RecebimentoGadoDetalhe::DBGrid3DblClick() {}
void TF_RecebimentoGadoDetalhe::SpeedButton11Click(QObject* sender) { Q_UNUSED(sender); }
void TF_RecebimentoGadoDetalhe::Q_RecebimentoAfterOpen() {}
void TF_RecebimentoGadoDetalhe::Q_PesagemAfterOpen() {}
void TF_RecebimentoGadoDetalhe::Q_PesagemAfterScroll() {}
void TF_RecebimentoGadoDetalhe::Q_NotaFiscalAfterOpen() {}
void TF_RecebimentoGadoDetalhe::AtualizarBotaoTicket() {}
void TF_RecebimentoGadoDetalhe::reabrirTotais() {}

} // namespace zelta
