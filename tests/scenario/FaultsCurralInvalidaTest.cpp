// Bad input at every typed field of the items-and-pens dialog, opened from the receiving entry
// on a stored item as the clerk opens it: the species, the breed, the heads, the lot number,
// and the cells of a new pen row.  Each value is refused or explained in plain words, never a
// database's text, and the item and its pens are stored whole or not at all.
#include "FaultsEntradaFixture.h"

#include "framework/DatasetModel.h"
#include "framework/NumericEdit.h"
#include "host/ErrorDialog.h"
#include "receiving/U_RecebimentoGadoDetalheRecebimentoDetalhe.h"

#include <QTableView>

using namespace zelta;

namespace zelta::test {
namespace {

constexpr int kItem = 1000070;

class FaultsCurralInvalidaTest : public FaultsEntradaTest {
protected:
    void SetUp() override {
        FaultsEntradaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setUnhandledErrorHandler(
            [this](const std::exception& e) { erros << TF_Erro::mensagemErro(messageOf(e)); });
        exec(QStringLiteral("UPDATE zelta_pec.parametros SET tipo_lote_abate = 'M'"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.raca (id_raca, codigo_raca, descricao) VALUES (7, 77, 'Nelore')"));
    }

    /// The stored receiving with its item of 20 oxen of breed 77, in no pen yet.
    void linhas() {
        exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate_curral"));
        exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate"));
        exec(QStringLiteral("DELETE FROM zelta_pec.item_recebimento_gado"));
        exec(QStringLiteral("DELETE FROM zelta_pec.recebimento_gado"));
        recebimento();
        exec(QStringLiteral(
                 "INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                 "id_recebimento_gado, id_especie_gado, id_raca, quantidade) VALUES (%1, %2, 1, 7, 20)")
                 .arg(kItem)
                 .arg(kRecebimento));
    }

    QStringList gravado() {
        return registrosDasTabelas({"item_recebimento_gado", "lote_abate_curral", "lote_abate"});
    }

    /// Opens the stored receiving in the entry and its item in the pens dialog; runs the
    /// action there, then closes the dialog and saves the receiving as the clerk does.
    /// Answers whether everything closed (nothing was refused on the way).
    bool noItem(const std::function<void(TF_RecebimentoGadoDetalheRecebimentoDetalhe&)>& acao) {
        bool fechou = false;
        bool viu = false;
        entrada(
            [&](TF_RecebimentoGadoDetalheRecebimento& e) {
                aba(e, e.tbItens);
                whenModalOtherThan(&e, [&](QWidget* modal) {
                    auto* pens = qobject_cast<TF_RecebimentoGadoDetalheRecebimentoDetalhe*>(modal);
                    ASSERT_NE(pens, nullptr);
                    viu = true;
                    ativar(pens);
                    acao(*pens);
                    pens->B_Grava->click();
                    QCoreApplication::processEvents();
                    fechou = !pens->isVisible();
                    if (pens->isVisible()) {
                        msg().answers.assign(4, Messages::Answer::No);
                        pens->B_Sair->click();
                        msg().answers.clear();
                    }
                    if (pens->isVisible() && !lidos().isEmpty() && pens->edtNumeroLote->isEnabled()) {
                        // Refused with a message: the clerk puts the lot number right and leaves.
                        digitar(pens->edtNumeroLote, QStringLiteral("10"));
                        msg().answers.assign(4, Messages::Answer::No);
                        pens->B_Sair->click();
                        msg().answers.clear();
                    }
                    EXPECT_FALSE(pens->isVisible())
                        << "the pens dialog did not close: " << lidos().join(QLatin1Char('|')).toStdString();
                    if (pens->isVisible())
                        pens->hide();
                });
                e.SpeedButton17->click();
                ativar(&e);
                e.B_Grava->click();
                QCoreApplication::processEvents();
                fechou = fechou && !e.isVisible();
            },
            kRecebimento);
        EXPECT_TRUE(viu) << "the pens dialog did not open";
        return fechou;
    }
};

TEST_P(FaultsCurralInvalidaTest, EveryTypedFieldOfTheItemRefusesOrExplainsBadInput) {
    struct Caso {
        const char* campo;
        QString digitado;
        const char* coluna; // of the item
        Espera espera;
        QVariant guardado = {};
    };
    using enum Espera;
    const Caso casos[] = {
        {"DBEdit1", QStringLiteral("abc"), "id_especie_gado", Recusa},
        {"DBEdit1", QStringLiteral("1'; DELETE FROM x"), "id_especie_gado", Recusa},
        {"DBEdit5", QStringLiteral("7x"), "id_raca", Recusa},
        {"DBEdit5", textoAspas, "id_raca", Recusa},
        {"DBEdit2", QStringLiteral("2x0"), "quantidade", Teclas, 20},
        {"DBEdit2", QStringLiteral("1'5;"), "quantidade", Teclas, 15},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.campo << " <- " << c.digitado.left(40).toStdString());
        linhas();
        lista.reset();
        const QStringList antes = gravado();
        const auto coluna = [&] {
            return scalar(QStringLiteral("SELECT %1 FROM zelta_pec.item_recebimento_gado")
                              .arg(QString::fromLatin1(c.coluna)));
        };
        const QVariant valorAntes = coluna();
        msg().shown.clear();
        erros.clear();
        const bool gravou = noItem([&](TF_RecebimentoGadoDetalheRecebimentoDetalhe& d) {
            auto* w = d.findChild<QWidget*>(QString::fromLatin1(c.campo));
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->isVisible());
            ASSERT_TRUE(w->isEnabled());
            if (auto* linha = qobject_cast<QLineEdit*>(w)) {
                ASSERT_FALSE(linha->isReadOnly());
            }
            digitar(w, c.digitado);
            tecla(&d, Qt::Key_Tab);
        });
        ASSERT_FALSE(HasFatalFailure());
        if (!gravou) {
            EXPECT_EQ(gravado(), antes) << "a refused save changed the stored rows";
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_recebimento_gado")).toInt(), 1);
        verificaDigitado(c.espera, c.digitado, valorAntes, coluna(), gravou, lidos(), c.guardado);
    }
}

TEST_P(FaultsCurralInvalidaTest, TheLotNumberAndThePenCellsTakeNoBadInput) {
    struct Caso {
        const char* campo; // "edtNumeroLote" or a pen column
        QString digitado;
    };
    const Caso casos[] = {
        {"edtNumeroLote", QStringLiteral("1a2")},   {"edtNumeroLote", textoAspas},
        {"Número Curral", QStringLiteral("4x")},    {"Número Curral", QStringLiteral("4'; --")},
        {"Quantidade", QStringLiteral("abc")},      {"Quantidade", textoLongo},
        {"QUANTIDADE_MORTO", QStringLiteral("1;")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.campo << " <- " << c.digitado.left(40).toStdString());
        linhas();
        lista.reset();
        msg().shown.clear();
        erros.clear();
        QString naTela;
        noItem([&](TF_RecebimentoGadoDetalheRecebimentoDetalhe& d) {
            if (QString::fromLatin1(c.campo) == QLatin1String("edtNumeroLote")) {
                ASSERT_TRUE(d.edtNumeroLote->isEnabled());
                digitar(d.edtNumeroLote, c.digitado);
                naTela = d.edtNumeroLote->text();
                tecla(&d, Qt::Key_Tab);
                return;
            }
            // A new pen row: Local 3 with 5 heads, then the bad value typed into one cell.
            d.SpeedButton4->click();
            Dataset& pens = *d.Q_Curral;
            pens.fieldByName(u8("Número Curral")).setValue(3);
            pens.fieldByName(QStringLiteral("Quantidade")).setValue(5);
            const QModelIndex celula = d.DS_Curral->index(pens.recNo(), d.DS_Curral->columnOf(u8(c.campo)));
            d.cxGrid1->setFocus(Qt::TabFocusReason);
            d.cxGrid1->setCurrentIndex(celula);
            d.cxGrid1->edit(celula);
            QCoreApplication::processEvents();
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            if (auto* e = qobject_cast<QLineEdit*>(editor))
                e->selectAll();
            QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClicks(editor, c.digitado);
            if (auto* e = qobject_cast<QLineEdit*>(editor))
                naTela = e->text();
            tecla(&d, Qt::Key_Return);
        });
        ASSERT_FALSE(HasFatalFailure());
        // No letter, quote or semicolon was taken by the edit or the cell, or, when the cell
        // took them, its value was refused with a message.
        static const QRegularExpression ruim(QStringLiteral("[A-Za-z';\"]"));
        EXPECT_TRUE(!naTela.contains(ruim) || !lidos().isEmpty()) << naTela.toStdString();
        if (qEnvironmentVariableIsSet("FAULTS_DEBUG"))
            qWarning().noquote() << c.campo << c.digitado.left(20) << "->" << naTela.left(20) << "|"
                                 << lidos().join(QLatin1Char('|')).left(300);
        for (const QString& t : lidos())
            EXPECT_FALSE(textoDeBanco(t)) << t.toStdString();
        // All or nothing: the item stays, and a pen row is whole (its local and heads) or absent.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_recebimento_gado")).toInt(), 1);
        EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM zelta_pec.lote_abate_curral WHERE numero_curral IS NULL "
                             "OR quantidade IS NULL"))
                      .toInt(),
                  0);
    }
}

ZELTA_DB_TEST_SUITE(FaultsCurralInvalidaTest);

} // namespace
} // namespace zelta::test
