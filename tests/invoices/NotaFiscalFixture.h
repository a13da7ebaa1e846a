/*
 * Drives the producer invoice form as a clerk would and reads the outcome from the database and
 * from the scripted messages. SetUp seeds the plant; a test then builds the invoice object with
 * nova() or existente() and hands its steps to novaNaTela() or alteraNaTela(). Those register the
 * steps first and open the form afterwards, because the steps run while the form is shown modally.
 * Inside them the static helpers send real focus changes and key presses, so the form's own field
 * handlers do the work. The message guard is shared by all of this: it supplies the answers and
 * records the texts shown.
 */
#pragma once
// A small plant for the producer invoice tests, and the way the order detail opens the
// invoice form: company 1 in MS; farmer 100 (code 100) with property 30 in Campo Grande (MS)
// and property 31 in São Paulo; natures 1101 (in the state, taxed) and 2101 (other state,
// untaxed); species 1; order 1 of that farmer.

#include "DbTest.h"
#include "ModalDriver.h"
#include "ScriptedMessages.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/PesquisaGlobal5.h"
#include "invoices/INotaFiscalProdutor.h"
#include "invoices/U_OrdemCompraDetalheNFP.h"
#include "invoices/ValoresNota.h"
#include "scale/TextRoutines.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// googletest finds PrintTo by argument-dependent lookup, so it has to be in QString's own
// namespace; Qt can be built inside one, which these macros open and close. With it a failed
// comparison prints the text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace zelta::test {

using namespace zelta;

// Declared inline so that the test files including this header share one definition.
inline const QString naturezaAviso = QStringLiteral(
    "Verifique em parâmetros Compra Gado Aba \"Faturamento\" - \"Natureza da Operação / Categoria\" - "
    "\"Faturamento Entrada\" - \"Natureza Operação\".");

// A 44-digit NF-e key with its check digit.
inline QString chave(int uf, QDate emissao, const QString& documento, int serie, int numero) {
    // The parts are state 2, year and month 4, document 14, model 2, series 3, number 9 and a
    // fixed tail of 9, which makes 43 digits. State, series and number are padded with zeros, but
    // the document is inserted as given: an 11-digit CPF must be passed with its three leading
    // zeros. Series 1 and number 123 become "001" and "000000123".
    const QString corpo = QStringLiteral("%1%2%3")
                              .arg(uf, 2, 10, QLatin1Char('0'))
                              .arg(emissao.toString(QStringLiteral("yyMM")), documento) +
                          QStringLiteral("55") + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0')) +
                          QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                          QStringLiteral("100000001");
    // The check digit is calculated over the 43 digits and becomes the 44th.
    return corpo + DigitoModulo11(corpo, 9, false);
}

// Swaps the last digit for one that surely differs: 0 becomes 1, and anything else becomes 0. The
// length and the other 43 digits stay, so only the check digit is wrong. The argument is a copy,
// so the caller's key is unchanged.
inline QString digitoErrado(QString chaveBoa) {
    chaveBoa[43] = chaveBoa[43] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return chaveBoa;
}

// Company 1 in MS; farmer 100 (code 100) with property 30 in Campo Grande (MS) and property
// 31 in São Paulo; natures 1101 (in the state, taxed) and 2101 (other state, untaxed);
// order 1 of that farmer.
class NotaFiscalFixture : public DbTest {
protected:
    // Held by pointer so that it can start after the base set-up and end before the base
    // tear-down. It stays null when the test is skipped.
    std::unique_ptr<ScriptedMessages::Guard> scripted;

    void SetUp() override {
        DbTest::SetUp();
        // The base may have skipped the test; the skip does not leave this function by itself.
        if (IsSkipped())
            return;
        scripted = std::make_unique<ScriptedMessages::Guard>();
        // Rows come after the ones they refer to. City 7 is Campo Grande by id, while 7 is also
        // São Paulo's code, so looking up a CEP's city by code would move property 30 to another
        // state. Nature 1101 leads to tax situation 1 and 2101 to situation 2, both for region CO,
        // which is that of MS. The farmer's entity, his two own documents and property 30 carry
        // four different numbers, so a test can tell which one was used.
        for (const char* sql : {
                 "INSERT INTO zelta.config_zelta (codigo_pais_empresa) VALUES (55)",
                 "INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social, uf) VALUES (1, 'Frigorífico', "
                 "'MS')",
                 "INSERT INTO zelta_pec.parametros (codigo_empresa, sequencial_grupo_icms, "
                 "natureza_dentro_estado, "
                 "natureza_fora_estado, itens_recebido_automatico) VALUES (1, 10, 1101, 2101, 1)",
                 "INSERT INTO zelta_mat.estado (uf, nome, codigo_regiao_uf, codigo_orgao_sefaz) VALUES "
                 "('MS', 'Mato Grosso do Sul', 'CO', 50)",
                 "INSERT INTO zelta_mat.estado (uf, nome, codigo_regiao_uf, codigo_orgao_sefaz) VALUES "
                 "('SP', 'São Paulo', 'SE', 35)",
                 "INSERT INTO zelta_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (7, 900, 'Campo "
                 "Grande', 'MS')",
                 "INSERT INTO zelta_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (8, 7, 'São Paulo', "
                 "'SP')",
                 "INSERT INTO zelta_fin.cep (cep, codigo_cidade) VALUES ('79000000', 7)",
                 "INSERT INTO zelta_fin.cep (cep, codigo_cidade) VALUES ('01000000', 8)",
                 "INSERT INTO zelta_mat.natureza_operacao (codigo_natureza_operacao, nome) VALUES (1101, "
                 "'Compra')",
                 "INSERT INTO zelta_mat.natureza_operacao (codigo_natureza_operacao, nome) VALUES (2101, "
                 "'Compra fora')",
                 "INSERT INTO zelta_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, "
                 "codigo_tipo_tributacao) VALUES (1, 'Tributada', 1)",
                 "INSERT INTO zelta_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, "
                 "codigo_tipo_tributacao) VALUES (2, 'Isenta', 2)",
                 "INSERT INTO zelta_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, "
                 "destino, "
                 "codigo_natureza_operacao, codigo_situacao_tributaria) VALUES (1, 10, 'CO', 1101, 1)",
                 "INSERT INTO zelta_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, "
                 "destino, "
                 "codigo_natureza_operacao, codigo_situacao_tributaria) VALUES (2, 10, 'CO', 2101, 2)",
                 "INSERT INTO zelta_ven.tipo_entidade (id_tipo_entidade, codigo_tipo_entidade, descricao) "
                 "VALUES "
                 "(1, 5, 'Pecuarista')",
                 "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES "
                 "(100, 100, 'José da Silva', '99.888.777/0001-66')",
                 "INSERT INTO zelta_ven.relacionamento_entidade (id_entidade, id_tipo_entidade) VALUES (100, "
                 "1)",
                 "INSERT INTO zelta_pec.pecuarista (id_pecuarista, id_entidade, cpf_cnpj, cnpj, possui_cnpj, "
                 "utiliza_cnpj_sefaz) VALUES (1, 100, '12345678909', '11222333000181', 0, 0)",
                 "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, "
                 "cep, "
                 "cnpj_propriedade) VALUES (30, 100, 'Fazenda Boa Vista', '79000000', '22333444000155')",
                 "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, "
                 "cep) VALUES "
                 "(31, 100, 'Sítio Paulista', '01000000')",
                 "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'Boi', "
                 "'M')",
                 "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
                 "tipo_processo) VALUES (10, 1, 'Bovinos', 1, 'M')",
             })
            exec(QString::fromUtf8(sql));
        // Bound as a date instead of written into the text, and today's, so the order never ages;
        // one bound value fills both date columns.
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                "id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario) "
                "VALUES (1, 1, 10, :d, :d, 'FE', 100)"))
            .bind(QStringLiteral("d"), QDate::currentDate())
            .exec();
    }

    void TearDown() override {
        // The guard goes before the database does. For a skipped test the pointer is null and
        // reset() does nothing.
        scripted.reset();
        DbTest::TearDown();
    }

    // The first star opens the pointer, the second is the guard's own access to the messages. Not
    // to be called in a skipped test, where there is no guard.
    ScriptedMessages& msgs() { return **scripted; }

    // The invoice form as the order detail sets it up for a new invoice of order 1.
    std::unique_ptr<INotaFiscalProdutor> nova(const QString& ufPropriedade = QStringLiteral("MS"),
                                              QVariant dataEmissao = QDate(2020, 1, 2)) {
        // The property stays 30 whatever state is passed, so a test of another state changes that
        // text alone. The date is a variant, which lets a caller pass an empty one; its default
        // lies years before the order's date, which is today.
        auto nota = criarNotaFiscalProdutor(nullptr);
        nota->Q_NotaFiscal()->close();
        nota->Q_NotaFiscal()->open();
        nota->SetCodigo_Empresa(1);
        nota->SetId_Ordem_Compra_Gado(1);
        nota->SetCodigo_Pecuarista(100.0);
        nota->SetData_Emissao(dataEmissao);
        nota->SetId_Recebimento_Gado(0);
        nota->SetUf_Propriedade(ufPropriedade);
        nota->SetId_Propriedade_Rural(30);
        return nota;
    }

    // Opens an invoice already in the table, so notaExistente() or an insert of the test's own
    // must come first. Unlike nova() it passes no farmer, state, property or date.
    std::unique_ptr<INotaFiscalProdutor> existente(double id) {
        auto nota = criarNotaFiscalProdutor(nullptr);
        nota->Q_NotaFiscal()->close();
        nota->Q_NotaFiscal()->open();
        nota->SetCodigo_Empresa(1);
        nota->SetId_Ordem_Compra_Gado(1);
        nota->SetId_Nota_Fiscal_Produtor(id);
        return nota;
    }

    // Makes a shown window the active one, as the clerk's window is (offscreen no window
    // becomes active by itself, and keys go to the active window's focused control).
    static void ativa(QWidget* window) {
        // The platform's activation arrives as a posted event: let it arrive first, so that
        // it cannot take the activation away from a window shown later.
        window->activateWindow();
        QCoreApplication::processEvents();
        // Forced only where the platform has not activated the window by itself.
        if (QApplication::activeWindow() != window)
            QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
        // The class name in the failure tells which window missed its activation. The check is not
        // fatal, so the steps go on.
        EXPECT_EQ(QApplication::activeWindow(), window) << window->metaObject()->className();
    }

    // Runs the action on the shown form, then closes it (answering No to a save question)
    // when the action left it open.
    static void naTela(std::function<void(TF_OrdemCompraDetalheNFP&)> acao, ScriptedMessages& m) {
        // Only registers the steps; they run later, when the form is shown, so the action is
        // captured by value. The messages are captured by reference and must outlive the form,
        // which the fixture's guard does.
        whenModal([acao, &m](QWidget* modal) {
            auto* form = qobject_cast<TF_OrdemCompraDetalheNFP*>(modal);
            ASSERT_NE(form, nullptr);
            // The offscreen platform activates no window by itself: the clerk's is the active
            // one, so keys reach its focused control.
            ativa(form);
            acao(*form);
            // The form blocks the call that opened it, so it has to be closed here. The No is
            // added after any answers the action left unread.
            if (form->isVisible()) {
                m.answers.push_back(Messages::Answer::No);
                form->B_Sair->click();
            }
            // Leaving can be refused, for instance when the items do not add up to the total. The
            // dialog is then ended directly, as the opening call would otherwise not return.
            if (form->isVisible())
                form->done(0);
        });
    }

    void novaNaTela(INotaFiscalProdutor& nota, std::function<void(TF_OrdemCompraDetalheNFP&)> acao) {
        // Must come before the form opens: NovoRegistro shows it modally, and code placed after
        // that call would run too late.
        naTela(std::move(acao), msgs());
        nota.form()->NovoRegistro(*nota.Q_NotaFiscal());
    }

    void alteraNaTela(INotaFiscalProdutor& nota, std::function<void(TF_OrdemCompraDetalheNFP&)> acao) {
        // The same order as for a new invoice, with the record given to existente() opened for
        // change.
        naTela(std::move(acao), msgs());
        nota.form()->AlteraRegistro(*nota.Q_NotaFiscal());
    }

    // Types into a control as a clerk does: clicks into it, replaces its text, leaves it.
    static void digita(QWidget* control, const QString& text) {
        // Back on the form after a lookup window closed.
        ativa(control->window());
        control->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QWidget* focused = QApplication::focusWidget();
        // Fatal, because keys sent to another control would change the wrong field and make later
        // failures misleading. It ends this helper only, not the test.
        ASSERT_EQ(focused, control);
        // Only line edits are emptied first; for other controls the text is typed straight in.
        if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
            edit->setCursorPosition(0);
            QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(focused, Qt::Key_Delete);
            // An edit with an input mask keeps its positions when emptied, so typing has to begin
            // at the first one.
            edit->setCursorPosition(0);
        }
        QTest::keyClicks(focused, text);
        // Tab is what makes the form treat the value as entered, since the checks and calculations
        // run on leaving the field. It goes to whichever control has the focus by then, as typing
        // may have moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

    // Chooses a model in the combo with the arrow keys.
    static void modelo(TF_OrdemCompraDetalheNFP& f, int indice) {
        // Keys are used because QComboBox emits its activated signals for user actions and not for
        // setCurrentIndex(). The loops end on reaching the index, so it must be a row the combo
        // has.
        f.DBLookupComboBoxModelo->setFocus(Qt::MouseFocusReason);
        while (f.DBLookupComboBoxModelo->currentIndex() < indice)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        while (f.DBLookupComboBoxModelo->currentIndex() > indice)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCoreApplication::processEvents();
    }

    // Number, series and total typed into a new invoice.
    static void cabecalho(TF_OrdemCompraDetalheNFP& f, const QString& numero = QStringLiteral("123"),
                          const QString& serie = QStringLiteral("1"),
                          const QString& total = QStringLiteral("1000,00")) {
        // Each digita() leaves its field, so the form has handled the number and the series before
        // the total is typed. Amounts use the decimal comma, as on screen.
        digita(f.DBEditNumero, numero);
        digita(f.DBEditSerie, serie);
        digita(f.DBEditValorTotal, total);
    }

    // With id 0 there is no WHERE clause, so that form suits a test with a single invoice in the
    // table. Column and condition are put in as plain text.
    QVariant notaGravada(const QString& coluna, double id = 0) {
        return scalar(QStringLiteral("SELECT %1 FROM zelta_pec.nota_fiscal_produtor %2")
                          .arg(coluna, id == 0
                                           ? QString()
                                           : QStringLiteral("WHERE id_nota_fiscal_produtor = %1").arg(id)));
    }

    // Counts the invoices of the whole table, including those inserted directly.
    int notas() {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.nota_fiscal_produtor")).toInt();
    }

    // In the order shown, since the list was last cleared; tests clear it before a step to see
    // that step's messages alone.
    QStringList textos() const {
        QStringList t;
        for (const auto& s : (**scripted).shown)
            t << s.text;
        return t;
    }

    // Written straight to the table, past the form's checks: nature 1101 (taxed in the seeded
    // group), property 30, model 4, both dates today. The total is whatever the caller gives and
    // is not derived from items.
    void notaExistente(double id, double total, const QString& especie = QStringLiteral("NFP")) {
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, "
                "id_ordem_compra_gado, codigo_natureza_operacao, id_propriedade_rural, id_entidade, "
                "numero_nota_fiscal_produtor, serie, data_emissao, data_entrada, valor_total, "
                "modelo_documento_fiscal, especie) VALUES (:id, 1, 1101, 30, 100, 55, '1', :d, :d, "
                ":t, 4, :e)"))
            .bind(QStringLiteral("id"), id)
            .bind(QStringLiteral("d"), QDate::currentDate())
            .bind(QStringLiteral("t"), total)
            .bind(QStringLiteral("e"), especie)
            .exec();
    }

    // Adds an item of species 1 without touching the invoice's total and without ICMS values. A
    // test that wants to save or leave the form cleanly must give the invoice a total equal to the
    // sum of its items.
    void item(double id, double nota, double valor, double quantidade = 3) {
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, "
                "id_nota_fiscal_produtor, id_especie_gado, quantidade, valor) VALUES (:i, :n, 1, :q, :v)"))
            .bind(QStringLiteral("q"), quantidade)
            .bind(QStringLiteral("i"), id)
            .bind(QStringLiteral("n"), nota)
            .bind(QStringLiteral("v"), valor)
            .exec();
    }

    // Reading takes the number: each call advances the sequence, so the result is used up and the
    // next invoice gets a later one.
    double sequencia() {
        return scalar(QStringLiteral("SELECT nextval('zelta_pec.sq_nota_fiscal_produtor') FROM dual"))
            .toDouble();
    }
};

} // namespace zelta::test
