// Saving a new receiving of a purchase order with every save-time check passing (a supplier
// different from the order's, a blocked-then-released property, carrier, driver and a
// registered truck with its stamp) and the truck weighing entered inside it, on a plant with
// 200,000 purchase orders and their receivings and weighings, against the bare inserts of the
// same two rows in one transaction.
//
//   build/bench/receiving_save_bench                       embedded database (SQLite)
//   ZELTA_TEST_PG="host=... dbname=postgres user=..." ...  also on PostgreSQL
//
// Goal: the save under 15 ms on SQLite and within 3x of the bare inserts on both engines.
#include "BenchDatabase.h"
#include "ErpDatabase.h"

#include "core/DataModule.h"
#include "framework/Dataset.h"
#include "framework/DetailGrid5.h"
#include "receiving/U_RecebimentoGado.h"
#include "receiving/U_RecebimentoGadoDetalhe.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Orders, weighings and receivings all use the ids 1 to this number, so one i identifies an order
// together with its weighing and its receiving.
constexpr int orderCount = 200000;
// Orders whose ids differ by a multiple of 1,460 share a slaughter date: 100, 1560, 3020 and so
// on.
constexpr int days = 4 * 365;
// Has to match the date literal in generate's SQL, or `slaughter` would no longer be the day of
// order 100.
const QDate firstDay(2023, 1, 2);
const QDate slaughter = firstDay.addDays(100);
constexpr int benchOrder = 100; // i % days == 100: slaughtered on `slaughter`

using bench::run;

// One company and line; 2,000 farmers with a property each; orders of the farmers over four
// years, each with a weighing and a receiving; carriers, drivers and trucks.
void generate(QSqlDatabase& db, bool postgres) {
    // An SQL expression over i, not a value; it is spliced into the order and receiving
    // statements. Order 1560 gives day 1560 % 1460 = 100.
    const QString day = postgres ? QStringLiteral("DATE '2023-01-02' + (i % %1)").arg(days)
                                 : QStringLiteral("date('2023-01-02', '+' || (i % %1) || ' days')").arg(days);
    // Takes the row count as an argument because the tables below differ in size. The result ends
    // in a space, ready for the SELECT.
    const auto numbers = [](int n) {
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
            .arg(n);
    };
    // A failing statement ends the process inside run, so no rollback path is needed here.
    db.transaction();
    // The rows that later statements refer to by id 1: company, line, city and fleet type. The
    // literals hold accented text, hence fromUtf8 below.
    for (const char* sql : {
             "INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico')",
             "INSERT INTO zelta_pec.parametros (codigo_empresa, aprovacao_ordem_compra, pesagem_recebimento, "
             "informar_veiculo_ponto1) VALUES (1, 0, 0, 1)",
             "INSERT INTO zelta_pec.parametro_ordem_compra_gado (codigo_empresa, "
             "exibicao_assessor_recebimento) "
             "VALUES (1, 'R')",
             "INSERT INTO zelta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao) VALUES (1, "
             "1, "
             "'Bovinos')",
             "INSERT INTO zelta_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (1, 1, 'Campo Grande', "
             "'MS')",
             "INSERT INTO zelta_fin.cep (cep, codigo_cidade) VALUES ('79000000', 1)",
             "INSERT INTO zelta_fro.tipo_frota (codigo_tipo, descricao) VALUES (1, 'Boiadeiro')",
         })
        run(db, QString::fromUtf8(sql));
    // Entities 1..2000 farmers, 3001..3100 carriers, 4001..4500 drivers.
    run(db, QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) ") +
                numbers(2000) + QStringLiteral("SELECT i, i, 'Pecuarista ' || i FROM n"));
    // The offsets 3000 and 4000 keep carriers and drivers clear of the farmers' ids in the shared
    // entity table.
    run(db, QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) ") +
                numbers(100) + QStringLiteral("SELECT 3000 + i, 3000 + i, 'Transportadora ' || i FROM n"));
    run(db, QStringLiteral("INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) ") +
                numbers(500) + QStringLiteral("SELECT 4000 + i, 4000 + i, 'Motorista ' || i FROM n"));
    // Property i belongs to farmer i, so one number can stand for both in the orders and
    // receivings.
    run(db, QStringLiteral(
                "INSERT INTO zelta_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, "
                "cep) ") +
                numbers(2000) + QStringLiteral("SELECT i, i, 'Fazenda ' || i, '79000000' FROM n"));
    run(db, QStringLiteral(
                "INSERT INTO zelta_pec.propriedade_rural_distancia (id_propriedade_rural, codigo_empresa, "
                "tipo_estrada, distancia) ") +
                numbers(2000) + QStringLiteral("SELECT i, 1, 'A', 50 + i % 300 FROM n"));
    // The first history entry blocks the even properties ('B') and releases the odd ones ('D').
    // Property 8, which the timed save uses, is therefore one that was blocked.
    run(db,
        QStringLiteral("INSERT INTO zelta_pec.historico_bloqueio_propriedade (id_historico_bloqueio, "
                       "id_propriedade_rural, data, tipo, motivo) ") +
            numbers(2000) +
            QStringLiteral("SELECT i, i, '2023-01-01 08:00:00', CASE WHEN i % 2 = 0 THEN 'B' ELSE 'D' END, "
                           "'Histórico' FROM n"));
    // A later release for every property, under the ids 2001 to 4000, so the latest entry is 'D'
    // throughout and the save's property check has a history to read.
    run(db, QStringLiteral("INSERT INTO zelta_pec.historico_bloqueio_propriedade (id_historico_bloqueio, "
                           "id_propriedade_rural, data, tipo, motivo) ") +
                numbers(2000) +
                QStringLiteral("SELECT 2000 + i, i, '2023-02-01 08:00:00', 'D', 'Liberada' FROM n"));
    run(db, QStringLiteral("INSERT INTO zelta_ven.transportadora (sequencial_transportadora, id_entidade, "
                           "razao_social) ") +
                numbers(100) + QStringLiteral("SELECT i, 3000 + i, 'Transportadora ' || i FROM n"));
    // Employee i is entity 4000 + i: driver 7 in the benchmarks is entity 4007, 'Motorista 7'.
    run(db, QStringLiteral("INSERT INTO zelta_rh.funcionario (codigo_funcionario, id_entidade, nome) ") +
                numbers(500) + QStringLiteral("SELECT i, 4000 + i, 'Motorista ' || i FROM n"));
    // Truck 100 gets the plate 'AAA 1100' and the stamp 'CR-100'; both benchmarks enter that
    // plate.
    run(db, QStringLiteral("INSERT INTO zelta_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, "
                           "codigo_tipo, carimbo_recepcao) ") +
                numbers(5000) + QStringLiteral("SELECT i, 'AAA ' || (1000 + i), 'MS', 1, 'CR-' || i FROM n"));
    // Owner and property are both 1 + i % 2000: order 100 belongs to farmer 101 and order 3020 to
    // farmer 1021. The carriers cycle through 1 to 100.
    run(db, QStringLiteral("INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                           "id_linha_producao, data_compra, data_abate, situacao, id_entidade_proprietario, "
                           "id_propriedade_rural, sequencial_transportadora) ") +
                numbers(orderCount) +
                QStringLiteral("SELECT i, 1, 1, %1, %1, 'FE', 1 + i % 2000, 1 + i % 2000, 1 + i % 100 FROM n")
                    .arg(day));
    // The weighing takes its order's id, so the receiving below can name it without a lookup.
    run(db, QStringLiteral(
                "INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, id_ordem_compra_gado, placa_caminhao, "
                "uf_placa, peso_bruto, tara, peso_liquido) ") +
                numbers(orderCount) +
                QStringLiteral("SELECT i, i, 'AAA ' || (1000 + i % 5000), 'MS', 18000, 8000, "
                               "10000 FROM n"));
    // Order id, weighing id and receiving id are all i, and owner and property repeat the order's
    // own expression.
    run(db,
        QStringLiteral("INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                       "data_emissao, id_propriedade_rural, id_entidade_proprietario, id_pesagem_gado) ") +
            numbers(orderCount) +
            QStringLiteral("SELECT i, i, %1, 1 + i % 2000, 1 + i % 2000, i FROM n").arg(day));
    db.commit();
    // The sequences continue after the generated rows.
    for (const char* sequence : {"zelta_pec.sq_recebimento_gado", "zelta_pec.sq_pesagem_gado"}) {
        // The rows above were written with explicit ids, which does not advance a sequence.
        // PostgreSQL has real sequences; on SQLite they are rows of a table. Starting at 1,000,000
        // also leaves room below the ids that BareInserts counts from 2,000,000.
        if (postgres)
            run(db, QStringLiteral("SELECT setval('%1', 1000000)").arg(QLatin1String(sequence)));
        else
            run(db, QStringLiteral("UPDATE main.erp_sequence SET value = 1000000 WHERE name = '%1'")
                        .arg(QLatin1String(sequence)));
    }
    // Gives the planner statistics on the new tables before anything is timed.
    run(db, QStringLiteral("ANALYZE"));
}

// Member order matters: the connection is destroyed first, then the folder with its files.
struct Plant {
    QTemporaryDir folder;
    QSqlDatabase db;
};

// One plant per engine, built on first use and shared by both benchmarks. What a benchmark commits
// stays in it, so later runs work on slightly larger tables. The database name differs from the
// list benchmark's, so neither drops the other's plant.
Plant* plant(bool postgres) {
    static Plant* plants[2] = {nullptr, nullptr};
    Plant*& p = plants[postgres ? 1 : 0];
    if (p)
        return p;
    p = new Plant;
    p->db = bench::freshDatabase(postgres, p->folder.path(), QStringLiteral("zelta_bench_save"));
    generate(p->db, postgres);
    return p;
}

// Callers must ask this before plant(), which connects to the server. On true the run is already
// marked as skipped and the benchmark just returns.
bool skipped(benchmark::State& state, bool postgres) {
    if (postgres && qEnvironmentVariableIsEmpty("ZELTA_TEST_PG")) {
        state.SkipWithError("ZELTA_TEST_PG is not set");
        return true;
    }
    return false;
}

// File-wide and not reset, because the library can call BareInserts repeatedly on the same plant
// and an id must not come back. The first one used is 2,000,001; a double holds whole numbers of
// this size exactly.
double nextId = 2000000;

// The weighing and the receiving written directly, in one transaction.
void BareInserts(benchmark::State& state, bool postgres) {
    if (skipped(state, postgres))
        return;
    Plant* p = plant(postgres);
    QSqlQuery pesagem(p->db);
    // Three values are left open, in this order: id, order, arrival. The rest is constant, so the
    // loop binds little more than what has to differ.
    pesagem.prepare(QStringLiteral("INSERT INTO zelta_pec.pesagem_gado (id_pesagem_gado, "
                                   "id_ordem_compra_gado, peso_bruto, peso_liquido, tara, "
                                   "balanceiro, placa_caminhao, uf_placa, km_rodado, motorista, "
                                   "data_chegada, observacao) VALUES (?, ?, 0, 0, "
                                   "0, 'BENCH', 'AAA 1100', 'MS', 150, 'Motorista 7', ?, 'Carga')"));
    QSqlQuery recebimento(p->db);
    // Open values in order: id, issue date, order, weighing id, loading time, arrival. The
    // addBindValue calls below must keep this sequence, as nothing ties them to column names.
    recebimento.prepare(QStringLiteral(
        "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, conferente, data_emissao, "
        "id_ordem_compra_gado, "
        "id_propriedade_rural, id_entidade_proprietario, observacao, id_pesagem_gado, meio_transporte, "
        "pecuarista_principal, sequencial_transportadora, data_embarque, motorista, km_recebimento, "
        "km_negociado, "
        "data_chegada, placa_caminhao, uf_placa, codigo_motorista, equipamento_codigo) VALUES (?, 'BENCH', "
        "?, ?, 7, "
        "7, 'Carga', ?, 'CA', 1, 1, ?, 'Motorista 7', 150, 0, ?, 'AAA 1100', 'MS', 7, 100)"));
    // SQLite gets ISO text, the form of the generated dates; PostgreSQL gets typed values.
    const QVariant date = postgres ? QVariant(slaughter) : QVariant(slaughter.toString(Qt::ISODate));
    const QVariant moment =
        postgres ? QVariant(QDateTime(slaughter, QTime(6, 0)))
                 : QVariant(QStringLiteral("%1 06:00:00").arg(slaughter.toString(Qt::ISODate)));
    for (auto _ : state) {
        // The same number serves as weighing id and receiving id, which links the two rows.
        const double id = ++nextId;
        p->db.transaction();
        // Positional binding starts over after an exec, so the prepared queries can be filled
        // again in every iteration.
        pesagem.addBindValue(id);
        pesagem.addBindValue(benchOrder);
        pesagem.addBindValue(moment);
        recebimento.addBindValue(id);
        recebimento.addBindValue(date);
        recebimento.addBindValue(benchOrder);
        recebimento.addBindValue(id);
        recebimento.addBindValue(moment);
        recebimento.addBindValue(moment);
        // The weighing goes first because the receiving refers to it. If it fails, the receiving
        // is not attempted.
        if (!pesagem.exec() || !recebimento.exec()) {
            // The error texts are read before the rollback, which could change what the connection
            // reports.
            state.SkipWithError(qPrintable(pesagem.lastError().text() + recebimento.lastError().text()));
            p->db.rollback();
            return;
        }
        // Inside the timed part on purpose: making the rows durable belongs to the cost of a save.
        p->db.commit();
    }
}

// The receiving entry's save: the defaults and the typed values first (not timed), then
// TF_DetailGrid5::Grava with every check of the receiving and its weighing.
void ReceivingSave(benchmark::State& state, bool postgres) {
    if (skipped(state, postgres))
        return;
    Plant* p = plant(postgres);
    // The module has to exist before the datasets and forms below, and they are destroyed at the
    // end of the inner block, before it is deleted.
    zelta::DataModule_Library = new zelta::TDataModule_Library;
    zelta::DataModule_Library->adopt(p->db);
    {
        zelta::Dataset ordens;
        ordens.setSqlLines(zelta::TF_RecebimentoGado::mainTableSql());
        // The fields are defined before the dataset opens. Their names contain accents, so they
        // are decoded as UTF-8.
        for (const char* name : {"Distância Terra", "Distância Asfalto", "Distância Total"}) {
            zelta::FieldDef def;
            def.name = QString::fromUtf8(name);
            def.kind = zelta::FieldKind::Float;
            ordens.defineField(def);
        }
        ordens.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), 1.0);
        ordens.setParam(QStringLiteral("DATA_ABATE"), slaughter);
        ordens.open();
        // Puts the cursor on order 100, from which the loop moves on. A miss means the generated
        // dates and `slaughter` no longer agree, or the list does not return the order.
        if (!ordens.locate(QStringLiteral("Número Ordem Compra"), double(benchOrder))) {
            state.SkipWithError("order not listed");
            return;
        }
        // Declared after `ordens`, to which it keeps a pointer, so it is destroyed first.
        zelta::TF_RecebimentoGadoDetalhe detalhe;
        detalhe.MainTable = &ordens;
        // References to datasets reached through `detalhe`; they are used while it is alive.
        zelta::Dataset& r = *detalhe.Q_Recebimento;
        zelta::Dataset& w = *detalhe.Q_Pesagem;
        // Opened once before the loop, for the single company of the plant.
        detalhe.Q_Parametro->setParam(QStringLiteral("codigo_empresa"), 1);
        detalhe.Q_Parametro->open();
        zelta::TF_DetailGrid5 entrada;
        // Grava works on the receiving dataset through this pointer, so the record appended to `r`
        // in the loop is the one it saves.
        entrada.MainTable = &r;
        const auto set = [&r](const char* field, const QVariant& value) {
            r.fieldByName(QString::fromUtf8(field)).setValue(value);
        };
        for (auto _ : state) {
            // The clerk moves on to the next order of the day, as the entry reopens the
            // receivings when it closes.
            state.PauseTiming();
            // Moves on before saving, so the first save is for the order after number 100. At the
            // end of the day's 137 orders it wraps round to the first, which keeps the new
            // receivings spread out.
            ordens.next();
            if (ordens.eof())
                ordens.first();
            const double ordem = ordens.fieldByName(QStringLiteral("Número Ordem Compra")).asFloat();
            // Reopened for the new order before a record is appended, so `r` holds that order's
            // receivings.
            r.close();
            r.setParam(QStringLiteral("ID_ORDEM_COMPRA"), ordem);
            r.open();
            r.append();
            w.close();
            w.setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), ordem);
            // Read from the receiving just appended, which is why `r` must be opened and appended
            // before `w`.
            w.setParam(QStringLiteral("ID_PESAGEM_GADO"),
                       r.fieldByName(QStringLiteral("Código Pesagem Gado")).value());
            w.open();
            // Both new records exist before the typed values go in. Farmer and property 8 differ
            // from the order's own: the day's ids 100, 1560, 3020 are multiples of 20, so the
            // owner 1 + i % 2000 ends in 1 and cannot be 8. Carrier 1, truck plate 'AAA 1100' and
            // driver 7 exist in the generated plant.
            w.append();
            set("PECUARISTA_PRINCIPAL", 1);
            set("Código Pecuarista", 8);
            set("Código Propriedade Rural", 8);
            set("ID_ENTIDADE_PROPRIETARIO", 8);
            set("Razão Social", QStringLiteral("Transportadora 1"));
            set("Placa", QStringLiteral("AAA 1100"));
            set("UF Placa", QStringLiteral("MS"));
            set("CODIGO_MOTORISTA", 7);
            set("Motorista", QStringLiteral("Motorista 7"));
            set("Observação", QStringLiteral("Carga"));
            set("Data Embarque", QDateTime(slaughter.addDays(-1), QTime(20, 0)));
            set("Chegada", QDateTime(slaughter, QTime(6, 0)));
            // From here the save alone is timed.
            state.ResumeTiming();
            entrada.Grava();
        }
        state.counters["orders"] = ordens.recordCount();
    }
    // Clearing the pointer after the delete keeps a stale module from being used by the next
    // benchmark.
    delete zelta::DataModule_Library;
    zelta::DataModule_Library = nullptr;
}

// Registration order is run order, so the bare inserts build an engine's plant, before their timed
// loop begins.
BENCHMARK_CAPTURE(BareInserts, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReceivingSave, SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareInserts, PostgreSQL, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReceivingSave, PostgreSQL, true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // QApplication picks its platform plugin on construction, so this has to be set first; an
    // existing setting is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
