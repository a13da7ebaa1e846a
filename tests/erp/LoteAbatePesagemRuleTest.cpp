// The pen allocations follow the lot weighings, the same on SQLite and PostgreSQL: each
// weighing counts its heads in the item's allocation for its pen (created when missing),
// a change moves them, a delete takes them away and drops an allocation left empty.
#include "DbTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <thread>

using zelta::test::DbTest;

namespace {

// An order (tracked animals) with one receiving of two items, and a slaughter lot.
const char* const kFixture[] = {
    "INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social, uf) VALUES (1, 'Frigorífico Um', 'MS')",
    "INSERT INTO zelta_pec.especie_gado (id_especie_gado, descricao, sexo) VALUES (1, 'Boi', 'M')",
    "INSERT INTO zelta_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (10, 10, 'José da Silva')",
    "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, "
    "data_compra, data_abate, situacao, id_entidade_proprietario, rastreado) "
    "VALUES (1000, 1, 1, '2026-03-01', '2026-03-10', 'FE', 10, 1)",
    "INSERT INTO zelta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, "
    "data_compra, data_abate, situacao, id_entidade_proprietario) "
    "VALUES (1001, 1, 1, '2026-03-01', '2026-03-10', 'FE', 10)",
    "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, data_emissao) "
    "VALUES (500, 1000, '2026-03-10')",
    "INSERT INTO zelta_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, data_emissao) "
    "VALUES (501, 1001, '2026-03-10')",
    "INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, "
    "id_especie_gado, quantidade) VALUES (900, 500, 1, 1)",
    "INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, "
    "id_especie_gado, quantidade) VALUES (901, 501, 1, 1)",
    "INSERT INTO zelta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia) "
    "VALUES (1, 1000, '2026-03-10', 4)",
};

// One row of lote_abate_curral as the tests see it. The -1 in rastreado marks a value that was not
// read, since 0 already means an untracked order.
struct Allocation {
    double vivos = 0, mortos = 0, rejeitados = 0, emergencia = 0;
    QString situacao;
    double rastreado = -1;
    // Compares the four head counts only, so an expected value from counts() can be held against a
    // row read from the database. Tests that care about situacao or rastreado check them
    // separately.
    bool operator==(const Allocation& o) const {
        return vivos == o.vivos && mortos == o.mortos && rejeitados == o.rejeitados &&
               emergencia == o.emergencia;
    }
};

Allocation counts(double v, double m, double r, double e) {
    Allocation a;
    a.vivos = v;
    a.mortos = m;
    a.rejeitados = r;
    a.emergencia = e;
    return a;
}

// GoogleTest finds this by argument-dependent lookup and prints the counts in a failed comparison,
// so it has to stay in the namespace of Allocation.
std::ostream& operator<<(std::ostream& os, const Allocation& a) {
    return os << "{V " << a.vivos << ", M " << a.mortos << ", R " << a.rejeitados << ", E " << a.emergencia
              << "}";
}

} // namespace

class LoteAbatePesagemRuleTest : public DbTest {
protected:
    // Each test starts from the same rows. Item 900 hangs on receiving 500 and order 1000, which
    // has rastreado 1; item 901 hangs on 501 and order 1001, where rastreado is left null.
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp() returns from that function only, so without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        // The array is in dependency order, with orders before receivings and receivings before
        // items. Its text has accented letters, hence fromUtf8().
        for (const char* statement : kFixture)
            exec(QString::fromUtf8(statement));
    }

    // Inserts one weighing without id_lote_abate_curral, because filling in that link is part of
    // the rule under test. The kind picks the column that takes the heads: V quantidade, M
    // quantidade_morto, R quantidade_rejeitado, E quantidade_emergencia.
    void weigh(int id, int item, int pen, int heads, const char* kind) {
        exec(QStringLiteral("INSERT INTO zelta_pec.lote_abate_pesagem (id_lote_abate_pesagem, "
                            "id_item_recebimento_gado, numero_curral, quantidade, peso, tara, manual, "
                            "tipo_pesagem) VALUES (%1, %2, %3, %4, 1000.5, 0, 0, '%5')")
                 .arg(id)
                 .arg(item)
                 .arg(pen)
                 .arg(heads)
                 .arg(QLatin1String(kind)));
    }

    int allocations(int item) {
        return scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.lote_abate_curral WHERE "
                                     "id_item_recebimento_gado = %1")
                          .arg(item))
            .toInt();
    }

    // The item's allocation for a pen (situacao empty when there is none).
    Allocation allocation(int item, int pen) {
        QSqlQuery q(db());
        const bool ok = q.exec(QStringLiteral("SELECT quantidade, quantidade_morto, quantidade_rejeitado, "
                                              "quantidade_emergencia, situacao, rastreado FROM "
                                              "zelta_pec.lote_abate_curral WHERE id_item_recebimento_gado = "
                                              "%1 AND numero_curral = %2")
                                   .arg(item)
                                   .arg(pen));
        // EXPECT records a failed query and carries on, since this function has to return a value;
        // the result then keeps its zero counts.
        EXPECT_TRUE(ok) << q.lastError().text().toStdString();
        Allocation a;
        if (q.next()) {
            a = counts(q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                       q.value(3).toDouble());
            a.situacao = q.value(4).toString();
            a.rastreado = q.value(5).toDouble();
            // Item and pen together identify an allocation, so a second row means that a weighing
            // created one where it should have counted in the first.
            EXPECT_FALSE(q.next()) << "two allocations for item " << item << " pen " << pen;
        }
        return a;
    }

    // The allocation a weighing is linked to, as the rule stored it.
    QVariant allocationOf(int weighing) {
        return scalar(QStringLiteral("SELECT id_lote_abate_curral FROM zelta_pec.lote_abate_pesagem WHERE "
                                     "id_lote_abate_pesagem = %1")
                          .arg(weighing));
    }

    // Returned as a QVariant so that a test can tell a missing allocation, which is null, from an
    // id.
    QVariant allocationId(int item, int pen) {
        return scalar(QStringLiteral("SELECT id_lote_abate_curral FROM zelta_pec.lote_abate_curral WHERE "
                                     "id_item_recebimento_gado = %1 AND numero_curral = %2")
                          .arg(item)
                          .arg(pen));
    }
};

TEST_P(LoteAbatePesagemRuleTest, EachKindCountsInItsColumnOfThePensAllocation) {
    struct Case {
        const char* kind;
        int heads;
        Allocation after; // of pen 7, cumulative
    };
    // The weighings run in this order against one database, so each row builds on the one before:
    // V 10 and then V 12 give 22, after which M, R and E leave the 22 alone and fill their own
    // columns.
    const Case cases[] = {
        {"V", 10, counts(10, 0, 0, 0)}, {"V", 12, counts(22, 0, 0, 0)}, {"M", 1, counts(22, 1, 0, 0)},
        {"R", 2, counts(22, 1, 2, 0)},  {"E", 3, counts(22, 1, 2, 3)},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        weigh(id, 900, 7, c.heads, c.kind);
        EXPECT_EQ(allocation(900, 7), c.after);
        // The weighing must also point to the row it was counted in, because later changes and
        // deletes have to find that row again.
        EXPECT_EQ(allocationOf(id).toDouble(), allocationId(900, 7).toDouble());
        ++id;
    }
    EXPECT_EQ(allocations(900), 1);
    const Allocation a = allocation(900, 7);
    // C is the state the rule gives an allocation it creates itself.
    EXPECT_EQ(a.situacao, QStringLiteral("C"));
    EXPECT_EQ(a.rastreado, 1.0); // the order's
}

TEST_P(LoteAbatePesagemRuleTest, TwoPensTwoAllocationsAndAnUntrackedOrderGivesZero) {
    weigh(1, 900, 7, 10, "V");
    weigh(2, 900, 8, 5, "V");
    // The same pen number under another item must make a row of its own, so item 900 keeps its 10
    // heads in pen 7.
    weigh(3, 901, 7, 4, "M");
    EXPECT_EQ(allocations(900), 2);
    EXPECT_EQ(allocation(900, 7), counts(10, 0, 0, 0));
    EXPECT_EQ(allocation(900, 8), counts(5, 0, 0, 0));
    EXPECT_EQ(allocation(901, 7), counts(0, 4, 0, 0));
    EXPECT_EQ(allocation(901, 7).rastreado, 0.0); // the order's rastreado is null
    EXPECT_NE(allocationOf(1).toDouble(), allocationOf(2).toDouble());
}

TEST_P(LoteAbatePesagemRuleTest, AnExistingAllocationOfThePenIsUsed) {
    // This allocation exists before any weighing, with 3 heads, a slaughter lot and values the
    // rule would not choose itself: state R, and rastreado 0 although the order has 1.
    exec(QStringLiteral(
        "INSERT INTO zelta_pec.lote_abate_curral (id_lote_abate_curral, id_item_recebimento_gado, "
        "id_lote_abate, numero_curral, quantidade, observacao, situacao, rastreado) "
        "VALUES (77, 900, 1, 7, 3, 'do dialogo', 'R', 0)"));
    weigh(1, 900, 7, 10, "V");
    EXPECT_EQ(allocations(900), 1);
    // The weighing takes over the existing id 77 instead of creating a row.
    EXPECT_EQ(allocationOf(1).toDouble(), 77.0);
    const Allocation a = allocation(900, 7);
    // The weighed heads are added to what was there: 3 + 10 = 13.
    EXPECT_EQ(a, counts(13, 0, 0, 0));
    // State C is for new allocations only; an existing one keeps its own.
    EXPECT_EQ(a.situacao, QStringLiteral("R"));
}

TEST_P(LoteAbatePesagemRuleTest, ChangesMoveTheHeads) {
    weigh(1, 900, 7, 10, "V");
    weigh(2, 900, 7, 2, "V");
    // Kept to show later that an update which clears the link ends up on this same row.
    const double pen7 = allocationId(900, 7).toDouble();

    exec(QStringLiteral(
        "UPDATE zelta_pec.lote_abate_pesagem SET quantidade = 12 WHERE id_lote_abate_pesagem = 1"));
    // Only the difference counts: weighing 1 goes from 10 to 12 and weighing 2 still has 2, so 14.
    // Adding the new value without taking off the old one would give 24.
    EXPECT_EQ(allocation(900, 7), counts(14, 0, 0, 0));

    exec(QStringLiteral(
        "UPDATE zelta_pec.lote_abate_pesagem SET tipo_pesagem = 'M' WHERE id_lote_abate_pesagem = 2"));
    // The 2 heads of weighing 2 leave the live column and enter the dead one: 14 - 2 = 12 and 0 +
    // 2 = 2.
    EXPECT_EQ(allocation(900, 7), counts(12, 2, 0, 0));

    // A writer that rewrites every column with the allocation it read (or none) keeps it.
    exec(QStringLiteral("UPDATE zelta_pec.lote_abate_pesagem SET id_lote_abate_curral = NULL, peso = 900 "
                        "WHERE id_lote_abate_pesagem = 2"));
    // Although the update wrote NULL, the link is back on the allocation of pen 7.
    EXPECT_EQ(allocationOf(2).toDouble(), pen7);
    // Neither heads, kind nor pen changed, so the counts must not move; counting the weighing
    // again would show 4 dead.
    EXPECT_EQ(allocation(900, 7), counts(12, 2, 0, 0));

    // Another pen: the heads go to that pen's allocation; pen 7 keeps weighing 1.
    exec(QStringLiteral(
        "UPDATE zelta_pec.lote_abate_pesagem SET numero_curral = 8 WHERE id_lote_abate_pesagem = 2"));
    EXPECT_EQ(allocation(900, 7), counts(12, 0, 0, 0));
    // The heads keep their kind on the way: the 2 dead ones arrive in the dead column of pen 8, in
    // an allocation created for them.
    EXPECT_EQ(allocation(900, 8), counts(0, 2, 0, 0));
    EXPECT_EQ(allocationOf(2).toDouble(), allocationId(900, 8).toDouble());

    // Moving the last weighing away drops the empty allocation.
    exec(QStringLiteral(
        "UPDATE zelta_pec.lote_abate_pesagem SET numero_curral = 7 WHERE id_lote_abate_pesagem = 2"));
    EXPECT_EQ(allocation(900, 7), counts(12, 2, 0, 0));
    EXPECT_TRUE(allocationId(900, 8).isNull());
    EXPECT_EQ(allocations(900), 1);
}

TEST_P(LoteAbatePesagemRuleTest, DeletesTakeTheHeadsAwayAndDropOnlyAFreeEmptyAllocation) {
    weigh(1, 900, 7, 10, "V");
    weigh(2, 900, 7, 12, "V");
    weigh(3, 900, 8, 4, "E");
    // Pen 8 goes on the slaughter lot.
    exec(QStringLiteral("UPDATE zelta_pec.lote_abate_curral SET id_lote_abate = 1 WHERE numero_curral = 8"));

    exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate_pesagem WHERE id_lote_abate_pesagem = 2"));
    // Weighing 2 takes its 12 heads away and leaves 22 - 12 = 10. The allocation stays, as
    // weighing 1 still uses it.
    EXPECT_EQ(allocation(900, 7), counts(10, 0, 0, 0));
    exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate_pesagem WHERE id_lote_abate_pesagem = 1"));
    EXPECT_TRUE(allocationId(900, 7).isNull()) << "an empty allocation without lot or weighing is dropped";

    exec(QStringLiteral("DELETE FROM zelta_pec.lote_abate_pesagem WHERE id_lote_abate_pesagem = 3"));
    EXPECT_FALSE(allocationId(900, 8).isNull()) << "an allocation on a slaughter lot stays";
    // The heads are still taken away, so the row that stays is empty.
    EXPECT_EQ(allocation(900, 8), counts(0, 0, 0, 0));
}

// Two workstations weigh into one item and pen at the same time: the second waits for
// the first (the item is locked), then counts in the row the first made.
TEST_P(LoteAbatePesagemRuleTest, TwoConnectionsWeighingIntoOneItemAndPenMakeOneRow) {
    if (!postgres())
        GTEST_SKIP() << "SQLite has one writer at a time";
    const QString insert = QStringLiteral(
        "INSERT INTO zelta_pec.lote_abate_pesagem (id_lote_abate_pesagem, id_item_recebimento_gado, "
        "numero_curral, quantidade, peso, tara, manual, tipo_pesagem) VALUES (%1, 900, 7, %2, 800, 0, 0, "
        "'V')");
    const erp::Location where = database().location();
    {
        // The first insert stays in an open transaction, so the locks it takes are held until the
        // commit further down.
        QSqlDatabase first = erp::open(QStringLiteral("lap_first"), where);
        ASSERT_TRUE(first.transaction());
        QSqlQuery a(first);
        ASSERT_TRUE(a.exec(insert.arg(1).arg(10))) << a.lastError().text().toStdString();

        // Written by the second thread and polled by this one, hence atomic. The plain string
        // failure needs no such care, as it is read only after join().
        std::atomic<bool> done{false};
        QString failure;
        // Qt allows a connection to be used only in the thread that created it, so the second one
        // is opened, used, closed and removed in here. The inner block ends the query and the
        // handle before removeDatabase().
        std::thread second([&] {
            {
                QSqlDatabase db2 = erp::open(QStringLiteral("lap_second"), where);
                QSqlQuery b(db2);
                if (!b.exec(insert.arg(2).arg(12)))
                    failure = b.lastError().text();
                db2.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("lap_second"));
            done = true;
        });
        // Wait until the second connection waits for the first's lock (or, without the
        // lock, has already finished: the counts below then show the fault).
        QSqlQuery waiting(db());
        bool blocked = false;
        // Polls about every 5 ms for up to 2000 rounds, roughly ten seconds plus the queries, so a
        // second insert that neither blocks nor ends cannot hang the test here.
        for (int i = 0; i < 2000 && !blocked && !done; ++i) {
            ASSERT_TRUE(waiting.exec(
                QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                               "AND wait_event_type = 'Lock'")));
            // Asked over the fixture's own connection, the third one, because the other two are
            // busy. It counts every session of this database that waits for a lock, which here can
            // only be the second insert.
            blocked = waiting.next() && waiting.value(0).toInt() > 0;
            if (!blocked)
                QThread::msleep(5);
        }
        // EXPECT and not ASSERT, so that the commit and the join below still run when this fails.
        EXPECT_TRUE(blocked) << "the second weighing did not wait for the first";
        // Must come before join(): the second insert waits for this transaction, and joining first
        // would leave both sides waiting.
        ASSERT_TRUE(first.commit());
        second.join();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        // The block around the first connection ends after this, so the query and the handle are
        // gone before removeDatabase() is called.
        first.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lap_first"));
    EXPECT_EQ(allocations(900), 1);
    // 10 + 12 = 22 in one row. Without the wait, both sessions could find no allocation and each
    // create one.
    EXPECT_EQ(allocation(900, 7), counts(22, 0, 0, 0));
}

ZELTA_DB_TEST_SUITE(LoteAbatePesagemRuleTest);

// The demo plant: on the line that weighs by lot, tomorrow's order has a received load
// whose item was weighed in groups; its allocations come from the rule, one pen on the
// slaughter lot.
class DemoLoteAbatePesagemTest : public DbTest {};

TEST_P(DemoLoteAbatePesagemTest, TheLotWeighingLineHasAWeighedLoadWithAPenOnTheLot) {
    // The demo data goes into the fixture's database here, without the hand-made rows of the suite
    // above, so the checks see seeded rows only.
    erp::seedDemoData(db());
    // A subquery that finds the item by its properties, since the seeded ids are not known here.
    // It is pasted after an equals sign and so has to match a single item; PostgreSQL raises an
    // error on more. SQLite's date('now') is in UTC, so localtime is needed to get the local
    // tomorrow.
    const QString item =
        QStringLiteral(
            "(SELECT ir.id_item_recebimento_gado FROM zelta_pec.item_recebimento_gado ir "
            "JOIN zelta_pec.recebimento_gado r ON r.id_recebimento_gado = ir.id_recebimento_gado "
            "JOIN zelta_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = r.id_ordem_compra_gado "
            "JOIN zelta_pcp.linha_producao lp ON lp.id_linha_producao = oc.id_linha_producao "
            "WHERE lp.pesagem_item_recebimento = 1 AND oc.data_abate = %1 "
            "AND EXISTS (SELECT 1 FROM zelta_pec.lote_abate_pesagem p WHERE p.id_item_recebimento_gado = "
            "ir.id_item_recebimento_gado))")
            .arg(postgres() ? QStringLiteral("CURRENT_DATE + 1")
                            : QStringLiteral("date('now', 'localtime', '+1 day')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM zelta_pec.lote_abate_pesagem WHERE "
                                    "id_item_recebimento_gado = %1")
                         .arg(item))
                  .toInt(),
              3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT quantidade FROM zelta_pec.item_recebimento_gado WHERE "
                                    "id_item_recebimento_gado = %1")
                         .arg(item))
                  .toInt(),
              23);
    // Read as a single value: of this item's allocations, the one with a slaughter lot holds 10
    // live heads.
    EXPECT_EQ(scalar(QStringLiteral("SELECT quantidade FROM zelta_pec.lote_abate_curral WHERE "
                                    "id_item_recebimento_gado = %1 AND id_lote_abate IS NOT NULL")
                         .arg(item))
                  .toInt(),
              10);
    // The dead animal is counted in pen 22, in quantidade_morto and not among the live heads.
    EXPECT_EQ(scalar(QStringLiteral("SELECT quantidade_morto FROM zelta_pec.lote_abate_curral WHERE "
                                    "id_item_recebimento_gado = %1 AND numero_curral = 22")
                         .arg(item))
                  .toInt(),
              1);
}

ZELTA_DB_TEST_SUITE(DemoLoteAbatePesagemTest);
