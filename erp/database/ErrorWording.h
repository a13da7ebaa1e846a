#pragma once
// The ERP's error wording (zelta.pkg_erro.mensagem_erro): turns a database engine's
// constraint error into a plain Portuguese sentence that names the table and column,
// and passes any other text through without the driver's own additions.  The SQLite
// function uses this; postgres/10_session.sql holds the same rules in PL/pgSQL.

#include <QString>

namespace erp {

QString mensagemErro(const QString& text);

} // namespace erp
