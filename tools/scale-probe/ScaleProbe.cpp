/*
 * Runs a truck weighing connection for one station record and passes its readings and state
 * changes to two optional callbacks. Call open() before connection(), which dereferences the
 * pointer that open() fills.
 */
#include "ScaleProbe.h"

namespace zelta::probe {

ScaleProbe::ScaleProbe(TParametrizacaoPeriferico station, QObject* parent)
    : QObject(parent), station_(std::move(station)) {}

bool ScaleProbe::open(bool detect) {
    // Changing a copy leaves the record's own detection setting for describe() and a later open().
    TParametrizacaoPeriferico station = station_;
    if (!detect)
        station.detectar_porta_serial = 0;
    connection_ = std::make_unique<ConexaoBalanca>(station, TelaPesagem::Caminhao);
    connect(connection_.get(), &ConexaoBalanca::leituraTratada, this,
            [this](const LeituraPeso& result, const QString& raw) {
                if (onReading)
                    onReading(ProbeReading{raw, result});
            });
    connect(connection_.get(), &ConexaoBalanca::estadoAlterado, this, [this](EstadoConexaoBalanca state) {
        if (onState)
            onState(state);
    });
    return connection_->abrir();
}

void ScaleProbe::close() {
    if (connection_)
        connection_->fechar(false);
}

QString ScaleProbe::describe() const {
    return ConexaoBalanca(station_, TelaPesagem::Caminhao).descricao();
}

} // namespace zelta::probe
