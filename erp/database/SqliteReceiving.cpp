// The livestock packages on SQLite: distances of rural properties, the texts and lots of
// purchase orders, closing and reopening an order's receiving, the automatic items of a
// receiving and the accounting-inconsistency recorder.  Twins of postgres/20_receiving.sql.
#include "SqliteFunctions.h"

#include <sqlite3.h>

#include <cmath>
#include <string>

namespace erp::sqlite {
namespace {

// SQLite copies the text here, so the string may be a local of the calling body.
void resultText(sqlite3_context* ctx, const std::string& text) {
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// SQLite copies the message too, so a temporary will do. Bodies write `return fail(...)` to stop
// right after the error is set; a later result on the same context would replace it.
void fail(sqlite3_context* ctx, const std::string& message) {
    sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

// Ids travel as double; the cut to a whole number makes messages read "12" and not "12.000000".
std::string idText(double id) {
    return std::to_string(static_cast<long long>(std::trunc(id)));
}

// zelta_pec_distancia_propriedade_rural(propriedade, empresa, tipo), the package's
// distancia_propriedade_rural (the joined name would pass PostgreSQL's 63 characters): km from the property
// to the company's plant on dirt ('T') or paved
// ('A') road; 0 when not registered.
void distancia(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Statement stmt(
        sqlite3_context_db_handle(ctx),
        "SELECT distancia FROM zelta_pec.propriedade_rural_distancia WHERE id_propriedade_rural = ?1 "
        "AND codigo_empresa = ?2 AND tipo_estrada = upper(?3)");
    // The arguments are bound as they came. A null one equals nothing, so no row is found and the
    // answer is 0.
    stmt.bind(1, argv[0]).bind(2, argv[1]).bind(3, argv[2]);
    const auto value = stmt.numberValue();
    // Checked after numberValue(), since the step is where a query can still fail; otherwise an
    // error would read as distance 0.
    if (!stmt.ok())
        return fail(ctx, stmt.error());
    sqlite3_result_double(ctx, value.value_or(0));
}

// zelta_pec_pkg_ordem_compra_gado_descricao_situacao(situacao): the status text.
void descricaoSituacao(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const std::string code = textArg(argv[0]);
    static const struct {
        const char* code;
        const char* text;
    } texts[] = {
        {"AB", "Aberta"}, {"AP", "Aprovada"}, {"FE", "Fechada"}, {"RE", "Recebida"}, {"CA", "Cancelada"}};
    for (const auto& t : texts) {
        // The match is exact, so "ab" is not translated.
        if (code == t.code)
            return resultText(ctx, t.text);
    }
    // An unknown code is shown as it is, so a new status still displays something instead of
    // failing.
    resultText(ctx, code);
}

// zelta_pec_pkg_ordem_compra_gado_lotes(ordem): the slaughter sequences of the order's
// lots, "3" or "3, 4"; null when the order has no lot.
void lotes(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Lots sharing a sequence count once: 3, 3 and 4 give "3, 4". The cast prints whole numbers
    // without decimals and sorts them as numbers, 9 before 10. Over no rows group_concat gives
    // null, which is how an order without lots ends as null.
    Statement stmt(
        sqlite3_context_db_handle(ctx),
        "SELECT group_concat(s, ', ') FROM (SELECT DISTINCT CAST(sequencia AS INTEGER) s "
        "FROM zelta_pec.lote_abate WHERE id_ordem_compra_gado = ?1 AND sequencia IS NOT NULL ORDER BY 1)");
    stmt.bind(1, argv[0]);
    const auto value = stmt.textValue();
    if (!stmt.ok())
        return fail(ctx, stmt.error());
    if (value)
        resultText(ctx, *value);
    else
        sqlite3_result_null(ctx);
}

// Runs a count with the id as its single parameter. An error also returns 0 but turns *ok false,
// and *ok is never set back to true, so a caller can run several counts and test the flag once
// before trusting a zero.
double count(sqlite3* db, const char* sql, double id, bool* ok) {
    Statement stmt(db, sql);
    stmt.bind(1, id);
    const auto value = stmt.numberValue();
    *ok = *ok && stmt.ok();
    return value.value_or(0);
}

// zelta_pec_pkg_recebimento_gado_fechar_reabrir_recebimento_oc(ordem, operacao):
// 'F' closes the receiving of the order (every receiving gets the closing date and
// user, the order becomes received 'RE'); 'R' reopens it (the order goes back to
// approved 'AP' or closed 'FE' by the company's approval rule).  A closed settlement
// or a closed slaughter lot forbids reopening.
void fecharReabrir(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return fail(ctx, "Ordem de compra não informada!");
    const double ordem = sqlite3_value_double(argv[0]);
    std::string operacao = textArg(argv[1]);
    // Accepts "f" and "r" by shifting ASCII letters: 'f' is 102, less 32 is 70, 'F'. A null
    // operation becomes an empty text and is refused below.
    for (char& c : operacao)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (operacao != "F" && operacao != "R")
        return fail(ctx, "Operação inválida para o recebimento da ordem de compra: " + operacao +
                             ". Use F (fechar) ou R (reabrir).");
    const std::string id = idText(ordem);
    // The order row is locked before anything is counted (a write takes the database's
    // write lock): of two simultaneous closes the second cannot count a stale state.
    Statement lock(db, "UPDATE zelta_pec.ordem_compra_gado SET id_ordem_compra_gado = id_ordem_compra_gado "
                       "WHERE id_ordem_compra_gado = ?1");
    // The update writes the id over itself, so it changes no data. Matching no row is not an
    // error, which is why a missing order is found by the count that follows.
    lock.bind(1, ordem);
    if (!lock.exec())
        return fail(ctx, lock.error());
    bool ok = true;
    // Zero can mean no such order or a failed query, so `ok` picks the message.
    if (count(db, "SELECT count(*) FROM zelta_pec.ordem_compra_gado WHERE id_ordem_compra_gado = ?1", ordem,
              &ok) == 0)
        return ok ? fail(ctx, "Ordem de compra " + id + " não encontrada!") : fail(ctx, sqlite3_errmsg(db));
    const double recebimentos = count(
        db, "SELECT count(*) FROM zelta_pec.recebimento_gado WHERE id_ordem_compra_gado = ?1", ordem, &ok);
    const double fechados =
        count(db,
              "SELECT count(*) FROM zelta_pec.recebimento_gado WHERE id_ordem_compra_gado = ?1 "
              "AND data_fechamento IS NOT NULL",
              ordem, &ok);
    // Covers both counts above. Without it a failed count would look like an order with no
    // receivings, or with none closed.
    if (!ok)
        return fail(ctx, sqlite3_errmsg(db));
    const std::string usuario = sessionUser(db);
    // Taken once, so the receivings and the order carry the same closing time.
    const std::string agora = now();
    if (operacao == "F") {
        if (recebimentos == 0)
            return fail(ctx, "A ordem de compra " + id + " não possui recebimentos para fechar!");
        // Just a fully closed order is refused. With three receivings and one closed, 1 differs
        // from 3 and the close goes on for the other two.
        if (fechados == recebimentos)
            return fail(ctx, "O recebimento da ordem de compra " + id + " já está fechado!");
        // The condition on data_fechamento keeps the date and user of receivings that were closed
        // earlier.
        Statement receb(db,
                        "UPDATE zelta_pec.recebimento_gado SET data_fechamento = ?2, usuario_fechamento = ?3 "
                        "WHERE id_ordem_compra_gado = ?1 AND data_fechamento IS NULL");
        receb.bind(1, ordem).bind(2, agora).bind(3, usuario);
        Statement order(db, "UPDATE zelta_pec.ordem_compra_gado SET situacao = 'RE', data_fechamento = ?2, "
                            "usuario_fechamento = ?3 WHERE id_ordem_compra_gado = ?1");
        order.bind(1, ordem).bind(2, agora).bind(3, usuario);
        // The receivings go first; if they fail, the order is not marked as received.
        if (!receb.exec())
            return fail(ctx, receb.error());
        if (!order.exec())
            return fail(ctx, order.error());
        return sqlite3_result_null(ctx);
    }
    // One closed receiving is enough to allow reopening, so a partly closed order can be reopened
    // too.
    if (fechados == 0)
        return fail(ctx, "O recebimento da ordem de compra " + id + " não está fechado!");
    // A cancelled settlement does not block the reopening, even if it was closed.
    if (count(db,
              "SELECT count(*) FROM zelta_pec.acerto WHERE id_ordem_compra_gado = ?1 AND encerrado = 1 "
              "AND cancelado <> 1",
              ordem, &ok) > 0)
        return fail(ctx, "O acerto da ordem de compra " + id +
                             " está encerrado; o recebimento não pode ser reaberto!");
    if (count(db,
              "SELECT count(*) FROM zelta_pec.lote_abate WHERE id_ordem_compra_gado = ?1 "
              "AND data_fechamento IS NOT NULL",
              ordem, &ok) > 0)
        return fail(ctx, "A ordem de compra " + id +
                             " possui lote de abate fechado; o recebimento não pode ser reaberto!");
    // A failed count returns 0 and so passes both tests above as if nothing blocked the reopening;
    // this stops it before anything is written.
    if (!ok)
        return fail(ctx, sqlite3_errmsg(db));
    // Clears the date and user on all receivings of the order, whenever each was closed.
    Statement receb(db,
                    "UPDATE zelta_pec.recebimento_gado SET data_fechamento = NULL, usuario_fechamento = NULL "
                    "WHERE id_ordem_compra_gado = ?1");
    receb.bind(1, ordem);
    // max() makes the subquery give one row even when the company has no row in parametros. The
    // maximum is then null, the test against 1 is not true, and the order goes to 'FE'; with
    // aprovacao_ordem_compra at 1 it goes to 'AP'.
    Statement order(db,
                    "UPDATE zelta_pec.ordem_compra_gado SET situacao = (SELECT CASE WHEN "
                    "max(p.aprovacao_ordem_compra) = 1 THEN 'AP' ELSE 'FE' END FROM zelta_pec.parametros p "
                    "WHERE p.codigo_empresa = ordem_compra_gado.codigo_empresa), data_fechamento = NULL, "
                    "usuario_fechamento = NULL WHERE id_ordem_compra_gado = ?1");
    order.bind(1, ordem);
    if (!receb.exec())
        return fail(ctx, receb.error());
    if (!order.exec())
        return fail(ctx, order.error());
    sqlite3_result_null(ctx);
}

// zelta_pec_pkg_item_recebimento_gado_inserir_itens_automatico(ordem, recebimento):
// fills an empty receiving with the animals of the order still to arrive, by species
// (ordered minus already received on the order's other receivings).
void inserirItensAutomatico(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const double ordem = sqlite3_value_double(argv[0]);
    const double recebimento = sqlite3_value_double(argv[1]);
    // Stops a receiving from being filled with the animals of another order.
    Statement belongs(db, "SELECT count(*) FROM zelta_pec.recebimento_gado WHERE id_recebimento_gado = ?2 "
                          "AND id_ordem_compra_gado = ?1");
    belongs.bind(1, ordem).bind(2, recebimento);
    if (belongs.numberValue().value_or(0) == 0) {
        // The missing row and the failed query both arrive here as 0, so the error is looked at
        // first.
        if (!belongs.ok())
            return fail(ctx, belongs.error());
        return fail(ctx, "O recebimento " + idText(recebimento) + " não pertence à ordem de compra " +
                             idText(ordem) + "!");
    }
    Statement items(db,
                    "SELECT count(*) FROM zelta_pec.item_recebimento_gado WHERE id_recebimento_gado = ?1");
    items.bind(1, recebimento);
    // A receiving that has items is left as it is and the call still succeeds, so calling again
    // does not duplicate lines or overwrite typed ones.
    if (items.numberValue().value_or(0) > 0)
        return sqlite3_result_null(ctx);
    // For 30 ordered and 12 received the line gets 18; with 30 or more received the rest is not
    // above zero and the species is left out. The sum covers all receivings of the order, which
    // equals the other ones because this one was just found empty. The breed is filled when the
    // order's lines of the species name a single one, otherwise it stays null, since one line
    // cannot stand for several breeds.
    Statement insert(
        db, "INSERT INTO zelta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, "
            "id_especie_gado, id_raca, quantidade) "
            "SELECT nextval('zelta_pec.sq_item_recebimento_gado'), ?2, x.id_especie_gado, x.id_raca, "
            "x.quantidade FROM (SELECT io.id_especie_gado, CASE WHEN count(DISTINCT io.id_raca) = 1 THEN "
            "min(io.id_raca) END id_raca, sum(io.quantidade) - coalesce((SELECT sum(ir.quantidade) FROM "
            "zelta_pec.item_recebimento_gado ir JOIN zelta_pec.recebimento_gado r ON "
            "r.id_recebimento_gado = ir.id_recebimento_gado WHERE r.id_ordem_compra_gado = ?1 AND "
            "ir.id_especie_gado = io.id_especie_gado), 0) quantidade FROM "
            "zelta_pec.item_ordem_compra_gado io WHERE io.id_ordem_compra_gado = ?1 GROUP BY "
            "io.id_especie_gado) x WHERE x.quantidade > 0 ORDER BY x.id_especie_gado");
    insert.bind(1, ordem).bind(2, recebimento);
    if (!insert.exec())
        return fail(ctx, insert.error());
    sqlite3_result_null(ctx);
}

// zelta_pec_inserir_itens_nota_automatico(recebimento, nota), the package procedure
// zelta_pec.pkg_nota_fiscal_produtor.inserir_itens_nota_automatico (the joined name would
// pass PostgreSQL's 63 characters):
// fills an invoice without items with the animals received, by species: those of the
// receiving, or of every receiving of the invoice's order when no receiving is given
// (0 or null), valued at the order's price of the species.
void inserirItensNotaAutomatico(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The receiving is not converted here, unlike the invoice: it is bound further down as it
    // came, so that null can reach the query.
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const double nota = sqlite3_value_double(argv[1]);
    Statement exists(
        db, "SELECT count(*) FROM zelta_pec.nota_fiscal_produtor WHERE id_nota_fiscal_produtor = ?1");
    exists.bind(1, nota);
    if (exists.numberValue().value_or(0) == 0) {
        if (!exists.ok())
            return fail(ctx, exists.error());
        return fail(ctx, "Nota fiscal de produtor " + idText(nota) + " não encontrada!");
    }
    Statement items(
        db, "SELECT count(*) FROM zelta_pec.item_nota_fiscal_produtor WHERE id_nota_fiscal_produtor = ?1");
    items.bind(1, nota);
    // Items already on the invoice are kept, and the call ends without error.
    if (items.numberValue().value_or(0) > 0)
        return sqlite3_result_null(ctx);
    // The price is the plain average of the order's lines for the species, not weighted by
    // quantity: lines at 100 and 110 give 105, so 10 animals are worth 1050.00. A species without
    // a price on the order gets value 0. The three tax columns start at 0.
    Statement insert(
        db, "INSERT INTO zelta_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, "
            "id_nota_fiscal_produtor, id_especie_gado, quantidade, valor, base_calculo_icms, aliquota_icms, "
            "valor_icms) "
            "SELECT nextval('zelta_pec.sq_item_nota_fiscal_produtor'), ?2, x.id_especie_gado, x.quantidade, "
            "round(x.quantidade * coalesce((SELECT avg(io.valor_unitario) FROM "
            "zelta_pec.item_ordem_compra_gado io WHERE io.id_ordem_compra_gado = x.id_ordem_compra_gado AND "
            "io.id_especie_gado = x.id_especie_gado), 0), 2), 0, 0, 0 FROM (SELECT n.id_ordem_compra_gado, "
            "ir.id_especie_gado, sum(ir.quantidade) quantidade FROM zelta_pec.nota_fiscal_produtor n JOIN "
            "zelta_pec.recebimento_gado r ON r.id_ordem_compra_gado = n.id_ordem_compra_gado JOIN "
            "zelta_pec.item_recebimento_gado ir ON ir.id_recebimento_gado = r.id_recebimento_gado WHERE "
            "n.id_nota_fiscal_produtor = ?2 AND (coalesce(?1, 0) = 0 OR r.id_recebimento_gado = ?1) GROUP BY "
            "n.id_ordem_compra_gado, ir.id_especie_gado) x WHERE x.quantidade > 0 ORDER BY "
            "x.id_especie_gado");
    // With ?1 null or 0 the receiving filter is off and all receivings of the order are summed.
    // The join runs through the invoice's order, so a receiving of another order adds no items.
    insert.bind(1, argv[0]).bind(2, nota);
    if (!insert.exec())
        return fail(ctx, insert.error());
    sqlite3_result_null(ctx);
}

// zelta_fis_pkg_inconsistencia_contabil_grava_inconsistencia(): keeps the
// inconsistencies of the session user's running accounting check.
void gravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const std::string usuario = sessionUser(db);
    // Filtering by user in each statement keeps the checks of different users apart, although they
    // share the tables.
    Statement clear(db, "DELETE FROM zelta_fis.inconsistencia_contabilizacao WHERE usuario = ?1");
    clear.bind(1, usuario);
    // ?2 is one time for all copied rows. ORDER BY hands out the sequence numbers by date and
    // kind.
    Statement copy(
        db, "INSERT INTO zelta_fis.inconsistencia_contabilizacao (id_inconsistencia, usuario, "
            "codigo_empresa, data, chave, especie, documento, descricao_erro, data_gravacao) "
            "SELECT nextval('zelta_fis.sq_inconsistencia_contabilizacao'), usuario, codigo_empresa, data, "
            "chave, especie, documento, descricao_erro, ?2 FROM zelta_fis.inconsistencia_contabil_temp "
            "WHERE usuario = ?1 ORDER BY data, especie");
    copy.bind(1, usuario).bind(2, now());
    Statement done(db, "DELETE FROM zelta_fis.inconsistencia_contabil_temp WHERE usuario = ?1");
    done.bind(1, usuario);
    // The order matters: the user's old result goes first, then the working rows are copied, and
    // they are deleted last, because deleting them earlier would leave nothing to copy. A failure
    // ends the loop, so the working rows are not deleted when the copy failed.
    for (Statement* s : {&clear, &copy, &done}) {
        if (!s->exec())
            return fail(ctx, s->error());
    }
    sqlite3_result_null(ctx);
}

// zelta_fis_pkg_inconsistencia_contabil_zera_inconsistencia(): clears them.
void zeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    // Empties both the kept result and the working rows of the session user; leaving the latter
    // would let the next grava call bring them back.
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const std::string usuario = sessionUser(db);
    Statement kept(db, "DELETE FROM zelta_fis.inconsistencia_contabilizacao WHERE usuario = ?1");
    kept.bind(1, usuario);
    Statement work(db, "DELETE FROM zelta_fis.inconsistencia_contabil_temp WHERE usuario = ?1");
    work.bind(1, usuario);
    for (Statement* s : {&kept, &work}) {
        if (!s->exec())
            return fail(ctx, s->error());
    }
    sqlite3_result_null(ctx);
}

// The status text depends on nothing but its argument and is marked deterministic. The others read
// or write tables, so their answer may change between calls with equal arguments.
const Function functions[] = {
    {"zelta_pec_distancia_propriedade_rural", 3, distancia, false},
    {"zelta_pec_pkg_ordem_compra_gado_descricao_situacao", 1, descricaoSituacao, true},
    {"zelta_pec_pkg_ordem_compra_gado_lotes", 1, lotes, false},
    {"zelta_pec_pkg_recebimento_gado_fechar_reabrir_recebimento_oc", 2, fecharReabrir, false},
    {"zelta_pec_pkg_item_recebimento_gado_inserir_itens_automatico", 2, inserirItensAutomatico, false},
    {"zelta_pec_inserir_itens_nota_automatico", 2, inserirItensNotaAutomatico, false},
    {"zelta_fis_pkg_inconsistencia_contabil_grava_inconsistencia", 0, gravaInconsistencia, false},
    {"zelta_fis_pkg_inconsistencia_contabil_zera_inconsistencia", 0, zeraInconsistencia, false},
};

} // namespace

// The array overload of registerAll takes the size from the table itself, so a new entry needs no
// count to be kept in step.
int registerReceivingFunctions(sqlite3* db) {
    return registerAll(db, functions);
}

} // namespace erp::sqlite
