// Bad input at every typed field of the lot weighing, opened from the receiving entry on a
// stored item of a line that weighs by group, as the clerk opens it: the pen (F9), the heads
// (F7), the manual weight (F6) and the tare (F8), then the group confirmed with F5.  No letter,
// quote or semicolon is taken, what is refused is told in plain words, and a group is stored
// whole (pen, heads, weight) or not at all.
#include "FaultsEntradaFixture.h"

#include "core/ServerRoutines.h"
#include "framework/NumericEdit.h"
#include "host/ErrorDialog.h"
#include "receiving/U_RecebimentoGadoDetalheRecebimentoPesagem.h"
#include "scale/ConexaoBalanca.h"

#include <QCheckBox>

using namespace zelta;

namespace zelta::test {
namespace {

constexpr int kItem = 1000070;

class FaultsPesagemLoteInvalidaTest : public FaultsEntradaTest {
protected:
    void SetUp() override {
        FaultsEntradaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setUnhandledErrorHandler(
            [this](const std::exception& e) { erros << TF_Erro::mensagemErro(messageOf(e)); });
        exec(QStringLiteral("UPDATE zelta_pcp.linha_producao SET pesagem_item_recebimento = 1"));
        exec(QStringLiteral("UPDATE zelta_pec.parametros SET local_recebimento_animais = 'Baia'"));
        // The clerk may type weights.
        exec(QStringLiteral("INSERT INTO zelta_rh.funcionario (codigo_funcionario, nome, username, "
                            "permite_pesomanual_recebimento) VALUES (1, 'Balanceiro', '%1', 1)")
                 .arg(UsuarioAtual()));
    }

    /// The stored receiving with its item of 20 oxen, weighed in no group yet.
    void linhas() {
        exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate_pesagem"));
        exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate_curral"));
        exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate"));
        exec(QStringLiteral("DELETE FROM zelta_pec.item_recebimento_gado"));
        exec(QStringLiteral("DELETE FROM zelta_pec.recebimento_gado"));
        recebimento();
        exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                            "id_recebimento_gado, id_especie_gado, quantidade) VALUES (%1, %2, 1, 20)")
                 .arg(kItem)
                 .arg(kRecebimento));
    }

    /// A function key, then the text typed into the edit it focused; answers what the edit shows.
    static QString digitarApos(Qt::Key key, const QString& texto) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
        QWidget* foco = QApplication::focusWidget();
        if (!foco)
            return QString();
        QTest::keyClick(foco, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(foco, texto);
        auto* edit = qobject_cast<QLineEdit*>(foco);
        return edit ? edit->text() : QString();
    }
};

TEST_P(FaultsPesagemLoteInvalidaTest, PenHeadsAndWeightsTakeNoBadInputAndGroupsAreWhole) {
    struct Caso {
        const char* nome;
        QString curral, cabecas, peso;
        int grupos; // groups stored: what the digits say is a whole group, or it is refused
        QString tara = QStringLiteral("0");
    };
    const Caso casos[] = {
        {"letters in the pen", QStringLiteral("4x"), QStringLiteral("10"), QStringLiteral("5200"), 1},
        {"a quoted pen", QStringLiteral("4'; --"), QStringLiteral("10"), QStringLiteral("5200"), 1},
        {"letters in the heads", QStringLiteral("4"), QStringLiteral("abc"), QStringLiteral("5200"), 0},
        {"a semicolon in the heads", QStringLiteral("4"), QStringLiteral("1;2"), QStringLiteral("5200"), 1},
        {"letters in the weight", QStringLiteral("4"), QStringLiteral("10"), QStringLiteral("52a0,5"), 1},
        {"200 characters of weight", QStringLiteral("4"), QStringLiteral("10"), textoLongo, 0},
        {"a quoted weight", QStringLiteral("4"), QStringLiteral("10"), textoAspas, 0},
        {"letters in the tare", QStringLiteral("4"), QStringLiteral("10"), QStringLiteral("5200"), 1,
         QStringLiteral("1x0'")},
        {"a semicolon in the tare", QStringLiteral("4"), QStringLiteral("10"), QStringLiteral("5200"), 1,
         QStringLiteral("3;0")},
    };
    static const QRegularExpression ruim(QStringLiteral("[A-Za-z';\"]"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        linhas();
        lista.reset();
        msg().shown.clear();
        erros.clear();
        QStringList naTela;
        bool viu = false;
        entrada(
            [&](TF_RecebimentoGadoDetalheRecebimento& e) {
                aba(e, e.tbItens);
                whenModalOtherThan(&e, [&](QWidget* modal) {
                    auto* t = qobject_cast<TF_RecebimentoGadoDetalheRecebimentoPesagem*>(modal);
                    ASSERT_NE(t, nullptr);
                    viu = true;
                    ativar(t);
                    if (!t->CheckBoxManual->isChecked())
                        t->CheckBoxManual->click();
                    ativar(t);
                    naTela << digitarApos(Qt::Key_F9, c.curral) << digitarApos(Qt::Key_F7, c.cabecas)
                           << digitarApos(Qt::Key_F6, c.peso);
                    // The tare, opened for typing with F8.
                    naTela << digitarApos(Qt::Key_F8, c.tara);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
                    QCoreApplication::processEvents();
                    if (t->isVisible()) {
                        msg().answers.assign(4, Messages::Answer::No);
                        t->B_Sair->click();
                        msg().answers.clear();
                    }
                    EXPECT_FALSE(t->isVisible())
                        << "the lot weighing did not close: " << lidos().join(QLatin1Char('|')).toStdString();
                    if (t->isVisible())
                        t->hide();
                });
                e.SpeedButton17->click();
            },
            kRecebimento);
        ASSERT_TRUE(viu) << "the lot weighing did not open";
        if (qEnvironmentVariableIsSet("FAULTS_DEBUG"))
            qWarning().noquote()
                << c.nome << naTela.join(QLatin1Char('/')) << "grupos"
                << scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate_pesagem")).toInt()
                << lidos().join(QLatin1Char('|'));
        for (const QString& texto : naTela)
            EXPECT_FALSE(texto.contains(ruim)) << texto.toStdString();
        for (const QString& t : lidos())
            EXPECT_FALSE(textoDeBanco(t)) << t.toStdString();
        // A group is whole or absent, and the item counts only whole groups.
        EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM zelta_pec.lote_abate_pesagem WHERE quantidade IS NULL "
                             "OR peso IS NULL OR quantidade <= 0"))
                      .toInt(),
                  0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.lote_abate_pesagem")).toInt(),
                  c.grupos);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_recebimento_gado")).toInt(), 1);
    }
}

ZELTA_DB_TEST_SUITE(FaultsPesagemLoteInvalidaTest);

} // namespace
} // namespace zelta::test
