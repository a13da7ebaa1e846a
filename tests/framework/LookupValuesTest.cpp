// Lookups take bound values; accented names are found in any case on both engines.
#include "DbTest.h"

#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/PesquisaGlobal5.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace zelta;
using zelta::test::DbTest;

// Checks that case-insensitive lookups treat accented letters properly and that the lookup dialog
// takes its values as bound parameters. The fixture inserts three names in mixed case, one of them
// inactive. The first test runs the SQL functions and LIKE patterns directly, and the second opens
// TF_PesquisaGlobal5 and reads its rows from a timer while Open blocks.
class LookupValuesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        const QStringList rows{u"(1, 1, 'João Cornélio', 1)"_s, u"(2, 2, 'ÁLVARO ÇAVALCANTI', 1)"_s,
                               u"(3, 3, 'Joana Silva', 0)"_s};
        for (const QString& row : rows)
            exec(u"INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES "_s +
                 row);
    }
};

// upper/lower of any letter, and the lookups' "upper(field) LIKE upper(word)": the same rows on
// both engines.
TEST_P(LookupValuesTest, AccentedNamesAreFoundInAnyCase) {
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"upper('joão cornélio')", "JOÃO CORNÉLIO"},
        {"lower('ÁLVARO ÇAVALCANTI')", "álvaro çavalcanti"},
        {"upper(NULL)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // A NULL result turns into an empty string here, which is how the upper(NULL) case matches
        // its expected "".
        EXPECT_EQ(scalar(u"SELECT "_s + QString::fromUtf8(c.expression) + u" FROM dual"_s).toString(),
                  QString::fromUtf8(c.expected));
    }
    struct Search {
        const char* word;
        QList<int> ids;
    };
    // "jo%" finds rows 1 and 3, while "%joão%" finds only row 1 because ã and a stay different. In
    // "j_ão%" the underscore stands for the single letter o.
    const Search searches[] = {
        {"%joão%", {1}}, {"%JOÃO%", {1}}, {"%álvaro%", {2}}, {"%çav%", {2}},
        {"jo%", {1, 3}}, {"j_ão%", {1}},  {"%x%", {}},
    };
    for (const Search& s : searches) {
        SCOPED_TRACE(s.word);
        Query q(db());
        q.sql(u"SELECT id_entidade FROM zelta_ven.entidade WHERE upper(nome) LIKE upper(:w) ORDER BY 1"_s)
            .bind(u"w"_s, QString::fromUtf8(s.word))
            .exec();
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        EXPECT_EQ(ids, s.ids);
    }
    // ESCAPE keeps a wildcard literal.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM dual WHERE 'a_b' LIKE 'a!_b' ESCAPE '!'"_s).toInt(), 1);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM dual WHERE 'axb' LIKE 'a!_b' ESCAPE '!'"_s).toInt(), 0);
}

// Open runs its statement with bound values: callers never paste them.
TEST_P(LookupValuesTest, OpenBindsTheCallersValues) {
    TF_PesquisaGlobal5 dialog;
    QStringList shown;
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget() == &dialog) {
            for (int r = 0; r < dialog.Query->recordCount(); ++r)
                shown << dialog.Query->value(r, 1).toString();
            dialog.B_OK->click();
        }
        // Closes the dialog if the choice above did not, so Open can return.
        if (dialog.isVisible())
            dialog.B_Cancela->click();
    });
    // ATIVA = 0 leaves only Joana Silva, id 3. The quote in NOME is compared as plain text, equals
    // no name and so excludes nobody.
    const QVariant chosen = dialog.Open(
        u"SELECT id_entidade \"Código\", nome \"Nome\" FROM zelta_ven.entidade WHERE ativa = :ATIVA AND nome <> :NOME"_s,
        1, 2, 1, pgStyle::pgSingle, QString(), {{u"ATIVA"_s, 0}, {u"NOME"_s, u"x'; DROP TABLE y; --"_s}});
    EXPECT_EQ(shown, QStringList{u"Joana Silva"_s});
    EXPECT_EQ(chosen.toInt(), 3);
}

ZELTA_DB_TEST_SUITE(LookupValuesTest);
