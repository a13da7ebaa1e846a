/*
 * Lets the user compose conditions for a list and reopens that list with them. B_FiltroClick
 * copies the form's saved criteria into a dialog, Filtro shows it, and on OK the rows become
 * Criterio values for aplicaFiltro. That function builds the new SQL text, tries it on a separate
 * dataset and only then touches the list's own. The criteria go back to the form only when this
 * succeeds, so the saved rows keep describing the filter in force. The same file prints the list's
 * grid and installs both actions for the list forms.
 */
#include "FiltroGlobal2.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "EntryGrid5.h"
#include "Guard.h"
#include "Listagem5.h"
#include "Messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace zelta {

namespace {

// These positions must match the column order of the SELECT in the constructor, because the model,
// the delegate and criterios() address cells by number.
enum Column { Conector = 0, Campo = 1, Operador = 2, Valor1 = 3, Valor2 = 4 };

QString blanks(int width) {
    // The literal's length sets the column's width in the SELECT: blanks(2) gives two spaces
    // between quotes, four characters in all.
    return u"'"_s + QString(width, QLatin1Char(' ')) + u"'"_s;
}

// Trimming and upper-casing let callers compare with plain literals such as "ENTRE", whatever
// padding or case the cell holds.
QString operadorOf(const Dataset& criterio, int row) {
    return criterio.value(row, Operador).toString().trimmed().toUpper();
}

/// The criteria grid: values follow the comparison (no first value for "NULO", a second
/// value only for "ENTRE").
class CriterioModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = DatasetModel::flags(index);
        // An invalid index has no row whose comparison could be read, so the base flags are
        // returned unchanged.
        if (!index.isValid())
            return f;
        const QString op = operadorOf(dataset(), index.row());
        // With "IGUAL" only the second value is locked, with "NULO" both are, and with "ENTRE"
        // both are open. A blank comparison counts as not "ENTRE", so it locks the second value
        // too.
        const bool editable =
            (index.column() == Valor1 && op == u"NULO"_s) || (index.column() == Valor2 && op != u"ENTRE"_s)
                ? false
                : true;
        // The flag is set or removed explicitly, so for a valid cell this rule overrides what the
        // base model said about editing.
        return editable ? (f | Qt::ItemIsEditable) : (f & ~Qt::ItemIsEditable);
    }
};

/// Drop-down lists for the connector, the field and the comparison.
class CriterioDelegate : public QStyledItemDelegate {
public:
    CriterioDelegate(const TF_FiltroGlobal2* owner, QObject* parent)
        : QStyledItemDelegate(parent), owner_(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QStringList items;
        switch (index.column()) {
        case Conector:
            items = conectoresFiltro();
            break;
        case Campo:
            // Asked each time an editor opens, because Filtro fills the field list after the
            // constructor has already created this delegate.
            items = owner_->camposDisponiveis();
            break;
        case Operador:
            items = operadoresFiltro();
            break;
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        auto* combo = new QComboBox(parent);
        combo->addItems(items);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The match is on the whole text, so padding must be trimmed first. A text not in the
            // list gives -1, which leaves the combo with nothing selected.
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString().trimmed()));
            return;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(index.data(Qt::EditRole).toString().trimmed());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // Not owned: the delegate is a child of the grid, which is itself a child of this dialog.
    const TF_FiltroGlobal2* owner_;
};

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent) : TF_Form5(parent) {
    setObjectName(u"F_FiltroGlobal2"_s);
    setWindowTitle(u"Filtro"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(602, 309);

    B_OK = addSpeedButton(u"B_OK"_s, u"&OK"_s, QString(), true);
    B_Cancela = addSpeedButton(u"B_Cancela"_s, u"&Cancela"_s, QString(), true);

    auto* title = new QLabel(u"Critério de Seleção"_s, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    clientLayout()->addWidget(title);

    Q_Criterio = new Dataset(this);
    Q_Criterio->setName(u"Q_Criterio"_s);
    Q_Criterio->setCachedUpdates(true);
    // The condition 1 = 0 makes the query return no rows. It only supplies the structure; the rows
    // come from append().
    Q_Criterio->sql() << u"SELECT "_s + blanks(2) + u" conector,"_s
                      << u"       "_s + blanks(30) + u" campo,"_s
                      << u"       "_s + blanks(15) + u" operador,"_s
                      << u"       "_s + blanks(40) + u" valor1,"_s << u"       "_s + blanks(40) + u" valor2"_s
                      << u"  FROM dual"_s << u" where 1 = 0"_s;
    // The grid's titles are the words of the dialog, not the column names.
    const std::pair<QString, QString> columns[] = {{u"conector"_s, u"E/Ou"_s},
                                                   {u"campo"_s, u"Campo"_s},
                                                   {u"operador"_s, u"Operador"_s},
                                                   {u"valor1"_s, u"Valor"_s},
                                                   {u"valor2"_s, u"Valor Final"_s}};
    for (const auto& [column, caption] : columns) {
        FieldDef def;
        def.name = column;
        def.displayLabel = caption;
        def.kind = FieldKind::Text;
        Q_Criterio->defineField(def);
    }
    Q_Criterio->onNewRecord = [this](Dataset& d) {
        d.fieldByName(u"conector"_s).setValue(u"E"_s);
        d.fieldByName(u"operador"_s).setValue(u"IGUAL"_s);
        // CampoDefault is read when the row is created, not when the handler is set, so it
        // reflects the list passed to Filtro. A field name already present is kept.
        if (d.fieldByName(u"campo"_s).asString().trimmed().isEmpty())
            d.fieldByName(u"campo"_s).setValue(CampoDefault);
    };

    DS_Criterio = new CriterioModel(*Q_Criterio, this);
    DS_Criterio->setObjectName(u"DS_Criterio"_s);
    DS_Criterio->setReadOnly(false);
    DBCtrlGrid1 = new QTableView(this);
    DBCtrlGrid1->setObjectName(u"DBCtrlGrid1"_s);
    // The view does not take ownership of a delegate, so the grid is given as its parent to have
    // it deleted along with the grid.
    DBCtrlGrid1->setItemDelegate(new CriterioDelegate(this, DBCtrlGrid1));
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DS_Criterio->attachView(DBCtrlGrid1);
    DBCtrlGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBCtrlGrid1->verticalHeader()->hide();
    clientLayout()->addWidget(DBCtrlGrid1, 1);

    auto* navigator = new QHBoxLayout;
    B_Insere = new QToolButton(this);
    B_Insere->setObjectName(u"B_Insere"_s);
    B_Insere->setText(u"+"_s);
    B_Insere->setToolTip(u"Inserir condição"_s);
    B_Apaga = new QToolButton(this);
    B_Apaga->setObjectName(u"B_Apaga"_s);
    B_Apaga->setText(u"−"_s);
    B_Apaga->setToolTip(u"Excluir condição"_s);
    navigator->addWidget(B_Insere);
    navigator->addWidget(B_Apaga);
    navigator->addStretch();
    clientLayout()->addLayout(navigator);

    connectGuarded(B_Insere, &QToolButton::clicked, this, [this] { insereCondicao(); });
    connectGuarded(B_Apaga, &QToolButton::clicked, this, [this] {
        // The criteria dataset may still be closed or have no rows, and then there is nothing to
        // delete.
        if (Q_Criterio->active() && !Q_Criterio->isEmpty())
            Q_Criterio->deleteRecord();
    });
    connectGuarded(B_OK, &QToolButton::clicked, this, [this] {
        // The row being edited is settled before the dialog closes, since Filtro reads the
        // conditions as soon as ShowModal returns. If this throws, done() is not reached and the
        // dialog stays open.
        Q_Criterio->checkBrowseMode();
        done(QDialog::Accepted);
    });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });

    if (Q_Criterio->active())
        Q_Criterio->close();
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() = default;

void TF_FiltroGlobal2::insereCondicao() {
    if (!Q_Criterio->active())
        Q_Criterio->open();
    hookOperador();
    // A row still being edited is settled before the next one is appended. The new row is not
    // posted here; that is left to the next checkBrowseMode or to the user's moves.
    Q_Criterio->checkBrowseMode();
    Q_Criterio->append();
}

void TF_FiltroGlobal2::hookOperador() {
    Field* operador = Q_Criterio->findField(u"operador"_s);
    // Both Filtro and insereCondicao call this, so a handler already in place is left alone.
    if (!operador || operador->onChange)
        return;
    // Choosing "NULO" clears both values; anything but "ENTRE" clears the second.
    operador->onChange = [this](Field& f) {
        const QString op = f.asString().trimmed().toUpper();
        // Going from "ENTRE" with 10 and 20 to "IGUAL" keeps 10 and drops 20; going to "NULO"
        // drops both. Cells that the model locks therefore keep no leftover value that would reach
        // criterios().
        if (op == u"NULO"_s) {
            Q_Criterio->fieldByName(u"valor1"_s).setValue(QString());
            Q_Criterio->fieldByName(u"valor2"_s).setValue(QString());
        } else if (op != u"ENTRE"_s) {
            Q_Criterio->fieldByName(u"valor2"_s).setValue(QString());
        }
    };
}

QList<Criterio> TF_FiltroGlobal2::criterios() const {
    QList<Criterio> list;
    if (!Q_Criterio->active())
        return list;
    for (int r = 0; r < Q_Criterio->recordCount(); ++r) {
        // The values are passed in the column order of the enum, as stored and without trimming.
        list << Criterio{Q_Criterio->value(r, Conector).toString(), Q_Criterio->value(r, Campo).toString(),
                         Q_Criterio->value(r, Operador).toString(), Q_Criterio->value(r, Valor1).toString(),
                         Q_Criterio->value(r, Valor2).toString()};
    }
    return list;
}

void TF_FiltroGlobal2::Filtro(Dataset& MTable) {
    campos_ = MTable.fieldNames();
    // value(0) gives an empty string when the list has no fields, where indexing would be invalid.
    CampoDefault = campos_.value(0);
    ParametersValues.clear();
    for (const QString& name : MTable.paramNames())
        ParametersValues.insert(name, MTable.param(name));

    if (!Q_Criterio->active())
        Q_Criterio->open();
    hookOperador();
    if (!Q_Criterio->isEmpty())
        Q_Criterio->first();
    // Cleared before showing, so a cancelled dialog and a refused filter both leave it false.
    OK = false;
    const int outcome = ShowModal();
    // An empty set of conditions is applied too, so confirming after deleting every row still
    // rebuilds the statement.
    if (outcome == QDialog::Accepted)
        OK = aplicaFiltro(MTable, criterios());
    ParametersValues.clear();
}

// Works in three stages: build the text, try it, swap it in. Failures reported in the first two
// return false with MTable untouched; a failure in the last restores the old statement and
// rethrows.
bool aplicaFiltro(Dataset& MTable, const QList<Criterio>& criterios) {
    const QStringList oldLines = MTable.sqlLines();
    QVariantMap kept;
    // Taken before the statement changes, because both the rebinding and the restore need the old
    // values afterwards.
    for (const QString& name : MTable.paramNames())
        kept.insert(name, MTable.param(name));

    FiltroSql filtro;
    try {
        filtro = montaFiltro(
            oldLines, criterios,
            [&MTable](const QString& name) -> std::optional<FieldKind> {
                // The second test requires the name to match letter for letter, even if the lookup
                // itself is more lenient.
                const Field* field = MTable.findField(name);
                // Only the statement's own fields: a name is never taken from elsewhere.
                if (!field || field->name() != name)
                    return std::nullopt;
                return field->kind();
            },
            kept.keys());
    } catch (const FiltroDataInvalida& e) {
        messages().error(e.message());
        return false;
    } catch (const FiltroCriterioInvalido&) {
        messages().error(u"Erro no Critério de Seleção!"_s);
        return false;
    }

    auto bindAll = [&](Dataset& target) {
        const QStringList names = target.paramNames();
        auto has = [&names](const QString& n) {
            for (const QString& p : names) {
                if (p.compare(n, Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        };
        // Old values are bound only where the target still has the parameter, ignoring case, so
        // "Codigo" matches "CODIGO". The filter's own values follow and win if a name occurs in
        // both.
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            if (has(it.key()))
                target.setParam(it.key(), it.value());
        }
        for (auto it = filtro.values.cbegin(); it != filtro.values.cend(); ++it)
            target.setParam(it.key(), it.value());
    };

    // Trial run: the database checks every condition without reading a row.
    try {
        // A separate dataset on the same database leaves the list open with its rows while the
        // conditions are tried. It is destroyed on leaving the block, also when open() throws.
        Dataset trial(MTable.database());
        trial.setName(u"QryTeste"_s);
        trial.setSqlLines(filtro.trialStatement());
        bindAll(trial);
        trial.open();
        trial.close();
    } catch (const std::exception&) {
        messages().error(u"Erro no Critério de Seleção!"_s);
        return false;
    }

    try {
        MTable.close();
        // The text must be set before binding, since bindAll asks the target which parameters its
        // statement has.
        MTable.setSqlLines(filtro.statement());
        bindAll(MTable);
        MTable.open();
    } catch (...) {
        // Put the list back as it was before telling why.
        MTable.close();
        MTable.setSqlLines(oldLines);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            MTable.setParam(it.key(), it.value());
        guard([&] { MTable.open(); });
        // The bare throw passes on the exception that made the switch fail, after the old list has
        // been put back.
        throw;
    }
    return true;
}

void copiaCriterios(Dataset& origem, Dataset& destino) {
    destino.close();
    // Reopening empties the destination as long as its statement returns no rows, like the one in
    // the constructor. If the source is closed, the destination stays open and empty.
    destino.open();
    if (!origem.active())
        return;
    origem.checkBrowseMode();
    // Copying is by position, so the smaller field count keeps both datasets within range.
    const int columns = std::min(origem.fieldCount(), destino.fieldCount());
    for (int r = 0; r < origem.recordCount(); ++r) {
        destino.append();
        // These writes replace the defaults a new record starts with; a copied "ENTRE" overwrites
        // the initial "IGUAL".
        for (int c = 0; c < columns; ++c)
            destino.field(c).setValue(origem.value(r, c));
        destino.post();
    }
    if (!destino.isEmpty())
        destino.first();
}

void B_FiltroClick(TF_EntryGrid5& form) {
    if (!form.MainTable || !form.Q_Criterio_Filtro2)
        return;
    // The form is the parent, yet the unique_ptr deletes the dialog first; a destroyed child
    // removes itself from its parent, so it is not deleted twice.
    auto builder = std::make_unique<TF_FiltroGlobal2>(&form);
    form.F_FiltroGlobal2 = builder.get();
    copiaCriterios(*form.Q_Criterio_Filtro2, *builder->Q_Criterio);
    builder->Filtro(*form.MainTable);
    // After a cancel or a refused filter the form keeps its earlier criteria, which still match
    // the list on screen.
    if (builder->OK)
        copiaCriterios(*builder->Q_Criterio, *form.Q_Criterio_Filtro2);
}

void B_PrintClick(TF_EntryGrid5& form) {
    // The first grid that is set wins, in this order; with none of the three there is nothing to
    // print.
    QTableView* grid = form.Grid       ? form.Grid.data()
                       : form.cxGridTV ? form.cxGridTV.data()
                                       : form.cxGridBandTV.data();
    if (!grid)
        return;
    auto report = std::make_unique<TF_Listagem5>();
    report->CriaRelatorio(grid);
    report->QRLabel1 = TF_EntryGrid5::IDS_0() + form.windowTitle();
    report->Preview(&form);
}

void instalaFiltroEListagem() {
    // The lambdas capture nothing and receive the form at each call, so installing them ties them
    // to no particular form.
    TF_EntryGrid5::filterFlow() = [](TF_EntryGrid5& form) {
        B_FiltroClick(form);
    };
    TF_EntryGrid5::printFlow() = [](TF_EntryGrid5& form) {
        B_PrintClick(form);
    };
}

} // namespace zelta
