// The database connection is lost in the middle of a save.  The clerk saves a new receiving
// with its truck weighing; the server ends the session after the weighing row was written
// and while the receiving row is written.  The error dialog says so in plain words (the
// driver's text stays behind "Copiar informações técnicas"), nothing of the save is in the
// database, the entry and the screens behind it close without a crash, and the host starts
// again on the same database.
#include "FaultsEntradaFixture.h"

#include "host/ErrorDialog.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

using namespace zelta;

namespace zelta::test {
namespace {

/// Answers every error dialog that comes up while it lives, keeping what each showed.
class RespondeDialogoErro {
public:
    QStringList mostrados;
    QStringList tecnicos;

    RespondeDialogoErro() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (F_Erro && F_Erro->isVisible() && QApplication::activeModalWidget() == F_Erro) {
                // ZELTA_SCREENSHOT_DIR: the first dialog as the clerk sees it, for a look.
                if (const QString pasta = qEnvironmentVariable("ZELTA_SCREENSHOT_DIR");
                    !pasta.isEmpty() && mostrados.isEmpty())
                    F_Erro->grab().save(QDir(pasta).filePath(QStringLiteral("conexao-perdida.png")));
                mostrados << F_Erro->Memo1->toPlainText();
                tecnicos << F_Erro->sMensagemTecnica;
                F_Erro->SpeedButton1->click();
            }
        });
        timer_.start(5);
    }

private:
    QTimer timer_;
};

class FaultsConexaoPerdidaTest : public FaultsEntradaTest {
protected:
    QString outraNome;
    QSqlDatabase outra;

    void SetUp() override {
        FaultsEntradaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!postgres())
            GTEST_SKIP()
                << "the embedded database runs inside this process: it has no server session to lose";
        // The weighing is entered inside the receiving and written with it.
        parametro(QStringLiteral("pesagem_recebimento = 0"));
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

    void naOutra(const QString& sql) {
        QSqlQuery q(outra);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    }

    int contarNaOutra(const QString& sql) {
        QSqlQuery q(outra);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_P(FaultsConexaoPerdidaTest, TheSessionEndsBetweenTheWeighingAndTheReceivingOfASave) {
    // The server ends the session of whoever writes a receiving row, after that session
    // wrote the weighing (a trigger on the second table the save writes).
    naOutra(QStringLiteral(
        "CREATE FUNCTION zelta_pec.encerra_sessao() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NOT EXISTS (SELECT 1 FROM zelta_pec.pesagem_gado WHERE id_pesagem_gado = NEW.id_pesagem_gado) "
        "THEN "
        "RAISE EXCEPTION 'a pesagem ainda não foi gravada'; END IF; "
        "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$"));
    naOutra(
        QStringLiteral("CREATE TRIGGER encerra_sessao BEFORE INSERT ON zelta_pec.recebimento_gado FOR EACH "
                       "ROW EXECUTE FUNCTION zelta_pec.encerra_sessao()"));
    const int pesagensAntes = contarNaOutra(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.pesagem_gado"));

    TF_Erro::install();
    std::unique_ptr<RespondeDialogoErro> dialogos = std::make_unique<RespondeDialogoErro>();
    bool gravou = false;
    entrada([&](TF_RecebimentoGadoDetalheRecebimento& e) {
        aba(e, e.tbTransporte);
        // Loading and arrival chosen in their date edits.
        for (auto [edit, hora] : {std::pair{e.AdrockDBDateTimeEdit5, QTime(6, 0)},
                                  std::pair{e.AdrockDBDateTimeEdit6, QTime(8, 0)}}) {
            ativar(edit);
            edit->setFocus(Qt::TabFocusReason);
            edit->setDateTime(QDateTime(QDate::currentDate(), hora));
        }
        tecla(&e, Qt::Key_Tab);
        digitar(e.DBEditKmRecebimento, QStringLiteral("120"));
        tecla(&e, Qt::Key_Tab);
        digitar(e.DBEdit7, QStringLiteral("MIN-9"));
        tecla(&e, Qt::Key_Tab);
        e.B_Grava->click();
        QCoreApplication::processEvents();
        gravou = !e.isVisible();
        // The clerk leaves the entry and drops what the save could not write.
        if (e.isVisible()) {
            msg().answers.assign(4, Messages::Answer::No);
            e.B_Sair->click();
        }
        EXPECT_FALSE(e.isVisible()) << "the entry did not close: "
                                    << textos().join(QLatin1Char('|')).toStdString() << " / "
                                    << dialogos->mostrados.join(QLatin1Char('|')).toStdString() << " / "
                                    << dialogos->tecnicos.join(QLatin1Char('|')).toStdString();
    });
    EXPECT_FALSE(gravou);
    // The list and the detail behind the entry close too.
    ASSERT_TRUE(lista);
    lista->detalhe()->close();
    lista->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(lista->detalhe()->isVisible());
    EXPECT_FALSE(lista->isVisible());
    lista.reset();
    const QStringList mostrados = dialogos->mostrados;
    const QStringList tecnicos = dialogos->tecnicos;
    dialogos.reset();
    TF_Erro::uninstall();
    capturarErros();

    // The error dialog told the clerk in plain words, and only in plain words; the driver's
    // text is kept for the technical information.
    ASSERT_FALSE(mostrados.isEmpty());
    for (const QString& texto : mostrados) {
        EXPECT_FALSE(textoDeBanco(texto)) << texto.toStdString();
        EXPECT_EQ(texto, TF_Erro::mensagemConexaoPerdida());
    }
    EXPECT_FALSE(tecnicos.first().isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();

    // Nothing of the save is in the database.
    EXPECT_EQ(contarNaOutra(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.recebimento_gado")), 0);
    EXPECT_EQ(contarNaOutra(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.pesagem_gado")), pesagensAntes);

    // The host starts again on the same database and shows the list with the order.
    naOutra(QStringLiteral("DROP TRIGGER encerra_sessao ON zelta_pec.recebimento_gado"));
    const erp::Location& l = database().location();
    const QString onde = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                             .arg(l.pgHost)
                             .arg(l.pgPort)
                             .arg(l.pgDatabase, l.pgUser);
    QProcess host;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(ambiente);
    host.start(QStringLiteral(ZELTA_HOST_PATH),
               {QStringLiteral("--database"), onde, QStringLiteral("--smoke")});
    ASSERT_TRUE(host.waitForFinished(120000));
    const QString saida = QString::fromUtf8(host.readAllStandardOutput());
    const QString erro = QString::fromUtf8(host.readAllStandardError());
    EXPECT_EQ(host.exitCode(), 0) << erro.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("Window: "))) << saida.toStdString() << erro.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("José da Silva"))) << saida.toStdString();
    EXPECT_EQ(contarNaOutra(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.recebimento_gado")), 0);
}

ZELTA_DB_TEST_SUITE(FaultsConexaoPerdidaTest);

} // namespace
} // namespace zelta::test
