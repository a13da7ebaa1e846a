// The access-key and CPF checks on arbitrary text.
#include "FuzzSupport.h"

#include "core/Errors.h"
#include "invoices/ChaveAcesso.h"
#include "receiving/Cpf.h"
#include "scale/TextRoutines.h"

using namespace zelta;

// Feeds arbitrary text and numbers to the access-key, CPF and modulo 11 routines. For the key it
// checks the form of the returned message; the other two only have to return, or in the last case
// throw Error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider dados(data, size);
    const bool utf8 = dados.ConsumeBool();
    const std::string bruto = dados.ConsumeRandomLengthString(64);
    const QString chave = utf8 ? QString::fromUtf8(bruto.data(), qsizetype(bruto.size()))
                               : QString::fromLatin1(bruto.data(), qsizetype(bruto.size()));
    const int uf = dados.ConsumeIntegral<int>();
    const QString documento = fuzz::texto(dados, 20);
    // Covers the null date as well as valid ones.
    const QDate emissao =
        dados.ConsumeBool() ? QDate() : QDate::fromJulianDay(dados.ConsumeIntegralInRange(0, 5000000));
    const int modelo = dados.ConsumeIntegral<int>();
    const int serie = dados.ConsumeIntegral<int>();
    const int numero = dados.ConsumeIntegral<int>();
    const QString documento2 = fuzz::texto(dados, 20);

    const QString mensagem =
        ValidaChaveAcesso(chave, uf, documento, emissao, modelo, serie, numero, documento2);
    // Length is counted after decoding, and a wrong one must give this message alone, whatever the
    // other arguments are.
    if (chave.size() != 44)
        fuzz::exigir(mensagem == QStringLiteral("Chave de Acesso deve possuir 44 dígitos\r\n"),
                     "length message");
    // An empty message is also a legal result.
    fuzz::exigir(mensagem.isEmpty() || mensagem.endsWith(QStringLiteral("\r\n")) ||
                     mensagem.endsWith(QStringLiteral("Tente Novamente!")),
                 "message ends as written");

    CpfValido(fuzz::texto(dados, 32));
    // Error is an accepted answer to odd arguments; any other exception ends the run.
    try {
        DigitoModulo11(chave, dados.ConsumeIntegralInRange(-2, 12), dados.ConsumeBool());
    } catch (const Error&) {
    }
    return 0;
}
