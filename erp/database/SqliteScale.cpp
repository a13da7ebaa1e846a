/*
 * Gives a connection a two-argument SQL function that writes one scale item's port. Registration
 * ties the SQL name to the callback, which runs its UPDATE on the connection that called it.
 */
#include "SqliteScale.h"

#include <sqlite3.h>

namespace erp::sqlite {

namespace {

// zelta_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(p_id_parametro_balanca_item,
// p_porta): the serial port where the station's scale item was found.
void setarPortaSerialBalanca(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "UPDATE zelta_pcp.parametro_balanca_item SET porta = ?2 "
                                "WHERE id_parametro_balanca_item = ?1",
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_value(stmt, 1, argv[0]);
        sqlite3_bind_value(stmt, 2, argv[1]);
        rc = sqlite3_step(stmt);
    }
    // An UPDATE without rows to return ends in SQLITE_DONE, also when no row has that id; a failed
    // prepare lands in the error branch.
    if (rc == SQLITE_DONE)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    // Finalized after sqlite3_errmsg is read; harmless on a null statement.
    sqlite3_finalize(stmt);
}

} // namespace

int registerScaleFunctions(sqlite3* db) {
    return sqlite3_create_function_v2(db, "zelta_pcp_pkg_parametro_balanca_item_setar_porta_serial_balanca",
                                      2, SQLITE_UTF8, nullptr, setarPortaSerialBalanca, nullptr, nullptr,
                                      nullptr);
}

} // namespace erp::sqlite
