#include "scale/Pesagem.h"

#include "framework/FieldFormat.h"

#include <cmath>
#include <limits>

namespace zelta {

QString SomenteNumeros(QStringView texto) {
    QString resultado;
    resultado.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            resultado += c;
    return resultado;
}

QString ExtrairUltimoPacote(QStringView inicio, QStringView fim, QStringView texto) {
    // Walks the buffer once: `resto` is where the copy S of the buffer starts now.
    qsizetype resto = 0;
    qsizetype de = -1;
    qsizetype ate = -1;
    qsizetype i = -2; // cached position of the start text at or after `resto` (-2: not searched)
    while (resto < texto.size()) {
        if (i == -2 || (i >= 0 && i < resto))
            i = inicio.isEmpty() ? -1 : texto.indexOf(inicio, resto);
        const qsizetype j = fim.isEmpty() ? -1 : texto.indexOf(fim, resto);
        if (i < 0 || j < 0)
            break;
        if (j >= i) {
            de = i;
            ate = j;
        }
        resto = j + 1;
    }
    if (de < 0)
        return QString();
    return texto.mid(de, ate - de + 1).toString();
}

namespace {

// A character given by its code, as a text of one character (empty when no character
// has that code); kept on the stack.
class Caracter {
public:
    explicit Caracter(qint64 codigo)
        : valido_(codigo >= 0 && codigo <= 0xFFFF), c_(char16_t(valido_ ? codigo : 0)) {}
    QStringView texto() const { return valido_ ? QStringView(&c_, 1) : QStringView(); }

private:
    bool valido_;
    char16_t c_;
};

int somarUm(int contador) {
    return contador == std::numeric_limits<int>::max() ? contador : contador + 1;
}

// Drops the oldest unparsed text beyond the limit, keeping it from the last start
// character when that fits.
void limitarStringLida(QString& stringLida, QStringView inicio) {
    if (stringLida.size() <= TamanhoMaximoStringLida)
        return;
    qsizetype corte = stringLida.size() - TamanhoMaximoStringLida;
    if (!inicio.isEmpty()) {
        const qsizetype ultimo = QStringView(stringLida).lastIndexOf(inicio);
        if (ultimo >= corte)
            corte = ultimo;
    }
    stringLida.remove(0, corte);
}

} // namespace

void LerPesagem(TPesagem& pesagem, const TParametrizacaoPeriferico& parametro, const QString& texto,
                const FormatoNumerico& formato) {
    pesagem.EstabilizadoModulo = false;
    pesagem.EstabilizadoSistema = false;
    pesagem.LeuString = false;

    const bool toledo = parametro.Balanca == u"TOLEDO";
    const bool lider = parametro.Balanca == u"LIDER";
    if (!toledo && !lider)
        return; // no route for this model: no weight, nothing changes

    if (parametro.ArmazenaBuffer)
        pesagem.StringLida += texto;
    else
        pesagem.StringLida = texto;

    const Caracter inicioC(parametro.CaracterInicio);
    const Caracter fimC(parametro.CaracterFim);
    const QStringView inicio = inicioC.texto();
    const QStringView fim = fimC.texto();
    const QString ultimoPacote = lider ? ExtrairUltimoPacote(inicio, fim, pesagem.StringLida) : QString();
    const QStringView t = lider ? QStringView(ultimoPacote) : QStringView(pesagem.StringLida);

    // 1-based positions, 0 when absent.
    const qint64 i = inicio.isEmpty() ? 0 : t.indexOf(inicio) + 1;
    const qint64 f = fim.isEmpty() ? 0 : t.indexOf(fim) + 1;
    if (i >= f) {
        // No complete frame: keep the text for the next call.
        limitarStringLida(pesagem.StringLida, inicio);
        return;
    }

    const QStringView campo =
        CopiarTrecho(t, i + parametro.PosicoesInicioPeso, parametro.TamanhoString).trimmed();
    const QString digitos = SomenteNumeros(campo);
    double peso = 0;
    if (!digitos.isEmpty()) {
        const std::optional<double> numero = TextoParaNumero(digitos, QLatin1Char('.'));
        const double divisor = std::pow(10.0, double(parametro.NumeroDecimais));
        if (numero && std::isfinite(divisor) && divisor != 0 && std::isfinite(*numero / divisor)) {
            peso = *numero / divisor;
            pesagem.LeuString = true;
        }
    }

    const double anterior = pesagem.Peso;
    const double variacao = parametro.VariacaoVerificacaoPeso;
    if (anterior - variacao <= peso && peso <= anterior + variacao && peso > 0)
        pesagem.LeiturasIdenticas = somarUm(pesagem.LeiturasIdenticas);
    else
        pesagem.LeiturasIdenticas = 0;
    pesagem.EstabilizadoSistema = pesagem.LeiturasIdenticas >= parametro.QuantidadeVerificacaoPeso;

    // The mark is looked for in the text received now, at the offset from the start
    // character found in the parsed frame.
    const qint64 posicaoEstab = i + parametro.PosicoesInicioEstab;
    pesagem.EstabilizadoModulo = parametro.CaracterEstab.size() == 1 && posicaoEstab >= 1 &&
                                 posicaoEstab <= texto.size() &&
                                 texto[qsizetype(posicaoEstab - 1)] == parametro.CaracterEstab.front();

    pesagem.Peso = peso;
    if (std::isfinite(peso))
        pesagem.PesoTela =
            formatFloat(parametro.MascaraStringPeso, peso, formato.separadorDecimal, formato.separadorMilhar);
    pesagem.StringLida.clear();
}

void LerPesagem(TPesagem& pesagem, const TParametrizacaoPeriferico& parametro, const QString& texto) {
    LerPesagem(pesagem, parametro, texto, FormatoNumerico{});
}

} // namespace zelta
