// The dataset on both engines: statement and parameters, fields, states and events,
// cached updates and their update statements.
#include "DbTest.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "framework/Dataset.h"

#include <QSqlQuery>

using zelta::Abort;
using zelta::DatabaseError;
using zelta::Dataset;
using zelta::Error;
using zelta::Field;
using zelta::FieldKind;
using zelta::UpdateSql;
using zelta::test::DbTest;

namespace {

// Tests the dataset from its SQL text to the rows written back. The fixture fills one table with
// three rows, and most tests open the same entity list over it. Changes go through edit or append,
// then post into a cache, then applyUpdates() to the table, and commitUpdates() makes the written
// rows the new base. Two helpers keep the sides apart: names() reads the dataset's rows and
// tableNames() reads the table. Handlers that throw, failing statements and direct writes cover
// the paths where this sequence stops halfway.
const QString EntitySelect =
    QStringLiteral("SELECT id_entidade AS \"Número Entidade\", nome AS \"Razão Social\", ativa");

// Update statements of the entity list: field names as parameters, keyed by the old id.
UpdateSql entityUpdates() {
    // A plain parameter takes the field's current value, and one with OLD_ takes the value the row
    // had as its base. Changing id 3 to 4 therefore sets 4 where the id is still 3. Parameter
    // names match fields regardless of case, as :ATIVA and :ativa show.
    return UpdateSql(
        QStringLiteral("UPDATE zelta_ven.entidade SET id_entidade = :\"Número Entidade\", nome = :\"Razão "
                       "Social\", ativa = :ATIVA WHERE id_entidade = :\"OLD_Número Entidade\""),
        // The id is the code too: one parameter used twice.
        QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES "
                       "(:\"Número Entidade\", :\"Número Entidade\", :\"Razão Social\", :ativa)"),
        QStringLiteral("DELETE FROM zelta_ven.entidade WHERE id_entidade = :\"OLD_Número Entidade\""));
}

} // namespace

// Fills the table with ids 1 to 3, of which Ana and Célia are active and Bruno is not; the row
// counts and orders expected in the tests rest on these values.
class DatasetTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                            "VALUES (1, 1, 'Ana', 1)"));
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                            "VALUES (2, 2, 'Bruno', 0)"));
        exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) "
                            "VALUES (3, 3, 'Célia', 1)"));
    }

    // The entity list, all rows or those with the given ATIVA, ordered by id.
    void entities(Dataset& q, bool byActive = false) {
        q.setName(QStringLiteral("Q_Entidade"));
        q.sql() << EntitySelect << QStringLiteral("FROM zelta_ven.entidade");
        if (byActive)
            q.sql() << QStringLiteral("WHERE ativa = :ATIVA");
        q.sql() << QStringLiteral("ORDER BY id_entidade");
    }

    // Reads by row index without moving the current record, so it posts nothing, fires no scroll
    // events and shows unsaved changes too.
    QStringList names(Dataset& q) {
        QStringList result;
        for (int r = 0; r < q.recordCount(); ++r)
            result << q.value(r, q.fieldIndex(QStringLiteral("Razão Social"))).toString();
        return result;
    }

    // Goes past the dataset straight to the table, so it shows only what was really written.
    QStringList tableNames() {
        QStringList result;
        QSqlQuery query(db());
        query.exec(QStringLiteral("SELECT nome FROM zelta_ven.entidade ORDER BY id_entidade"));
        while (query.next())
            result << query.value(0).toString();
        return result;
    }
};

TEST_P(DatasetTest, ParametersKeepTheirValuesAcrossCloseOpenAndTextChanges) {
    Dataset q;
    entities(q, true);
    EXPECT_EQ(q.paramNames(), QStringList{QStringLiteral("ATIVA")});
    // The name is accepted with its leading colon and in another case than in the statement.
    q.setParam(QStringLiteral(":ativa"), 1);
    q.open();
    EXPECT_EQ(names(q), (QStringList{QStringLiteral("Ana"), QStringLiteral("Célia")}));
    q.close();
    q.open();
    EXPECT_EQ(q.recordCount(), 2);

    // Rewriting the text (as the sort and filter do) closes the dataset and keeps the values.
    QStringList lines = q.sqlLines();
    // entities() adds ORDER BY as the last line, so replacing that line changes only the order.
    lines.last() = QStringLiteral("ORDER BY id_entidade DESC");
    q.setSqlLines(lines);
    EXPECT_FALSE(q.active());
    q.open();
    EXPECT_EQ(names(q), (QStringList{QStringLiteral("Célia"), QStringLiteral("Ana")}));
    EXPECT_EQ(q.param(QStringLiteral("ATIVA")).toInt(), 1);

    // A name that is not in the statement is refused instead of being added as a new parameter.
    EXPECT_THROW(q.setParam(QStringLiteral("ID_ORDEM"), 1), Error);
}

TEST_P(DatasetTest, QuotedAndRepeatedParametersAndCastsAreBound) {
    Dataset q;
    // The parameter stands twice but is listed once, and both places get the value: with 1 the
    // condition finds ids 1 and 1 + 2 = 3. The names after a colon in the string, the block
    // comment and the line comment must stay untouched.
    q.sql() << QStringLiteral("SELECT nome FROM zelta_ven.entidade")
            << QStringLiteral(
                   "WHERE (id_entidade = :\"Código Pecuarista\" OR id_entidade = :\"Código Pecuarista\" + 2)")
            << QStringLiteral("  AND nome <> ':NAO_E_PARAMETRO' /* :nem_isto */ -- :nem isto")
            << QStringLiteral("ORDER BY 1");
    EXPECT_EQ(q.paramNames(), QStringList{QStringLiteral("Código Pecuarista")});
    q.setParam(QStringLiteral("código pecuarista"), 1.0);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Ana"));

    if (postgres()) { // casts are not parameters
        Dataset cast;
        // The double colon is PostgreSQL's cast, so :ID::numeric holds one parameter, ID, followed
        // by a cast.
        cast.sql() << QStringLiteral(
            "SELECT nome::text AS n FROM zelta_ven.entidade WHERE id_entidade = :ID::numeric");
        cast.setParam(QStringLiteral("ID"), 2);
        cast.open();
        EXPECT_EQ(cast.fieldByName(QStringLiteral("n")).asString(), QStringLiteral("Bruno"));
    }
}

TEST_P(DatasetTest, FieldsByAccentedAliasesHoldTheSameTypesOnBothEngines) {
    Dataset q;
    entities(q);
    q.open();
    auto& number = q.fieldByName(QStringLiteral("número entidade"));
    EXPECT_EQ(number.name(), QStringLiteral("Número Entidade"));
    EXPECT_EQ(number.kind(), FieldKind::Float);
    // The id is whole, yet its value is held as a double, the type that numbers have on both
    // engines.
    EXPECT_EQ(number.value().metaType().id(), QMetaType::Double);
    EXPECT_EQ(number.asInteger(), 1);
    // Outer blanks and case are ignored, also for accented letters. The accents themselves count,
    // as the lookup without them shows.
    auto& name = q.fieldByName(QStringLiteral(" RAZÃO SOCIAL "));
    EXPECT_EQ(name.kind(), FieldKind::Text);
    EXPECT_EQ(name.value().metaType().id(), QMetaType::QString);
    // findField() answers null for an unknown name, while fieldByName() throws.
    EXPECT_EQ(q.findField(QStringLiteral("Razao Social")), nullptr);

    // Counts and sums are real numbers on both engines, as every other number.
    Dataset totals;
    totals.sql() << QStringLiteral("SELECT COUNT(*) AS \"Total\", SUM(ativa) AS soma, MAX(nome) AS ultimo")
                 << QStringLiteral("FROM zelta_ven.entidade");
    totals.open();
    EXPECT_EQ(totals.fieldByName(QStringLiteral("Total")).value(), QVariant(3.0));
    EXPECT_EQ(totals.fieldByName(QStringLiteral("Total")).value().metaType().id(), QMetaType::Double);
    EXPECT_EQ(totals.fieldByName(QStringLiteral("soma")).value().metaType().id(), QMetaType::Double);
    EXPECT_EQ(totals.fieldByName(QStringLiteral("ultimo")).asString(), QStringLiteral("Célia"));
    // Caught by hand to read the message, which must name both the missing field and the dataset.
    try {
        q.fieldByName(QStringLiteral("Peso Bruto"));
        FAIL() << "no error for an unknown field";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Peso Bruto")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Q_Entidade")));
    }
}

TEST_P(DatasetTest, DatesComeBackAsDatesOnBothEngines) {
    Dataset q;
    // These columns are plain text to the engine. The definitions below are what turn them into
    // dates.
    q.sql() << QStringLiteral("SELECT '2026-03-04' AS \"Data Abate\", '2026-03-04 10:20:30' AS \"Chegada\",")
            << QStringLiteral("       CAST(NULL AS VARCHAR(10)) AS \"Data Fechamento\" FROM dual");
    // Declared before open() and matched regardless of case; the third entry is the display
    // pattern.
    q.defineField({QStringLiteral("data abate"), FieldKind::Date, QStringLiteral("dd/mm/yyyy"), {}, {}});
    q.defineField(
        {QStringLiteral("Chegada"), FieldKind::DateTime, QStringLiteral("dd/mm/yyyy hh:nn"), {}, {}});
    q.defineField({QStringLiteral("Data Fechamento"), FieldKind::Date, {}, {}, {}});
    q.open();
    const auto& date = q.fieldByName(QStringLiteral("Data Abate"));
    EXPECT_EQ(date.value().metaType().id(), QMetaType::QDate);
    EXPECT_EQ(date.asDate(), QDate(2026, 3, 4));
    EXPECT_EQ(date.displayText(), QStringLiteral("04/03/2026"));
    const auto& arrival = q.fieldByName(QStringLiteral("Chegada"));
    EXPECT_EQ(arrival.value().metaType().id(), QMetaType::QDateTime);
    EXPECT_EQ(arrival.asDateTime(), QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    // The pattern stops at minutes, so the 30 seconds are not shown, though the value keeps them.
    EXPECT_EQ(arrival.displayText(), QStringLiteral("04/03/2026 10:20"));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("Data Fechamento")).isNull());

    // Server time through an ERP function: a date-time on both engines once declared.
    Dataset now;
    now.sql() << QStringLiteral("SELECT zelta_sysdate() AS agora FROM dual");
    now.defineField({QStringLiteral("AGORA"), FieldKind::DateTime, {}, {}, {}});
    now.open();
    // The two clocks are read at different moments, so a gap of up to five seconds either way
    // passes.
    EXPECT_LE(
        qAbs(now.fieldByName(QStringLiteral("agora")).asDateTime().secsTo(QDateTime::currentDateTime())), 5);
}

TEST_P(DatasetTest, DateAndTimestampColumnsRoundTripThroughCachedUpdates) {
    exec(QStringLiteral("INSERT INTO zelta_fis.inconsistencia_contabilizacao (id_inconsistencia, usuario, "
                        "codigo_empresa, data, data_gravacao) VALUES (1, 'ANA', 1, '2026-03-04', '2026-03-04 "
                        "10:20:30')"));
    // Both datasets run the same statement, so the second shows what a fresh read of the written
    // rows gives.
    auto open = [](Dataset& d) {
        d.sql() << QStringLiteral(
                       "SELECT * FROM (SELECT id_inconsistencia AS \"Número\", usuario, codigo_empresa,")
                << QStringLiteral("  data AS \"Data Emissão\", data_gravacao AS \"Gravação\"")
                << QStringLiteral("  FROM zelta_fis.inconsistencia_contabilizacao) x")
                << QStringLiteral("/* Clausula WHERE */") << QStringLiteral("/* Clausula ORDER BY */")
                << QStringLiteral("ORDER BY \"Número\"");
        d.open();
    };
    Dataset q;
    UpdateSql upd(
        QStringLiteral("UPDATE zelta_fis.inconsistencia_contabilizacao SET data = :\"Data Emissão\", "
                       "data_gravacao = :\"Gravação\" WHERE id_inconsistencia = :\"OLD_Número\""),
        QStringLiteral("INSERT INTO zelta_fis.inconsistencia_contabilizacao (id_inconsistencia, usuario, "
                       "codigo_empresa, data, data_gravacao) VALUES (:\"Número\", :usuario, "
                       ":codigo_empresa, :\"Data Emissão\", :\"Gravação\")"),
        QStringLiteral("/* nothing */"));
    q.setUpdateObject(&upd);
    open(q);
    // No field was declared here: the kinds come from the table's column types, through the
    // subselect.
    EXPECT_EQ(q.fieldByName(QStringLiteral("Data Emissão")).kind(), FieldKind::Date);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Gravação")).kind(), FieldKind::DateTime);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Data Emissão")).value(), QVariant(QDate(2026, 3, 4)));
    EXPECT_EQ(q.fieldByName(QStringLiteral("Gravação")).value(),
              QVariant(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30))));

    q.edit();
    q.fieldByName(QStringLiteral("Data Emissão")).setValue(QDate(2025, 12, 31));
    q.post();
    q.append();
    q.fieldByName(QStringLiteral("Número")).setValue(2);
    q.fieldByName(QStringLiteral("usuario")).setValue(QStringLiteral("BIA"));
    q.fieldByName(QStringLiteral("codigo_empresa")).setValue(1);
    // Typed text is read with the day first, so this is 1 February.
    q.fieldByName(QStringLiteral("Data Emissão")).setValue(QStringLiteral("01/02/2026"));
    q.fieldByName(QStringLiteral("Gravação")).setValue(QDateTime(QDate(2026, 2, 1), QTime(23, 59, 58)));
    q.post();
    q.applyUpdates();
    q.commitUpdates();

    // A new dataset with no cache of its own, so the values checked below have been through the
    // database.
    Dataset check;
    open(check);
    ASSERT_EQ(check.recordCount(), 2);
    EXPECT_EQ(check.fieldByName(QStringLiteral("Data Emissão")).value(), QVariant(QDate(2025, 12, 31)));
    check.next();
    EXPECT_EQ(check.fieldByName(QStringLiteral("Data Emissão")).value(), QVariant(QDate(2026, 2, 1)));
    EXPECT_EQ(check.fieldByName(QStringLiteral("Gravação")).value(),
              QVariant(QDateTime(QDate(2026, 2, 1), QTime(23, 59, 58))));
    // Dates compare as dates in the statement too.
    Dataset after;
    after.sql() << QStringLiteral(
        "SELECT usuario FROM zelta_fis.inconsistencia_contabilizacao WHERE data >= :DESDE");
    // The first row's date was moved to 31 December 2025 above, so only the new row falls after
    // this limit.
    after.setParam(QStringLiteral("DESDE"), QDate(2026, 1, 1));
    after.open();
    ASSERT_EQ(after.recordCount(), 1);
    EXPECT_EQ(after.fieldByName(QStringLiteral("usuario")).asString(), QStringLiteral("BIA"));
}

TEST_P(DatasetTest, FieldValidationRefusesAValueAndChangeHandlersSeeTheNewOne) {
    Dataset q;
    entities(q);
    q.open();
    auto& name = q.fieldByName(QStringLiteral("Razão Social"));
    // Runs before the value is stored. Throwing here keeps the old value, leaves the row
    // unmodified and stops onChange from running.
    name.onValidate = [](Field&, const QVariant& v) {
        if (v.toString().startsWith(QLatin1Char(' ')))
            throw Error(QStringLiteral("Nome inválido"));
    };
    QStringList changes;
    // Runs after the value is stored, so the field already gives the new one.
    name.onChange = [&](Field& f) {
        changes << f.asString();
    };
    q.edit();
    EXPECT_THROW(name.setValue(QStringLiteral(" Ana")), Error);
    EXPECT_EQ(name.asString(), QStringLiteral("Ana"));
    EXPECT_FALSE(q.modified());
    name.setValue(QStringLiteral("Aline"));
    EXPECT_TRUE(q.modified());
    // Just one entry: the refused value did not reach the change handler.
    EXPECT_EQ(changes, QStringList{QStringLiteral("Aline")});
}

TEST_P(DatasetTest, SettingValuesConvertsToTheFieldKindOrRefuses) {
    Dataset q;
    q.sql() << QStringLiteral(
        "SELECT id_entidade, nome, '2026-01-01' AS dia FROM zelta_ven.entidade ORDER BY 1");
    q.defineField({QStringLiteral("dia"), FieldKind::Date, {}, {}, {}});
    q.open();
    EXPECT_THROW(q.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("X")), Error); // not editing
    q.edit();
    auto& id = q.fieldByName(QStringLiteral("ID_ENTIDADE"));
    // NUMERIC(p) without decimals: typed decimals are refused, numbers rounded.
    EXPECT_THROW(id.setValue(QStringLiteral("12,5")), Error);
    id.setValue(QStringLiteral("1.234")); // grouped thousands
    EXPECT_EQ(id.value(), QVariant(1234.0));
    // The same amount as the refused text, but given as a number: 12.5 is rounded to 13 because
    // the column has no decimals.
    id.setValue(12.5);
    EXPECT_EQ(id.value(), QVariant(13.0));
    // Empty text means no value, not zero.
    id.setValue(QStringLiteral(""));
    EXPECT_TRUE(id.isNull());
    EXPECT_THROW(id.setValue(QStringLiteral("doze")), Error);
    auto& day = q.fieldByName(QStringLiteral("dia"));
    day.setValue(QStringLiteral("31/12/2025"));
    EXPECT_EQ(day.value(), QVariant(QDate(2025, 12, 31)));
    // The day does not exist; the edit keeps the date set just before.
    EXPECT_THROW(day.setValue(QStringLiteral("31/02/2025")), Error);
    EXPECT_EQ(day.value(), QVariant(QDate(2025, 12, 31))); // a refused value changes nothing
}

TEST_P(DatasetTest, EditPostCancelFollowTheStatesAndFireEventsInOrder) {
    Dataset q;
    entities(q);
    QStringList events;
    // Makes a handler that notes its own name. The name is captured by value because log() has
    // returned by the time the handler runs, while events outlives the handlers' calls in this
    // test.
    auto log = [&](const char* name) {
        return [&events, name](Dataset&) {
            events << QString::fromLatin1(name);
        };
    };
    q.afterOpen = log("afterOpen");
    q.beforeInsert = log("beforeInsert");
    // Defaults are set here, when the new row already exists and before afterInsert.
    q.onNewRecord = [&](Dataset& d) {
        events << QStringLiteral("onNewRecord");
        d.fieldByName(QStringLiteral("ATIVA")).setValue(1);
    };
    q.afterInsert = log("afterInsert");
    q.beforeEdit = log("beforeEdit");
    q.afterEdit = log("afterEdit");
    q.beforePost = log("beforePost");
    q.afterPost = log("afterPost");
    q.beforeCancel = log("beforeCancel");
    q.afterCancel = log("afterCancel");
    q.beforeDelete = log("beforeDelete");
    q.afterDelete = log("afterDelete");
    q.beforeScroll = log("beforeScroll");
    q.afterScroll = log("afterScroll");

    q.open();
    // Opening lands on the first row and fires afterScroll, with no beforeScroll since there was
    // no row to leave.
    EXPECT_EQ(events, (QStringList{QStringLiteral("afterOpen"), QStringLiteral("afterScroll")}));
    EXPECT_EQ(q.state(), Dataset::State::Browse);

    events.clear();
    q.edit();
    EXPECT_EQ(q.state(), Dataset::State::Edit);
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Ana Maria"));
    // While the row is being edited, the value from before the change can still be read.
    EXPECT_EQ(q.fieldByName(QStringLiteral("Razão Social")).oldValue().toString(), QStringLiteral("Ana"));
    q.post();
    EXPECT_EQ(q.state(), Dataset::State::Browse);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Razão Social")).asString(), QStringLiteral("Ana Maria"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("beforeEdit"), QStringLiteral("afterEdit"),
                                   QStringLiteral("beforePost"), QStringLiteral("afterPost")}));

    events.clear();
    q.edit();
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Outra"));
    q.cancel();
    // Cancel goes back to the last posted value, Ana Maria, not to Ana as first read.
    EXPECT_EQ(q.fieldByName(QStringLiteral("Razão Social")).asString(), QStringLiteral("Ana Maria"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("beforeEdit"), QStringLiteral("afterEdit"),
                                   QStringLiteral("beforeCancel"), QStringLiteral("afterCancel")}));

    events.clear();
    q.next();
    q.insert(); // before the current row
    EXPECT_EQ(q.state(), Dataset::State::Insert);
    // Records count from 0. next() moved to row 1, and the new row takes that place and pushes
    // Bruno down to row 2.
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ativa")).asInteger(), 1);
    // A new row has nothing to go back to, so its old value is null even though onNewRecord has
    // set a default.
    EXPECT_TRUE(q.fieldByName(QStringLiteral("ativa")).oldValue().isNull());
    // The first two events belong to next(). The insert then wraps its own scroll: beforeInsert
    // comes before beforeScroll, and afterInsert before afterScroll.
    EXPECT_EQ(events, (QStringList{QStringLiteral("beforeScroll"), QStringLiteral("afterScroll"),
                                   QStringLiteral("beforeInsert"), QStringLiteral("beforeScroll"),
                                   QStringLiteral("onNewRecord"), QStringLiteral("afterInsert"),
                                   QStringLiteral("afterScroll")}));
    events.clear();
    // Cancelling an insert takes the row out again, so Bruno moves back up and becomes current.
    q.cancel();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Razão Social")).asString(), QStringLiteral("Bruno"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("beforeCancel"), QStringLiteral("afterCancel"),
                                   QStringLiteral("afterScroll")}));

    events.clear();
    q.append();
    // Three rows stand at 0 to 2, so the appended one is at 3.
    EXPECT_EQ(q.recNo(), 3);
    q.fieldByName(QStringLiteral("Número Entidade")).setValue(9);
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Davi"));
    q.first(); // a changed row is posted before moving
    EXPECT_EQ(q.state(), Dataset::State::Browse);
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_TRUE(events.contains(QStringLiteral("afterPost")));

    events.clear();
    q.deleteRecord();
    EXPECT_EQ(q.recordCount(), 3);
    // The row after the deleted one moves into its place and becomes current.
    EXPECT_EQ(q.fieldByName(QStringLiteral("Razão Social")).asString(), QStringLiteral("Bruno"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("beforeDelete"), QStringLiteral("beforeScroll"),
                                   QStringLiteral("afterDelete"), QStringLiteral("afterScroll")}));
}

TEST_P(DatasetTest, AbortInABeforeEventLeavesStateAndValuesAsTheyWere) {
    Dataset q;
    entities(q);
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Ana Paula"));
    // Only names longer than five characters are stopped: Ana Paula is refused, Ana P passes.
    q.beforePost = [](Dataset& d) {
        if (d.fieldByName(QStringLiteral("Razão Social")).asString().size() > 5)
            throw Abort();
    };
    EXPECT_THROW(q.post(), Abort);
    EXPECT_EQ(q.state(), Dataset::State::Edit);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Razão Social")).asString(), QStringLiteral("Ana Paula"));
    // The row is marked as modified only by a successful post, not by typing.
    EXPECT_FALSE(q.rowStatus(0) == Dataset::RowStatus::Modified);
    // Moving away tries to post too, and stays put when refused.
    EXPECT_THROW(q.next(), Abort);
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_EQ(q.state(), Dataset::State::Edit);
    // Still the same edit as above. Shortening the name is enough for the handler to let the post
    // through.
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Ana P"));
    q.post();
    EXPECT_EQ(q.rowStatus(0), Dataset::RowStatus::Modified);

    q.beforeDelete = [](Dataset&) {
        throw Error(QStringLiteral("não pode"));
    };
    EXPECT_THROW(q.deleteRecord(), Error);
    EXPECT_EQ(q.recordCount(), 3);
    // The refused delete must not lose the change posted before it.
    EXPECT_EQ(q.rowStatus(0), Dataset::RowStatus::Modified);

    q.beforeEdit = [](Dataset&) {
        throw Abort();
    };
    EXPECT_THROW(q.edit(), Abort);
    EXPECT_EQ(q.state(), Dataset::State::Browse);

    q.beforeInsert = [](Dataset&) {
        throw Abort();
    };
    EXPECT_THROW(q.append(), Abort);
    // The handler stops the append before a row is added, so no empty row is left behind.
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.state(), Dataset::State::Browse);
}

TEST_P(DatasetTest, CachedChangesAreWrittenInOrderByTheUpdateStatements) {
    Dataset q;
    entities(q);
    UpdateSql upd = entityUpdates();
    q.setUpdateObject(&upd);
    q.open();
    // Free id 3 and reuse it: the order of the changes matters.
    q.last();
    // Célia, the row with id 3, is only marked in the cache here; the table still has her.
    q.deleteRecord();
    q.first();
    q.edit();
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Ana Maria"));
    q.fieldByName(QStringLiteral("ativa")).setValue(0);
    q.post();
    q.append();
    // Takes the id just freed. The INSERT works only if the DELETE is sent first, so the changes
    // have to be written in the order they were made.
    q.fieldByName(QStringLiteral("Número Entidade")).setValue(3);
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Davi"));
    q.fieldByName(QStringLiteral("ativa")).setValue(1);
    q.post();
    // An inserted row deleted again never reaches the database.
    q.append();
    q.fieldByName(QStringLiteral("Número Entidade")).setValue(8);
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Efêmero"));
    q.post();
    q.deleteRecord();
    EXPECT_TRUE(q.updatesPending());
    // The table is as it was at the start: nothing has been sent yet.
    EXPECT_EQ(tableNames(),
              (QStringList{QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Célia")}));

    // The dataset does not open the transaction here; the caller puts one around applyUpdates() so
    // that all the changes are stored or none.
    ASSERT_TRUE(db().transaction());
    q.applyUpdates();
    ASSERT_TRUE(db().commit());
    // Comes after the database commit. It drops the record of the changes, which would be needed
    // to try again if the commit failed.
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(tableNames(),
              (QStringList{QStringLiteral("Ana Maria"), QStringLiteral("Bruno"), QStringLiteral("Davi")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ativa FROM zelta_ven.entidade WHERE id_entidade = 1")).toInt(),
              0);

    // After committing, the written rows are the base: a later change is keyed by the new values.
    q.locate(QStringLiteral("Número Entidade"), 3);
    q.edit();
    // The UPDATE looks for the old id. It finds Davi's row only if commitUpdates() made 3 the base
    // value of the inserted row.
    q.fieldByName(QStringLiteral("Número Entidade")).setValue(4);
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM zelta_ven.entidade WHERE id_entidade = 4")).toString(),
              QStringLiteral("Davi"));
}

TEST_P(DatasetTest, FailedApplyKeepsTheCacheSoASecondApplyAfterCorrectingSucceeds) {
    Dataset q;
    entities(q);
    UpdateSql upd = entityUpdates();
    q.setUpdateObject(&upd);
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Ana Maria"));
    q.post();
    q.append();
    // Id 2 is Bruno's. Ana's UPDATE goes out first and succeeds, then this INSERT fails.
    q.fieldByName(QStringLiteral("Número Entidade")).setValue(2); // duplicate key
    q.fieldByName(QStringLiteral("ativa")).setValue(1);
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Davi"));
    q.post();

    ASSERT_TRUE(db().transaction());
    EXPECT_THROW(q.applyUpdates(), DatabaseError);
    // Undoes Ana's UPDATE as well, so the cache must still hold both changes and not only the one
    // that failed.
    ASSERT_TRUE(db().rollback());
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(tableNames(),
              (QStringList{QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Célia")}));

    // The user corrects the new row's key and saves again.
    ASSERT_TRUE(q.locate(QStringLiteral("Razão Social"), QStringLiteral("Davi")));
    q.edit();
    q.fieldByName(QStringLiteral("Número Entidade")).setValue(4);
    q.post();
    // Editing a row that was never written keeps it an inserted one. As a modified row it would be
    // sent as an UPDATE and find nothing.
    EXPECT_EQ(q.rowStatus(q.recNo()), Dataset::RowStatus::Inserted);
    ASSERT_TRUE(db().transaction());
    q.applyUpdates();
    ASSERT_TRUE(db().commit());
    q.commitUpdates();
    // Ana's change is written by the second apply too, although it had already run once before the
    // rollback.
    EXPECT_EQ(tableNames(), (QStringList{QStringLiteral("Ana Maria"), QStringLiteral("Bruno"),
                                         QStringLiteral("Célia"), QStringLiteral("Davi")}));
}

TEST_P(DatasetTest, ChangeOfARowThatIsNoLongerThereFailsInsteadOfPassingSilently) {
    Dataset q;
    entities(q);
    UpdateSql upd = entityUpdates();
    q.setUpdateObject(&upd);
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Ana Maria"));
    q.post();
    // The row disappears from the table while its change waits in the cache.
    exec(QStringLiteral("DELETE FROM zelta_ven.entidade WHERE id_entidade = 1"));
    // The UPDATE is valid SQL but hits no row, and that has to count as a failure.
    EXPECT_THROW(q.applyUpdates(), DatabaseError);
    EXPECT_TRUE(q.updatesPending());

    // A statement that only calls a routine is not held to one row.
    UpdateSql routine(QStringLiteral("/*PRG# 1*/\nSELECT zelta_pkg_zelta_get_empresa() FROM dual WHERE "
                                     "CAST(:\"Razão Social\" AS VARCHAR(100)) IS NOT NULL"),
                      QString(), QString());
    // The pending change stays when the update object is replaced, so the next apply sends it
    // through the routine call instead.
    q.setUpdateObject(&routine);
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());
}

TEST_P(DatasetTest, CancelUpdatesBringsBackTheRowsAsRead) {
    Dataset q;
    entities(q);
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Ana Maria"));
    q.post();
    q.next();
    // The row after Ana, which is Bruno.
    q.deleteRecord();
    q.append();
    q.fieldByName(QStringLiteral("Número Entidade")).setValue(7);
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Davi"));
    q.post();
    q.first();
    q.edit();
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Ana Clara"));
    q.post(); // a second change of the same row
    EXPECT_EQ(names(q),
              (QStringList{QStringLiteral("Ana Clara"), QStringLiteral("Célia"), QStringLiteral("Davi")}));

    // One row back as read; the other changes stay.
    q.revertRecord();
    // Back to Ana as read, past both posted changes and not merely to Ana Maria, the one before.
    EXPECT_EQ(names(q),
              (QStringList{QStringLiteral("Ana"), QStringLiteral("Célia"), QStringLiteral("Davi")}));
    EXPECT_TRUE(q.updatesPending());

    // The deleted row returns to its old place and the appended one goes away.
    q.cancelUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(names(q),
              (QStringList{QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Célia")}));
    EXPECT_EQ(q.rowStatus(0), Dataset::RowStatus::Unmodified);
    EXPECT_EQ(q.recNo(), 0);
}

TEST_P(DatasetTest, CommentOnlyStatementsKeepRowsInTheCacheAndEmptyOnesRefuse) {
    // The filter criteria holder: columns from dual, no rows, nothing ever written.
    Dataset criteria;
    // The condition is never true, so the query gives the columns and no rows.
    criteria.sql() << QStringLiteral(
                          "SELECT CAST('  ' AS VARCHAR(2)) AS conector, CAST(' ' AS VARCHAR(30)) AS campo")
                   << QStringLiteral("FROM dual WHERE 1 = 0");
    UpdateSql comments(QStringLiteral("/* inserido para permitir alterar */"),
                       QStringLiteral("/* inserido para permitir inserir */"),
                       QStringLiteral("/* inserido para permitir excluir */"));
    // Statements holding nothing but a comment count as present, with nothing to run.
    criteria.setUpdateObject(&comments);
    criteria.open();
    EXPECT_EQ(criteria.recordCount(), 0);
    EXPECT_EQ(criteria.fieldNames(), (QStringList{QStringLiteral("conector"), QStringLiteral("campo")}));
    criteria.append();
    criteria.fieldByName(QStringLiteral("conector")).setValue(QStringLiteral("E"));
    criteria.fieldByName(QStringLiteral("campo")).setValue(QStringLiteral("Pecuarista"));
    criteria.post();
    // The INSERT is only a comment, so nothing is sent. The row still counts as written and stays
    // in the dataset.
    criteria.applyUpdates();
    criteria.commitUpdates();
    EXPECT_EQ(criteria.recordCount(), 1);
    EXPECT_EQ(criteria.fieldByName(QStringLiteral("campo")).asString(), QStringLiteral("Pecuarista"));

    Dataset q;
    entities(q);
    UpdateSql noDelete = entityUpdates();
    // An empty statement differs from a comment-only one: a pending delete then has no way to be
    // written, and applying it must fail.
    noDelete.deleteSql.clear();
    q.setUpdateObject(&noDelete);
    q.open();
    q.deleteRecord();
    EXPECT_THROW(q.applyUpdates(), Error);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zelta_ven.entidade")).toInt(), 3);
}

TEST_P(DatasetTest, WithoutCachedUpdatesPostAndDeleteWriteAtOnce) {
    Dataset q;
    entities(q);
    UpdateSql upd = entityUpdates();
    q.setUpdateObject(&upd);
    // Set before the dataset opens. From here post() and deleteRecord() run the update statements
    // themselves.
    q.setCachedUpdates(false);
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("Razão Social")).setValue(QStringLiteral("Ana Maria"));
    q.post();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(tableNames().first(), QStringLiteral("Ana Maria"));
    // A refused write leaves the row in edit with what was typed.
    q.next();
    q.edit();
    // Id 3 is Célia's, so the write breaks the key.
    q.fieldByName(QStringLiteral("Número Entidade")).setValue(3);
    EXPECT_THROW(q.post(), DatabaseError);
    EXPECT_EQ(q.state(), Dataset::State::Edit);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Número Entidade")).asInteger(), 3);
    // Ends the refused edit and brings id 2 back, so the delete below is aimed at Bruno's row.
    q.cancel();
    q.deleteRecord();
    EXPECT_EQ(tableNames(), (QStringList{QStringLiteral("Ana Maria"), QStringLiteral("Célia")}));
}

TEST_P(DatasetTest, NavigationLocateAndRefresh) {
    Dataset q;
    entities(q);
    q.open();
    QStringList seen;
    // eof() turns true only when next() finds no further row, so the loop still visits the last
    // one and stays on it.
    for (q.first(); !q.eof(); q.next())
        seen << q.fieldByName(QStringLiteral("Razão Social")).asString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Célia")}));
    EXPECT_EQ(q.recNo(), 2);
    q.last();
    // Going straight to the last row sets the end mark at once, unlike arriving there with next().
    EXPECT_TRUE(q.eof());
    q.prior();
    EXPECT_EQ(q.recNo(), 1);

    // Several fields are separated by semicolons, with their values in the same order. The first
    // option ignores case, so célia finds Célia.
    EXPECT_TRUE(q.locate(QStringLiteral("ATIVA;Razão Social"), {1, QStringLiteral("célia")}, {true, false}));
    EXPECT_EQ(q.recNo(), 2);
    // The second option accepts the beginning of the text, so Br finds Bruno.
    EXPECT_TRUE(q.locate(QStringLiteral("Razão Social"), QStringLiteral("Br"), {false, true}));
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_FALSE(q.locate(QStringLiteral("Número Entidade"), 99));
    // A search without a match leaves the current row where it was.
    EXPECT_EQ(q.recNo(), 1);

    // Refresh re-reads and stays on the same key.
    exec(QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES "
                        "(0, 0, 'Zero', 1)"));
    exec(QStringLiteral("UPDATE zelta_ven.entidade SET nome = 'Bruna' WHERE id_entidade = 2"));
    q.refresh();
    EXPECT_EQ(q.recordCount(), 4);
    // The new row with id 0 sorts first and moves id 2 from position 1 to 2. The dataset follows
    // the key, not the position.
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Razão Social")).asString(), QStringLiteral("Bruna"));
}

TEST_P(DatasetTest, ClosesWhenTheDataModuleClosesItsDatasets) {
    Dataset q;
    entities(q);
    bool closed = false;
    q.afterClose = [&](Dataset&) {
        closed = true;
    };
    q.open();
    // Left in edit, so the close has to work with a row still open.
    q.edit();
    // The test does not call close() itself; the data module's signal alone has to reach the
    // dataset.
    emit zelta::DataModule_Library->datasetsClosing();
    EXPECT_FALSE(q.active());
    EXPECT_TRUE(closed);
}

ZELTA_DB_TEST_SUITE(DatasetTest);
