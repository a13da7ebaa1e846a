#pragma once
// TF_ProcessarContabilizacaoInconsistencia: the accounting inconsistencies that the
// on-line accounting check recorded, with their count and a printable list (company and
// period on the report).

#include "framework/Single_Form5.h"

class QLabel;
class QStandardItemModel;
class QTableView;
class QTextDocument;

namespace zelta {

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QTableView* cxGrid = nullptr;
    QLabel* Footer = nullptr;
    QToolButton* B_Imprime = nullptr;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    /// (Re)reads the inconsistencies.
    void Q_InconsistenciaOpen();
    int recordCount() const;
    /// The footer of the company column: the number of rows, formatted "Total:,0".
    QString footerText() const;

    void B_ImprimeClick();
    /// The list as it prints: title, company, period and the rows.
    std::unique_ptr<QTextDocument> Relatorio() const;

    static QString Q_InconsistenciaSql();

private:
    QStandardItemModel* model_ = nullptr;
};

} // namespace zelta
