#include "ErpDatabase.h"

#include <QSqlQuery>

namespace erp {

void seedDemoData(QSqlDatabase& db) {
    exec(db, QStringLiteral("INSERT INTO zelta_fis.empresa (codigo_empresa, razao_social, nome_fantasia) "
                            "VALUES (1, 'Frigorífico Vale do Boi Ltda', 'Vale do Boi')"));
    exec(db, QStringLiteral("INSERT INTO zelta.config_zelta (lotes_abate_manual_reservados, "
                            "utiliza_ordem_recebimento) VALUES (0, 0)"));
}

} // namespace erp
