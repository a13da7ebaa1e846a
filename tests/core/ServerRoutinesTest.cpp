/*
 * Checks the server-side helper routines against a real database, then the station-name,
 * control-switching and conditional helpers without one. The database tests start from one company
 * and two entities inserted by the fixture, and read them back through the routines. Several tests
 * set the session company first, because the logo lookup and EmpresaAtual depend on it. Failure
 * cases cover absent rows, unsafe names and missing sequences.
 */
#include "DbTest.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace zelta;
using zelta::test::DbTest;

namespace {

class ServerRoutinesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the inserts below would still run.
        if (IsSkipped())
            return;
        exec(QStringLiteral("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (3, "
                            "'Frigorífico Ômega Ltda')"));
        // One active and one inactive entity let the tests tell the two states apart; the second
        // one's doubled quote stores the name O'Neil.
        exec(QStringLiteral(
            "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (10, 10, 'João', 1)"));
        exec(QStringLiteral(
            "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (11, 11, 'O''Neil', 0)"));
    }
};

TEST_P(ServerRoutinesTest, NomeEmpresa) {
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-1), QStringLiteral("<Todas>"));
    // The name comes back in upper case, accented letters included.
    EXPECT_EQ(NomeEmpresa(3), QStringLiteral("FRIGORÍFICO ÔMEGA LTDA"));
    // A null QString compares equal to an empty one, so either answer for an unknown company
    // passes.
    EXPECT_EQ(NomeEmpresa(4), QString());
}

TEST_P(ServerRoutinesTest, SessionCompany) {
    SetEmpresa(3);
    EXPECT_EQ(EmpresaAtual().toInt(), 3);
}

TEST_P(ServerRoutinesTest, LogoOfTheSessionCompanyNeverFails) {
    SetEmpresa(3);
    EXPECT_TRUE(LogotipoEmpresa().isNull()); // no logo stored
    SetEmpresa(99);
    EXPECT_TRUE(LogotipoEmpresa().isNull()); // no row
    // Width and height differ, so the size check at the end identifies this very picture.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Query(db())
        .sql(QStringLiteral("UPDATE zelta_fis.empresa SET logotipo = :l WHERE codigo_empresa = 3"))
        .bind(QStringLiteral("l"), png)
        .exec();
    // The session was left on company 99, which has no row, so it must return to the company that
    // now has the logo.
    SetEmpresa(3);
    EXPECT_EQ(LogotipoEmpresa().size(), QSize(4, 2));
}

TEST_P(ServerRoutinesTest, BuscaCampoBindsTheKeyAndAnswersNullWhenAbsent) {
    EXPECT_EQ(BuscaCampo(QStringLiteral("zelta_ven.entidade"), QStringLiteral("nome"),
                         QStringLiteral("id_entidade"), 10)
                  .toString(),
              QStringLiteral("João"));
    EXPECT_TRUE(BuscaCampo(QStringLiteral("zelta_ven.entidade"), QStringLiteral("nome"),
                           QStringLiteral("id_entidade"), 12)
                    .isNull());
    // The extra condition is combined with the key: entity 10 exists but is active, so nothing
    // matches.
    EXPECT_TRUE(BuscaCampo(QStringLiteral("zelta_ven.entidade"), QStringLiteral("nome"),
                           QStringLiteral("id_entidade"), 10, QStringLiteral("ativa = 0"))
                    .isNull());
    // A key value is data, whatever it holds.
    EXPECT_TRUE(BuscaCampo(QStringLiteral("zelta_ven.entidade"), QStringLiteral("nome"),
                           QStringLiteral("nome"), QStringLiteral("x' OR '1'='1"))
                    .isNull());
    // A quote inside the key must neither break the statement nor need doubling by the caller.
    EXPECT_EQ(BuscaCampo(QStringLiteral("zelta_ven.entidade"), QStringLiteral("id_entidade"),
                         QStringLiteral("nome"), QStringLiteral("O'Neil"))
                  .toInt(),
              11);
}

TEST_P(ServerRoutinesTest, NamesThatAreNotPlainIdentifiersAreRefused) {
    // Covers a statement separator, a comment mark, a space, an empty name and one dot more than
    // schema.table allows.
    const QString bad[] = {QStringLiteral("zelta_ven.entidade; drop table x"), QStringLiteral("nome--"),
                           QStringLiteral("a b"), QStringLiteral(""), QStringLiteral("x.y.z")};
    // Each bad name is tried as table, as field and as configuration column, since a name cannot
    // be bound like a value and must be refused beforehand.
    for (const QString& name : bad) {
        EXPECT_THROW(BuscaCampo(name, QStringLiteral("nome"), QStringLiteral("id_entidade"), 1), Error)
            << name.toStdString();
        EXPECT_THROW(BuscaCampo(QStringLiteral("zelta_ven.entidade"), name, QStringLiteral("id_entidade"), 1),
                     Error);
        EXPECT_THROW(BuscaConfig(name), Error);
    }
}

TEST_P(ServerRoutinesTest, BuscaConfigIsNullOnAnEmptyTable) {
    EXPECT_TRUE(BuscaConfig(QStringLiteral("UTILIZA_ORDEM_RECEBIMENTO")).isNull());
    exec(QStringLiteral("INSERT INTO zelta.config_zelta (utiliza_ordem_recebimento) VALUES (1)"));
    EXPECT_EQ(BuscaConfig(QStringLiteral("UTILIZA_ORDEM_RECEBIMENTO")).toInt(), 1);
}

TEST_P(ServerRoutinesTest, ProximoSequencial) {
    const double first = ProximoSequencial(QStringLiteral("  zelta_ven.sq_entidade "));
    // Getting the next number proves that spaces and letter case are ignored and both calls reach
    // the same sequence.
    EXPECT_EQ(ProximoSequencial(QStringLiteral("ZELTA_VEN.SQ_ENTIDADE")), first + 1);
    // The exception is caught by hand because its message is checked too: it quotes the name
    // trimmed but otherwise as given. FAIL is reached only when nothing is thrown.
    try {
        ProximoSequencial(QStringLiteral("  zelta_pec.sq_nao_existe  "));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sequence zelta_pec.sq_nao_existe não existe!"));
    }
    try {
        ProximoSequencial(QStringLiteral(" x'; drop "));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sequence x'; drop não existe!"));
    }
}

TEST_P(ServerRoutinesTest, ServerTimeAndActiveEntity) {
    // Five seconds of slack cover the query time and small clock differences.
    EXPECT_LE(qAbs(DataHoraServidor().secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(EntidadeAtiva(10), 1);
    EXPECT_EQ(EntidadeAtiva(11), 0);
}

ZELTA_DB_TEST_SUITE(ServerRoutinesTest);

TEST(NomeEstacao, ClientNameRules) {
    // An unusable client name falls back to the computer name in upper case. "PC1" is refused and
    // "PC12" kept, and " PC1 " shows that the length is judged after trimming. The \xC3\xBF bytes
    // are U+00FF in UTF-8; the literal is split after them so that "12" is not read as part of the
    // hex escape.
    const struct {
        const char* client;
        const char* expected;
    } cases[] = {
        {"balanca01", "BALANCA01"},
        {"", "YARD-PC"},
        {"   ", "YARD-PC"},
        {"Console", "YARD-PC"},
        {"MS Sans Serif", "YARD-PC"},
        {"PC1", "YARD-PC"},
        {"PC12", "PC12"},
        {"PC?12", "YARD-PC"},
        {"PC\xC3\xBF"
         "12",
         "YARD-PC"},
        {" PC1 ", "YARD-PC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NomeEstacao(QString::fromUtf8(c.client), QStringLiteral("yard-pc")),
                  QString::fromUtf8(c.expected))
            << c.client;
    // The fallback name is cut as well: "A-VERY-LONG-COM" is 15 characters.
    EXPECT_EQ(NomeEstacao(QString(), QStringLiteral("a-very-long-computer-name")),
              QStringLiteral("A-VERY-LONG-COM"));
}

TEST(HabilitaControles, SwitchesEditsToReadOnlyAndOthersOff) {
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* label = new QLabel(&form);
    auto* group = new QGroupBox(&form);
    // These two sit inside the group box, so they change only if the routine goes down into nested
    // containers.
    auto* inner = new QLineEdit(group);
    auto* check = new QCheckBox(group);
    auto* button = new QPushButton(&form);
    auto* combo = new QComboBox(&form);
    auto* date = new QDateEdit(&form);
    auto* grid = new QTableView(&form);
    HabilitaControles(&form, false);
    EXPECT_TRUE(edit->isReadOnly());
    // A read-only edit stays enabled, so its text can still be selected and copied.
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(inner->isReadOnly());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    // The group must stay enabled: in Qt, disabling a parent disables its children, which would
    // also switch off the inner edit.
    EXPECT_TRUE(group->isEnabled());
    HabilitaControles(&form, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(inner->isReadOnly());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(grid->isEnabled());
}

TEST(IIf, PicksByTheCondition) {
    EXPECT_EQ(IIf(true, 1, 2).toInt(), 1);
    EXPECT_EQ(IIf(0, 1, 2).toInt(), 2);
    // The condition may be a boolean, a number or a text; the text "true" counts as true.
    EXPECT_EQ(IIf(QStringLiteral("true"), QStringLiteral("a"), QStringLiteral("b")).toString(),
              QStringLiteral("a"));
}

} // namespace
