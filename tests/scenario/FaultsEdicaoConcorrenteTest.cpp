// Two workstations edit the same receiving in the entry.  While this clerk types, another
// workstation saves the receiving; this clerk's save is then refused with "Registro alterado
// por outra estação. Feche e abra novamente.", what was typed stays on the screen, the other
// workstation's save stays in the database, and the entry closes cleanly.
#include "FaultsEntradaFixture.h"

#include "host/ErrorDialog.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace zelta;

namespace zelta::test {
namespace {

class FaultsEdicaoConcorrenteTest : public FaultsEntradaTest {
protected:
    QString outraNome;
    QSqlDatabase outra;

    void SetUp() override {
        FaultsEntradaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        recebimento();
        outraNome = db().connectionName() + QStringLiteral("_outra");
        outra = erp::open(outraNome, database().location());
        ASSERT_TRUE(outra.isOpen());
    }

    void TearDown() override {
        if (outra.isValid()) {
            outra.close();
            outra = QSqlDatabase();
            QSqlDatabase::removeDatabase(outraNome);
        }
        FaultsEntradaTest::TearDown();
    }

    /// Runs a statement on the other workstation's connection (committed at once).
    void naOutra(const QString& sql) {
        QSqlQuery q(outra);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    QString daOutra(const QString& sql) {
        QSqlQuery q(outra);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }
};

TEST_P(FaultsEdicaoConcorrenteTest, TheSecondSaveIsRefusedAndKeepsWhatWasTyped) {
    const QString alterado = u8("Registro alterado por outra estação. Feche e abra novamente.");
    TF_Erro::install();
    QStringList dialogo;
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            aba(e, e.tbTransporte);
            digitar(e.DBEdit7, QStringLiteral("MIN-A"));
            tecla(&e, Qt::Key_Tab);
            // The other workstation saved the same receiving meanwhile.
            naOutra(
                QStringLiteral("UPDATE zelta_pec.recebimento_gado SET minuta = 'MIN-B', km_recebimento = 95 "
                               "WHERE id_recebimento_gado = %1")
                    .arg(kRecebimento));
            whenModalOtherThan(&e, [&](QWidget* modal) {
                ASSERT_EQ(modal, F_Erro);
                dialogo << F_Erro->Memo1->toPlainText();
                F_Erro->SpeedButton1->click();
            });
            e.B_Grava->click();
            ASSERT_EQ(dialogo, QStringList{alterado});
            // The entry stays open with the clerk's values, in edit.
            EXPECT_TRUE(e.isVisible());
            Dataset& rec = e.recebimento();
            EXPECT_EQ(rec.state(), Dataset::State::Edit);
            EXPECT_EQ(rec.fieldByName(QStringLiteral("Minuta")).asString(), QStringLiteral("MIN-A"));
            EXPECT_EQ(e.DBEdit7->text(), QStringLiteral("MIN-A"));
            EXPECT_EQ(rec.fieldByName(QStringLiteral("KM Recebimento")).asFloat(), 120);
            // Saving again is refused again: nothing of this clerk's reaches the row.
            whenModalOtherThan(&e, [&](QWidget* modal) {
                ASSERT_EQ(modal, F_Erro);
                dialogo << F_Erro->Memo1->toPlainText();
                F_Erro->SpeedButton1->click();
            });
            e.B_Grava->click();
            EXPECT_EQ(dialogo, (QStringList{alterado, alterado}));
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(daOutra(QStringLiteral("SELECT minuta FROM zelta_pec.recebimento_gado")),
                      QStringLiteral("MIN-B"));
            // The clerk closes and drops the change: the window closes.
            msg().answers = {Messages::Answer::No};
            e.B_Sair->click();
            EXPECT_FALSE(e.isVisible());
        },
        kRecebimento);
    TF_Erro::uninstall();
    capturarErros();
    EXPECT_EQ(daOutra(QStringLiteral("SELECT minuta FROM zelta_pec.recebimento_gado")),
              QStringLiteral("MIN-B"));
    EXPECT_EQ(daOutra(QStringLiteral("SELECT km_recebimento FROM zelta_pec.recebimento_gado")).toDouble(),
              95);
    EXPECT_EQ(daOutra(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.recebimento_gado")),
              QStringLiteral("1"));

    // Opened again, the entry shows the other workstation's save, and this clerk's change
    // now goes through.
    entrada(
        [&](TF_RecebimentoGadoDetalheRecebimento& e) {
            aba(e, e.tbTransporte);
            EXPECT_EQ(e.DBEdit7->text(), QStringLiteral("MIN-B"));
            digitar(e.DBEdit7, QStringLiteral("MIN-A"));
            tecla(&e, Qt::Key_Tab);
            e.B_Grava->click();
            EXPECT_FALSE(e.isVisible());
        },
        kRecebimento);
    EXPECT_EQ(daOutra(QStringLiteral("SELECT minuta FROM zelta_pec.recebimento_gado")),
              QStringLiteral("MIN-A"));
    EXPECT_EQ(daOutra(QStringLiteral("SELECT km_recebimento FROM zelta_pec.recebimento_gado")).toDouble(),
              95);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

ZELTA_DB_TEST_SUITE(FaultsEdicaoConcorrenteTest);

} // namespace
} // namespace zelta::test
