#pragma once
// The truck weighing shared by the two screens that weigh trucks: the weighing dialog of
// the order detail and the "Pesagem" tab of the receiving entry.  One algorithm; the
// screens differ only in what OpcoesPesagemCaminhao says.
//
// A weight is taken from one of four sources:
// - the yard scale: the last stable weight the screen's scale connection read (never the
//   flickering value on display), 0 while none since the screen was shown;
// - the weight file an outside weighing program leaves (arquivo_balancao): characters 4
//   to 9 of its first line; the weight is taken only once the file is deleted, so one
//   outside weight can never serve twice;
// - a general weighing (ZELTA_PEC.PESAGEM) chosen in the lookup: both weights, dates and
//   the plate;
// - typed: leaving a weight edit recomputes the net.
// Nothing is saved here: the row is saved with its screen.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace zelta {

class Dataset;

/// Where the two screens differ.
struct OpcoesPesagemCaminhao {
    /// The weighing dialog (true) or the entry's tab (false).
    bool dialogo = true;
    /// Message of an empty tare date.
    QString mensagemDataTara() const {
        return dialogo ? QStringLiteral("Preencha a data da Tara!")
                       : QStringLiteral("Preencha a data do Tara!");
    }
    /// General weighings offered: the entry leaves the cancelled ones out.
    bool incluiCancelados() const { return dialogo; }
};

/// Which weight a button takes.
enum class PesoCaminhao { Bruto, Tara };

namespace pesagem_caminhao {

/// Field names of the weight, its date and its hour.
QString campoPeso(PesoCaminhao peso);
QString campoData(PesoCaminhao peso);
QString campoHorario(PesoCaminhao peso);
/// "Preencha a data do Peso Bruto!" / the screen's tare message.
QString mensagemData(PesoCaminhao peso, const OpcoesPesagemCaminhao& opcoes);

/// The message when the weight file cannot be read or consumed.
QString mensagemProblemaBalanca();

/// Net weight: gross - tare, computed on thousandths of a kilogram so that no binary
/// rounding reaches the stored value.
double liquido(double bruto, double tara);
/// "Peso Líquido" := "Peso Bruto" - "Tara" from the row's current values.
void calcularLiquido(Dataset& pesagem);

/// The weight in the first line of a weight file: the (up to) 6 characters from the 4th.
/// Throws Error when they are not a number.
double pesoDaLinha(const QString& primeiraLinha);

/// Reads the weight file at `caminho` and deletes it.  Missing file, or one that cannot
/// be deleted: the warning "Problemas com a balança! ..." and nullopt (nothing taken).
/// Not a number: throws Error, the file is kept.
std::optional<double> lerArquivoPeso(const QString& caminho);

/// The hour written by a weight button: the screen's Data when the company's scale model
/// is exactly "TOLEDO", else the server's time.
QDateTime horarioPeso(const QString& modeloBalanca, const QDateTime& dataTela,
                      const QDateTime& agoraServidor);

/// Puts the weighing row into edit when it is in browse (an entry's row saved by "Itens").
void garantirEdicao(Dataset& pesagem);

/// Writes a weight taken by a button: the weight, its hour, the net and the weigher.
/// The date field keeps what its edit holds.
void gravarPeso(Dataset& pesagem, PesoCaminhao peso, double valor, const QDateTime& horario,
                const QString& balanceiro);

/// The general weighings offered, newest first, from the list's day minus 3 days ("Peso
/// Bruto" and "Tara" with two decimals and a decimal comma on both engines; the day bound
/// as :DATA_INICIAL, see parametrosPesagensGerais).
QString sqlPesagensGerais(const OpcoesPesagemCaminhao& opcoes, bool sqlite);
QVariantMap parametrosPesagensGerais(const QDate& dataLista);

/// Shows the general weighings in the lookup dialog (result "Número", preselected column 1,
/// "Contendo", word search), the day bound as a value.  The chosen number, Null when the
/// lookup was cancelled.
QVariant pesquisarPesagensGerais(const OpcoesPesagemCaminhao& opcoes, const QDate& dataLista, bool sqlite);

/// Where a weight button takes its weight from, as the screen knows it when pressed.
struct FontePeso {
    /// arquivo_balancao: the weight file (Null: the yard scale).
    QVariant arquivo;
    /// The scale connection's last stable weight.
    double numero = 0;
    /// The screen's Data (its show time; the dialog keeps the day only).
    QDateTime data;
    /// The company's scale model (Q_Parametro's balanca).
    QString modeloBalanca;
};

/// A weight button (gross or tare): an empty date shows the screen's message, calls
/// `focarData` and changes nothing; a weight file that cannot be consumed changes nothing;
/// else the weight, its hour, the net and the weigher are written (the row put into edit
/// first when it is in browse).  Answers whether a weight was written.
bool tomarPeso(Dataset& pesagem, PesoCaminhao peso, const OpcoesPesagemCaminhao& opcoes,
               const FontePeso& fonte, const std::function<void()>& focarData);

/// What a chosen general weighing gives.
struct PesagemGeral {
    QVariant pesoBruto, dataPesoBruto, tara, dataTara, pesoLiquido, placa, ufPlaca;
};
/// Reads a general weighing by its number; nullopt when it no longer exists.
std::optional<PesagemGeral> lerPesagemGeral(const QVariant& idPesagem);
/// Writes the weights and dates of a general weighing into the weighing row (the
/// weigher and the hours are left alone).
void aplicarPesagemGeral(Dataset& pesagem, const PesagemGeral& geral);

} // namespace pesagem_caminhao
} // namespace zelta
