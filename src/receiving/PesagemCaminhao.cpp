/*
 * Brings a truck's gross and tare weights into the weighing row. tomarPeso is the path of a weight
 * button: it checks the weight's date, gets the value and its hour from the file or the scale, and
 * hands both to gravarPeso, which puts the row into edit, writes them and recomputes the net. A
 * general weighing takes another path: the search gives its number, lerPesagemGeral reads it and
 * aplicarPesagemGeral copies it into the row.
 */
#include "PesagemCaminhao.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/Field.h"
#include "framework/Messages.h"
#include "framework/PesquisaGlobal5.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <cmath>

namespace zelta::pesagem_caminhao {

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
// Rounds to the nearest thousandth instead of truncating, so a value held slightly below its
// decimal form still gives the right integer.
qint64 milesimos(double kg) {
    return std::llround(kg * 1000.0);
}
} // namespace

QString campoPeso(PesoCaminhao peso) {
    return peso == PesoCaminhao::Bruto ? s("Peso Bruto") : s("Tara");
}
QString campoData(PesoCaminhao peso) {
    return peso == PesoCaminhao::Bruto ? s("Data Peso Bruto") : s("Data Tara");
}
QString campoHorario(PesoCaminhao peso) {
    return peso == PesoCaminhao::Bruto ? s("Horário Peso Bruto") : s("Horário Tara");
}
QString mensagemData(PesoCaminhao peso, const OpcoesPesagemCaminhao& opcoes) {
    return peso == PesoCaminhao::Bruto ? s("Preencha a data do Peso Bruto!") : opcoes.mensagemDataTara();
}
QString mensagemProblemaBalanca() {
    return s("Problemas com a balança! Verifique ou tente novamente!");
}

// For 0.3 and 0.1 this subtracts 100 from 300 and returns 0.2, where subtracting the doubles
// directly would give 0.19999999999999998.
double liquido(double bruto, double tara) {
    return static_cast<double>(milesimos(bruto) - milesimos(tara)) / 1000.0;
}

void calcularLiquido(Dataset& pesagem) {
    pesagem.fieldByName(s("Peso Líquido"))
        .setValue(liquido(pesagem.fieldByName(s("Peso Bruto")).asFloat(),
                          pesagem.fieldByName(s("Tara")).asFloat()));
}

// From "001015230X" the characters "015230" are taken, giving 15230. A line of three characters or
// fewer leaves an empty text, which is refused like any other non-number.
double pesoDaLinha(const QString& primeiraLinha) {
    const QString texto = primeiraLinha.mid(3, 6);
    bool ok = false;
    const double valor = texto.trimmed().toDouble(&ok);
    if (!ok || texto.trimmed() != texto)
        throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return valor;
}

// An empty file still opens, but its first line is empty, so it ends in the Error of pesoDaLinha
// and not in the warning.
std::optional<double> lerArquivoPeso(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.exists() || !arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        messages().warning(mensagemProblemaBalanca());
        return std::nullopt;
    }
    QTextStream in(&arquivo);
    const QString linha = in.readLine();
    const double peso = pesoDaLinha(linha); // throws before the file is touched
    arquivo.close();
    if (!arquivo.remove()) {
        // A weight whose file stays could be taken again as the other weight.
        messages().warning(mensagemProblemaBalanca());
        return std::nullopt;
    }
    return peso;
}

QDateTime horarioPeso(const QString& modeloBalanca, const QDateTime& dataTela,
                      const QDateTime& agoraServidor) {
    return modeloBalanca == QLatin1String("TOLEDO") ? dataTela : agoraServidor;
}

// A closed or empty dataset, or one already in edit, is left as it is.
void garantirEdicao(Dataset& pesagem) {
    if (pesagem.active() && !pesagem.editing() && !pesagem.isEmpty())
        pesagem.edit();
}

void gravarPeso(Dataset& pesagem, PesoCaminhao peso, double valor, const QDateTime& horario,
                const QString& balanceiro) {
    garantirEdicao(pesagem);
    pesagem.fieldByName(campoPeso(peso)).setValue(valor);
    // The hour is shown only; the stored hour is that of the date field.
    const QDate dia = pesagem.fieldByName(campoData(peso)).asDate();
    // The day comes from the weight's date field and the time from the reading: a date of the 10th
    // with a reading on the 11th at 00:05 gives the 10th at 00:05. The reading's own day serves
    // when the field holds no valid date.
    pesagem.fieldByName(campoHorario(peso))
        .setValue(QDateTime(dia.isValid() ? dia : horario.date(), horario.time()));
    // Must follow the write of the weight, because the net is computed from what the row holds.
    calcularLiquido(pesagem);
    pesagem.fieldByName(s("Balanceiro")).setValue(balanceiro);
}

QString sqlPesagensGerais(const OpcoesPesagemCaminhao& opcoes, bool sqlite) {
    // Only %1 is replaced by arg(); the "%.2f" has no digit after its percent sign and reaches
    // SQLite's printf intact. A weight of 15230.5 is shown as "15230,50".
    const QString peso = sqlite ? s("REPLACE(printf('%.2f', %1), '.', ',')")
                                : s("REPLACE(TO_CHAR(%1, 'FM9999990.00'), '.', ',')");
    QStringList sql{
        s("SELECT P.ID_PESAGEM \"Número\","),
        s("       P.PLACA \"Placa\","),
        s("       P.DATA_CRIACAO \"Data\","),
        s("       ") + peso.arg(s("P.PESO_BRUTO")) + s(" \"Peso Bruto\","),
        s("       ") + peso.arg(s("P.TARA")) + s(" \"Tara\","),
        s("       P.OBSERVACAO \"Observação\""),
        s("  FROM ZELTA_PEC.PESAGEM P"),
        s("  JOIN ZELTA_PEC.CATEGORIA_PESAGEM CA ON CA.ID_CATEGORIA_PESAGEM = P.ID_CATEGORIA_PESAGEM"),
        s(" WHERE CA.VISUALIZA_RECEBIMENTO = 1"),
    };
    if (!opcoes.incluiCancelados())
        sql << s("   AND COALESCE(P.CANCELADO, 0) = 0");
    sql << s("   AND P.DATA_CRIACAO >= :DATA_INICIAL");
    sql << s(" ORDER BY P.DATA_CRIACAO DESC, P.ID_PESAGEM DESC");
    return sql.join(QLatin1Char('\n'));
}

QVariantMap parametrosPesagensGerais(const QDate& dataLista) {
    // A list day of the 10th shows weighings from the 7th on; there is no upper bound.
    return {{s("DATA_INICIAL"), dataLista.addDays(-3)}};
}

QVariant pesquisarPesagensGerais(const OpcoesPesagemCaminhao& opcoes, const QDate& dataLista, bool sqlite) {
    return PesquisaGlobal5().Open(sqlPesagensGerais(opcoes, sqlite), 1, 1, 3, pgStyle::pgWordSearch,
                                  QString(), parametrosPesagensGerais(dataLista));
}

bool tomarPeso(Dataset& pesagem, PesoCaminhao peso, const OpcoesPesagemCaminhao& opcoes,
               const FontePeso& fonte, const std::function<void()>& focarData) {
    if (!pesagem.active())
        return false;
    // The date is checked before the weight is read, because lerArquivoPeso deletes the file: a
    // refusal after that point would lose the weight.
    if (pesagem.fieldByName(campoData(peso)).isNull()) {
        messages().show(Messages::Kind::Information, mensagemData(peso, opcoes), QString(),
                        Messages::Buttons::Ok, Messages::Answer::Ok);
        if (focarData)
            focarData();
        return false;
    }
    double valor = 0;
    QDateTime horario;
    // An empty path counts as no file, like Null, and the scale is used.
    if (!fonte.arquivo.isNull() && !fonte.arquivo.toString().isEmpty()) {
        const std::optional<double> lido = lerArquivoPeso(fonte.arquivo.toString());
        if (!lido)
            return false;
        valor = *lido;
        // A weight from a file gets the server's time whatever the scale model; the "TOLEDO" rule
        // applies to the scale branch alone.
        horario = DataHoraServidor();
    } else {
        valor = fonte.numero;
        horario = fonte.modeloBalanca == QLatin1String("TOLEDO") ? fonte.data : DataHoraServidor();
    }
    gravarPeso(pesagem, peso, valor, horario, UsuarioAtual());
    return true;
}

std::optional<PesagemGeral> lerPesagemGeral(const QVariant& idPesagem) {
    Query q;
    q.sql(s("SELECT PESO_BRUTO, DATA_PESO_BRUTO, TARA, DATA_TARA, PESO_LIQUIDO, PLACA, UF_PLACA "
            "FROM ZELTA_PEC.PESAGEM WHERE ID_PESAGEM = :ID_PESAGEM"))
        .bind(s("ID_PESAGEM"), idPesagem)
        .exec();
    if (!q.next())
        return std::nullopt;
    // The values are placed by position, so the order of the SELECT columns must match the order
    // of the members of PesagemGeral.
    return PesagemGeral{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6)};
}

void aplicarPesagemGeral(Dataset& pesagem, const PesagemGeral& geral) {
    garantirEdicao(pesagem);
    pesagem.fieldByName(s("Peso Bruto")).setValue(geral.pesoBruto);
    pesagem.fieldByName(s("Data Peso Bruto")).setValue(geral.dataPesoBruto);
    pesagem.fieldByName(s("Tara")).setValue(geral.tara);
    pesagem.fieldByName(s("Data Tara")).setValue(geral.dataTara);
    // The net is copied as stored in the general weighing, not recomputed from the two weights.
    // The plate and its UF are not written here, so a caller that wants them takes them from the
    // struct.
    pesagem.fieldByName(s("Peso Líquido")).setValue(geral.pesoLiquido);
}

} // namespace zelta::pesagem_caminhao
