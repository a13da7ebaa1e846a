// Bad input at every typed field of the producer invoice and of its items, typed as a clerk
// types it, then saved: refused or explained in plain words, never a database's text, and the
// invoice and its items stored whole or not at all.
#include "../invoices/NotaFiscalFixture.h"
#include "FaultsComum.h"

#include "framework/Guard.h"
#include "host/ErrorDialog.h"
#include "invoices/U_OrdemCompraDetalheNFPItem.h"

#include <QDateEdit>
#include <QRegularExpression>

using namespace zelta;

namespace zelta::test {
namespace {

class FaultsNotaInvalidaTest : public NotaFiscalFixture {
protected:
    QStringList erros;
    UnhandledErrorHandler anterior;

    void SetUp() override {
        NotaFiscalFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // What the clerk reads of an error: the error dialog's wording of it.
        anterior = setUnhandledErrorHandler(
            [this](const std::exception& e) { erros << TF_Erro::mensagemErro(messageOf(e)); });
    }

    void TearDown() override {
        setUnhandledErrorHandler(anterior);
        NotaFiscalFixture::TearDown();
    }

    /// Invoice 500 of order 1 (1000,00), with one item of 3 oxen or none (then its total is
    /// free: the items' sum is checked only against an invoice that has items).
    void linhas(bool comItem) {
        exec(QStringLiteral("DELETE FROM zelta_pec.item_nota_fiscal_produtor"));
        exec(QStringLiteral("DELETE FROM zelta_pec.nota_fiscal_produtor"));
        notaExistente(500, 1000);
        if (comItem)
            item(600, 500, 1000);
    }

    QStringList gravado() {
        QStringList out;
        for (const char* tabela : {"nota_fiscal_produtor", "item_nota_fiscal_produtor"}) {
            Query q(db());
            q.sql(QStringLiteral("SELECT * FROM zelta_pec.%1").arg(QString::fromLatin1(tabela))).exec();
            while (q.next())
                for (int i = 0; i < q.columnCount(); ++i)
                    out << q.columnName(i) + QLatin1Char('=') + q.value(i).toString();
        }
        return out;
    }

    /// What the clerk read: boxes and error dialogs, but the save question.
    QStringList lidos() {
        QStringList out = textos() + erros;
        out.removeAll(QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        return out;
    }

    /// Runs the action on the invoice form opened on the stored invoice, then closes it as the
    /// clerk does: "&Sair", every question answered No.  A form that refuses to close is a
    /// failure (and is hidden, so the test goes on).
    void naNota(INotaFiscalProdutor& nota, const std::function<void(TF_OrdemCompraDetalheNFP&)>& acao) {
        bool abriu = false;
        whenModal([&](QWidget* modal) {
            auto* form = qobject_cast<TF_OrdemCompraDetalheNFP*>(modal);
            ASSERT_NE(form, nullptr);
            abriu = true;
            ativa(form);
            acao(*form);
            if (form->isVisible()) {
                msgs().answers.assign(6, Messages::Answer::No);
                form->B_Sair->click();
                msgs().answers.clear();
            }
            EXPECT_FALSE(form->isVisible())
                << "the invoice did not close: " << lidos().join(QLatin1Char('|')).toStdString();
            if (form->isVisible())
                form->hide();
        });
        nota.form()->AlteraRegistro(*nota.Q_NotaFiscal());
        EXPECT_TRUE(abriu);
    }

    /// Types into the widget as the clerk does: a date edit from its day section, any other
    /// control with its text replaced; then leaves it.
    static void digitar(QWidget* w, const QString& text) {
        if (auto* data = qobject_cast<QDateTimeEdit*>(w)) {
            ativa(w->window());
            w->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), w);
            data->setSelectedSection(QDateTimeEdit::DaySection);
            QString digitos = text;
            digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
            QTest::keyClicks(w, digitos.left(4));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            return;
        }
        digita(w, text);
    }
};

TEST_P(FaultsNotaInvalidaTest, EveryTypedFieldOfTheInvoiceRefusesOrExplainsBadInput) {
    struct Caso {
        const char* campo;
        QString digitado;
        const char* coluna;
        Espera espera;
        bool nfe = false;       // an NF-e with its access key
        QVariant guardado = {}; // what a numeric edit keeps of the keys
    };
    using enum Espera;
    const Caso casos[] = {
        {"DBEditNumero", QStringLiteral("12a"), "numero_nota_fiscal_produtor", Recusa},
        {"DBEditNumero", textoLongo, "numero_nota_fiscal_produtor", Mascara},
        {"DBEditSerie", textoAspas, "serie", Texto},
        {"DBEditSerie", textoLongo, "serie", Texto},
        {"DBDateEmissao", QStringLiteral("31/02"), "data_emissao", Recusa},
        {"DBDateEntrada", QStringLiteral("31/02"), "data_entrada", Recusa},
        {"DBEditPecuarista", QStringLiteral("abc"), "id_entidade", Recusa},
        {"DBEditPecuarista", QStringLiteral("100; DROP TABLE x"), "id_entidade", Recusa},
        {"DBEditPropriedade", QStringLiteral("3O"), "id_propriedade_rural", Recusa},
        {"DBEditNatureza", QStringLiteral("1101'"), "codigo_natureza_operacao", Recusa},
        {"DBEditChaveAcesso", textoAspas, "chave_acesso", Recusa, true},
        {"DBEditChaveAcesso", QStringLiteral("123"), "chave_acesso", Recusa, true},
        {"DBEditChaveAcesso", QStringLiteral("5012'; --"), "chave_acesso", Recusa, true},
        {"DBEditValorTotal", QStringLiteral("1.000,5x"), "valor_total", Teclas, false, 1000.5},
        {"DBEditValorTotal", textoLongo, "valor_total", Recusa},
        {"DBEditValorTotal", QStringLiteral("'; --"), "valor_total", Recusa},
        {"DBEditIcmsFrete", QStringLiteral("abc"), "valor_icms_frete_rec_origem", Teclas, false, {}},
        {"DBEditIcmsFrete", QStringLiteral("1;2'5"), "valor_icms_frete_rec_origem", Teclas, false, 125},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.campo << " <- " << c.digitado.left(40).toStdString());
        linhas(false);
        if (c.nfe)
            Query(db())
                .sql(QStringLiteral("UPDATE zelta_pec.nota_fiscal_produtor SET modelo_documento_fiscal = 5, "
                                    "especie = 'NFe', chave_acesso = :c"))
                .bind(QStringLiteral("c"),
                      chave(50, QDate::currentDate(), QStringLiteral("00012345678909"), 1, 55))
                .exec();
        const QStringList antes = gravado();
        const QVariant valorAntes = notaGravada(QString::fromLatin1(c.coluna), 500);
        msgs().shown.clear();
        erros.clear();
        bool gravou = false;
        auto nota = existente(500);
        naNota(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
            auto* w = f.findChild<QWidget*>(QString::fromLatin1(c.campo));
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->isVisible());
            ASSERT_TRUE(w->isEnabled());
            if (auto* linha = qobject_cast<QLineEdit*>(w)) {
                ASSERT_FALSE(linha->isReadOnly());
            }
            digitar(w, c.digitado);
            f.B_Grava->click();
            QCoreApplication::processEvents();
            gravou = !f.isVisible();
        });
        ASSERT_FALSE(HasFatalFailure());
        if (!gravou) {
            EXPECT_EQ(gravado(), antes) << "a refused save changed the stored rows";
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.nota_fiscal_produtor")).toInt(), 1);
        verificaDigitado(c.espera, c.digitado, valorAntes, notaGravada(QString::fromLatin1(c.coluna), 500),
                         gravou, lidos(), c.guardado);
    }
}

TEST_P(FaultsNotaInvalidaTest, EveryTypedFieldOfAnItemRefusesOrExplainsBadInput) {
    struct Caso {
        const char* campo;
        QString digitado;
        const char* coluna;
        Espera espera;
        QVariant guardado; // what a numeric edit keeps of the keys
    };
    using enum Espera;
    const Caso casos[] = {
        {"DBEditCodigo", QStringLiteral("abc"), "id_especie_gado", Recusa, {}},
        {"DBEditCodigo", QStringLiteral("1'; DELETE FROM x"), "id_especie_gado", Recusa, {}},
        // The numeric edits take digits and separators only: letters, quotes and semicolons
        // never reach the field.
        {"DBEditQuantidade", QStringLiteral("3x"), "quantidade", Teclas, 3},
        {"DBEditQuantidade", textoLongo, "quantidade", Teclas, {}},
        {"DBEditValorTotal", QStringLiteral("abc"), "valor", Teclas, {}},
        {"DBEditValorTotal", QStringLiteral("1'0;5"), "valor", Teclas, 105},
        {"DBEditBaseICMS", QStringLiteral("x"), "base_calculo_icms", Teclas, {}},
        {"DBEditAliquotaICMS", QStringLiteral("1;2"), "aliquota_icms", Teclas, 12},
        {"DBEditObservacao", textoLongo, "observacao", Texto, {}},
        {"DBEditObservacao", textoAspas, "observacao", Texto, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.campo << " <- " << c.digitado.left(40).toStdString());
        linhas(true);
        const QStringList antes = gravado();
        const auto coluna = [&] {
            return scalar(QStringLiteral("SELECT %1 FROM zelta_pec.item_nota_fiscal_produtor")
                              .arg(QString::fromLatin1(c.coluna)));
        };
        const QVariant valorAntes = coluna();
        msgs().shown.clear();
        erros.clear();
        bool gravou = false;
        auto nota = existente(500);
        naNota(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
            bool aberto = false;
            whenModalOtherThan(&f, [&](QWidget* modal) {
                auto* item = qobject_cast<TF_OrdemCompraDetalheNFPItem*>(modal);
                ASSERT_NE(item, nullptr);
                aberto = true;
                ativa(item);
                auto* w = item->findChild<QWidget*>(QString::fromLatin1(c.campo));
                ASSERT_NE(w, nullptr);
                ASSERT_TRUE(w->isVisible());
                ASSERT_TRUE(w->isEnabled());
                if (auto* linha = qobject_cast<QLineEdit*>(w)) {
                    ASSERT_FALSE(linha->isReadOnly());
                }
                digitar(w, c.digitado);
                item->B_Grava->click();
                QCoreApplication::processEvents();
                if (item->isVisible()) {
                    msgs().answers.push_back(Messages::Answer::No);
                    item->B_Sair->click();
                }
                if (item->isVisible())
                    item->done(0);
            });
            f.SpeedButtonAlteraItem->click();
            ASSERT_TRUE(aberto) << "the item form did not open";
            ativa(&f);
            // The invoice is saved with its item.
            f.B_Grava->click();
            QCoreApplication::processEvents();
            gravou = !f.isVisible();
        });
        ASSERT_FALSE(HasFatalFailure());
        if (!gravou) {
            EXPECT_EQ(gravado(), antes) << "a refused save changed the stored rows";
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_nota_fiscal_produtor")).toInt(),
                  1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.nota_fiscal_produtor")).toInt(), 1);
        verificaDigitado(c.espera, c.digitado, valorAntes, coluna(), gravou, lidos(), c.guardado);
    }
}

ZELTA_DB_TEST_SUITE(FaultsNotaInvalidaTest);

} // namespace
} // namespace zelta::test
