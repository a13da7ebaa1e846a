/*
 * Supplies a list and an editing form for tests, with both working on one dataset. Entidades sets
 * up a query with cached updates and the statements that write its rows back. TF_EntidadeDetalhe
 * binds three editors and a grid to whatever dataset it is given, so a change made in one place is
 * made on the same current row as in the others. The dataset has to outlive the form, because the
 * bindings and the model refer to it. Leaving the name editor runs a validation that can refuse
 * the text by throwing. A printer for QString is added so that failed comparisons show readable
 * text.
 */
#pragma once
// A small detail screen used by the tests of the base forms: an entity's code, name and
// active flag on zelta_ven.entidade, an exit validation on the name, a memo and a grid.

#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/DetailGrid5.h"
#include "framework/FieldBinding.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "core/Errors.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <ostream>

// The function must be in the same namespace as QString, which Qt can be built to place in a
// namespace of its own. GoogleTest finds PrintTo by looking in the namespace of the argument's
// type.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace zelta::test {

/// The list the example screen edits: entities with cached updates.
class Entidades {
public:
    Entidades() {
        Q_Entidade.setName(QStringLiteral("Q_Entidade"));
        Q_Entidade.sql() << QStringLiteral("SELECT * FROM (")
                         << QStringLiteral(
                                "SELECT id_entidade \"Id\", codigo_entidade \"Código\", nome \"Nome\",")
                         << QStringLiteral("       fantasia \"Fantasia\", ativa \"Ativa\"")
                         << QStringLiteral("  FROM zelta_ven.entidade) x")
                         << QStringLiteral("/* Clausula WHERE */")
                         << QStringLiteral("/* Clausula ORDER BY */") << QStringLiteral("ORDER BY \"Id\"");
        // The OLD_ prefix makes the WHERE clause use the key as it was read, so the row is still
        // found if Id was changed in the cache. Parameter names with an accent are quoted, just
        // like the alias.
        Upd_Entidade.modifySql = QStringLiteral("UPDATE zelta_ven.entidade SET codigo_entidade = "
                                                ":\"Código\", nome = :Nome, fantasia = :Fantasia, "
                                                "ativa = :Ativa WHERE id_entidade = :OLD_Id");
        Upd_Entidade.insertSql = QStringLiteral(
            "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, ativa) "
            "VALUES (:Id, :\"Código\", :Nome, :Fantasia, :Ativa)");
        Upd_Entidade.deleteSql = QStringLiteral("DELETE FROM zelta_ven.entidade WHERE id_entidade = :OLD_Id");
        Q_Entidade.setCachedUpdates(true);
        Q_Entidade.setUpdateObject(&Upd_Entidade);
        // Kinds are fixed here, so they do not depend on what each database engine reports for the
        // columns. The name passes through fromUtf8 because "Código" holds a character outside
        // ASCII.
        for (const char* name : {"Id", "Código", "Ativa"}) {
            FieldDef def;
            def.name = QString::fromUtf8(name);
            def.kind = FieldKind::Float;
            Q_Entidade.defineField(def);
        }
        // One definition is used twice: only the name changes between the two calls, and the kind
        // stays Text.
        FieldDef text;
        text.kind = FieldKind::Text;
        text.name = QStringLiteral("Nome");
        Q_Entidade.defineField(text);
        text.name = QStringLiteral("Fantasia");
        Q_Entidade.defineField(text);
        // New rows start active.
        Q_Entidade.onNewRecord = [](Dataset& q) {
            q.fieldByName(QStringLiteral("Ativa")).setValue(1.0);
        };
    }
    Dataset Q_Entidade;
    UpdateSql Upd_Entidade;
};

class TF_EntidadeDetalhe : public TF_DetailGrid5 {
public:
    explicit TF_EntidadeDetalhe(Dataset& entidades) : grid(new QTableView(this)), model(entidades) {
        setWindowTitle(QStringLiteral("Entidade"));
        DBEditCodigo = new QLineEdit(this);
        DBEditCodigo->setObjectName(QStringLiteral("DBEditCodigo"));
        DBEditNome = new QLineEdit(this);
        DBEditNome->setObjectName(QStringLiteral("DBEditNome"));
        DBMemoFantasia = new QPlainTextEdit(this);
        DBMemoFantasia->setObjectName(QStringLiteral("DBMemoFantasia"));
        clientLayout()->addWidget(DBEditCodigo);
        clientLayout()->addWidget(DBEditNome);
        clientLayout()->addWidget(DBMemoFantasia);
        clientLayout()->addWidget(grid);
        new LineEditBinding(DBEditCodigo, entidades, QStringLiteral("Código"));
        new LineEditBinding(DBEditNome, entidades, QStringLiteral("Nome"));
        new MemoBinding(DBMemoFantasia, entidades, QStringLiteral("Fantasia"));
        grid->setModel(&model);
        // The model has to accept edits as well as the view, otherwise the double click allowed on
        // the next line would open no editor.
        model.setReadOnly(false);
        grid->setEditTriggers(QAbstractItemView::DoubleClicked);
        usePopupMenu2(grid);
        FirstTabField = DBEditCodigo;
        // The check is attached to leaving the editor and not to typing, so a half-typed name is
        // not refused.
        setOnExit(DBEditNome, [this] { DBEditNomeExit(); });
    }

    /// The name's validation: "PROIBIDO" is refused with a warning.
    void DBEditNomeExit() {
        // Counted before the check, so runs that end in a refusal are included. The comparison is
        // exact, and "Proibido" would pass.
        ++exitRuns;
        if (DBEditNome->text() == QLatin1String("PROIBIDO"))
            Abortar(QStringLiteral("Nome não permitido."));
    }

    QLineEdit* DBEditCodigo;
    QLineEdit* DBEditNome;
    QPlainTextEdit* DBMemoFantasia;
    QTableView* grid;
    DatasetModel model;
    int exitRuns = 0;
};

} // namespace zelta::test
