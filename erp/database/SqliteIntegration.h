#pragma once
// The ERP's integration routines on SQLite (twins in postgres/60_integration.sql):
// zelta_mat_pkg_integracao_log_inserir_log(...) and the sample outside-ERP resource
// procedure zelta_mat_pkg_integracao_protheus_recebimento_animais(id, operacao).

struct sqlite3;

namespace erp::sqlite {

/// Registers the integration routines on an ERP connection.  Returns an SQLite code.
int registerIntegrationFunctions(sqlite3* db);

} // namespace erp::sqlite
