#pragma once
// TF_PesquisaGlobal5: the lookup dialog behind every F3 of the screens.  It runs the
// caller's statement, lets the user narrow it with a typed word on a chosen column, and
// answers one column of the chosen row (Null when the user cancels).
//
//   const QVariant codigo = PesquisaGlobal5().Open(sql, 1, 2, 3, pgStyle::pgWordSearch, QString());
//   if (!codigo.isNull()) { ...write it to the field and run the field's exit handler... }
//
// One instance lives with the library; between openings it keeps its word, its case choice
// and its size.  Columns named ROWID are never shown nor offered for the search.

#include "Form5.h"
#include "PesquisaGlobalSql.h"

#include <QPointer>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace zelta {

class Dataset;
class DatasetModel;

class TF_PesquisaGlobal5 : public TF_Form5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr;
    QToolButton* B_Tabela = nullptr;
    QWidget* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QTableView* DBGrid1 = nullptr;
    Dataset* Query = nullptr;
    DatasetModel* DataSource1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar1 = nullptr;

    /// Runs the statement and shows the dialog modally.  Answers column `ResultField` (from 1)
    /// of the chosen row, or Null when the user cancelled or closed the window.  A statement
    /// that fails throws its DatabaseError before the window is shown.  Values the statement
    /// needs are bound through Params (":DATA" -> {"DATA", date}), never pasted into SQL.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField, const QVariantMap& Params = {});

    /// The comparison part of a condition for a comparison caption and the typed word; the
    /// word itself is bound (see PredicadoValor) and never becomes statement text.
    QString Predicado(const QString& operador, const QString& valor);
    QVariant PredicadoValor() const { return predicadoValor_; }

    /// Runs the search (the button, Enter in the search box, F3).
    virtual void B_LocalizaClick();
    /// Sorts by the clicked column, keeping the search.
    virtual void DBGrid1TitleClick(int column);
    /// The search mode of the current opening: 1 word search, 0 single.
    int tag() const { return tag_; }
    /// Mode of comparison chosen by the radio buttons.
    CaseMode caseMode() const;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    /// The search comparisons offered, in order.
    QStringList comparisons_;
    /// ROWID columns hidden and not offered (TF_PesquisaGlobal2 shows them).
    bool hidesRowId_ = true;
    /// A search with exactly one row chooses it at once.
    bool choosesSingleHit_ = true;

    /// Prepares and opens the query and the panel; answers the dialog's outcome.
    QVariant openWith(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                      pgStyle Style, const QString& OrderField, const QVariantMap& Params = {});
    /// The row's value of column `resultField` (from 1) when the dialog ended with OK.
    virtual QVariant chosenValue(int resultField) const;
    /// Runs after the query opened and the panel is set, before the window shows.
    virtual void beforeShow() {}
    /// After each open of the query: hides the ROWID columns.
    void afterQueryOpen();
    /// The condition line of the current search.
    virtual CondicaoPesquisa searchCondition() const;
    /// Runs the search with a condition line and its bound word.
    void runSearch(const CondicaoPesquisa& condition);

private:
    int tag_ = 0;
    QVariant predicadoValor_;
};

/// The shared instance (created by criaPesquisasGlobais at load, or on first use).
extern QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;
TF_PesquisaGlobal5& PesquisaGlobal5();

} // namespace zelta
