#pragma once
// Check of an NF-e access key against itself (length, check digit) and against what was
// typed on the producer invoice.  Reads nothing from the database.

#include <QDate>
#include <QString>

namespace zelta {

/// The complete message to show, or an empty text when the key is accepted.  An empty
/// cnpjCpf skips every comparison after the check digit; an empty cnpjCpf2 skips the
/// comparison of the issuer document.
QString ValidaChaveAcesso(const QString& Chave, int CodigoUF, const QString& CnpjCpf,
                          const QDate& DataEmissao, int Modelo, int Serie, int Numero,
                          const QString& CnpjCpf2);

} // namespace zelta
