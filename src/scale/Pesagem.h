#pragma once
// Model route of the scale reading: the scale models TOLEDO and LIDER send framed
// readings whose weight field and stability mark sit at fixed offsets from the start
// character.  TPesagem is the reading state of one weighing screen.

#include "scale/ParametrizacaoPeriferico.h"
#include "scale/TextRoutines.h"

#include <QString>
#include <QStringView>

namespace zelta {

struct TPesagem {
    double Peso = 0;                  // last weight parsed, the reference for the next comparison
    QString PesoTela;                 // Peso formatted with MascaraStringPeso
    QString StringLida;               // text received and not yet parsed
    bool LeuString = false;           // the last call produced a weight
    int LeiturasIdenticas = 0;        // consecutive readings within the tolerance
    bool EstabilizadoModulo = false;  // the scale's stability mark was present in the last reading
    bool EstabilizadoSistema = false; // LeiturasIdenticas reached QuantidadeVerificacaoPeso
};

/// Longest unparsed text kept in StringLida.  When a scale never completes a frame the
/// oldest text is dropped, keeping the text from the last start character.
inline constexpr qsizetype TamanhoMaximoStringLida = 1000;

/// Parses one received text on the model route and updates the reading state.  Model
/// names other than "TOLEDO" and "LIDER" produce no weight and change nothing else.
void LerPesagem(TPesagem& pesagem, const TParametrizacaoPeriferico& parametro, const QString& texto,
                const FormatoNumerico& formato);
/// The same with the separators of the application's locale.
void LerPesagem(TPesagem& pesagem, const TParametrizacaoPeriferico& parametro, const QString& texto);

/// The last complete frame (delimiters included) of a buffer, or empty.
QString ExtrairUltimoPacote(QStringView inicio, QStringView fim, QStringView texto);

/// The characters "0" to "9" of a text, in order.
QString SomenteNumeros(QStringView texto);

/// The character with the given code as a text; empty for a code no character has.
QString CaracterDoCodigo(qint64 codigo);

} // namespace zelta
