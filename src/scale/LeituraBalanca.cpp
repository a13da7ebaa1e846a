/*
 * Turns one text from the scale into what a weighing screen shows, and holds the helpers that cut
 * and queue those texts. ProcessarLeituraBalanca sends the text to the model route, which works on
 * pesagem_, or to the generic reader balanca_; both objects live as long as this one, so they
 * persist from reading to reading. The number format is shared by the display and the generic
 * reader.
 */
#include "scale/LeituraBalanca.h"

#include "framework/FieldFormat.h"

#include <algorithm>

namespace zelta {

LeituraBalanca::LeituraBalanca(TelaPesagem tela) : tela_(tela) {
    balanca_.setSeparadorDecimal(formato_.separadorDecimal);
}

// The reader gets its own copy of the decimal separator, so both must change together or parsing
// and display would disagree.
void LeituraBalanca::setFormatoNumerico(const FormatoNumerico& formato) {
    formato_ = formato;
    balanca_.setSeparadorDecimal(formato.separadorDecimal);
}

bool LeituraBalanca::ConfigurarBalanca(const TParametrizacaoPeriferico& parametro) {
    // The qualified name reaches the free function; unqualified, the member itself would be found.
    return zelta::ConfigurarBalanca(balanca_, parametro);
}

int LeituraBalanca::TempoEspera(const TParametrizacaoPeriferico& parametro) {
    return std::max(0, int(parametro.TempoEspera));
}

LeituraPeso LeituraBalanca::ProcessarLeituraBalanca(const TParametrizacaoPeriferico& parametro,
                                                    const QString& texto) {
    // The match is exact, so a blank routine takes the model route; the loader stores "G" for a
    // station without one.
    if (parametro.TipoRotinaBalanca != u"G")
        return LerPesoPorModelo(parametro, texto);
    return LerPesoGenerico(parametro, texto);
}

LeituraPeso LeituraBalanca::LerPesoPorModelo(const TParametrizacaoPeriferico& parametro,
                                             const QString& texto) {
    LerPesagem(pesagem_, parametro, texto, formato_);
    LeituraPeso leitura;
    if (!pesagem_.LeuString)
        return leitura; // nothing on the screen changes
    leitura.exibir = true;
    leitura.peso = pesagem_.Peso;
    leitura.texto = pesagem_.PesoTela;
    // The switch picks which of the two stability results counts: 1 takes EstabilizadoModulo, any
    // other value EstabilizadoSistema.
    leitura.estavel = parametro.UtilizaEstabilizacaoBalancao == 1 ? pesagem_.EstabilizadoModulo
                                                                  : pesagem_.EstabilizadoSistema;
    return leitura;
}

LeituraPeso LeituraBalanca::LerPesoGenerico(const TParametrizacaoPeriferico& parametro,
                                            const QString& texto) {
    balanca_.processarString(texto);
    LeituraPeso leitura;
    leitura.exibir = true;
    leitura.peso = balanca_.Peso();
    leitura.estavel = balanca_.PesoEstavel();
    if (tela_ == TelaPesagem::Caminhao) {
        leitura.texto = FormatarNumero(leitura.peso, 10, balanca_.CasasDecimaisPeso(), formato_);
    } else {
        // A mask the value cannot be shown with leaves the previous text (empty here).
        leitura.texto = formatFloat(parametro.MascaraStringPeso, leitura.peso, formato_.separadorDecimal,
                                    formato_.separadorMilhar);
    }
    return leitura;
}

QString DelimitadorQuadro(qint64 codigo) {
    // Code 2 gives the single character U+0002. Zero, negatives and codes such as 70000, which do
    // not fit one UTF-16 unit, give an empty text, meaning no delimiter.
    if (codigo <= 0 || codigo > 0xFFFF)
        return QString();
    return QString(QChar(char16_t(codigo)));
}

void ConfigurarFrameSplitter(FrameSplitter& splitter, const TParametrizacaoPeriferico& parametro,
                             qsizetype limite) {
    splitter.setStartString(DelimitadorQuadro(parametro.CaracterInicio));
    splitter.setStopString(DelimitadorQuadro(parametro.CaracterFim));
    splitter.setIncludeStrings(true);
    splitter.setMaxBufferSize(limite);
    // Text received under the previous delimiters must not become part of a new frame.
    splitter.clear();
}

FilaLeiturasBalanca::FilaLeiturasBalanca(qsizetype limiteCaracteres)
    : limite_(limiteCaracteres > 0 ? limiteCaracteres : LimitePadrao) {}

// With a limit of 1000, 600 characters waiting and 500 arriving make 1100, so the older 600 are
// dropped.
void FilaLeiturasBalanca::enfileirar(const QString& leitura) {
    leituras_.push_back(leitura);
    caracteres_ += leitura.size();
    // Always keep the newest reading, even when it alone passes the limit.
    while (caracteres_ > limite_ && leituras_.size() > 1) {
        caracteres_ -= leituras_.front().size();
        leituras_.pop_front();
    }
}

QString FilaLeiturasBalanca::retirar() {
    if (leituras_.empty())
        return QString();
    QString leitura = std::move(leituras_.front());
    leituras_.pop_front();
    // Uses the size of the local text, since the queue's element has been moved from and removed.
    caracteres_ -= leitura.size();
    return leitura;
}

void FilaLeiturasBalanca::limpar() {
    leituras_.clear();
    caracteres_ = 0;
}

} // namespace zelta
