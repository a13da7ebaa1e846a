#pragma once
// The scale's port: opening, closing, checking and locating it, for a serial line
// (QSerialPort) or a network indicator (QTcpSocket).  Everything runs on the UI thread;
// the short waits keep the event loop turning (painting and socket events go on, user
// input waits), so the screen never freezes while a port is probed.
//
// Port names.  A station may name its serial port as a device path ("/dev/ttyUSB0",
// "/dev/ttyS1", "/dev/pts/3"), as a bare device name ("ttyUSB0") or in the Windows form
// "COMn".  On this system "COMn" is the n-th built-in serial line, /dev/ttyS(n-1):
// COM1 is /dev/ttyS0 and COM20 is /dev/ttyS19.  Names are compared by the device they
// name, so "COM2" and "/dev/ttyS1" are the same port.

#include "scale/ParametrizacaoPeriferico.h"

#include <QString>
#include <QStringList>

class QObject;
class QSerialPort;
class QTcpSocket;

namespace zelta {

/// The module's temporary folder, ending with a separator: "CORVANTA/" in the user's
/// cache folder ($XDG_CACHE_HOME, else ~/.cache), created owner-only when missing.  Each
/// user of a machine has their own, so port settings are never shared between users.
QString PastaTemporaria();

/// Waits `ms` milliseconds while the event loop keeps painting and firing timers.  User
/// input and socket notifiers wait until the pause ends, so no reading slot of a serial
/// port or TCP client (of any screen) runs inside it.
void Pausa(int ms);

/// The device a station's port name stands for: "COMn" -> "/dev/ttyS(n-1)", a path or
/// any other name as written.  Empty for an empty name.
QString DispositivoPortaSerial(const QString& nome);

/// Whether two port names stand for the same device.
bool MesmaPortaSerial(const QString& a, const QString& b);

/// The names DetectarPortaSerialBalanca tries after the current port: "COM1".."COM20"
/// (the built-in lines), then the USB serial adapters present now (/dev/ttyUSB*,
/// /dev/ttyACM*), in name order.
QStringList CandidatosPortaSerial();

/// Opens the scale's port as the station record says.  A serial port gets the record's
/// port and line settings (or those of "PORT.INI" when the station is not set up) and
/// is opened when available: true.  A TCP client starts connecting to the record's
/// address (the connection completes later; see VerificarConexaoBalancaIP): false.
/// Problems are told in ".:: Advertência ::." boxes.
bool AbrirPortaPeriferico(QObject* componente, const TParametrizacaoPeriferico& parametros);

/// Closes a port: a serial port first stores its settings in "PORT.INI", then both its
/// buffers are cleared and it is closed; a TCP client is disconnected.  Errors ignored.
void FecharPortaPeriferico(QObject* componente);

/// Stores a serial port's basic settings as an INI file (folder blank: PastaTemporaria).
/// Errors are ignored.
void SalvarConfiguracaoPorta(QSerialPort& porta, const QString& pasta, const QString& arquivo);
/// Applies settings stored by SalvarConfiguracaoPorta; false when the file is missing.
bool CarregarConfiguracaoPorta(QSerialPort& porta, const QString& pasta, const QString& arquivo);

/// Whether the port can be opened now for reading and writing by this program alone.
bool PortaSerialDisponivel(const QString& nome);

/// Gives a connecting TCP client 600 ms; true when connected, else a warning and false.
bool VerificarConexaoBalancaIP(QTcpSocket& socket);

/// Reopens the port on `nome` and returns the first text it receives within about
/// 124 ms (31 waits of 4 ms), empty when none or when the port cannot be opened.
/// The port stays on `nome`.  It reads the port itself with the port's signals blocked,
/// so a reader connected to readyRead cannot drain the line meanwhile.
QString LerPortaSerial(QSerialPort& porta, const QString& nome);

/// When the station asks for it (detectar_porta_serial = 1), finds the scale: the port's
/// current name first, then each candidate in turn, stopping at the first that sends
/// something.  A scale found on another port than the station's is stored for the scale
/// item (GravarPortaSerialBalanca); nothing found: a warning.  The port stays on the
/// last name probed.
void DetectarPortaSerialBalanca(const TParametrizacaoPeriferico& parametros, QSerialPort& porta,
                                const QStringList& candidatos = CandidatosPortaSerial());

/// Stores a detected port for the station's scale item (takes effect at the next load).
void GravarPortaSerialBalanca(const TParametrizacaoPeriferico& parametros, const QString& porta);

/// The TCP port the station record names: balancaIpPorta holds the port's 16 bits, so a
/// port above 32767 (kept as a negative number) comes back as the port it was.
quint16 PortaTcpBalanca(const TParametrizacaoPeriferico& parametros);

} // namespace zelta
