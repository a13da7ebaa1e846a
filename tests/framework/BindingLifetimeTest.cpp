// A form destroyed while one of its bound edits has the focus (and holds typed text): nothing
// of the form runs any more -- no write into the field, no field change handler, no exit
// handler -- and nothing crashes.
#include "DbTest.h"

#include "framework/Dataset.h"
#include "framework/DetailGrid5.h"
#include "framework/FieldBinding.h"
#include "framework/NumericEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace zelta;
using zelta::test::DbTest;

namespace {

/// What ran, and whether the form was still whole when it ran.
struct Log {
    QStringList calls;
    bool formAlive = false;
    void record(const char* what) {
        calls << QString::fromUtf8(what) + (formAlive ? QString() : QStringLiteral(" (dead form)"));
    }
};

/// A detail form that owns its dataset (a child object, as the entry's item dataset is) and
/// whose handlers use the form.
class TF_Fixture : public TF_DetailGrid5 {
public:
    TF_Fixture(const QSqlDatabase& db, std::shared_ptr<Log> log) : log_(std::move(log)) {
        Q_Nome = new Dataset(db, this);
        Q_Nome->sql() << QStringLiteral("SELECT nome, codigo_entidade FROM zelta_ven.entidade");
        Q_Nome->open();
        Q_Nome->fieldByName(QStringLiteral("nome")).onChange = [this](Field&) {
            log_->record("onChange");
        };
        Q_Nome->afterPost = [this](Dataset&) {
            log_->record("afterPost");
        };
        DBEditNome = new QLineEdit(this);
        DBEditCodigo = new NumericEdit(this);
        clientLayout()->addWidget(DBEditNome);
        clientLayout()->addWidget(DBEditCodigo);
        new LineEditBinding(DBEditNome, *Q_Nome, QStringLiteral("nome"));
        new NumericEditBinding(DBEditCodigo, *Q_Nome, QStringLiteral("codigo_entidade"));
        setOnExit(DBEditNome, [this] { log_->record("exit"); });
        log_->formAlive = true;
    }
    ~TF_Fixture() override { log_->formAlive = false; }

    Dataset* Q_Nome = nullptr;
    QLineEdit* DBEditNome = nullptr;
    NumericEdit* DBEditCodigo = nullptr;

private:
    std::shared_ptr<Log> log_;
};

} // namespace

class BindingLifetimeTest : public DbTest {};

TEST_P(BindingLifetimeTest, AFormDestroyedWithAFocusedBoundEditRunsNothingOfIt) {
    exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                        "VALUES (1, 1, 'Ana', 1)"));
    for (const char* focused : {"nome", "codigo"}) {
        SCOPED_TRACE(focused);
        auto log = std::make_shared<Log>();
        auto* form = new TF_Fixture(db(), log);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QLineEdit* edit = qstrcmp(focused, "nome") == 0 ? form->DBEditNome : form->DBEditCodigo;
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        EXPECT_EQ(form->Q_Nome->state(), Dataset::State::Edit); // typed, not yet written
        delete form;
        QApplication::processEvents();
        EXPECT_TRUE(log->calls.filter(QStringLiteral("dead form")).isEmpty())
            << log->calls.join(QStringLiteral(", ")).toStdString();
    }
}

ZELTA_DB_TEST_SUITE(BindingLifetimeTest);
