#include "ScaleProbe.h"

#include "scale/LeituraBalanca.h"
#include "scale/Pesagem.h"
#include "scale/Rotinas.h"

using namespace Qt::StringLiterals;

namespace zelta::probe {

ScaleProbe::ScaleProbe(TParametrizacaoPeriferico station, QObject* parent)
    : QObject(parent), station_(std::move(station)), reader_(TelaPesagem::Caminhao) {
    ConfigurarFrameSplitter(splitter_, station_, 1000);
    reader_.ConfigurarBalanca(station_);
    connect(&serial_, &QSerialPort::readyRead, this,
            [this] { splitter_.feed(serial_.readAll(), [this](const QString& frame) { receive(frame); }); });
    connect(&socket_, &QTcpSocket::readyRead, this,
            [this] { receive(QString::fromLatin1(socket_.readAll())); });
    pace_.setInterval(LeituraBalanca::TempoEspera(station_));
    connect(&pace_, &QTimer::timeout, this, [this] {
        if (queue_.vazia())
            pace_.stop();
        else
            handle(queue_.retirar());
    });
}

void ScaleProbe::receive(const QString& reading) {
    if (LeituraBalanca::TempoEspera(station_) == 0) {
        handle(reading);
        return;
    }
    queue_.enfileirar(reading);
    if (!pace_.isActive())
        pace_.start();
}

bool ScaleProbe::open(bool detect) {
    if (station_.balancaComunicacao == u"I"_s) {
        AbrirPortaPeriferico(&socket_, station_);
        return VerificarConexaoBalancaIP(socket_);
    }
    if (station_.balancaComunicacao != u"S"_s)
        return false;
    const bool opened = AbrirPortaPeriferico(&serial_, station_);
    if (detect)
        DetectarPortaSerialBalanca(station_, serial_);
    return opened || serial_.isOpen();
}

void ScaleProbe::close() {
    serial_.close();
    socket_.abort();
}

QString ScaleProbe::describe() const {
    if (station_.balancaComunicacao == u"I"_s)
        return u"TCP %1:%2"_s.arg(station_.balancaIP).arg(PortaTcpBalanca(station_));
    return u"serial %1 (%2), %3 baud"_s
        .arg(station_.PortaComunicacao, DispositivoPortaSerial(station_.PortaComunicacao))
        .arg(station_.BitsSegundos);
}

void ScaleProbe::handle(const QString& reading) {
    ProbeReading r;
    r.raw = reading;
    r.result = reader_.ProcessarLeituraBalanca(station_, reading);
    if (r.result.estavel) {
        queue_.limpar();
        if (serial_.isOpen())
            serial_.clear(QSerialPort::AllDirections);
    }
    if (onReading)
        onReading(r);
}

} // namespace zelta::probe
