#pragma once
// What a weighing screen does with each reading of the scale, without the screen: the
// station's routine picks the model route (TOLEDO, LIDER) or the generic reader, and the
// result says what to show, the weight and whether it is stable.
//
// The station's TempoEspera is a pause before each reading is handled.  The screen
// honours it without blocking: it queues the readings in a FilaLeiturasBalanca and hands
// them over one per TempoEspera milliseconds (a timer), clearing the queue together with
// the port's buffers when a stable weight arrives.

#include "scale/Balanca.h"
#include "scale/ParametrizacaoPeriferico.h"
#include "scale/Pesagem.h"
#include "scale/TextRoutines.h"

#include <QString>
#include <QStringList>

#include <deque>

namespace zelta {

/// Which screen shows the weight: the truck weighing screens or the lot weighing screen.
enum class TelaPesagem { Caminhao, Lote };

/// The outcome of one reading.
struct LeituraPeso {
    bool exibir = false;  // the display changes (false: leave the screen as it is)
    double peso = 0;      // the weight read
    QString texto;        // the weight as the display shows it
    bool estavel = false; // a stable weight: take it, show it as stable, clear the port's buffers
};

class LeituraBalanca {
public:
    explicit LeituraBalanca(TelaPesagem tela = TelaPesagem::Caminhao);

    /// Configures the generic reader when the station's routine is "G" (once, when the
    /// screen is shown).  Returns whether it did.
    bool ConfigurarBalanca(const TParametrizacaoPeriferico& parametro);

    /// Handles one reading by the station's routine.  The station record is read at every
    /// reading; the generic reader keeps what ConfigurarBalanca gave it.
    LeituraPeso ProcessarLeituraBalanca(const TParametrizacaoPeriferico& parametro, const QString& texto);
    LeituraPeso LerPesoPorModelo(const TParametrizacaoPeriferico& parametro, const QString& texto);
    LeituraPeso LerPesoGenerico(const TParametrizacaoPeriferico& parametro, const QString& texto);

    /// Milliseconds the screen waits before handing over each reading.
    static int TempoEspera(const TParametrizacaoPeriferico& parametro);

    /// Separators of the displayed weight (the application locale's by default).
    void setFormatoNumerico(const FormatoNumerico& formato);
    const FormatoNumerico& formatoNumerico() const { return formato_; }

    TPesagem& Pesagem() { return pesagem_; }
    const TPesagem& Pesagem() const { return pesagem_; }
    TBalanca& objBalanca() { return balanca_; }
    const TBalanca& objBalanca() const { return balanca_; }

private:
    TelaPesagem tela_;
    FormatoNumerico formato_;
    TPesagem pesagem_;
    TBalanca balanca_;
};

/// Readings waiting for their turn.  Bounded: beyond the limit the oldest readings are
/// dropped, like a port's input buffer that overflows.
class FilaLeiturasBalanca {
public:
    static constexpr qsizetype LimitePadrao = 1000; // characters

    explicit FilaLeiturasBalanca(qsizetype limiteCaracteres = LimitePadrao);

    void enfileirar(const QString& leitura);
    /// The oldest reading; empty text when none is waiting.
    QString retirar();
    bool vazia() const { return leituras_.empty(); }
    qsizetype quantidade() const { return qsizetype(leituras_.size()); }
    qsizetype caracteres() const { return caracteres_; }
    void limpar();

private:
    qsizetype limite_;
    qsizetype caracteres_ = 0;
    std::deque<QString> leituras_;
};

} // namespace zelta
