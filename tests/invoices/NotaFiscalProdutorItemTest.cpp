// The items of a producer invoice: unit price, ICMS of a taxed and an untaxed invoice, the
// species check, and the item saved together with the invoice's recomputed totals.

#include "NotaFiscalFixture.h"

#include "invoices/U_OrdemCompraDetalheNFPItem.h"

#include "framework/Transaction.h"

#include <QLabel>

using namespace zelta;
using zelta::test::whenModalOtherThan;

namespace {

// The item form opens on top of the invoice form, so these tests nest one set of steps inside
// another: alteraNaTela() runs the outer steps on the invoice, and noItem() within them runs the
// inner ones on the item. Checks then look at three places: the form's datasets, the stored rows
// and the messages shown.
class NotaFiscalProdutorItemTest : public zelta::test::NotaFiscalFixture {
protected:
    // Runs the action on the item form the invoice's button opened, then leaves it.
    static void noItem(TF_OrdemCompraDetalheNFP& nota, QToolButton* botao,
                       const std::function<void(TF_OrdemCompraDetalheNFPItem&)>& acao) {
        // Wraps the button's click as the opening action, so both forms share the same handling.
        noItem(
            nota, [botao] { botao->click(); }, acao);
    }

    // The same, the item form opened by a key or a click of the test's own.
    static void noItem(TF_OrdemCompraDetalheNFP& nota, const std::function<void()>& abre,
                       const std::function<void(TF_OrdemCompraDetalheNFPItem&)>& acao) {
        // Set from inside the modal steps and read after the opening action returns; the local
        // outlives the item form because that action blocks until the form is closed.
        bool aberto = false;
        // The invoice form is itself modal and already open, so it has to be excluded or the steps
        // would be run on it. They must be registered before abre() is called.
        whenModalOtherThan(&nota, [acao, &aberto](QWidget* modal) {
            auto* item = qobject_cast<TF_OrdemCompraDetalheNFPItem*>(modal);
            ASSERT_NE(item, nullptr);
            aberto = true;
            ativa(item);
            acao(*item);
            // An item form left open, such as one whose save was refused, would keep abre() from
            // returning.
            if (item->isVisible())
                item->done(0);
        });
        abre();
        // Without this check a form that did not open would skip its checks and the test would
        // pass.
        ASSERT_TRUE(aberto) << "the item form did not open";
        // Keys that follow are meant for the invoice form, so it is made active again once the
        // item form has gone.
        ativa(&nota);
    }

    // Species 1, heads, total and (taxed invoice) rate typed into a new item, then saved.
    static void novoItem(TF_OrdemCompraDetalheNFP& nota, const QString& quantidade, const QString& total,
                         const QString& aliquota = QString()) {
        // The code comes first and the rate last: the total fills the ICMS base, and the rate then
        // has a base to work on.
        noItem(nota, nota.SpeedButtonIncluiItem, [&](TF_OrdemCompraDetalheNFPItem& item) {
            digita(item.DBEditCodigo, QStringLiteral("1"));
            digita(item.DBEditQuantidade, quantidade);
            digita(item.DBEditValorTotal, total);
            // An untaxed invoice has the rate field disabled, and digita() would fail to give it
            // the focus, so an empty rate means leaving it alone.
            if (!aliquota.isEmpty())
                digita(item.DBEditAliquotaICMS, aliquota);
            // The outcome is not checked here; a refused save shows up in the caller's row counts
            // or totals.
            item.B_Grava->click();
        });
    }

    qint64 centavos(const QString& coluna, double id) {
        // The result is in ten-thousandths, whatever the name suggests: 150.00 gives 1500000.
        // Scale 4 also fits the rate, so 7 percent gives 70000. A value that cannot be read, such
        // as NULL, gives -1 and so differs from a stored zero.
        const std::optional<Decimal> valor = Decimal::fromVariant(notaGravada(coluna, id), 4);
        return valor ? valor->units() : -1;
    }
};

TEST_P(NotaFiscalProdutorItemTest, UnitPriceIsExactInTheGridAndTheLabel) {
    // 117.06 is 100.00 + 0.05 + 10.01 + 7.00, so leaving the form raises no mismatch.
    notaExistente(500, 117.06);
    item(1, 500, 100.00, 3);
    item(2, 500, 0.05, 2);
    item(3, 500, 10.01, 2);
    // No heads: the unit price must be 0,00 and not a failed division.
    item(4, 500, 7.00, 0);
    auto nota = existente(500);
    alteraNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        DatasetModel& grade = *f.DS_ItemNotaFiscal;
        ASSERT_EQ(grade.columnCount(), 8);
        const QStringList titulos{QStringLiteral("Código"),      QStringLiteral("Espécie"),
                                  QStringLiteral("Quantidade"),  QStringLiteral("Unitário"),
                                  QStringLiteral("Valor Total"), QStringLiteral("Base Cálculo"),
                                  QStringLiteral("ICMS"),        QStringLiteral("Valor ICMS")};
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(grade.headerData(c, Qt::Horizontal).toString(), titulos[c]);
        // The grid rounds a half cent away from zero, the item form's label to the even cent.
        const QStringList grid{QStringLiteral("33,33"), QStringLiteral("0,03"), QStringLiteral("5,01"),
                               QStringLiteral("0,00")};
        // Column 3 is the unit price. 0.05 / 2 = 0.025 becomes 0,03 and 10.01 / 2 = 5.005 becomes
        // 5,01; a binary quotient slightly below the half would give a cent less.
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(grade.data(grade.index(row, 3)).toString(), grid[row]) << row;
    });
    // The same quotients as in the grid, but with halves going to the even cent: 0.025 gives 0,02
    // and 5.005 gives 5,00. An empty quantity counts as zero heads.
    const struct {
        QVariant total, quantidade;
        QString label;
    } casos[] = {
        {100.00, 3.0, QStringLiteral("33,33")},     {0.05, 2.0, QStringLiteral("0,02")},
        {10.01, 2.0, QStringLiteral("5,00")},       {7.00, 0.0, QStringLiteral("0,00")},
        {7.00, QVariant(), QStringLiteral("0,00")}, {1234567.89, 1.0, QStringLiteral("1.234.567,89")}};
    for (const auto& c : casos)
        EXPECT_EQ(TF_OrdemCompraDetalheNFPItem::unitario(c.total, c.quantidade), c.label);
}

TEST_P(NotaFiscalProdutorItemTest, TaxedItemsMakeTheHeaderTotalsInOneSave) {
    notaExistente(500, 0);
    auto nota = existente(500);
    alteraNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        // A new total goes into the base and the ICMS follows, truncated.
        noItem(f, f.SpeedButtonIncluiItem, [&](TF_OrdemCompraDetalheNFPItem& item) {
            EXPECT_TRUE(item.DBEditBaseICMS->isEnabled());
            digita(item.DBEditCodigo, QStringLiteral("1"));
            EXPECT_EQ(item.DBTextEspecie->text(), QStringLiteral("Boi"));
            digita(item.DBEditQuantidade, QStringLiteral("3"));
            // The rate is typed before any total here, the reverse of novoItem(), so the ICMS has
            // to follow when the total sets the base.
            digita(item.DBEditAliquotaICMS, QStringLiteral("12"));
            digita(item.DBEditValorTotal, QStringLiteral("40,75"));
            // 40.75 / 3 = 13.5833, shown as 13,58.
            EXPECT_EQ(item.LabelUnitario->text(), QStringLiteral("13,58"));
            Dataset& q = *f.Q_ItemNotaFiscal;
            EXPECT_EQ(q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).asString(), QStringLiteral("40,75"));
            // 40.75 at 12 percent is exactly 4.89. As the result is truncated, a product a hair
            // too small would turn into 4,88.
            EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_ICMS")).asString(), QStringLiteral("4,89"));
            // A base typed afterwards is kept when the total is left unchanged.
            digita(item.DBEditBaseICMS, QStringLiteral("30"));
            // 30 at 12 percent is 3.60; asString() drops the trailing zero.
            EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_ICMS")).asString(), QStringLiteral("3,6"));
            // Retyping the same amount must not count as a change, or the base of 30 typed by the
            // clerk would be overwritten with 40,75.
            digita(item.DBEditValorTotal, QStringLiteral("40,75"));
            EXPECT_EQ(q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).asString(), QStringLiteral("30"));
            // A rate-only change recomputes.
            digita(item.DBEditAliquotaICMS, QStringLiteral("7"));
            // 30 at 7 percent is 2.10, so the clerk's base is still the one used.
            EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_ICMS")).asString(), QStringLiteral("2,1"));
            // Brings the item to round figures before the save: base 100 at 12 percent gives an
            // ICMS of 12.00.
            digita(item.DBEditBaseICMS, QStringLiteral("100"));
            digita(item.DBEditAliquotaICMS, QStringLiteral("12"));
            digita(item.DBEditValorTotal, QStringLiteral("100"));
            item.B_Grava->click();
            EXPECT_FALSE(item.isVisible());
        });
        novoItem(f, QStringLiteral("2"), QStringLiteral("50"), QStringLiteral("7"));
        EXPECT_EQ(f.DS_ItemNotaFiscal->rowCount(), 2);
        // Saving an item also stores the header, which must be back in edit afterwards so that the
        // clerk can go on.
        EXPECT_EQ(f.Q_NotaFiscal->state(), Dataset::State::Edit);
        EXPECT_EQ(f.Q_NotaFiscal->fieldByName(QStringLiteral("Valor Total")).displayText(),
                  QStringLiteral("150,00"));
    });
    // The form is left with the exit button and not saved, so the stored figures below can only
    // come from the item saves.
    EXPECT_TRUE(msgs().shown.isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    // In ten-thousandths: the total and the base are 100 + 50 = 150.00.
    EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 1500000);
    EXPECT_EQ(centavos(QStringLiteral("base_calculo_icms"), 500), 1500000);
    // 12.00 from the first item and 50 at 7 percent = 3.50 from the second, together 15.50.
    EXPECT_EQ(centavos(QStringLiteral("valor_icms"), 500), 155000);
    // The header's rate is the 7 percent of the second item and not an average, which would be
    // 15.50 / 150, about 10.33.
    EXPECT_EQ(centavos(QStringLiteral("aliquota_icms"), 500), 70000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_nota_fiscal_produtor")).toInt(), 2);
}

TEST_P(NotaFiscalProdutorItemTest, UntaxedInvoiceAndSpeciesChecks) {
    // Turns the group's rows to the untaxed situation, so nature 1101 of the invoice no longer
    // carries ICMS. It runs before the form is opened, which decides what the item form enables.
    exec(QStringLiteral("UPDATE zelta_ven.item_grupo_icms SET codigo_situacao_tributaria = 2"));
    exec(QStringLiteral("INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo, ativo) VALUES "
                        "(2, 'Vaca velha', 'F', 0)"));
    notaExistente(500, 0);
    auto nota = existente(500);
    alteraNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        noItem(f, f.SpeedButtonIncluiItem, [&](TF_OrdemCompraDetalheNFPItem& item) {
            EXPECT_FALSE(item.DBEditBaseICMS->isEnabled());
            EXPECT_FALSE(item.DBEditAliquotaICMS->isEnabled());
            EXPECT_FALSE(item.DBEditValorICMS->isEnabled());
            // Species 2 exists but is inactive; species 9 does not exist and gets the same message
            // with an empty name, hence the two spaces.
            const struct {
                QString codigo, mensagem;
            } casos[] = {
                {QStringLiteral("2"),
                 QStringLiteral("Atenção! Esta espécie Vaca velha está inativado no sistema!")},
                {QStringLiteral("9"), QStringLiteral("Atenção! Esta espécie  está inativado no sistema!")}};
            for (const auto& c : casos) {
                // Cleared for each code so that the comparison proves exactly one message.
                msgs().shown.clear();
                digita(item.DBEditCodigo, c.codigo);
                EXPECT_EQ(textos(), QStringList{c.mensagem});
                // The focus does not have to be back at once after the Tab, so the check waits for
                // it instead of looking a single time.
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return QApplication::focusWidget() == item.DBEditCodigo; }));
                EXPECT_TRUE(item.DBTextEspecie->text().isEmpty());
            }
            msgs().shown.clear();
            // A valid code after the refusals must be accepted in the same form, with no trace of
            // the rejected ones.
            digita(item.DBEditCodigo, QStringLiteral("1"));
            digita(item.DBEditQuantidade, QStringLiteral("1"));
            digita(item.DBEditValorTotal, QStringLiteral("80"));
            // Typing a total sets off the calculation, which must neither enable the base nor
            // produce an ICMS value.
            EXPECT_FALSE(item.DBEditBaseICMS->isEnabled());
            EXPECT_EQ(f.Q_ItemNotaFiscal->fieldByName(QStringLiteral("VALOR_ICMS")).asFloat(), 0);
            item.B_Grava->click();
        });
    });
    EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 800000);
    // A stored zero and not an empty column: centavos() would give -1 for NULL.
    EXPECT_EQ(centavos(QStringLiteral("valor_icms"), 500), 0);
}

TEST_P(NotaFiscalProdutorItemTest, ValuesThatDoNotFitTheirColumnsAreRefused) {
    notaExistente(500, 0);
    auto nota = existente(500);
    alteraNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        noItem(f, f.SpeedButtonIncluiItem, [&](TF_OrdemCompraDetalheNFPItem& item) {
            Dataset& q = *f.Q_ItemNotaFiscal;
            // Each value breaks one limit: a fraction of a head, three decimals in an amount,
            // fourteen digits before the comma, five decimals in a rate. The label is what the
            // message must quote, and for the ICMS columns it is not the field's name.
            const struct {
                QLineEdit* edit;
                QString typed, field, label;
            } casos[] = {
                {item.DBEditQuantidade, QStringLiteral("1,5"), QStringLiteral("Quantidade"),
                 QStringLiteral("Quantidade")},
                {item.DBEditValorTotal, QStringLiteral("10,999"), QStringLiteral("Valor Total"),
                 QStringLiteral("Valor Total")},
                {item.DBEditValorTotal, QStringLiteral("12345678901234,00"), QStringLiteral("Valor Total"),
                 QStringLiteral("Valor Total")},
                {item.DBEditAliquotaICMS, QStringLiteral("1,23456"), QStringLiteral("ALIQUOTA_ICMS"),
                 QStringLiteral("ICMS")},
                // Named as the items grid titles the column.
                {item.DBEditBaseICMS, QStringLiteral("0,001"), QStringLiteral("BASE_CALCULO_ICMS"),
                 QStringLiteral("Base Cálculo")},
            };
            for (const auto& c : casos) {
                msgs().shown.clear();
                // Read before typing, because the rule is that a refused entry leaves the field as
                // it was, not that it empties it.
                const QVariant antes = q.fieldByName(c.field).value();
                digita(c.edit, c.typed);
                // Fatal, since the next line reads the first message. Two messages would mean the
                // value was refused twice while leaving the field.
                ASSERT_EQ(msgs().shown.size(), 1) << c.typed.toStdString();
                // The quotation marks are part of the search, so the label must appear as a quoted
                // name and not by chance inside a longer word.
                EXPECT_TRUE(msgs().shown[0].text.contains(QLatin1Char('"') + c.label + QLatin1Char('"')))
                    << msgs().shown[0].text.toStdString();
                EXPECT_EQ(q.fieldByName(c.field).value(), antes) << c.typed.toStdString();
            }
            // Answers a question about saving on the way out with No, so the count below shows
            // that nothing was stored.
            msgs().answers = {Messages::Answer::No};
        });
    });
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_nota_fiscal_produtor")).toInt(), 0);
}

TEST_P(NotaFiscalProdutorItemTest, ItemsGridKeysAndTheSpeciesLookup) {
    exec(QStringLiteral("INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo, ativo) VALUES "
                        "(2, 'Vaca velha', 'F', 0)"));
    notaExistente(500, 100.00);
    // The id 900 lies above the number the form will give its new item, which decides what last()
    // finds further down.
    item(900, 500, 100.00, 3);
    // A key typed on the items grid, where the clerk is.
    const auto tecla = [](TF_OrdemCompraDetalheNFP& f, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Returns the key press as an action instead of doing it, so that noItem() can register
        // its steps before the key opens the form.
        return [&f, key, mods] {
            ativa(&f);
            f.DBGridItens->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), f.DBGridItens);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
        };
    };
    auto nota = existente(500);
    alteraNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        // Enter changes the current item.
        noItem(f, tecla(f, Qt::Key_Return), [&](TF_OrdemCompraDetalheNFPItem& item) {
            EXPECT_EQ(f.Q_ItemNotaFiscal->state(), Dataset::State::Edit);
            // The dataset is on the stored item, so the form starts with its values: 100.00 for 3
            // heads, 33.33 each.
            EXPECT_EQ(item.DBEditValorTotal->text(), QStringLiteral("100,00"));
            EXPECT_EQ(item.LabelUnitario->text(), QStringLiteral("33,33"));
            item.B_Sair->click();
        });
        // Ins adds one; F3 on the species lists the active species only.
        noItem(f, tecla(f, Qt::Key_Insert), [&](TF_OrdemCompraDetalheNFPItem& item) {
            EXPECT_EQ(f.Q_ItemNotaFiscal->state(), Dataset::State::Insert);
            // Keeps -1 if the lookup does not open, which the check after F3 then reports.
            int linhas = -1;
            // A third window on top of the item form. The steps are registered before F3 is sent,
            // as the lookup blocks until it is closed.
            whenModalOtherThan(&item, [&](QWidget* w) {
                auto* pesquisa = qobject_cast<TF_PesquisaGlobal5*>(w);
                ASSERT_NE(pesquisa, nullptr);
                linhas = pesquisa->Query->recordCount();
                // Accepts the row the lookup stands on; with one active species that is Boi, whose
                // name then has to appear in the item form.
                pesquisa->B_OK->click();
            });
            item.DBEditCodigo->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
            // Two species are stored, and the inactive one must not be listed.
            EXPECT_EQ(linhas, 1);
            EXPECT_EQ(item.DBTextEspecie->text(), QStringLiteral("Boi"));
            digita(item.DBEditQuantidade, QStringLiteral("2"));
            digita(item.DBEditValorTotal, QStringLiteral("50"));
            msgs().shown.clear();
            item.B_Grava->click();
            EXPECT_FALSE(item.isVisible()) << textos().join(QLatin1Char('|')).toStdString();
        });
        EXPECT_EQ(f.DS_ItemNotaFiscal->rowCount(), 2);
        // 100.00 + 50.00, stored by the item's save while the invoice form is still open.
        EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 1500000);

        // Ctrl+Del deletes the current item (the last by id) after the question; the totals stay.
        msgs().answers = {Messages::Answer::Yes};
        // The rows go by id, so the last one is the seeded item 900 and not the one just added.
        f.Q_ItemNotaFiscal->last();
        // Called at once, with no form to wait for: the deletion asks its question through the
        // scripted messages.
        tecla(f, Qt::Key_Delete, Qt::ControlModifier)();
        EXPECT_EQ(f.DS_ItemNotaFiscal->rowCount(), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_nota_fiscal_produtor")).toInt(),
                  1);
        // Still 150.00, although the remaining item is worth 50.00; the header is not recomputed
        // on deletion.
        EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 1500000);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_nota_fiscal_produtor WHERE "
                                        "id_item_nota_fiscal_produtor = 900"))
                      .toInt(),
                  0);
        // The invoice cannot be closed while the total and the items disagree, so the total is
        // brought to the 50,00 that is left.
        digita(f.DBEditValorTotal, QStringLiteral("50"));
        f.B_Grava->click();
        EXPECT_FALSE(f.isVisible()) << textos().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 500000);
}

TEST_P(NotaFiscalProdutorItemTest, ItemAndHeaderAreStoredTogetherOrNotAtAll) {
    const QString semGrupo = QStringLiteral(
        "Grupo de ICMS não cadastrado para Natureza Operação 1101 e região da propriedade rural! Verifique o "
        "cadastro de Grupo de ICMS. ");
    // Puts back only the row for nature 1101, which is the one this invoice uses, after the whole
    // table has been emptied.
    const QString grupo = QStringLiteral(
        "INSERT INTO zelta_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, destino, "
        "codigo_natureza_operacao, codigo_situacao_tributaria) VALUES (1, 10, 'CO', 1101, 1)");
    // Counts what is stored and not what the grid holds, since the two may differ while an item is
    // still in edit.
    const auto itensGravados = [this] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_nota_fiscal_produtor")).toInt();
    };
    notaExistente(500, 0);
    auto nota = existente(500);
    alteraNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        // A first item saved normally, so the failures below have a stored state to preserve: one
        // item and 33.33.
        novoItem(f, QStringLiteral("3"), QStringLiteral("33,33"), QStringLiteral("12"));
        EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 333300);

        // The header's check fails during the item's save (the ICMS group went away while the
        // item form was open): neither is stored, the item stays in edit in its form with its
        // values and the header shows what is stored.  Once mended, the same save stores both.
        noItem(f, f.SpeedButtonIncluiItem, [&](TF_OrdemCompraDetalheNFPItem& item) {
            digita(item.DBEditCodigo, QStringLiteral("1"));
            digita(item.DBEditQuantidade, QStringLiteral("1"));
            digita(item.DBEditValorTotal, QStringLiteral("66,67"));
            // Removed only now, with the item form open and filled in, so that opening it is
            // unaffected and the failure comes up during the save.
            exec(QStringLiteral("DELETE FROM zelta_ven.item_grupo_icms"));
            msgs().shown.clear();
            item.B_Grava->click();
            EXPECT_TRUE(item.isVisible());
            EXPECT_EQ(textos(), QStringList{semGrupo});
            EXPECT_TRUE(f.Q_ItemNotaFiscal->editing());
            EXPECT_EQ(item.DBEditValorTotal->text(), QStringLiteral("66,67"));
            // The item's own insert was in order; the failed header check must undo it as well.
            EXPECT_EQ(itensGravados(), 1);
            EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 333300);
            // The header on screen must not keep 100,00, the total the failed save had worked out.
            EXPECT_EQ(f.Q_NotaFiscal->fieldByName(QStringLiteral("Valor Total")).displayText(),
                      QStringLiteral("33,33"));
            // The failed save must end its transaction; one left open would take in the clerk's
            // next changes.
            EXPECT_FALSE(inTransaction(db()));

            exec(grupo);
            msgs().shown.clear();
            // The same click with nothing retyped: 33.33 + 66.67 = 100.00 is then stored.
            item.B_Grava->click();
            EXPECT_FALSE(item.isVisible());
            EXPECT_TRUE(msgs().shown.isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
        });
        EXPECT_EQ(itensGravados(), 2);
        EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 1000000);
        EXPECT_EQ(f.Q_NotaFiscal->fieldByName(QStringLiteral("Valor Total")).displayText(),
                  QStringLiteral("100,00"));

        // An item whose own write fails (an observation longer than its column) leaves the
        // stored header as it was.
        noItem(f, f.SpeedButtonIncluiItem, [&](TF_OrdemCompraDetalheNFPItem& item) {
            digita(item.DBEditCodigo, QStringLiteral("1"));
            digita(item.DBEditValorTotal, QStringLiteral("10"));
            // Set on the dataset directly, one character over what the column takes, so that the
            // database refuses the write.
            f.Q_ItemNotaFiscal->fieldByName(QStringLiteral("OBSERVACAO"))
                .setValue(QString(501, QLatin1Char('x')));
            msgs().shown.clear();
            item.B_Grava->click();
            EXPECT_TRUE(item.isVisible());
            EXPECT_EQ(msgs().shown.size(), 1);
            EXPECT_TRUE(f.Q_ItemNotaFiscal->editing());
            EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 1000000);
            EXPECT_EQ(itensGravados(), 2);
            // For a question on leaving the item unsaved.
            msgs().answers = {Messages::Answer::No};
        });
        EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 1000000);
        EXPECT_EQ(itensGravados(), 2);
        // The abandoned item must not stay behind as a row in the grid.
        EXPECT_EQ(f.DS_ItemNotaFiscal->rowCount(), 2);
        EXPECT_EQ(f.Q_NotaFiscal->fieldByName(QStringLiteral("Valor Total")).displayText(),
                  QStringLiteral("100,00"));

        // Deleting an item leaves the totals; closing reports the mismatch.
        msgs().shown.clear();
        msgs().answers = {Messages::Answer::Yes};
        // Moves to the 33,33 item, so that the 66,67 one remains for the mismatch message.
        f.Q_ItemNotaFiscal->first();
        f.SpeedButtonExcluiItem->click();
        EXPECT_EQ(itensGravados(), 1);
        EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 1000000);
        f.B_Sair->click();
        // The exit is refused: an invoice whose items and total disagree cannot be left.
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(textos().contains(QStringLiteral(
            "O Total dos Itens (R$ 66,67) não confere com o Valor Total da Nota (R$ 100,00)! ")))
            << textos().join(QLatin1Char('|')).toStdString();
        // Bringing the total to the remaining item lifts the refusal, and the save then closes the
        // form.
        digita(f.DBEditValorTotal, QStringLiteral("66,67"));
        f.B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 666700);
}

TEST_P(NotaFiscalProdutorItemTest, TwoItemsOfCentsAddUpExactly) {
    // 0.10 + 0.20 is 0.30 on every engine, and 33.33 + 33.33 + 33.34 is 100.00.
    notaExistente(500, 0);
    auto nota = existente(500);
    alteraNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        novoItem(f, QStringLiteral("1"), QStringLiteral("0,10"), QStringLiteral("12"));
        novoItem(f, QStringLiteral("1"), QStringLiteral("0,20"), QStringLiteral("12"));
        EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 3000);
        // Here the engine compares the stored sum with the decimal 0.3, so a sum kept as
        // 0.30000000000000004 would not be found.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.nota_fiscal_produtor WHERE valor_total = "
                                  "0.3"))
                .toInt(),
            1);
        for (const char* valor : {"33,33", "33,33", "33,34"})
            novoItem(f, QStringLiteral("3"), QString::fromUtf8(valor), QStringLiteral("12"));
        // The two earlier items stay on the invoice: 0.30 + 100.00 = 100.30.
        EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 1003000);
    });
}

TEST_P(NotaFiscalProdutorItemTest, GeneratedItemsComeFromTheReceivingOnce) {
    // Two loads of order 1: 10 and 5 steers at the order's price of 2,500.1234 a head, and
    // 4 heifers the order has no price for.
    exec(QStringLiteral("INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (2, "
                        "'Novilha', 'F')"));
    // The loads belong to the same order, and species 1 occurs in both, so the generated item has
    // to add up across them.
    for (int load : {70, 71})
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                "data_emissao) VALUES (:id, 1, :d)"))
            .bind(QStringLiteral("id"), load)
            .bind(QStringLiteral("d"), QDate::currentDate())
            .exec();
    exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                        "id_recebimento_gado, id_especie_gado, quantidade) VALUES (1, 70, 1, 10)"));
    exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                        "id_recebimento_gado, id_especie_gado, quantidade) VALUES (2, 71, 1, 5)"));
    exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                        "id_recebimento_gado, id_especie_gado, quantidade) VALUES (3, 71, 2, 4)"));
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, "
        "id_ordem_compra_gado, id_especie_gado, quantidade, valor_unitario) VALUES (1, 1, 1, 15, "
        "2500.1234)"));
    // A total that matches nothing below, so that a recalculation by the command would be noticed.
    notaExistente(500, 123.45);
    const auto gerar = [](TF_OrdemCompraDetalheNFP& f) {
        // The command's accelerator, typed where the clerk is.
        f.DBGridItens->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        // Sent to the focused grid, so the shortcut is resolved as it is for the clerk; the events
        // are processed afterwards so that the button's action has run before the caller checks.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
        QCoreApplication::processEvents();
    };
    auto nota = existente(500);
    alteraNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        EXPECT_EQ(f.B_GerarItens->text(), QStringLiteral("&Gerar Itens "));
        // Only on the items tab (elsewhere Alt+G is "&Grava"'s).
        f.PageControl1->setCurrentWidget(f.TabSheetAtestados);
        // Called directly, because on this tab the key would reach the other button. The command
        // itself has to check the tab and do nothing.
        f.B_GerarItensClick();
        EXPECT_EQ(f.DS_ItemNotaFiscal->rowCount(), 0);

        f.PageControl1->setCurrentWidget(f.TabSheetItens);
        gerar(f);
        // One item for each species and not one for each receiving row: three rows become two
        // items. Fatal, as the lines below walk through them.
        ASSERT_EQ(f.DS_ItemNotaFiscal->rowCount(), 2);
        Dataset& itens = *f.Q_ItemNotaFiscal;
        itens.first();
        // 10 + 5 heads from loads 70 and 71.
        EXPECT_EQ(itens.fieldByName(QStringLiteral("Quantidade")).asInteger(), 15);
        // 15 × 2500.1234 = 37501.851, kept as 37.501,85; the unit price shown is that amount
        // divided by 15, about 2500.1233.
        EXPECT_EQ(itens.fieldByName(QStringLiteral("Valor Total")).displayText(),
                  QStringLiteral("37.501,85"));
        EXPECT_EQ(itens.fieldByName(QStringLiteral("Unitário")).displayText(), QStringLiteral("2.500,12"));
        itens.next();
        EXPECT_EQ(itens.fieldByName(QStringLiteral("Espécie")).asString(), QStringLiteral("Novilha"));
        // Without a price in the order the heifers are still listed, at zero, for the clerk to
        // complete.
        EXPECT_EQ(itens.fieldByName(QStringLiteral("Valor Total")).displayText(), QStringLiteral("0,00"));
        // The header's totals are not recomputed by the command.
        EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 1234500);

        // An invoice with items gets none again.
        gerar(f);
        // The count would be 4 if the second run had added its items again.
        EXPECT_EQ(f.DS_ItemNotaFiscal->rowCount(), 2);
        EXPECT_TRUE(msgs().shown.isEmpty()) << textos().join(QLatin1Char('|')).toStdString();

        // The clerk makes the header agree with the items and saves.
        digita(f.DBEditValorTotal, QStringLiteral("37.501,85"));
        f.B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_nota_fiscal_produtor")).toInt(), 2);
    EXPECT_EQ(centavos(QStringLiteral("valor_total"), 500), 375018500);

    // Without the company's parameter nothing is generated.
    exec(QStringLiteral("UPDATE zelta_pec.parametros SET itens_recebido_automatico = 0"));
    // A new invoice without items on the items tab, so an existing item cannot be what stops the
    // command.
    notaExistente(501, 0);
    auto outra = existente(501);
    alteraNaTela(*outra, [&](TF_OrdemCompraDetalheNFP& f) {
        gerar(f);
        EXPECT_EQ(f.DS_ItemNotaFiscal->rowCount(), 0);
    });
    // Limited to invoice 501, since the two generated items of invoice 500 are still in the table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.item_nota_fiscal_produtor WHERE "
                                    "id_nota_fiscal_produtor = 501"))
                  .toInt(),
              0);
}

ZELTA_DB_TEST_SUITE(NotaFiscalProdutorItemTest);

} // namespace
