#pragma once
// Frames of the yard-scale indicators the simulator imitates.  Pure functions: the
// same weight gives the same bytes, so tests can check the frames one by one.
//
//   Toledo     STX, status words A B C, six-digit weight, six-digit tare, CR [, checksum]
//              status B: 0x20 | 0x10 (kg) | 0x08 (in motion) | 0x02 (negative)
//   Lider      STX, 'E' stable or 'I' unstable, sign, six-digit weight, ETX
//   Generic    "ST" or "US", ",GS,", sign, seven-digit weight, "kg", CR LF
//   Protocol2  "[", "U" when unstable, the weight with a dot before its decimals, "]"
//   Plain      STX, seven-digit weight, ETX: no mark, the station counts equal readings
//
// Weights are whole multiples of the indicator's division, written as digits with
// `decimals` implied decimals (Protocol2 writes the dot).

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelta::sim {

enum class Protocol { Toledo, Lider, Generic, Protocol2, Plain };

/// "toledo", "lider", "generic", "p2" (also "protocol2"), "plain", case-insensitive.
std::optional<Protocol> protocolFromName(const QString& name);
QString protocolName(Protocol protocol);

struct FrameOptions {
    int decimals = 0;      ///< implied decimals of the digits
    bool checksum = false; ///< Toledo: append the checksum byte after CR
    double tare = 0;       ///< Toledo: the tare field
};

/// One frame for a weight (kilograms) and the indicator's stability.
QByteArray frame(Protocol protocol, double weight, bool stable, const FrameOptions& options = {});

/// Toledo checksum: two's complement of the 7-bit sum of the bytes from STX to CR.
char toledoChecksum(const QByteArray& stxToCr);

/// Station settings (column values of the scale item) that read the protocol's frames:
/// start and end character codes, weight offset and length, stability offset and mark.
struct ReaderSettings {
    int startCode;
    int endCode;
    int weightPosition;
    int weightLength;
    int stabilityPosition;
    char stableMark;
    QString model;   ///< model name for the model route ("TOLEDO", "LIDER"); empty for generic
    QString routine; ///< "G" for the generic reader, else the model route
    int captureProtocol;
};
ReaderSettings readerSettings(Protocol protocol);

} // namespace zelta::sim
