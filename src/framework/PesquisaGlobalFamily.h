#pragma once
// The other members of the lookup family, created with the library like TF_PesquisaGlobal5
// and told by their differences from it:
//
// - TF_PesquisaGlobal2: no order field; "Contendo" first in the comparisons; the search
//   button is B_Pesquisa "&Pesquisar"; ROWID columns shown and offered; a single hit is not
//   chosen by itself.
// - TF_PesquisaGlobal: the caller prepares Query (with the parameter :WordSearch) before
//   Open; the typed word (upper case, trimmed) is bound to it with "%" around it
//   ("Conteúdo"), after it ("Iniciado por") or before it ("Finalizado por"); every column of
//   the chosen row is kept for GetResults; a title click toggles ascending/descending.
// - TF_PesquisaGlobal5Report: settings from a TParametrosPesquisa; at most ten columns;
//   multiple selection answers the chosen column of every selected row; check boxes show
//   active and inactive rows by an active-flag column.

#include "PesquisaGlobal5.h"

#include <QStringList>
#include <QVariantList>

class QCheckBox;

namespace zelta {

class TF_PesquisaGlobal2 : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    QToolButton* B_Pesquisa = nullptr; ///< the search button (B_Localiza of the base)

    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
};

class TF_PesquisaGlobal : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    /// Shows the caller's prepared Query; answers column `ResultField` (from 1) of the chosen
    /// row or Null.  The whole chosen row stays available through GetResults.
    QVariant Open(int ResultField);
    /// A column (from 1) of the row chosen at the last opening; Null when none.
    QVariant GetResults(int column) const;

    void B_LocalizaClick() override;
    void DBGrid1TitleClick(int column) override;

    /// The pattern bound to :WordSearch for the current word and choice.
    QString wordSearchPattern() const;

private:
    void tag_5_word();
    QVariantList results_;
};

/// Settings of TF_PesquisaGlobal5Report.
struct TParametrosPesquisa {
    QString SQL;
    QString CampoAtivo; ///< active-flag column; "ATIVO" when empty and the statement has that word
    bool MultiplaSelecao = false;
    int ResultField = 1;
    int DefaultField = 1;
    int DefaultOperator = 3;
};

class TF_PesquisaGlobal5Report : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    QToolButton* B_MarcarTodos = nullptr;
    QToolButton* B_DesmarcarTodos = nullptr;
    QToolButton* B_Inverter = nullptr;
    QCheckBox* CheckAtivos = nullptr;
    QCheckBox* CheckInativos = nullptr;

    /// Answers the result column of every chosen row as text (empty when cancelled).
    QStringList Open(const TParametrosPesquisa& parametros);

    /// The condition on the active-flag column for the check boxes; empty for none.
    QString condicaoAtivo() const;

protected:
    CondicaoPesquisa searchCondition() const override;
    /// The check boxes apply from the start.
    void beforeShow() override { refreshActive(); }

private:
    void refreshActive();
    static constexpr int maxColumns = 10;
    QString campoAtivo_;
    bool multipla_ = false;
};

extern QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;
extern QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;
extern QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

/// Creates the four shared lookup dialogs (at load).
void criaPesquisasGlobais();
/// Frees them (LibExit), clearing each global reference first.
void liberaPesquisasGlobais();

} // namespace zelta
