// Bad input at every typed field of the receiving entry, typed as a clerk types it: letters
// in numbers and codes, an impossible date, 200 characters, quotes and semicolons.  Each is
// refused or answered with a clear message -- never a database's or driver's text, never a
// crash -- and the save that follows writes all or nothing: the stored receiving and its
// weighing either keep what they held or hold exactly what was typed.
#include "FaultsEntradaFixture.h"

#include "host/ErrorDialog.h"

#include <QDateTimeEdit>
#include <QSqlRecord>

#include <algorithm>

using namespace zelta;

namespace zelta::test {
namespace {

const QString& longo = textoLongo;
const QString& aspas = textoAspas;

class FaultsEntradaInvalidaTest : public FaultsEntradaTest {
protected:
    void SetUp() override {
        FaultsEntradaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // What the clerk reads of an error: the error dialog's wording of it.
        setUnhandledErrorHandler(
            [this](const std::exception& e) { erros << TF_Erro::mensagemErro(messageOf(e)); });
        linhas();
    }

    /// The stored receiving with its weighing, carrier, driver and fleet type.
    void linhas() {
        exec(u8(
            "INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado, peso_bruto, tara, "
            "peso_liquido, placa_caminhao, uf_placa, km_rodado, observacao) VALUES (1000050, 1000001, 18000, "
            "6000, 12000, 'HQK 4B21', 'MS', 120, 'Pesagem 1')"));
        recebimento();
        exec(u8("UPDATE zelta_pec.pesagem_gado SET data_peso_bruto = '2026-12-14 06:30:00', "
                "data_tara = '2026-12-14 09:10:00'"));
        exec(u8(
            "UPDATE zelta_pec.recebimento_gado SET id_pesagem_gado = 1000050, conferente = 'Ana', "
            "data_embarque = '2026-12-14 02:00:00', data_chegada = '2026-12-14 06:00:00', "
            "sequencial_transportadora = 1000010, codigo_motorista = 1000020, motorista = 'Pedro Motorista', "
            "codigo_tipo_frota = 1"));
    }

    /// The receiving and its weighing as stored, one text per column.
    QStringList gravado() {
        return registros(QStringLiteral(
            "SELECT r.*, p.* FROM zelta_pec.recebimento_gado r LEFT JOIN zelta_pec.pesagem_gado p "
            "ON p.id_pesagem_gado = r.id_pesagem_gado"));
    }

    QVariant coluna(const QString& expressao) {
        return scalar(
            QStringLiteral("SELECT %1 FROM zelta_pec.recebimento_gado r LEFT JOIN zelta_pec.pesagem_gado p "
                           "ON p.id_pesagem_gado = r.id_pesagem_gado")
                .arg(expressao));
    }
};

TEST_P(FaultsEntradaInvalidaTest, EveryTypedFieldRefusesOrExplainsBadInputAndWritesAllOrNothing) {
    struct Caso {
        int pesagemRecebimento; // 0: the weighing tab; 1: the header's weighing code
        const char* aba;        // tab to click first ("" none)
        const char* campo;      // the widget's object name
        QString digitado;
        const char* coluna; // the stored column it feeds
        Espera espera;
    };
    using enum Espera;
    const Caso casos[] = {
        {0, "", "AdrockDBDateTimeEdit1", QStringLiteral("31/02"), "r.data_emissao", Recusa},
        {0, "tbPesagem", "DBNumEdit1", QStringLiteral("12a5b"), "p.peso_bruto", Recusa},
        {0, "tbPesagem", "DBNumEdit1", QStringLiteral("1'; --"), "p.peso_bruto", Recusa},
        {0, "tbPesagem", "DBNumEdit2", QStringLiteral("abc"), "p.tara", Recusa},
        {0, "tbPesagem", "DBNumEdit2", longo, "p.tara", Recusa},
        {0, "tbPesagem", "AdrockDBDateTimeEdit2", QStringLiteral("31/02"), "p.data_peso_bruto", Recusa},
        {0, "tbPesagem", "AdrockDBDateTimeEdit3", QStringLiteral("31/02"), "p.data_tara", Recusa},
        {0, "tbPesagem", "DBMemo1", longo, "r.observacao", Texto},
        {0, "tbPesagem", "DBMemo1", aspas, "r.observacao", Texto},
        {0, "tbTransporte", "DBEdit8", QStringLiteral("abc"), "r.sequencial_transportadora", Recusa},
        {0, "tbTransporte", "DBEdit8", QStringLiteral("1; DELETE FROM x"), "r.sequencial_transportadora",
         Recusa},
        {0, "tbTransporte", "DBNumEdit4", QStringLiteral("x1"), "r.codigo_tipo_frota", Recusa},
        {0, "tbTransporte", "DBEdit4", aspas, "r.meio_transporte", Texto},
        {0, "tbTransporte", "cxDBMaskEdit1", QStringLiteral("ab:cd"), "r.tempo_viagem", Mascara},
        {0, "tbTransporte", "cxDBMaskEdit1", QStringLiteral("1'2;3"), "r.tempo_viagem", Recusa},
        {0, "tbTransporte", "DBEditKmRecebimento", QStringLiteral("12O"), "r.km_recebimento", Recusa},
        {0, "tbTransporte", "DBEditKmRecebimento", longo, "r.km_recebimento", Recusa},
        {0, "tbTransporte", "AdrockDBDateTimeEdit5", QStringLiteral("31/02"), "r.data_embarque", Recusa},
        {0, "tbTransporte", "AdrockDBDateTimeEdit6", QStringLiteral("31/02"), "r.data_chegada", Recusa},
        {0, "tbTransporte", "AdrockDBMaskEdit1", aspas, "r.placa_caminhao", Recusa},
        {0, "tbTransporte", "AdrockDBMaskEdit1", longo, "r.placa_caminhao", Recusa},
        {0, "tbTransporte", "DBEdit9", QStringLiteral("'; "), "r.uf_placa", Texto},
        {0, "tbTransporte", "DBEdit7", longo, "r.minuta", Texto},
        {0, "tbTransporte", "DBEdit7", aspas, "r.minuta", Texto},
        {0, "tbTransporte", "edtMotorista", QStringLiteral("abc"), "r.codigo_motorista", Recusa},
        {0, "tbTransporte", "edtMotorista", QStringLiteral("1'; --"), "r.codigo_motorista", Recusa},
        {1, "", "DBEdit3", QStringLiteral("abc"), "r.id_pesagem_gado", Recusa},
        {1, "", "DBEdit3", QStringLiteral("1 OR 1=1"), "r.id_pesagem_gado", Recusa},
        {1, "", "cxDBMaskEdit2", QStringLiteral("ab:cd"), "r.tempo_viagem", Mascara},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.campo << " <- " << c.digitado.left(40).toStdString());
        parametro(QStringLiteral("pesagem_recebimento = %1").arg(c.pesagemRecebimento));
        // The weighing tab shows for an order weighed on the scale.
        exec(QStringLiteral("UPDATE zelta_pec.ordem_compra_gado SET pesar_balanca = %1")
                 .arg(c.pesagemRecebimento == 0));
        lista.reset(); // the detail reads the company's parameters again
        const QStringList antes = gravado();
        const QVariant valorAntes = coluna(QString::fromLatin1(c.coluna));
        msg().shown.clear();
        erros.clear();
        bool fechou = false;
        entrada(
            [&](TF_RecebimentoGadoDetalheRecebimento& e) {
                if (*c.aba)
                    aba(e, e.findChild<QWidget*>(QString::fromLatin1(c.aba)));
                auto* w = e.findChild<QWidget*>(QString::fromLatin1(c.campo));
                ASSERT_NE(w, nullptr);
                ASSERT_TRUE(w->isVisible());
                ASSERT_TRUE(w->isEnabled());
                if (auto* linha = qobject_cast<QLineEdit*>(w)) {
                    ASSERT_FALSE(linha->isReadOnly());
                }
                digitar(w, c.digitado);
                tecla(&e, Qt::Key_Tab);
                // Whatever the field said, the clerk saves.
                e.B_Grava->click();
                QCoreApplication::processEvents();
                fechou = !e.isVisible();
            },
            kRecebimento);
        ASSERT_FALSE(HasFatalFailure());

        // Nothing the clerk read came from the database or its driver.
        QStringList lidos = textos() + erros;
        lidos.removeAll(u8("Atenção! Balança não parametrizada, verifique as Parametrizações da Estação em "
                           "Parâmetros da Produção!"));
        lidos.removeAll(u8("Dados alterados. Deseja gravar o registro?"));
        // All or nothing: one receiving with its weighing, nothing else changed than the
        // column typed into.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.recebimento_gado")).toInt(), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_pec.pesagem_gado")).toInt(), 1);
        if (!fechou) {
            EXPECT_EQ(gravado(), antes) << "a refused save changed the stored rows";
        }
        const QVariant valor = coluna(QString::fromLatin1(c.coluna));
        verificaDigitado(c.espera, c.digitado, valorAntes, valor, fechou, lidos);
        // Back to the stored rows for the next case.
        exec(QStringLiteral("DELETE FROM zelta_pec.recebimento_gado"));
        exec(QStringLiteral("DELETE FROM zelta_pec.pesagem_gado"));
        linhas();
    }
}

ZELTA_DB_TEST_SUITE(FaultsEntradaInvalidaTest);

} // namespace
} // namespace zelta::test
