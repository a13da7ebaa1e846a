/*
 * Checks an access key in two stages. The first looks at the key alone: 44 characters, digits
 * only, and a last digit that matches the modulo 11 digit of the other 43; a failure there returns
 * at once. The second compares fixed positions of the key with the typed values and gathers every
 * difference into one message.
 */
#include "invoices/ChaveAcesso.h"

#include "scale/TextRoutines.h"

#include <QStringView>

namespace zelta {

namespace {

const QString quebra = QStringLiteral("\r\n");

// Only ASCII 0 to 9 pass; an empty text passes too, so the length has to be checked first.
bool somenteDigitos(QStringView s) {
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Characters `de`..`ate` (1-based, inclusive) of the key.
QStringView trecho(const QString& chave, int de, int ate) {
    // Positions 3 to 4 become mid(2, 2). The view points into `chave` and must not outlive it.
    return QStringView(chave).mid(de - 1, ate - de + 1);
}

// The key is all digits here, so every piece converts.
qint64 numero(const QString& chave, int de, int ate) {
    return trecho(chave, de, ate).toLongLong();
}

} // namespace

QString ValidaChaveAcesso(const QString& Chave, int CodigoUF, const QString& CnpjCpf,
                          const QDate& DataEmissao, int Modelo, int Serie, int Numero,
                          const QString& CnpjCpf2) {
    if (Chave.size() != 44)
        return QStringLiteral("Chave de Acesso deve possuir 44 dígitos") + quebra;

    // A key with anything but digits cannot carry a valid check digit.
    if (!somenteDigitos(Chave) || DigitoModulo11(trecho(Chave, 1, 43), 9, false) != trecho(Chave, 44, 44))
        return QStringLiteral("Chave de Acesso Inválida!") + quebra;

    if (CnpjCpf.isEmpty())
        return QString();

    QString linhas;
    const auto divergencia = [&linhas](const QString& texto) {
        linhas += QStringLiteral("   ") + texto + quebra;
    };

    if (numero(Chave, 1, 2) != CodigoUF)
        divergencia(QStringLiteral("Estado inválido"));
    // An invalid date leaves both texts empty, so month and year are both reported as different.
    const QString mes = DataEmissao.isValid() ? DataEmissao.toString(QStringLiteral("MM")) : QString();
    const QString ano = DataEmissao.isValid() ? DataEmissao.toString(QStringLiteral("yy")) : QString();
    if (trecho(Chave, 5, 6) != mes)
        divergencia(QStringLiteral("Mês Inválido"));
    if (trecho(Chave, 3, 4) != ano)
        divergencia(QStringLiteral("Ano Inválido"));
    // The key reserves 14 positions, so an 11-digit CPF gets three zeros in front.
    const QString documento =
        CnpjCpf.size() < 14 ? QString(14 - CnpjCpf.size(), QLatin1Char('0')) + CnpjCpf : CnpjCpf;
    const QStringView documentoChave = trecho(Chave, 7, 20);
    const qint64 serieChave = numero(Chave, 23, 25);
    // Series 890 to 899 are exempt from the issuer comparison; otherwise the key may carry either
    // document.
    if (documentoChave != documento && !CnpjCpf2.isEmpty() && documentoChave != CnpjCpf2 &&
        !(serieChave >= 890 && serieChave <= 899))
        divergencia(QStringLiteral("CNPJ/CPF inválido"));
    if (numero(Chave, 21, 22) != Modelo)
        divergencia(QStringLiteral("Modelo inválido"));
    if (serieChave != Serie)
        divergencia(QStringLiteral("Série inválida"));
    if (numero(Chave, 26, 34) != Numero)
        divergencia(QStringLiteral("Número inválido"));

    if (linhas.isEmpty())
        return QString();
    return QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: ") + quebra +
           linhas + QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!");
}

} // namespace zelta
