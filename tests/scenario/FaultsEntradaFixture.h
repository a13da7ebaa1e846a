#pragma once
// A small plant for the fault tests of the receiving entry: company 1 (weighing inside the
// receiving or not), line 10, farmer 1000100 on property 1000500, a carrier, a driver, two
// vehicles, order 1000001 for tomorrow with 30 oxen, and helpers that open the list, the
// order detail and the entry the way the clerk does and type into the focused widget.
#include "../framework/ModalDriver.h"
#include "DbTest.h"
#include "FaultsComum.h"
#include "ScriptedMessages.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/Field.h"
#include "framework/Guard.h"
#include "receiving/DialogosDetalhe.h"
#include "receiving/DialogosItem.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"
#include "receiving/U_RecebimentoGadoDetalheRecebimento.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <initializer_list>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace zelta::test {

inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

class FaultsEntradaTest : public DbTest {
protected:
    static constexpr int kOrdem = 1000001;
    static constexpr int kFarmer = 1000100;
    static constexpr int kFazenda = 1000500;
    static constexpr int kRecebimento = 1000060;

    QDate abate = QDate::currentDate().addDays(1);
    std::unique_ptr<ScriptedMessages::Guard> mensagens;
    std::unique_ptr<TF_RecebimentoGado> lista;
    /// Errors that reached the handler of unhandled errors: what the error dialog would get.
    QStringList erros;
    UnhandledErrorHandler anterior;

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        mensagens = std::make_unique<ScriptedMessages::Guard>();
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        anterior = capturarErros();
        exec(u8("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico 1')"));
        exec(u8(
            "INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra, pesagem_recebimento) "
            "VALUES (1, 0, 1)"));
        exec(u8("INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
                "exibicao_assessor_recebimento) VALUES (1, 'R')"));
        exec(u8("INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
                "tipo_processo, pesagem_item_recebimento) VALUES (10, 1, 'Bovinos', 1, 'M', 0)"));
        exec(u8(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'Boi', 'M')"));
        exec(u8(
            "INSERT INTO zelta_ven.tipo_entidade (id_tipo_entidade, codigo_tipo_entidade, descricao) VALUES "
            "(1, 5, 'Pecuarista')"));
        exec(u8("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES "
                "(1000100, 1000100, 'José da Silva', 1), (1000600, 1000600, 'Transportes Rápido', 1), "
                "(1000700, 1000700, 'Pedro Motorista', 1)"));
        exec(u8("INSERT INTO zelta_ven.relacionamento_entidade (id_entidade, id_tipo_entidade) VALUES "
                "(1000100, 1)"));
        exec(u8(
            "INSERT INTO zelta_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (1, 1, 'Campo Grande', "
            "'MS')"));
        exec(u8("INSERT INTO zelta_fin.cep (cep, codigo_cidade) VALUES ('79000000', 1)"));
        exec(u8("INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep) "
                "VALUES (1000500, 1000100, 'Fazenda Boa Vista', '79000000')"));
        exec(u8("INSERT INTO zelta_ven.transportadora (sequencial_transportadora, id_entidade, razao_social) "
                "VALUES (1000010, 1000600, 'Transportes Rápido Ltda')"));
        exec(u8("INSERT INTO zelta_rh.funcionario (codigo_funcionario, id_entidade, nome, situacao) VALUES "
                "(1000020, 1000700, 'Pedro Motorista', 'A')"));
        exec(u8("INSERT INTO zelta_fro.tipo_frota (codigo_tipo, descricao, visibilidade_compras) VALUES "
                "(1, 'Truck', 1)"));
        exec(u8("INSERT INTO zelta_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, codigo_tipo, "
                "carimbo_recepcao, ativo_inativo) VALUES (1000030, 'HQK 4B21', 'MS', 1, 'CR-0012', 'A')"));
        exec(u8("INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados, utiliza_ordem_recebimento, "
                "codigo_pais_empresa, permite_pecuarista_nulo_oc) VALUES (0, 0, 55, 1)"));
        Query(db())
            .sql(u8("INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                    "id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario, "
                    "id_propriedade_rural, pesar_balanca, peso_morto) VALUES (:i, 1, 10, :dc, :da, 'FE', "
                    "1000100, 1000500, 0, 0)"))
            .bind(QStringLiteral("i"), kOrdem)
            .bind(QStringLiteral("dc"), QDate::currentDate().addDays(-10))
            .bind(QStringLiteral("da"), abate)
            .exec();
        exec(u8("INSERT INTO zelta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, "
                "id_ordem_compra_gado, id_especie_gado, quantidade) VALUES (1000040, 1000001, 1, 30)"));
    }

    void TearDown() override {
        restaurarDialogosDetalhe();
        restaurarDialogosItem();
        lista.reset();
        setUnhandledErrorHandler(anterior);
        mensagens.reset();
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    /// Errors that reach the handler of unhandled errors are kept in `erros`.
    UnhandledErrorHandler capturarErros() {
        return setUnhandledErrorHandler([this](const std::exception& e) { erros << messageOf(e); });
    }

    void parametro(const QString& assignment) {
        exec(QStringLiteral("UPDATE zelta_pec.parametros SET %1 WHERE codigo_empresa = 1").arg(assignment));
    }

    /// A stored receiving of the order.
    void recebimento(int id = kRecebimento) {
        Query(db())
            .sql(u8("INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                    "data_emissao, id_entidade_proprietario, id_propriedade_rural, pecuarista_principal, "
                    "km_recebimento, placa_caminhao, uf_placa, meio_transporte, minuta) "
                    "VALUES (:r, :o, :d, 1000100, 1000500, 0, 120, 'HQK 4B21', 'MS', 'CA', 'MIN-1')"))
            .bind(QStringLiteral("r"), id)
            .bind(QStringLiteral("o"), kOrdem)
            .bind(QStringLiteral("d"), abate)
            .exec();
    }

    ScriptedMessages& msg() { return **mensagens; }

    QStringList textos() {
        QStringList out;
        for (const auto& m : msg().shown)
            out << m.text;
        return out;
    }

    /// What the clerk read: boxes and error dialogs, but the question before a save.
    QStringList lidos() {
        QStringList out = textos() + erros;
        out.removeAll(QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        return out;
    }

    /// Every row the statement reads, as "column=value" texts: what the database holds.
    QStringList registros(const QString& select) {
        QStringList out;
        Query q(db());
        q.sql(select).exec();
        while (q.next())
            for (int i = 0; i < q.columnCount(); ++i)
                out << q.columnName(i) + QLatin1Char('=') + q.value(i).toString();
        return out;
    }

    /// Every row of the tables of zelta_pec, table after table.
    QStringList registrosDasTabelas(std::initializer_list<const char*> tabelas) {
        QStringList out;
        for (const char* tabela : tabelas)
            out += registros(QStringLiteral("SELECT * FROM zelta_pec.%1").arg(QString::fromLatin1(tabela)));
        return out;
    }

    /// The list on line 10 and the order detail on the order, shown as "&Detalhe" shows it.
    TF_RecebimentoGadoDetalhe& detalhe() {
        if (!lista) {
            lista = std::make_unique<TF_RecebimentoGado>();
            lista->setDataAbate(abate);
            lista->show();
            QCoreApplication::processEvents();
        }
        lista->B_LocalizaClick();
        EXPECT_TRUE(lista->MainTable->locate(u8("Número Ordem Compra"), double(kOrdem)));
        TF_RecebimentoGadoDetalhe& d = *lista->detalhe();
        d.hide();
        d.MainTable = lista->MainTable;
        d.show();
        QCoreApplication::processEvents();
        return d;
    }

    /// Opens the entry on a new receiving (or on the stored one `id`) and runs the action
    /// while it is the modal window; left open, it is closed without saving.
    void entrada(const std::function<void(TF_RecebimentoGadoDetalheRecebimento&)>& acao, int id = 0) {
        TF_RecebimentoGadoDetalhe& d = detalhe();
        auto form = dialogosDetalhe().recebimento(d);
        auto* e = dynamic_cast<TF_RecebimentoGadoDetalheRecebimento*>(form.get());
        ASSERT_NE(e, nullptr);
        bool ran = false;
        whenModal([&](QWidget* modal) {
            EXPECT_EQ(modal, e);
            ran = true;
            ativar(e);
            acao(*e);
            if (e->isVisible()) {
                msg().answers.assign(4, Messages::Answer::No);
                e->B_Sair->click();
                msg().answers.clear();
            }
            EXPECT_FALSE(e->isVisible()) << "the entry did not close";
            if (e->isVisible())
                e->done(0); // ends the modal loop all the same
        });
        if (id) {
            ASSERT_TRUE(d.Q_Recebimento->locate(u8("Número Recebimento"), double(id)));
            e->AlteraRegistro(*d.Q_Recebimento);
        } else {
            e->NovoRegistro(*d.Q_Recebimento);
        }
        EXPECT_TRUE(ran);
    }

    /// The clerk's window is the active one (the offscreen platform activates none).
    static void ativar(QWidget* w) {
        QWidget* janela = w->window();
        if (QApplication::activeWindow() != janela) {
            QApplication::setActiveWindow(janela);
            QCoreApplication::processEvents();
        }
    }

    /// Types into a widget as the clerk does: focus it, select what it holds, keys to the
    /// focused widget.
    static void digitar(QWidget* w, const QString& text) {
        ativar(w);
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QWidget* focused =
            QApplication::focusWidget() ? QApplication::focusWidget() : w->window()->focusWidget();
        ASSERT_EQ(focused, w) << (focused ? focused->objectName().toStdString() : std::string("none"));
        if (auto* data = qobject_cast<QDateTimeEdit*>(focused)) {
            // A date edit is typed section by section, digits only, from the day: day and
            // month (the year stays).
            data->setSelectedSection(QDateTimeEdit::DaySection);
            QString digitos = text;
            digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
            QTest::keyClicks(focused, digitos.left(4));
            return;
        }
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focused, Qt::Key_Backspace);
        QTest::keyClicks(focused, text);
    }

    /// A key to whatever has the focus.
    static void tecla(QWidget* window, Qt::Key key) {
        ativar(window);
        QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : window->focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
        QCoreApplication::processEvents();
    }

    static void aba(TF_RecebimentoGadoDetalheRecebimento& e, QWidget* pagina) {
        QTabBar* barra = e.PageControl1->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {},
                          barra->tabRect(e.PageControl1->indexOf(pagina)).center());
        QCoreApplication::processEvents();
    }
};

} // namespace zelta::test
