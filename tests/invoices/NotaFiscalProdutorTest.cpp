// The producer invoice form as the order detail opens it: defaults, field checks, the save
// check (ICMS group, taxation, NF-e key, stamped form), deletion, read-only display,
// certificates and the totals check, on both engines.

#include "NotaFiscalFixture.h"

using namespace zelta;
using zelta::test::chave;
using zelta::test::digitoErrado;
using zelta::test::naturezaAviso;
using zelta::test::whenModal;

namespace {

// An empty subclass gives these tests their own suite name. The TEST_P bodies and the
// instantiation at the end must both name this class.
class NotaFiscalProdutorTest : public zelta::test::NotaFiscalFixture {};

// Each case builds an invoice with nova and checks the form in the novaNaTela callback, while it
// is on screen. The two states separate the natures: MS has to give 1101 and SP 2101. The second
// half calls NovoRegistro directly, because there the form must not appear at all.
TEST_P(NotaFiscalProdutorTest, NewInvoiceTakesTheNatureOfTheStateAndTheScreenDefaults) {
    const struct {
        QString uf;
        QVariant natureza;
        // The MS case passes 2 January 2020 and the SP case no date, yet both must show today in
        // the two date fields. The date handed to nova must not end up in either of them.
        QVariant emissao;
    } casos[] = {
        {QStringLiteral("MS"), 1101.0, QDate(2020, 1, 2)},
        {QStringLiteral("SP"), 2101.0, QVariant()},
    };
    for (const auto& c : casos) {
        auto nota = nova(c.uf, c.emissao);
        novaNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
            Dataset& q = *f.Q_NotaFiscal;
            EXPECT_EQ(q.state(), Dataset::State::Insert);
            EXPECT_EQ(q.fieldByName(QStringLiteral("Código Natureza Operação")).value(), c.natureza)
                << c.uf.toStdString();
            EXPECT_EQ(q.fieldByName(QStringLiteral("Data Emissão")).asDate(), QDate::currentDate());
            EXPECT_EQ(q.fieldByName(QStringLiteral("Data Entrada")).asDate(), QDate::currentDate());
            EXPECT_EQ(f.DBLookupComboBoxModelo->currentText(),
                      QStringLiteral("04 - Nota Fiscal de Produtor"));
            EXPECT_EQ(q.fieldByName(QStringLiteral("ESPECIE")).asString(), QStringLiteral("NFP"));
            // The access key belongs to the NFe species, so with the default NFP its edit has to
            // start disabled.
            EXPECT_FALSE(f.DBEditChaveAcesso->isEnabled());
            EXPECT_EQ(f.DBTextPecuarista->text(), QStringLiteral("José da Silva"));
            EXPECT_EQ(f.DBTextPropriedade->text(), QStringLiteral("Fazenda Boa Vista"));
            EXPECT_EQ(q.fieldByName(QStringLiteral("Valor Icms")).asFloat(), 0);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Notas Fiscais dos Produtores"));
            EXPECT_FALSE(f.PnlControleTimbrado->isVisible());
            // The global pointer has to refer to the open form, and it must be null again once the
            // forms are gone, as checked after the loop.
            EXPECT_EQ(F_OrdemCompraDetalheNFP, &f);
        });
        // Only the question whether to keep the new invoice.
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
        // Messages pile up across passes. Without this the SP pass would find two questions in the
        // list and fail the exact comparison.
        msgs().shown.clear();
    }
    EXPECT_EQ(F_OrdemCompraDetalheNFP, nullptr);
    // Both invoices ended with the question about keeping them, and neither may have left a row
    // behind.
    EXPECT_EQ(notas(), 0);

    // An empty nature parameter: the warning, no row, the form not shown.
    const struct {
        QString uf;
        const char* coluna;
        QString texto;
    } recusas[] = {
        {QStringLiteral("SP"), "natureza_fora_estado",
         QStringLiteral("Natureza Operação Fora do Estado não esta parametrizada! ") + naturezaAviso},
        {QStringLiteral("MS"), "natureza_dentro_estado",
         QStringLiteral("Natureza Operação Dentro do Estado não parametrizada! ") + naturezaAviso},
    };
    // One parameter is emptied per pass while the other stays filled, so the warning shows which
    // one the state selects: SP reads natureza_fora_estado and MS reads natureza_dentro_estado.
    for (const auto& r : recusas) {
        exec(QStringLiteral("UPDATE zelta_pec.parametros SET %1 = NULL").arg(QString::fromUtf8(r.coluna)));
        msgs().shown.clear();
        auto nota = nova(r.uf);
        // NovoRegistro may leave by Abort or by a plain return; both are accepted here. What
        // counts is checked afterwards: a hidden form, a single warning and no record in the
        // dataset.
        try {
            nota->form()->NovoRegistro(*nota->Q_NotaFiscal());
        } catch (const Abort&) {
        }
        EXPECT_FALSE(nota->form()->isVisible());
        ASSERT_EQ(msgs().shown.size(), 1);
        EXPECT_EQ(msgs().shown[0].kind, Messages::Kind::Warning);
        EXPECT_EQ(msgs().shown[0].text, r.texto);
        EXPECT_EQ(nota->Q_NotaFiscal()->recordCount(), 0);
        // Both parameters are put back, so the next pass again has a single empty column.
        exec(QStringLiteral(
            "UPDATE zelta_pec.parametros SET natureza_fora_estado = 2101, natureza_dentro_estado = 1101"));
    }
}

// The order of the cases matters. Index 2 (NFe) comes first and types "1234" into the key; index 3
// must then find the field null, which shows that leaving NFe clears it. With NFe last there would
// be nothing to clear. Indexes 1 and 0 both give NFP.
TEST_P(NotaFiscalProdutorTest, ModelChoiceSetsTheSpeciesAndTheKey) {
    const struct {
        int indice;
        QString especie;
        bool chave;
    } casos[] = {{2, QStringLiteral("NFe"), true},
                 {3, QStringLiteral("NF"), false},
                 {4, QStringLiteral("GTA"), false},
                 {1, QStringLiteral("NFP"), false},
                 {0, QStringLiteral("NFP"), false}};
    auto nota = nova();
    novaNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        for (const auto& c : casos) {
            modelo(f, c.indice);
            EXPECT_EQ(f.Q_NotaFiscal->fieldByName(QStringLiteral("ESPECIE")).asString(), c.especie)
                << c.indice;
            EXPECT_EQ(f.DBComboBoxEspecie->currentText(), c.especie);
            EXPECT_EQ(f.DBEditChaveAcesso->isEnabled(), c.chave) << c.indice;
            if (c.chave) {
                // The focus may reach the key edit only after events have been processed, so the
                // test waits for it. The digits below go to whichever widget has the focus and
                // would land elsewhere if typed too early.
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return QApplication::focusWidget() == f.DBEditChaveAcesso; }));
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
            }
            // Checked for each species without a key, so the "1234" typed under NFe must not come
            // back on later choices either.
            if (!c.chave) {
                EXPECT_TRUE(f.Q_NotaFiscal->fieldByName(QStringLiteral("CHAVE_ACESSO")).isNull());
            }
        }
    });
}

// Two rows tell truncation from rounding. 10.99 at 7% is 0.7693, so 76 cents and not 77;
// 9999999999999.99 at 12% is 1199999999999.9988, so 119999999999999 cents and not 120000000000000.
// Rows such as 2.32 at 12.5% are exactly 0.29, a value without an exact binary form: truncating a
// double product there could lose a cent. A null total or rate counts as zero.
TEST_P(NotaFiscalProdutorTest, ValorIcmsTruncatesToTheCent) {
    const struct {
        QVariant total, aliquota;
        qint64 centavos;
    } casos[] = {
        {1000.00, 12.5, 12500}, {10.99, 7.0, 76},       {14.50, 4.0, 58},
        {2.32, 12.5, 29},       {40.75, 12.0, 489},     {5.75, 20.0, 115},
        {QVariant(), 12.0, 0},  {100.0, QVariant(), 0}, {9999999999999.99, 12.0, 119999999999999},
    };
    // Valor_ICMS works on its two arguments, so a bare form that is not shown and has no invoice
    // loaded is enough.
    TF_OrdemCompraDetalheNFP form;
    for (const auto& c : casos) {
        const Decimal icms = form.Valor_ICMS(c.total, c.aliquota);
        // The expected value is built from whole cents, 76 with two decimals being 0.76, so the
        // comparison involves no floating point.
        EXPECT_EQ(icms, Decimal::fromUnits(c.centavos, 2))
            << c.total.toString().toStdString() << " -> " << icms.toString().toStdString();
    }
    // A total with more decimals than the column holds is refused with the field's name.
    EXPECT_THROW(form.Valor_ICMS(QStringLiteral("10,999"), 12.0), Abort);
    // Messages are not cleared in this test, so a count of one also shows that none of the
    // calculations in the loop raised a message.
    ASSERT_EQ(msgs().shown.size(), 1);
    EXPECT_TRUE(msgs().shown[0].text.contains(QStringLiteral("\"Valor Total\"")));
}

// Each case applies its fixture change, fills a new invoice, presses save and compares the first
// message, or the stored row when the message is empty. Fixture changes outlive their case, except
// possui_cnpj, which is reset at the end of each pass. The deleted ICMS group is not put back, so
// that case has to stay last.
TEST_P(NotaFiscalProdutorTest, SaveChecksTaxationAndTheAccessKey) {
    const QDate hoje = QDate::currentDate();
    // The message names two documents: the one read from the key, here 55555555000155 from the "no
    // document" case, and the registered one. The accepted keys carry the document of the
    // producer, the property or the entity.
    const QString erroCnpj = QStringLiteral("O CNPJ 55555555000155 informado na chave de acesso diverge do "
                                            "CNPJ/CPF cadastrado na Propriedade rural ou "
                                            "Entidade 00012345678909 !");
    const struct {
        const char* caso;
        QString preparo; // fixture change
        int modelo;      // combo index
        QString serie;
        // The last two arguments of chave match the series "1" and the number "123" that cabecalho
        // types. The "letter series" case keeps such a key but types series "A", so the series
        // alone disagrees.
        QString chave;
        QString mensagem; // empty: saved
    } casos[] = {
        {"NF-e without key",
         {},
         2,
         QStringLiteral("1"),
         {},
         QStringLiteral("A chave de acesso deve ser informada quando espécie for NFe! ")},
        {"bad check digit",
         {},
         2,
         QStringLiteral("1"),
         digitoErrado(chave(50, hoje, QStringLiteral("00012345678909"), 1, 123)),
         QStringLiteral("Chave de Acesso Inválida!\r\n")},
        {"producer's SEFAZ document",
         {},
         2,
         QStringLiteral("1"),
         chave(50, hoje, QStringLiteral("00012345678909"), 1, 123),
         {}},
        {"property's CNPJ",
         {},
         2,
         QStringLiteral("1"),
         chave(50, hoje, QStringLiteral("22333444000155"), 1, 123),
         {}},
        {"producer's CNPJ",
         QStringLiteral("UPDATE zelta_pec.pecuarista SET possui_cnpj = 1"),
         2,
         QStringLiteral("1"),
         chave(50, hoje, QStringLiteral("11222333000181"), 1, 123),
         {}},
        {"entity's document",
         {},
         2,
         QStringLiteral("1"),
         chave(50, hoje, QStringLiteral("99888777000166"), 1, 123),
         {}},
        {"no document",
         {},
         2,
         QStringLiteral("1"),
         chave(50, hoje, QStringLiteral("55555555000155"), 1, 123),
         erroCnpj},
        {"letter series",
         {},
         2,
         QStringLiteral("A"),
         chave(50, hoje, QStringLiteral("00012345678909"), 1, 123),
         QStringLiteral(
             "Divergencia entre Chave de Acesso e Informação Digitada na Nota: \r\n   Série inválida\r\n"
             "Por Favor Corrija a Informação e Tente Novamente!")},
        {"no ICMS group",
         QStringLiteral("DELETE FROM zelta_ven.item_grupo_icms WHERE codigo_natureza_operacao = 1101"),
         1,
         QStringLiteral("1"),
         {},
         QStringLiteral(
             "Grupo de ICMS não cadastrado para Natureza Operação 1101 e região da propriedade rural! "
             "Verifique o cadastro de Grupo de ICMS. ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (!c.preparo.isEmpty())
            exec(c.preparo);
        // Needed before each invoice, since the checks below look at the first message and a
        // leftover from the previous case would be taken for it.
        msgs().shown.clear();
        auto nota = nova();
        double id = 0;
        novaNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
            // The id is read while the form is open, because the stored row is looked up after
            // novaNaTela has returned.
            id = f.idNotaFiscalProdutor();
            modelo(f, c.modelo);
            cabecalho(f, QStringLiteral("123"), c.serie);
            // The key is typed after the model has been chosen, as its edit is enabled for NFe but
            // not for the other species.
            if (!c.chave.isEmpty())
                digita(f.DBEditChaveAcesso, c.chave);
            f.B_Grava->click();
            // A refused save leaves the form open and the dataset still in edit mode, so the user
            // can correct the entry; a successful one closes the form.
            EXPECT_EQ(f.isVisible(), !c.mensagem.isEmpty());
            if (f.isVisible()) {
                EXPECT_TRUE(f.Q_NotaFiscal->editing());
            }
        });
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(msgs().shown.isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(notaGravada(QStringLiteral("chave_acesso"), id).toString(), c.chave);
            // Every case that saves uses combo index 2, so the expected species is fixed.
            EXPECT_EQ(notaGravada(QStringLiteral("especie"), id).toString(), QStringLiteral("NFe"));
            EXPECT_EQ(notaGravada(QStringLiteral("id_entidade"), id).toDouble(), 100);
            EXPECT_TRUE(notaGravada(QStringLiteral("id_recebimento_gado"), id).isNull());
            // The saved row is removed so that the zero row count expected of the refused cases
            // holds whatever was saved before them.
            exec(QStringLiteral("DELETE FROM zelta_pec.nota_fiscal_produtor"));
        } else {
            ASSERT_FALSE(msgs().shown.isEmpty());
            // Just the first message is compared. The refused invoice is still unsaved when the
            // form closes, and closing may add the question about keeping the changes.
            EXPECT_EQ(msgs().shown[0].text, c.mensagem);
            EXPECT_EQ(notas(), 0);
        }
        // Runs after every case, so the producer's CNPJ counts as a valid document just in the
        // case that switches it on.
        exec(QStringLiteral("UPDATE zelta_pec.pecuarista SET possui_cnpj = 0"));
    }
}

TEST_P(NotaFiscalProdutorTest, UntaxedNatureStoresZeroIcmsAndExactAmounts) {
    // The invoice's ICMS fields hold values; the untaxed nature 2101 stores zeros.
    auto nota = nova(QStringLiteral("SP"));
    double id = 0;
    novaNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        id = f.idNotaFiscalProdutor();
        // These values are deliberately not zero. The zeros read back from the table must
        // therefore come from the save under nature 2101 and not from fields that were empty
        // anyway.
        f.Q_NotaFiscal->fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setValue(1000.0);
        f.Q_NotaFiscal->fieldByName(QStringLiteral("Alíquota ICMS")).setValue(12.0);
        f.Q_NotaFiscal->fieldByName(QStringLiteral("Valor Icms")).setValue(120.0);
        // Too many decimals: refused with the field's name, the value kept out.
        digita(f.DBEditValorTotal, QStringLiteral("10,999"));
        // Inside a lambda a failing ASSERT leaves just the lambda, not the test, so the checks
        // after novaNaTela would still run.
        ASSERT_EQ(msgs().shown.size(), 1);
        EXPECT_TRUE(msgs().shown[0].text.contains(QStringLiteral("\"Valor Total\"")))
            << msgs().shown[0].text.toStdString();
        // The refused text must not be kept in shortened form, say as 10.99 or 11.00; the field
        // stays null until cabecalho enters 0,3.
        EXPECT_TRUE(f.Q_NotaFiscal->fieldByName(QStringLiteral("Valor Total")).isNull());
        msgs().shown.clear();
        // The series is typed as a lower case "a" and has to be stored as "A".
        cabecalho(f, QStringLiteral("77"), QStringLiteral("a"), QStringLiteral("0,3"));
        f.B_Grava->click();
    });
    EXPECT_TRUE(msgs().shown.isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(notaGravada(QStringLiteral("base_calculo_icms"), id).toDouble(), 0);
    EXPECT_EQ(notaGravada(QStringLiteral("aliquota_icms"), id).toDouble(), 0);
    EXPECT_EQ(notaGravada(QStringLiteral("valor_icms"), id).toDouble(), 0);
    EXPECT_EQ(notaGravada(QStringLiteral("serie"), id).toString(), QStringLiteral("A"));
    EXPECT_EQ(notaGravada(QStringLiteral("codigo_natureza_operacao"), id).toDouble(), 2101);
    // The total is compared in whole cents, 0.3 becoming 30, so the check does not rest on a
    // floating point 0.3 being equal on both engines.
    EXPECT_EQ(notaGravada(QStringLiteral("CAST(valor_total * 100 AS INTEGER)"), id).toInt(), 30);
}

// The stamped form number is required when the company's country is 5860. Form 4455 belongs to a
// supplier linked to entity 100 and is valid until today, so an emission today is the last one
// accepted and one tomorrow is refused.
TEST_P(NotaFiscalProdutorTest, StampedFormOfPlantsAbroad) {
    const QDate hoje = QDate::currentDate();
    exec(QStringLiteral(
        "INSERT INTO zelta_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social) VALUES "
        "(5, 100, 'José')"));
    Query(db())
        .sql(QStringLiteral(
            "INSERT INTO zelta_fis.controle_timbrado (id_controle_timbrado, codigo_fornecedor, "
            "numero_timbrado, data_validade) VALUES (9, 5, 4455, :v)"))
        .bind(QStringLiteral("v"), hoje)
        .exec();
    // The first date is the emission, tomorrow, and the second the validity, today, both as
    // dd/MM/yyyy. This is the text of the "a day after" case.
    const QString depois = QStringLiteral("A Data de Emissão da Nota (%1) é Maior que a Data de Validade "
                                          "(%2) do Número do Timbrado! Por favor, verifique!")
                               .arg(hoje.addDays(1).toString(QStringLiteral("dd/MM/yyyy")),
                                    hoje.toString(QStringLiteral("dd/MM/yyyy")));
    // The last case has country 55, no form number and an emission date of tomorrow. It must still
    // save, which shows that neither the number nor the validity is checked there.
    const struct {
        const char* caso;
        int pais;
        QString timbrado;
        QDate emissao;
        QString mensagem;
    } casos[] = {
        {"none",
         5860,
         {},
         hoje,
         QStringLiteral("O Número do Timbrado não foi informado! Por favor, verifique!")},
        {"unregistered", 5860, QStringLiteral("999"), hoje,
         QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!")},
        {"validity day", 5860, QStringLiteral("4455"), hoje, {}},
        {"a day after", 5860, QStringLiteral("4455"), hoje.addDays(1), depois},
        {"another country", 55, {}, hoje.addDays(1), {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The country is set before nova, so the form is already created under it; the panel's
        // visibility is checked as soon as the form is on screen.
        exec(QStringLiteral("UPDATE zelta.config_zelta SET codigo_pais_empresa = %1").arg(c.pais));
        msgs().shown.clear();
        auto nota = nova();
        double id = 0;
        novaNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
            id = f.idNotaFiscalProdutor();
            EXPECT_EQ(f.PnlControleTimbrado->isVisible(), c.pais == 5860);
            cabecalho(f);
            f.Q_NotaFiscal->fieldByName(QStringLiteral("Data Emissão")).setValue(c.emissao);
            if (!c.timbrado.isEmpty())
                digita(f.DBETimbrado, c.timbrado);
            f.B_Grava->click();
        });
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(msgs().shown.isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
            // The row stores the key of the registered form, 9, and not the typed number 4455. For
            // the other country the column may be null, which COALESCE turns into 0.
            EXPECT_EQ(notaGravada(QStringLiteral("COALESCE(id_controle_timbrado, 0)"), id).toDouble(),
                      c.pais == 5860 ? 9 : 0);
            exec(QStringLiteral("DELETE FROM zelta_pec.nota_fiscal_produtor"));
        } else {
            ASSERT_FALSE(msgs().shown.isEmpty());
            EXPECT_EQ(msgs().shown.first().text, c.mensagem);
            EXPECT_EQ(notas(), 0);
        }
    }
}

// Invoice 500 has an item and 501 has a certificate. Both are put through the same deletion: the
// item must block it, while the certificate must go together with its invoice.
TEST_P(NotaFiscalProdutorTest, DeletingRefusesInvoicesWithItemsAndTakesCertificates) {
    notaExistente(500, 100);
    notaExistente(501, 100);
    item(1, 500, 100);
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.atestado_sanitario (id_atestado_sanitario, id_nota_fiscal_produtor, "
        "numero_atestado) VALUES (1, 501, 'AT-1')"));
    for (const double id : {500.0, 501.0}) {
        auto nota = criarNotaFiscalProdutor(nullptr);
        // The query is closed before its parameter changes and opened again, so that it holds the
        // invoice of this pass.
        nota->Q_NotaFiscal()->close();
        nota->Q_NotaFiscal()->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), id);
        nota->Q_NotaFiscal()->open();
        // One Yes is set for the confirmation of each pass. The refusal for 500 comes after that
        // answer, as the order of the messages below shows.
        msgs().answers = {Messages::Answer::Yes};
        try {
            // The refusal may end in Abort. It is caught here so that the loop goes on to 501.
            nota->form()->ExcluiRegistro(*nota->Q_NotaFiscal(), true);
        } catch (const Abort&) {
        }
    }
    EXPECT_EQ(textos(),
              QStringList({QStringLiteral("Deseja excluir registro?"),
                           QStringLiteral("Não é possível excluir esta nota pois existem itens informados na "
                                          "mesma! Por favor, exclua-os e tente novamente!"),
                           QStringLiteral("Deseja excluir registro?")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.nota_fiscal_produtor")).toInt(), 1);
    EXPECT_EQ(notaGravada(QStringLiteral("id_nota_fiscal_produtor")).toDouble(), 500);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.atestado_sanitario")).toInt(), 0);
}

// The same mismatch, items of 60 against a total of 100, is met twice. On an open settlement it
// holds the form until the total is corrected; on a closed one, where nothing can be corrected,
// the message appears but the form still closes.
TEST_P(NotaFiscalProdutorTest, ExistingInvoiceUsesNoDefaultsAndClosedSettlementIsReadOnly) {
    notaExistente(500, 100);
    item(1, 500, 60); // the items do not add up to the stored total
    // Reading the sequence takes a value itself, so the second reading below must be exactly one
    // higher. A larger gap would mean that opening the existing invoice had drawn a new id.
    const double antes = sequencia();
    {
        auto nota = existente(500);
        alteraNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
            EXPECT_EQ(f.Q_NotaFiscal->state(), Dataset::State::Edit);
            EXPECT_EQ(f.Q_NotaFiscal->fieldByName(QStringLiteral("Número Nota Fiscal")).asFloat(), 55);
            EXPECT_EQ(f.DS_ItemNotaFiscal->rowCount(), 1);
            EXPECT_TRUE(f.B_Grava->isEnabled());
            // Closing with the mismatch keeps the form open with the message.
            f.B_Sair->click();
            EXPECT_TRUE(f.isVisible());
            ASSERT_EQ(msgs().shown.size(), 1);
            EXPECT_EQ(
                msgs().shown[0].text,
                QStringLiteral(
                    "O Total dos Itens (R$ 60,00) não confere com o Valor Total da Nota (R$ 100,00)! "));
            // The total is brought down to the 60 of the single item; with the two equal, the save
            // goes through and closes the form.
            f.Q_NotaFiscal->fieldByName(QStringLiteral("Valor Total")).setValue(60.0);
            f.B_Grava->click();
            EXPECT_FALSE(f.isVisible());
        });
    }
    EXPECT_EQ(sequencia(), antes + 1); // opening used no sequence value
    EXPECT_EQ(notaGravada(QStringLiteral("CAST(valor_total AS INTEGER)"), 500).toInt(), 60);

    // A closed settlement: read-only, and a mismatch still lets it close.
    exec(QStringLiteral("UPDATE zelta_pec.nota_fiscal_produtor SET valor_total = 100"));
    // The settlement row is closed and not cancelled, and it refers to cattle order 1. The invoice
    // is opened after this insert, so the form finds it while loading.
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.acerto (id_acerto, id_ordem_compra_gado, encerrado, cancelado) VALUES "
        "(1, 1, 1, 0)"));
    msgs().shown.clear();
    auto nota = existente(500);
    bool fechou = false;
    alteraNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        EXPECT_TRUE(f.somenteLeitura());
        EXPECT_FALSE(f.B_Novo->isEnabled());
        EXPECT_FALSE(f.B_Grava->isEnabled());
        EXPECT_TRUE(f.B_Sair->isEnabled());
        EXPECT_FALSE(f.DBLookupComboBoxModelo->isEnabled());
        // The number edit is read-only rather than disabled, unlike the model combo and the
        // buttons, so it needs a different check.
        EXPECT_TRUE(f.DBEditNumero->isReadOnly());
        EXPECT_FALSE(f.SpeedButtonIncluiItem->isEnabled());
        EXPECT_FALSE(f.B_AdicionaAtestado->isEnabled());
        f.B_Sair->click();
        // The state is taken right after the click, inside the callback, so it shows that B_Sair
        // closed the form and not the end of alteraNaTela.
        fechou = !f.isVisible();
    });
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(textos().contains(
        QStringLiteral("O Total dos Itens (R$ 60,00) não confere com o Valor Total da Nota (R$ 100,00)! ")));
}

// Certificates go through their own buttons, and the table is read after each step while the form
// is still open. This shows that they do not wait for the invoice's B_Grava, which is pressed at
// the very end.
TEST_P(NotaFiscalProdutorTest, CertificatesAreWrittenAtOnceAfterTheHeader) {
    auto nota = nova();
    double id = 0;
    novaNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        id = f.idNotaFiscalProdutor();
        cabecalho(f);
        f.PageControl1->setCurrentWidget(f.TabSheetAtestados);
        // On an unsaved invoice the header is saved first.
        f.B_AdicionaAtestado->click();
        // The header row must exist before the certificate, which stores the invoice's id.
        EXPECT_EQ(notas(), 1);
        // The text goes to the focused widget, so this also relies on B_AdicionaAtestado putting
        // the focus on the number.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("AT-77"));
        f.B_GravaAtestado->click();
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT numero_atestado FROM zelta_pec.atestado_sanitario")).toString(),
            QStringLiteral("AT-77"));
        // A row without a number is not kept.
        f.B_AdicionaAtestado->click();
        f.B_GravaAtestado->click();
        EXPECT_EQ(f.Q_AtestadoSanitario->recordCount(), 1);
        // Modified and deleted at once too.
        f.B_ModificaAtestado->click();
        // Ctrl+A selects the old number so that the typing replaces it; otherwise the new text
        // would be added to AT-77.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("AT-78"));
        f.B_GravaAtestado->click();
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT numero_atestado FROM zelta_pec.atestado_sanitario")).toString(),
            QStringLiteral("AT-78"));
        f.B_ExcluiAtestado->click();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.atestado_sanitario")).toInt(), 0);
        f.B_Grava->click();
    });
    // The invoice has a total but no items, and still no mismatch is reported: an invoice without
    // items passes the totals check.
    EXPECT_TRUE(msgs().shown.isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    // Read without an id: the one stored row must carry the id seen at the start, so the early
    // header save and the final save wrote the same invoice.
    EXPECT_EQ(notaGravada(QStringLiteral("id_nota_fiscal_produtor")).toDouble(), id);
}

// B_Novo saves the invoice on screen and then starts the next one. Unlike B_Sair on an open
// settlement, it reports a totals mismatch and goes on. The second part makes the start of a third
// invoice fail, after the second has been saved.
TEST_P(NotaFiscalProdutorTest, NovoAfterAMismatchStartsTheNextInvoice) {
    auto nota = nova();
    double primeira = 0, segunda = 0;
    novaNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        primeira = f.idNotaFiscalProdutor();
        cabecalho(f);
        f.B_Grava->setFocus(); // leave the edits
        // The header is saved before any item form opens.
        const auto itemForm = TF_OrdemCompraDetalheNFP::itemForm();
        bool pedido = false;
        // The item form factory is replaced by a probe. When it is called it counts the stored
        // rows with this invoice's id, which must be 1 already, and it returns an empty pointer so
        // that no item form opens.
        TF_OrdemCompraDetalheNFP::itemForm() = [&](TF_OrdemCompraDetalheNFP& n) {
            pedido = notaGravada(QStringLiteral("COUNT(*)"), n.idNotaFiscalProdutor()).toInt() == 1;
            return std::unique_ptr<TF_DetailGrid5>();
        };
        f.SpeedButtonIncluiItem->click();
        // The factory is shared by all forms and the probe holds a reference to a local variable,
        // so it has to be put back before this callback ends.
        TF_OrdemCompraDetalheNFP::itemForm() = itemForm;
        EXPECT_TRUE(pedido);
        // The item is written straight to the table: 40 against the total of 1000 that cabecalho
        // enters.
        item(900, primeira, 40);
        f.B_Novo->click();
        segunda = f.idNotaFiscalProdutor();
        EXPECT_NE(segunda, primeira);
        EXPECT_EQ(f.Q_NotaFiscal->state(), Dataset::State::Insert);
        // The detail queries must be open again on the new id, with no rows. Had they kept the old
        // parameter, the item of the first invoice would still be listed.
        EXPECT_EQ(f.DS_ItemNotaFiscal->rowCount(), 0);
        EXPECT_TRUE(f.Q_ItemNotaFiscal->active());
        EXPECT_TRUE(f.Q_AtestadoSanitario->active());
        EXPECT_EQ(f.Q_ItemNotaFiscal->param(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).toDouble(), segunda);
        ASSERT_EQ(msgs().shown.size(), 1);
        EXPECT_EQ(msgs().shown[0].text,
                  QStringLiteral(
                      "O Total dos Itens (R$ 40,00) não confere com o Valor Total da Nota (R$ 1000,00)! "));
        // A refused new invoice leaves the saved one on the screen.
        msgs().shown.clear();
        cabecalho(f, QStringLiteral("124"));
        // With the in-state nature empty, NovoRegistro is refused as in the first test, so B_Novo
        // can save the second invoice but not begin a third.
        exec(QStringLiteral("UPDATE zelta_pec.parametros SET natureza_dentro_estado = NULL"));
        f.B_Novo->click();
        EXPECT_EQ(f.idNotaFiscalProdutor(), segunda);
        // Edit rather than Insert shows that the screen holds the stored second invoice and not a
        // half-started new one.
        EXPECT_EQ(f.Q_NotaFiscal->state(), Dataset::State::Edit);
        EXPECT_EQ(f.Q_NotaFiscal->fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).asFloat(), segunda);
    });
    EXPECT_EQ(notas(), 2);
}

// Entity 101 is an inactive producer, 102 a producer without a property, and code 555 has no
// entity. The test then covers the property search and ends with a property that no longer belongs
// to the producer.
TEST_P(NotaFiscalProdutorTest, ProducerAndPropertyChecksAndLookups) {
    exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES "
                        "(101, 101, 'Inativo', 0)"));
    exec(QStringLiteral(
        "INSERT INTO zelta_ven.relacionamento_entidade (id_entidade, id_tipo_entidade) VALUES (101, 1)"));
    exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES "
                        "(102, 102, 'Sem fazenda')"));
    exec(QStringLiteral(
        "INSERT INTO zelta_ven.relacionamento_entidade (id_entidade, id_tipo_entidade) VALUES (102, 1)"));
    auto nota = nova();
    novaNaTela(*nota, [&](TF_OrdemCompraDetalheNFP& f) {
        const struct {
            QString codigo;
            QString mensagem;
            // The name tells the refusals apart: the inactive producer's name stays displayed
            // beside the message, while an unknown code or a producer without a property leaves it
            // blank.
            QString nome;
        } casos[] = {
            {QStringLiteral("555"), QStringLiteral("O Código selecionado não é um pecuarista válido! "), {}},
            {QStringLiteral("101"),
             QStringLiteral(
                 "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de "
                 "Entidades! "),
             QStringLiteral("Inativo")},
            {QStringLiteral("102"),
             QStringLiteral("Não existe Propriedade Rural cadastrada para o Pecuarista! "),
             {}},
            {QStringLiteral("100"), {}, QStringLiteral("José da Silva")},
        };
        for (const auto& c : casos) {
            msgs().shown.clear();
            digita(f.DBEditPecuarista, c.codigo);
            // Lets queued events run before the messages and the displayed name are read.
            QCoreApplication::processEvents();
            if (c.mensagem.isEmpty()) {
                EXPECT_TRUE(msgs().shown.isEmpty());
            } else {
                EXPECT_EQ(textos(), QStringList{c.mensagem}) << c.codigo.toStdString();
            }
            EXPECT_EQ(f.DBTextPecuarista->text(), c.nome) << c.codigo.toStdString();
        }
        EXPECT_EQ(f.DBTextPropriedade->text(), QStringLiteral("Fazenda Boa Vista"));

        // F3 on the property lists the producer's properties; the choice fills the name.
        digita(f.DBEditPropriedade, QStringLiteral("30"));
        f.DBEditPropriedade->setFocus(Qt::MouseFocusReason);
        // Starts at -1, which no record count can give, so a search that failed to open could not
        // pass for a result.
        int linhas = -1;
        // The handler is set up before the key press, because the modal search blocks keyClick
        // until it is closed. The handler itself has to press B_OK or B_Cancela, or the test would
        // hang.
        whenModal([&](QWidget* w) {
            auto* pesquisa = qobject_cast<TF_PesquisaGlobal5*>(w);
            ASSERT_NE(pesquisa, nullptr);
            linhas = pesquisa->Query->recordCount();
            pesquisa->Query->locate(QStringLiteral("Propriedade Rural"), 31.0);
            pesquisa->B_OK->click();
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        EXPECT_EQ(linhas, 2);
        EXPECT_EQ(f.DBTextPropriedade->text(), QStringLiteral("Sítio Paulista"));

        // Without a producer the list is empty.
        f.Q_NotaFiscal->fieldByName(QStringLiteral("ID_ENTIDADE")).clear();
        whenModal([&](QWidget* w) {
            auto* pesquisa = qobject_cast<TF_PesquisaGlobal5*>(w);
            ASSERT_NE(pesquisa, nullptr);
            linhas = pesquisa->Query->recordCount();
            pesquisa->B_Cancela->click();
        });
        f.SpeedButtonPropriedade->click();
        EXPECT_EQ(linhas, 0);

        // A property of another producer is refused at save.
        digita(f.DBEditPecuarista, QStringLiteral("100"));
        // Property 31, picked in the search above, is given to producer 102 behind the form's
        // back. The save therefore has to check the owner in the database and not trust the
        // earlier choice.
        exec(QStringLiteral(
            "UPDATE zelta_pec.propriedade_rural SET id_entidade = 102 WHERE id_propriedade_rural = 31"));
        msgs().shown.clear();
        cabecalho(f);
        f.B_Grava->click();
        ASSERT_FALSE(msgs().shown.isEmpty());
        EXPECT_EQ(msgs().shown[0].text,
                  QStringLiteral("Propriedade Rural inválida para o Pecuarista informado ! "));
        // The refused property is also cleared from the invoice, so a new one has to be chosen
        // before the next save.
        EXPECT_TRUE(f.Q_NotaFiscal->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).isNull());
    });
    EXPECT_EQ(notas(), 0);
}

// TEST_P bodies run only through an instantiation of their suite, once for each parameter value.
ZELTA_DB_TEST_SUITE(NotaFiscalProdutorTest);

} // namespace
