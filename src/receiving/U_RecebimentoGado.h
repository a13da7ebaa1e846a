#pragma once
// The receiving list: the purchase orders due for slaughter on one date at one
// production line, with the heads to receive and received, totals by sex and their
// differences.  While it is open it holds the current order (MainTable), the company of
// the chosen line (Q_Empresa) and the station's scale parameters, which the later
// receiving screens read through F_RecebimentoGado.

#include "framework/EntryGrid5.h"
#include "scale/ParametrizacaoPeriferico.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace zelta {

class Dataset;
class TF_RecebimentoGadoDetalhe;

/// The layout: top panel with line and date, the grid, the totals and the legend.
class TCF_RecebimentoGado : public TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TCF_RecebimentoGado(QWidget* parent = nullptr);

    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr; ///< "Linha Produção"
    QComboBox* DBLookupComboBox1 = nullptr;
    QLabel* Label2 = nullptr; ///< "Data do Abate"
    /// The slaughter date, typed through the mask 99/99/9999.
    QLineEdit* AdrockDateTimeEdit1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QWidget* Panel2 = nullptr;
    // Totals: to receive, received, difference, for males, females and all.
    QLabel* LabelBoiAReceber = nullptr;
    QLabel* LabelVacaAReceber = nullptr;
    QLabel* LabelGeralAReceber = nullptr;
    QLabel* LabelBoiRecebido = nullptr;
    QLabel* LabelVacaRecebido = nullptr;
    QLabel* LabelGeralRecebido = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
};

class TF_RecebimentoGado : public TCF_RecebimentoGado {
    Q_OBJECT
public:
    explicit TF_RecebimentoGado(QWidget* parent = nullptr);
    ~TF_RecebimentoGado() override;

    /// Production lines the session user may work for; the session company's first.
    Dataset* Q_Empresa = nullptr;
    Dataset* Q_TotalAReceber = nullptr;
    Dataset* Q_TotalRecebidas = nullptr;

    /// The station's scale parameters.
    TParametrizacaoPeriferico parametroPeriferico;

    /// The date edit's date; null while the text is not a whole valid date.
    QDate dataAbate() const;
    void setDataAbate(const QDate& date);

    void B_LocalizaClick() override;
    void B_AlteraClick() override;
    void B_PrintClick() override;
    /// The base's texts of the active language, then "&Detalhe" on the button that opens
    /// the order detail again.
    void retranslate() override;
    void MainTableAfterOpen() override;
    void DBLookupComboBox1Click();
    void AdrockDateTimeEdit1Change();
    void DBGrid1TitleClick(int column);
    /// Loads the station's scale parameters for the company of the chosen line.
    void CarregarParametrosBalanca();
    /// The company of the chosen production line (0 when there is none).
    int codigoEmpresaLinha() const;

    TF_RecebimentoGadoDetalhe* detalhe() const { return detalhe_; }

    /// The statements (also used by the benchmark).
    static QStringList mainTableSql();
    static QStringList empresaSql();
    static QStringList totalAReceberSql();
    static QStringList totalRecebidasSql();

protected:
    void FormShow() override;

private:
    void fillLines();
    void selectLine(int index);
    void showTotals();

    TF_RecebimentoGadoDetalhe* detalhe_ = nullptr;
    bool filling_ = false;
};

extern TF_RecebimentoGado* F_RecebimentoGado;

/// Plain number text of the difference labels: shortest form, no thousands separator.
QString numeroSimples(double value);

} // namespace zelta
