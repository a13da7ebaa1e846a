#pragma once
// TF_FiltroGlobal2: the filter builder of the list screens.  The user composes conditions
// (connector, field, comparison, values) on the list's columns; on OK the list's statement
// is rewritten between its markers, tried with no rows, and reopened with its parameters.
//
//   TF_FiltroGlobal2 builder(form);
//   copiaCriterios(*form.Q_Criterio_Filtro2, *builder.Q_Criterio);
//   builder.Filtro(*form.MainTable);
//   if (builder.OK) copiaCriterios(*builder.Q_Criterio, *form.Q_Criterio_Filtro2);

#include "FiltroGlobalSql.h"
#include "Form5.h"

#include <QVariantMap>

class QLabel;
class QTableView;

namespace zelta {

class Dataset;
class DatasetModel;
class TF_EntryGrid5;

class TF_FiltroGlobal2 : public TF_Form5 {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* parent = nullptr);
    ~TF_FiltroGlobal2() override;

    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QTableView* DBCtrlGrid1 = nullptr;
    QToolButton* B_Insere = nullptr; ///< the navigator's Insert
    QToolButton* B_Apaga = nullptr;  ///< the navigator's Delete (no question asked)
    /// The conditions: conector, campo, operador, valor1, valor2; kept in the cache only.
    Dataset* Q_Criterio = nullptr;
    DatasetModel* DS_Criterio = nullptr;

    /// The filter was applied.
    bool OK = false;
    /// The first field of the list's statement (new conditions start on it).
    QString CampoDefault;
    /// The list's parameter values while the dialog is open.
    QVariantMap ParametersValues;

    /// Shows the builder for the list's statement and, on OK, applies the conditions.
    void Filtro(Dataset& MTable);

    /// The field names offered for the conditions.
    QStringList camposDisponiveis() const { return campos_; }

    /// Adds a condition row (connector "E", comparison "IGUAL", the default field), left in insert.
    void insereCondicao();
    /// The conditions of Q_Criterio, in order.
    QList<Criterio> criterios() const;

private:
    void hookOperador();
    QStringList campos_;
};

/// Applies conditions to a list's dataset: rewrites its statement, tries it with no rows,
/// and reopens it with the parameters it had.  Tells the user and answers false (the list
/// unchanged) on an invalid date or a criterion the database refuses.
bool aplicaFiltro(Dataset& MTable, const QList<Criterio>& criterios);

/// Copies every row of one criteria dataset into another (emptied first), field by position.
void copiaCriterios(Dataset& origem, Dataset& destino);

/// The list form's "&Filtro": the builder on the form's criteria and MainTable.
void B_FiltroClick(TF_EntryGrid5& form);
/// The list form's "&Imprime": the list report of its grid, titled "Listagem " + caption.
void B_PrintClick(TF_EntryGrid5& form);
/// Plugs the two flows above into every list form (call once at load).
void instalaFiltroEListagem();

} // namespace zelta
