#pragma once
// TF_RecebimentoGadoDetalhePesagem: the truck weighing dialog of the order detail, used
// when the company weighs trucks as records of their own.  It edits the detail's
// Q_Pesagem row (opened by the detail with NovoRegistro / AlteraRegistro /
// ExcluiRegistro) and takes the gross and tare weights from the yard scale, a weight
// file, a general weighing or typing (PesagemCaminhao.h).  The scale display shows the
// live weight yellow while unstable, green once stable, and the age of the last stable
// weight, which is the one the weight buttons write.

#include "PesagemCaminhao.h"
#include "framework/DetailGrid5.h"
#include "scale/ParametrizacaoPeriferico.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <optional>

class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSerialPort;

namespace zelta {

class ConexaoBalanca;
class TF_RecebimentoGadoDetalhe;

class TF_RecebimentoGadoDetalhePesagem : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoDetalhePesagem(TF_RecebimentoGadoDetalhe& detalhe, QWidget* parent = nullptr);
    ~TF_RecebimentoGadoDetalhePesagem() override;

    QToolButton* b_Configuracao = nullptr;
    QFrame* pnlVisorPesagem = nullptr;
    QLabel* lblPesoBruto = nullptr;
    QLabel* lblIdadePeso = nullptr; ///< "estável há N s"
    QToolButton* b_PesoBruto = nullptr;
    QLineEdit* DBNumEdit1 = nullptr;
    QDateTimeEdit* AdrockDBDateTimeEdit1 = nullptr;
    QToolButton* b_Tara = nullptr;
    QLineEdit* DBNumEdit2 = nullptr;
    QDateTimeEdit* AdrockDBDateTimeEdit2 = nullptr;
    QLineEdit* DBEditLiquido = nullptr;
    QLineEdit* DBEditBalanceiro = nullptr;
    QToolButton* b_Pesagem = nullptr;
    QPlainTextEdit* DBMemoObservacao = nullptr;
    QLineEdit* DBEditPlaca = nullptr;
    QLineEdit* DBEditKm = nullptr;
    QDateTimeEdit* DBDateEmbarque = nullptr;
    QDateTimeEdit* DBDateChegada = nullptr;
    QLineEdit* DBEditMotorista = nullptr;
    QLineEdit* DBEditQtdeBovino = nullptr;

    // --- form state ---------------------------------------------------------------------
    /// The last stable weight read since show (0 before any).
    double Numero() const;
    /// The server's day when shown (00:00).
    QDateTime Data;
    /// The weight file (Null: the yard scale).
    QVariant arquivo_balancao;
    /// The screen's scale connection (nullptr with a weight file, or before show).
    ConexaoBalanca* conexao() const { return conexao_; }

    /// The station record used at show (tests set one; by default the list's).
    void setParametroPeriferico(const TParametrizacaoPeriferico& parametro) { parametro_ = parametro; }

    // --- handlers -----------------------------------------------------------------------
    void b_PesoBrutoClick();
    void b_TaraClick();
    void b_PesagemClick();
    void b_ConfiguracaoClick();
    void DBNumEdit1Exit();
    void DBNumEdit2Exit();

    /// The port setup dialog (tests replace it); answers whether settings were chosen.
    std::function<bool(QSerialPort&)> configurarPorta;

protected:
    void FormShow() override;
    void FormClose(bool& canClose) override;

private:
    void tomarPeso(PesoCaminhao peso);
    void mostrarPeso(const QString& texto, bool estavel);
    void mostrarIdade();
    Dataset& pesagem() const;

    TF_RecebimentoGadoDetalhe& detalhe_;
    OpcoesPesagemCaminhao opcoes_{true};
    std::optional<TParametrizacaoPeriferico> parametro_;
    QPointer<ConexaoBalanca> conexao_;
    QTimer relogio_;
};

extern TF_RecebimentoGadoDetalhePesagem* F_RecebimentoGadoDetalhePesagem;

} // namespace zelta
