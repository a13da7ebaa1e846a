// Bad input at every typed field of the truck weighing dialog of the order detail, typed as a
// clerk types it, then saved: refused or explained in plain words, never a database's text,
// and the weighing stored whole or not at all.
#include "../framework/ModalDriver.h"
#include "DbTest.h"
#include "FaultsComum.h"
#include "ScriptedMessages.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/Guard.h"
#include "host/ErrorDialog.h"
#include "receiving/DialogosDetalhe.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"
#include "receiving/U_RecebimentoGadoDetalhePesagem.h"
#include "scale/ConexaoBalanca.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Drives the truck weighing dialog through the real forms and a real database, one bad value per
// case. The fixture seeds a company, its line, an owner and one order, then each case rewrites the
// single weighing, opens list, detail and dialog in that order, types into one widget and presses
// save. The outcome is read from three places: whether the dialog closed, what the table now
// holds, and which texts reached the user through scripted boxes or the unhandled error handler.
// Message list, error list and stored row are shared by all cases, so they are reset before each
// dialog opens.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace zelta;

namespace zelta::test {
namespace {

// Company 1 weighs trucks as records of their own; order 1 for tomorrow with weighing 700.
class FaultsPesagemInvalidaTest : public DbTest {
protected:
    // Used both for the order's data_abate and for the list's search date; the two must be equal
    // or the search does not bring up order 1.
    QDate abate = QDate::currentDate().addDays(1);
    std::unique_ptr<ScriptedMessages::Guard> mensagens;
    // The detail form works on this list's MainTable, so the list has to stay alive for as long as
    // the detail is in use.
    std::unique_ptr<TF_RecebimentoGado> lista;
    QStringList erros;
    UnhandledErrorHandler anterior;

    void SetUp() override {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested again here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        mensagens = std::make_unique<ScriptedMessages::Guard>();
        restaurarDialogosDetalhe();
        // The handler captures this fixture, so TearDown must replace it before the object is
        // destroyed.
        anterior = setUnhandledErrorHandler(
            [this](const std::exception& e) { erros << TF_Erro::mensagemErro(messageOf(e)); });
        for (const char* sql : {
                 "INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico 1')",
                 "INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra, "
                 "pesagem_recebimento) "
                 "VALUES (1, 0, 1)",
                 "INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
                 "exibicao_assessor_recebimento) "
                 "VALUES (1, 'R')",
                 "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
                 "tipo_processo) VALUES (10, 1, 'Bovinos', 1, 'M')",
                 "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (100, 1100, "
                 "'José')",
                 "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao) "
                 "VALUES "
                 "(300, 100, 'Fazenda Boa Vista')",
                 "INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados, utiliza_ordem_recebimento) "
                 "VALUES (0, 0)",
             })
            exec(QString::fromUtf8(sql));
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                "id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario, "
                "id_propriedade_rural) VALUES (1, 1, 10, :dc, :da, 'FE', 100, 300)"))
            .bind(QStringLiteral("dc"), QDate::currentDate().addDays(-10))
            .bind(QStringLiteral("da"), abate)
            .exec();
    }

    // The forms go first, while the error handler and the scripted messages are still in place, so
    // anything raised during their destruction is still captured.
    void TearDown() override {
        restaurarDialogosDetalhe();
        lista.reset();
        setUnhandledErrorHandler(anterior);
        mensagens.reset();
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    /// Weighing 700 of order 1, weighed and with its truck.
    void linhas() {
        // A case that saved leaves its value behind; deleting first gives every case the same
        // starting row and frees id 700 for the insert.
        exec(QStringLiteral("DELETE FROM zelta_pec.pesagem_gado"));
        // The weights agree with each other (18000 gross - 6000 tare = 12000 net), and every
        // column the cases type into starts filled, so a value that was wiped shows up as a
        // change.
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado, peso_bruto, "
            "data_peso_bruto, tara, data_tara, peso_liquido, balanceiro, quantidade_bovino, placa_caminhao, "
            "uf_placa, km_rodado, motorista, data_embarque, data_chegada, observacao) VALUES (700, 1, 18000, "
            "'2026-12-14 06:30:00', 6000, '2026-12-14 09:10:00', 12000, 'ANA', 20, 'HQK4B21', 'MS', 120, "
            "'Pedro', '2026-12-14 02:00:00', '2026-12-14 06:00:00', 'Pesagem 1')"));
    }

    // Flattens the table into "column=value" strings, so comparing two snapshots also exposes a
    // change in a column the case never typed into.
    QStringList gravado() {
        QStringList out;
        Query q(db());
        q.sql(QStringLiteral("SELECT * FROM zelta_pec.pesagem_gado")).exec();
        while (q.next())
            for (int i = 0; i < q.columnCount(); ++i)
                out << q.columnName(i) + QLatin1Char('=') + q.value(i).toString();
        return out;
    }

    // Drops the save question and the scale warning, which say nothing about the typed value. They
    // are matched by their full text, so rewording either one in the program lets it through to
    // the checks.
    QStringList lidos() {
        QStringList out;
        for (const auto& m : (*mensagens)->shown)
            out << m.text;
        out += erros;
        out.removeAll(QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        out.removeAll(QString::fromUtf8("Atenção! Balança não parametrizada, verifique as Parametrizações da "
                                        "Estação em Parâmetros da Produção!"));
        return out;
    }

    /// The list on line 10 and the detail on order 1, shown as "&Detalhe" shows it.
    TF_RecebimentoGadoDetalhe& detalhe() {
        lista = std::make_unique<TF_RecebimentoGado>();
        lista->setDataAbate(abate);
        lista->show();
        QCoreApplication::processEvents();
        lista->B_LocalizaClick();
        // Leaves the table's cursor on order 1; the detail is then handed this same table before
        // it is shown.
        EXPECT_TRUE(lista->MainTable->locate(QStringLiteral("Número Ordem Compra"), 1.0));
        TF_RecebimentoGadoDetalhe& d = *lista->detalhe();
        d.MainTable = lista->MainTable;
        d.show();
        QCoreApplication::processEvents();
        return d;
    }

    /// Types as the clerk does into the focused widget and leaves it with Tab.
    static void digitar(QWidget* w, const QString& text) {
        // Without an active window Qt reports no focus widget, and the check below would fail
        // before a key is sent.
        QApplication::setActiveWindow(w->window());
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
        if (auto* data = qobject_cast<QDateTimeEdit*>(w)) {
            // Typing starts at the day and only digits are sent: "31/02" becomes the keys 3102.
            // Cutting at four keeps the year and the time out of it.
            data->setSelectedSection(QDateTimeEdit::DaySection);
            QString digitos = text;
            digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
            QTest::keyClicks(w, digitos.left(4));
        } else {
            // Clears the old content with keys, then types key by key, so validators and key
            // filters act as they would for a user; setText would bypass a validator.
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(w, Qt::Key_Backspace);
            QTest::keyClicks(w, text);
        }
        // A memo may take the Tab as text: it is left by the save's click.
        if (!qobject_cast<QPlainTextEdit*>(w))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
};

TEST_P(FaultsPesagemInvalidaTest, EveryTypedFieldRefusesOrExplainsBadInputAndWritesAllOrNothing) {
    // campo is the widget's object name, looked up with findChild; coluna is the column compared
    // before and after the save.
    struct Caso {
        const char* campo;
        QString digitado;
        const char* coluna;
        Espera espera;
    };
    using enum Espera;
    // Numeric and date fields carry Recusa, free-text fields Texto; verificaDigitado judges each
    // accordingly.
    const Caso casos[] = {
        {"DBNumEdit1", QStringLiteral("12a5b"), "peso_bruto", Recusa},
        {"DBNumEdit1", textoLongo, "peso_bruto", Recusa},
        {"AdrockDBDateTimeEdit1", QStringLiteral("31/02"), "data_peso_bruto", Recusa},
        {"DBNumEdit2", QStringLiteral("abc"), "tara", Recusa},
        {"DBNumEdit2", QStringLiteral("1'; --"), "tara", Recusa},
        {"AdrockDBDateTimeEdit2", QStringLiteral("31/02"), "data_tara", Recusa},
        {"DBMemoObservacao", textoLongo, "observacao", Texto},
        {"DBMemoObservacao", textoAspas, "observacao", Texto},
        {"DBEditPlaca", textoAspas, "placa_caminhao", Texto},
        {"DBEditPlaca", textoLongo, "placa_caminhao", Texto},
        {"DBDateEmbarque", QStringLiteral("31/02"), "data_embarque", Recusa},
        {"DBDateChegada", QStringLiteral("31/02"), "data_chegada", Recusa},
        {"DBEditMotorista", textoLongo, "motorista", Texto},
        {"DBEditMotorista", textoAspas, "motorista", Texto},
        {"DBEditQtdeBovino", QStringLiteral("abc"), "quantidade_bovino", Recusa},
        {"DBEditQtdeBovino", QStringLiteral("12;x"), "quantidade_bovino", Recusa},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.campo << " <- " << c.digitado.left(40).toStdString());
        linhas();
        const QStringList antes = gravado();
        // Queries afresh on each call, so it serves for both the before and the after value. It
        // has no WHERE because the table holds one row.
        const auto coluna = [&] {
            return scalar(
                QStringLiteral("SELECT %1 FROM zelta_pec.pesagem_gado").arg(QString::fromLatin1(c.coluna)));
        };
        const QVariant valorAntes = coluna();
        (*mensagens)->shown.clear();
        erros.clear();
        bool gravou = false;
        bool abriu = false;
        TF_RecebimentoGadoDetalhe& d = detalhe();
        ASSERT_FALSE(d.Q_Pesagem->isEmpty());
        // Registered before the click that opens the dialog, since that click returns only after
        // the modal dialog has ended. The captured locals are therefore still alive when this
        // runs.
        whenModal([&](QWidget* modal) {
            auto* dialogo = qobject_cast<TF_RecebimentoGadoDetalhePesagem*>(modal);
            ASSERT_NE(dialogo, nullptr);
            abriu = true;
            QApplication::setActiveWindow(dialogo);
            auto* w = dialogo->findChild<QWidget*>(QString::fromLatin1(c.campo));
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->isVisible());
            ASSERT_TRUE(w->isEnabled());
            if (auto* linha = qobject_cast<QLineEdit*>(w)) {
                ASSERT_FALSE(linha->isReadOnly());
            }
            digitar(w, c.digitado);
            dialogo->B_Grava->click();
            QCoreApplication::processEvents();
            // A dialog that closed counts as saved, one still open as refused.
            gravou = !dialogo->isVisible();
            if (dialogo->isVisible()) {
                (*mensagens)->answers.assign(4, Messages::Answer::No);
                // Leaves a refused dialog by its own button, with No queued for whatever it asks.
                // Unused answers are cleared afterwards so they cannot answer a question in a
                // later case.
                dialogo->B_Sair->click();
                (*mensagens)->answers.clear();
            }
            EXPECT_FALSE(dialogo->isVisible()) << "the dialog did not close";
            if (dialogo->isVisible())
                dialogo->done(0);
        });
        d.b_AlteraPesagem->click();
        // The checks inside the handler run only if a dialog appeared; this keeps a case from
        // passing with none of them executed.
        ASSERT_TRUE(abriu);
        if (!gravou) {
            EXPECT_EQ(gravado(), antes) << "a refused save changed the stored rows";
        }
        // Catches a save that added or removed a row, which the single-column comparison below
        // could miss.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.pesagem_gado")).toInt(), 1);
        verificaDigitado(c.espera, c.digitado, valorAntes, coluna(), gravou, lidos());
        lista.reset();
    }
}

ZELTA_DB_TEST_SUITE(FaultsPesagemInvalidaTest);

} // namespace
} // namespace zelta::test
