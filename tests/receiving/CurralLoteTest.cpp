// The item dialogs of a receiving as the clerk uses them: the species and breed panel they
// share (TCF_OrdemCompraRecebimentoItem), and the pens-and-lots dialog of lines that do not
// weigh by lot (pens written at once, over-allocation, the order's lot number).
#include "../framework/ModalDriver.h"
#include "DbTest.h"
#include "ScriptedMessages.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/PesquisaGlobal5.h"
#include "framework/UpdateSql.h"
#include "receiving/DialogosItem.h"
#include "receiving/TCF_OrdemCompraRecebimentoItem.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

using namespace zelta;
using zelta::test::DbTest;
using zelta::test::ScriptedMessages;

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Ids of the fixture (above a million: they reach the statements as whole numbers).
constexpr int kOrdem = 1000001;
constexpr int kOutraOrdem = 1000002;
constexpr int kRecebimento = 1000010;
constexpr int kItem = 1000020;

/// The receiving's items as the entry reads and writes them, with the entry's defaults and
/// the breed id derived at post.
struct ItensRecebimento {
    Dataset q;
    UpdateSql upd;
    double recebimento = kRecebimento;

    ItensRecebimento() {
        q.setName(QStringLiteral("Q_Item"));
        q.sql() << u8("SELECT I.ID_ESPECIE_GADO \"Código Espécie\", E.DESCRICAO \"Espécie\", I.QUANTIDADE "
                      "\"Quantidade\",")
                << QStringLiteral("       I.ID_RECEBIMENTO_GADO, I.ID_ITEM_RECEBIMENTO_GADO, I.ID_RACA,")
                << QStringLiteral("       R.CODIGO_RACA, R.DESCRICAO DESCRICAO_RACA, RE.ID_ORDEM_COMPRA_GADO")
                << QStringLiteral("  FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO I")
                << QStringLiteral("  JOIN ZELTA_PEC.RECEBIMENTO_GADO RE ON RE.ID_RECEBIMENTO_GADO = "
                                  "I.ID_RECEBIMENTO_GADO")
                << QStringLiteral("  JOIN ZELTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO")
                << QStringLiteral("  LEFT JOIN ZELTA_PEC.RACA R ON R.ID_RACA = I.ID_RACA")
                << QStringLiteral(" WHERE I.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO")
                << QStringLiteral(" ORDER BY I.ID_ITEM_RECEBIMENTO_GADO");
        for (const char* name :
             {"Código Espécie", "Quantidade", "ID_RECEBIMENTO_GADO", "ID_ITEM_RECEBIMENTO_GADO", "ID_RACA",
              "CODIGO_RACA", "ID_ORDEM_COMPRA_GADO"}) {
            FieldDef def;
            def.name = u8(name);
            def.kind = FieldKind::Float;
            q.defineField(def);
        }
        for (const char* name : {"Espécie", "DESCRICAO_RACA"}) {
            FieldDef def;
            def.name = u8(name);
            def.kind = FieldKind::Text;
            q.defineField(def);
        }
        upd.insertSql =
            u8("INSERT INTO ZELTA_PEC.ITEM_RECEBIMENTO_GADO (ID_ESPECIE_GADO, QUANTIDADE, "
               "ID_RECEBIMENTO_GADO, ID_ITEM_RECEBIMENTO_GADO, ID_RACA) VALUES (:\"Código Espécie\", "
               ":\"Quantidade\", :ID_RECEBIMENTO_GADO, :ID_ITEM_RECEBIMENTO_GADO, :ID_RACA)");
        upd.modifySql =
            u8("UPDATE ZELTA_PEC.ITEM_RECEBIMENTO_GADO SET ID_ESPECIE_GADO = :\"Código Espécie\", "
               "QUANTIDADE = :\"Quantidade\", ID_RACA = :ID_RACA WHERE ID_ITEM_RECEBIMENTO_GADO = "
               ":OLD_ID_ITEM_RECEBIMENTO_GADO");
        upd.deleteSql = QStringLiteral("DELETE FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO WHERE "
                                       "ID_ITEM_RECEBIMENTO_GADO = :OLD_ID_ITEM_RECEBIMENTO_GADO");
        q.setCachedUpdates(true);
        q.setUpdateObject(&upd);
        q.setKeyFields(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"));
        q.afterInsert = [this](Dataset& d) {
            d.fieldByName(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"))
                .setValue(ProximoSequencial(QStringLiteral("zelta_pec.sq_item_recebimento_gado")));
            d.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO")).setValue(recebimento);
            d.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setValue(double(kOrdem));
        };
        q.beforePost = [](Dataset& d) {
            const QVariant raca = d.fieldByName(QStringLiteral("CODIGO_RACA")).value();
            d.fieldByName(QStringLiteral("ID_RACA"))
                .setValue(raca.isNull()
                              ? QVariant()
                              : BuscaCampo(QStringLiteral("zelta_pec.raca"), QStringLiteral("id_raca"),
                                           QStringLiteral("codigo_raca"), qRound64(raca.toDouble())));
        };
    }

    void abrir() {
        q.setParam(QStringLiteral("ID_RECEBIMENTO_GADO"), recebimento);
        q.close();
        q.open();
    }
};

class CurralLoteTest : public DbTest {
protected:
    std::unique_ptr<ScriptedMessages::Guard> mensagens;
    std::unique_ptr<ItensRecebimento> itens;
    // What the dialogs read from the entry and the order detail.
    QVariant dataFechamento;
    QString tipoLoteAbate = QStringLiteral("M");
    bool escalaAbate = false;
    ContextoItem contexto;

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        mensagens = std::make_unique<ScriptedMessages::Guard>();
        exec(u8("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico 1')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.parametros (codigo_empresa, tipo_lote_abate) VALUES (1, 'M')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, "
            "ativa, tipo_processo, pesagem_item_recebimento) VALUES (10, 1, 'Bovinos', 1, 'M', 0)"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo, ativo) VALUES "
            "(1, 'Boi', 'M', 1)"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo, ativo) VALUES "
            "(2, 'Vaca', 'F', 1)"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo, ativo) VALUES "
            "(3, 'Garrote Antigo', 'M', 0)"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.raca (id_raca, codigo_raca, descricao) VALUES (7, 77, 'Nelore')"));
        exec(QStringLiteral(
            "INSERT INTO zelta_pec.raca (id_raca, codigo_raca, descricao) VALUES (8, 88, 'Angus')"));
        ordem(kOrdem, QVariant());
        exec(QStringLiteral(
                 "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                 "data_emissao) VALUES (%1, %2, '2026-12-16')")
                 .arg(kRecebimento)
                 .arg(kOrdem));

        itens = std::make_unique<ItensRecebimento>();
        contexto.Q_Item = &itens->q;
        contexto.dataFechamento = [this] {
            return dataFechamento;
        };
        contexto.numeroOrdem = [] {
            return QVariant(double(kOrdem));
        };
        contexto.tipoLoteAbate = [this] {
            return tipoLoteAbate;
        };
        contexto.verificaExisteEscalaAbate = [this] {
            return escalaAbate;
        };
    }

    void TearDown() override {
        itens.reset();
        mensagens.reset();
        QLocale::setDefault(QLocale::c());
        DbTest::TearDown();
    }

    void ordem(int id, const QVariant& rastreado) {
        Query(db())
            .sql(QStringLiteral(
                "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                "id_linha_producao, data_compra, data_abate, situacao, rastreado) VALUES (:i, 1, "
                "10, :dc, :da, 'FE', :r)"))
            .bind(QStringLiteral("i"), id)
            .bind(QStringLiteral("dc"), QDate(2026, 12, 10))
            .bind(QStringLiteral("da"), QDate(2026, 12, 16))
            .bind(QStringLiteral("r"),
                  rastreado.isNull() ? QVariant(QMetaType::fromType<double>()) : rastreado)
            .exec();
    }

    /// A stored item of the receiving.
    void item(int id, int especie, int quantidade) {
        exec(QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                            "id_recebimento_gado, id_especie_gado, quantidade) VALUES (%1, %2, %3, %4)")
                 .arg(id)
                 .arg(kRecebimento)
                 .arg(especie)
                 .arg(quantidade));
    }

    ScriptedMessages& msg() { return **mensagens; }

    QStringList textos() {
        QStringList out;
        for (const auto& m : msg().shown)
            out << m.text;
        return out;
    }

    /// Opens a dialog on the items (a new item, or the stored one at `id`) and runs the
    /// action while it is the modal window; closes it afterwards when the action did not,
    /// answering No to a save question.
    void abrir(TF_DetailGrid5& dialogo, const std::function<void()>& acao, int id = 0) {
        itens->abrir();
        bool ran = false;
        zelta::test::whenModal([&](QWidget* modal) {
            EXPECT_EQ(modal, &dialogo);
            ran = true;
            acao();
            if (dialogo.isVisible()) {
                msg().answers.push_back(Messages::Answer::No);
                dialogo.B_Sair->click();
            }
        });
        if (id) {
            ASSERT_TRUE(itens->q.locate(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"), double(id)));
            dialogo.AlteraRegistro(itens->q);
        } else {
            dialogo.NovoRegistro(itens->q);
        }
        EXPECT_TRUE(ran);
    }

    /// Types into a widget as the clerk does: focus it, keys to the focused widget.
    static void digitar(QWidget* w, const QString& text) {
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QWidget* focused = foco(w->window());
        ASSERT_EQ(focused, w);
        if (auto* e = qobject_cast<QLineEdit*>(focused))
            e->selectAll();
        QTest::keyClick(focused, Qt::Key_Backspace);
        QTest::keyClicks(focused, text);
    }

    /// A key to whatever has the focus.
    static void tecla(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focused = foco(window);
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, mods);
        QCoreApplication::processEvents();
    }

    static QWidget* foco(QWidget* window) {
        QCoreApplication::processEvents();
        return QApplication::focusWidget() ? QApplication::focusWidget() : window->focusWidget();
    }

    QString campo(const QString& nome) { return itens->q.fieldByName(nome).asString(); }
};

} // namespace

// --- the species and breed panel every item dialog shares -----------------------------------

TEST_P(CurralLoteTest, TheSpeciesExitNamesAnActiveSpeciesAndRefusesAnInactiveOrUnknownOne) {
    TCF_OrdemCompraRecebimentoItem dialogo(contexto);
    struct Caso {
        const char* codigo;
        const char* especie;  // "Espécie" afterwards
        const char* mensagem; // information shown, or nullptr
    };
    const Caso casos[] = {
        {"2", "Vaca", nullptr},
        {"3", "", "Atenção! Esta espécie Garrote Antigo está inativado no sistema!"},
        {"99", "", "Atenção! Esta espécie  está inativado no sistema!"},
        {"1", "Boi", nullptr},
        {"", "", nullptr},
        {"0", "", nullptr},
    };
    abrir(dialogo, [&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.codigo);
            msg().shown.clear();
            digitar(dialogo.DBEdit1, u8(c.codigo));
            tecla(&dialogo, Qt::Key_Tab);
            EXPECT_EQ(campo(u8("Espécie")), u8(c.especie));
            EXPECT_EQ(dialogo.DBEditEspecie->text(), u8(c.especie));
            if (c.mensagem) {
                ASSERT_EQ(msg().shown.size(), 1);
                EXPECT_EQ(msg().shown.at(0).text, u8(c.mensagem));
                EXPECT_EQ(msg().shown.at(0).kind, Messages::Kind::Information);
                // The focus comes back to the species code, which keeps what was typed.
                EXPECT_EQ(foco(&dialogo), dialogo.DBEdit1);
                EXPECT_EQ(dialogo.DBEdit1->text(), u8(c.codigo));
            } else {
                EXPECT_TRUE(msg().shown.isEmpty());
                EXPECT_EQ(foco(&dialogo), dialogo.DBEdit5);
            }
        }
    });
}

TEST_P(CurralLoteTest, TheBreedExitNamesTheBreedAndTheItemKeepsItsId) {
    item(kItem, 1, 10);
    TCF_OrdemCompraRecebimentoItem dialogo(contexto);
    abrir(
        dialogo,
        [&] {
            digitar(dialogo.DBEdit5, QStringLiteral("88"));
            tecla(&dialogo, Qt::Key_Tab);
            EXPECT_EQ(campo(QStringLiteral("DESCRICAO_RACA")), QStringLiteral("Angus"));
            EXPECT_EQ(dialogo.DBEditDescricaoRaca->text(), QStringLiteral("Angus"));
            digitar(dialogo.DBEdit5, QStringLiteral("5"));
            tecla(&dialogo, Qt::Key_Tab);
            EXPECT_TRUE(itens->q.fieldByName(QStringLiteral("DESCRICAO_RACA")).isNull());
            digitar(dialogo.DBEdit5, QStringLiteral("77"));
            tecla(&dialogo, Qt::Key_Tab);
            EXPECT_EQ(campo(QStringLiteral("DESCRICAO_RACA")), QStringLiteral("Nelore"));
            dialogo.B_Grava->click();
            EXPECT_FALSE(dialogo.isVisible());
        },
        kItem);
    EXPECT_EQ(scalar(QStringLiteral("SELECT id_raca FROM zelta_pec.item_recebimento_gado WHERE "
                                    "id_item_recebimento_gado = %1")
                         .arg(kItem))
                  .toInt(),
              7);
    EXPECT_TRUE(msg().shown.isEmpty());
}

TEST_P(CurralLoteTest, F3OpensTheSpeciesAndBreedLookupsAndAChoiceRunsTheExit) {
    TCF_OrdemCompraRecebimentoItem dialogo(contexto);
    abrir(dialogo, [&] {
        dialogo.DBEdit1->setFocus(Qt::TabFocusReason);
        QStringList oferecidas;
        zelta::test::whenModalOtherThan(&dialogo, [&](QWidget* modal) {
            auto* p = qobject_cast<TF_PesquisaGlobal5*>(modal);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->ComboBox1->currentText(), u8("Espécie"));
            EXPECT_EQ(p->ComboBox2->currentIndex(), 2);
            for (int i = 0; i < p->Query->recordCount(); ++i)
                oferecidas << p->Query->value(i, 0).toString();
            ASSERT_TRUE(p->Query->locate(u8("Espécie"), QStringLiteral("Vaca")));
            p->B_OK->click();
        });
        tecla(&dialogo, Qt::Key_F3);
        oferecidas.sort();
        EXPECT_EQ(oferecidas, (QStringList{QStringLiteral("Boi"), QStringLiteral("Vaca")})); // active only
        EXPECT_EQ(itens->q.fieldByName(u8("Código Espécie")).asInteger(), 2);
        EXPECT_EQ(campo(u8("Espécie")), QStringLiteral("Vaca"));

        // Back in the dialog once the lookup has gone.
        dialogo.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
        dialogo.DBEdit5->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(foco(&dialogo), dialogo.DBEdit5);
        zelta::test::whenModalOtherThan(&dialogo, [&](QWidget* modal) {
            auto* p = qobject_cast<TF_PesquisaGlobal5*>(modal);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->ComboBox1->currentText(), u8("Descrição"));
            ASSERT_TRUE(p->Query->locate(u8("Descrição"), QStringLiteral("Nelore")));
            p->B_OK->click();
        });
        tecla(&dialogo, Qt::Key_F3);
        EXPECT_EQ(itens->q.fieldByName(QStringLiteral("CODIGO_RACA")).asInteger(), 77);
        EXPECT_EQ(campo(QStringLiteral("DESCRICAO_RACA")), QStringLiteral("Nelore"));
        EXPECT_TRUE(msg().shown.isEmpty());
    });
}

ZELTA_DB_TEST_SUITE(CurralLoteTest);
