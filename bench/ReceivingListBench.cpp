// Opening the receiving list (orders and both totals) for one line and date on a plant
// with 200,000 purchase orders and their items and receivings over four years, against
// the bare orders query run directly on the engine.
//
//   build/bench/receiving_list_bench                       embedded database (SQLite)
//   ZELTA_TEST_PG="host=... dbname=postgres user=..." ...  also on PostgreSQL
//
// Goal: the whole list under 50 ms on SQLite and within 1.5x of the bare statements.  Two
// baselines: the bare orders query alone, and the three bare statements the list runs
// (orders and both totals); the list against the second is the module's own overhead.
#include "BenchDatabase.h"
#include "ErpDatabase.h"

#include "core/DataModule.h"
#include "framework/Dataset.h"
#include "receiving/U_RecebimentoGado.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cstdio>

namespace {

// Order ids run from 1 to this number. With 1,460 slaughter dates, a date gets 136 or 137 orders,
// half of them on each line.
constexpr int orderCount = 200000;
constexpr int days = 4 * 365;
// Has to be the same day as the literal in generate's SQL: an order falls on this day plus i %
// days, and Plant::date is counted from here.
const QDate firstDay(2023, 1, 2);

using bench::run;

// Orders on two lines of one company, one date in four years each; two items each (males
// and females); every third order has a receiving with two received items.
void generate(QSqlDatabase& db, bool postgres) {
    // Order 1560 gives 1560 % 1460 = 100, so it falls 100 days after the first. PostgreSQL adds an
    // integer to a date; SQLite needs a text modifier and returns ISO text.
    const QString day = postgres ? QStringLiteral("DATE '2023-01-02' + (i % %1)").arg(days)
                                 : QStringLiteral("date('2023-01-02', '+' || (i % %1) || ' days')").arg(days);
    // Goes between an INSERT's column list and its SELECT, so the engine produces the rows itself.
    // The trailing space separates it from the SELECT appended to it.
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
            .arg(orderCount);
    db.transaction();
    run(db, QStringLiteral(
                "INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico')"));
    run(db, QStringLiteral(
                "INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra) VALUES (1, 0)"));
    run(db, QStringLiteral("INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
                           "exibicao_assessor_recebimento) VALUES (1, 'R')"));
    // The ids 1 and 2 are the two results of the orders' expression 1 + (i / days) % 2.
    for (int line : {1, 2})
        run(db, QStringLiteral(
                    "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao) "
                    "VALUES (%1, 1, 'Linha %1')")
                    .arg(line));
    run(db,
        QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'Boi', 'M')"));
    run(db,
        QStringLiteral(
            "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (2, 'Vaca', 'F')"));
    run(db, QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (1, "
                           "1, 'Pecuarista')"));
    run(db, QStringLiteral("INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                           "id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario, "
                           "id_entidade_acessor, valor_total) ") +
                numbers +
                QStringLiteral("SELECT i, 1, 1 + (i / %1) % 2, %2, %2, CASE (i / %1 / 2) % 4 WHEN 0 THEN "
                               "'AB' WHEN 1 THEN 'FE' "
                               "WHEN 2 THEN 'RE' ELSE 'AP' END, 1, 1, i * 10.5 FROM n")
                    .arg(days)
                    .arg(day));
    // Item ids are 2i for species 1 and 2i + 1 for species 2, so the two passes cannot collide:
    // order 5 has items 10 and 11.
    for (int species : {1, 2})
        run(db,
            QStringLiteral("INSERT INTO zelta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, "
                           "id_ordem_compra_gado, id_especie_gado, quantidade) ") +
                numbers +
                QStringLiteral("SELECT i * 2 + %1, i, %2, 10 + i % 7 FROM n").arg(species - 1).arg(species));
    // A receiving takes its order's id, which lets the item statement below repeat the same i % 3
    // filter to find its parents.
    run(db,
        QStringLiteral("INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                       "data_emissao) ") +
            numbers + QStringLiteral("SELECT i, i, %1 FROM n WHERE i % 3 = 0").arg(day));
    // Received quantities are 5 to 9 against 10 to 16 ordered, so a received order still has
    // animals to come.
    for (int species : {1, 2})
        run(db, QStringLiteral("INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, "
                               "id_recebimento_gado, id_especie_gado, quantidade) ") +
                    numbers +
                    QStringLiteral("SELECT i * 2 + %1, i, %2, 5 + i % 5 FROM n WHERE i % 3 = 0")
                        .arg(species - 1)
                        .arg(species));
    db.commit();
    // The planner needs statistics on the freshly filled tables; without them the timings could
    // reflect a poor plan.
    run(db, QStringLiteral("ANALYZE"));
}

// The folder is declared before the connection, so it is destroyed after it; the SQLite files have
// to outlive the handle.
struct Plant {
    QTemporaryDir folder;
    QSqlDatabase db;
    QDate date = firstDay.addDays(100);
};

// Builds an engine's plant on first use and hands out the same one afterwards, since the library
// may call a benchmark function several times. The static array keeps the pointer; callers must
// not delete it.
Plant* plant(bool postgres) {
    static Plant* plants[2] = {nullptr, nullptr};
    // A reference to the slot, so that assigning p below also fills the cache.
    Plant*& p = plants[postgres ? 1 : 0];
    if (p)
        return p;
    p = new Plant;
    p->db = bench::freshDatabase(postgres, p->folder.path(), QStringLiteral("zelta_bench"));
    generate(p->db, postgres);
    return p;
}

// Statements as the engine runs them, without the module around them.
void BareStatements(benchmark::State& state, bool postgres, const std::vector<QStringList>& statements) {
    // Has to come before plant(), which would otherwise try to reach a server without a location.
    if (postgres && qEnvironmentVariableIsEmpty("ZELTA_TEST_PG")) {
        state.SkipWithError("ZELTA_TEST_PG is not set");
        return;
    }
    Plant* p = plant(postgres);
    std::vector<std::unique_ptr<QSqlQuery>> queries;
    for (const QStringList& sql : statements) {
        auto query = std::make_unique<QSqlQuery>(p->db);
        // Set before the query runs, so the driver need not keep rows already passed.
        query->setForwardOnly(true);
        // Prepared outside the timed loop: an iteration pays for binding, executing and fetching.
        query->prepare(sql.join(QLatin1Char('\n')));
        queries.push_back(std::move(query));
    }
    int rows = 0;
    for (auto _ : state) {
        for (auto& query : queries) {
            query->bindValue(QStringLiteral(":ID_LINHA_PRODUCAO"), 1.0);
            // SQLite holds the dates as ISO text, so the comparison value is bound in that form.
            query->bindValue(QStringLiteral(":DATA_ABATE"),
                             postgres ? QVariant(p->date) : QVariant(p->date.toString(Qt::ISODate)));
            query->exec();
            const int columns = query->record().count();
            int read = 0;
            while (query->next()) {
                // Reading every column makes the driver deliver the values, as a list showing them
                // would need.
                for (int c = 0; c < columns; ++c)
                    benchmark::DoNotOptimize(query->value(c));
                ++read;
            }
            // The orders statement comes first in both lists; counting its rows alone keeps the
            // counter comparable with the module's recordCount.
            if (query == queries.front())
                rows = read;
        }
    }
    state.counters["rows"] = rows;
}

void BareOrdersQuery(benchmark::State& state, bool postgres) {
    BareStatements(state, postgres, {zelta::TF_RecebimentoGado::mainTableSql()});
}

void BareListStatements(benchmark::State& state, bool postgres) {
    BareStatements(state, postgres,
                   {zelta::TF_RecebimentoGado::mainTableSql(), zelta::TF_RecebimentoGado::totalAReceberSql(),
                    zelta::TF_RecebimentoGado::totalRecebidasSql()});
}

// What the list does on every search: the orders and both totals, through the module.
void ReceivingListOpen(benchmark::State& state, bool postgres) {
    if (postgres && qEnvironmentVariableIsEmpty("ZELTA_TEST_PG")) {
        state.SkipWithError("ZELTA_TEST_PG is not set");
        return;
    }
    Plant* p = plant(postgres);
    // Set up before the datasets are created. The inner block then destroys them before the module
    // is deleted.
    zelta::DataModule_Library = new zelta::TDataModule_Library;
    zelta::DataModule_Library->adopt(p->db);
    {
        zelta::Dataset orders, aReceber, recebidas;
        orders.setSqlLines(zelta::TF_RecebimentoGado::mainTableSql());
        aReceber.setSqlLines(zelta::TF_RecebimentoGado::totalAReceberSql());
        recebidas.setSqlLines(zelta::TF_RecebimentoGado::totalRecebidasSql());
        // Parameters are set once; the timed loop reopens with the same values.
        for (zelta::Dataset* d : {&orders, &aReceber, &recebidas}) {
            d->setCachedUpdates(false);
            d->setParam(QStringLiteral("ID_LINHA_PRODUCAO"), 1.0);
            d->setParam(QStringLiteral("DATA_ABATE"), p->date);
        }
        for (auto _ : state) {
            for (zelta::Dataset* d : {&orders, &aReceber, &recebidas}) {
                // Closing first makes the following open run the statement again.
                d->close();
                d->open();
            }
        }
        state.counters["rows"] = orders.recordCount();
    }
    delete zelta::DataModule_Library;
    zelta::DataModule_Library = nullptr;
}

// The names become "BareOrdersQuery/SQLite" and so on. RatioReporter looks times up by exactly
// these strings, so a rename has to be made there too.
BENCHMARK_CAPTURE(BareOrdersQuery, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareListStatements, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReceivingListOpen, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareOrdersQuery, PostgreSQL, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareListStatements, PostgreSQL, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReceivingListOpen, PostgreSQL, true)->Unit(benchmark::kMillisecond);

// The console report, then the list's time against both baselines, per engine.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Failed or skipped runs are left out, so an engine without a server has no times. A later run
    // of the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* engine : {"SQLite", "PostgreSQL"}) {
            // Gives 0 for a benchmark that did not run, for example because a filter excluded it.
            const auto time = [&](const char* name) {
                const auto found = times_.find(std::string(name) + "/" + engine);
                return found == times_.end() ? 0.0 : found->second;
            };
            const double list = time("ReceivingListOpen");
            const double one = time("BareOrdersQuery");
            const double three = time("BareListStatements");
            // Needs all three times, which also rules out a division by zero. With 12 ms for the
            // list, 10 for the orders and 11 for the three statements it prints 1.20x and 1.09x.
            if (list > 0 && one > 0 && three > 0)
                std::printf("%s: list / bare orders query = %.2fx, list / three bare statements = %.2fx\n",
                            engine, list / one, list / three);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, which chooses the platform plugin. It lets
    // the benchmark run without a display; a value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
