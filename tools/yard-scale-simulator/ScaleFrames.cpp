/*
 * Encodes a weight and its stability as the bytes of one indicator protocol, and gives the
 * settings a reader needs for that protocol. frame() writes the fixed-width fields through
 * digits() and adds the sign and stability marks itself. readerSettings() holds positions and
 * marks taken from the same layouts, so a change to a layout in frame() has to be carried over
 * there by hand. Nothing keeps state between calls.
 */
#include "ScaleFrames.h"

#include <cmath>

namespace zelta::sim {

namespace {

// The weight as unsigned digits with the implied decimals, left-padded with zeros to
// `width` and cut to its last `width` digits (an indicator shows its lowest digits).
QByteArray digits(double weight, int decimals, int width) {
    // The sign is dropped here, so callers that need it write it themselves. Rounding comes before
    // the integer cast because the cast truncates: 0.29 with two decimals scales to 28.999...,
    // which would become 28 instead of 29.
    const double scaled = std::round(std::fabs(weight) * std::pow(10.0, decimals));
    QByteArray text = QByteArray::number(static_cast<qulonglong>(scaled));
    if (text.size() > width)
        text = text.right(width);
    return QByteArray(width - text.size(), '0') + text;
}

} // namespace

std::optional<Protocol> protocolFromName(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("toledo"))
        return Protocol::Toledo;
    if (n == QLatin1String("lider"))
        return Protocol::Lider;
    if (n == QLatin1String("generic") || n == QLatin1String("generico"))
        return Protocol::Generic;
    if (n == QLatin1String("p2") || n == QLatin1String("protocol2"))
        return Protocol::Protocol2;
    if (n == QLatin1String("plain"))
        return Protocol::Plain;
    return std::nullopt;
}

// Gives one canonical name per protocol, each accepted back by protocolFromName(); the aliases
// "generico" and "protocol2" come back as "generic" and "p2".
QString protocolName(Protocol protocol) {
    switch (protocol) {
    case Protocol::Toledo:
        return QStringLiteral("toledo");
    case Protocol::Lider:
        return QStringLiteral("lider");
    case Protocol::Generic:
        return QStringLiteral("generic");
    case Protocol::Protocol2:
        return QStringLiteral("p2");
    case Protocol::Plain:
        return QStringLiteral("plain");
    }
    return {};
}

// Makes the low seven bits of sum plus checksum zero. Bytes 0x02 and 0x0D add up to 0x0F, the
// result is 0x71, and 0x0F + 0x71 = 0x80. A sum that is already a multiple of 128 gives 0.
char toledoChecksum(const QByteArray& stxToCr) {
    unsigned sum = 0;
    for (const char c : stxToCr)
        sum += static_cast<unsigned char>(c);
    return static_cast<char>((0x100 - (sum & 0x7F)) & 0x7F);
}

QByteArray frame(Protocol protocol, double weight, bool stable, const FrameOptions& options) {
    const bool negative = weight < 0;
    QByteArray out;
    switch (protocol) {
    case Protocol::Toledo: {
        // Status A: always-one bit, increment x1, decimal point code (3 = none, 4 = one...).
        const int pointCode = options.decimals <= 0 ? 3 : 3 + options.decimals;
        // Two decimals give point code 5 and so A = 0x2D. The code fits its three bits up to four
        // decimals.
        const char a = static_cast<char>(0x20 | 0x08 | (pointCode & 0x07));
        // Stable and not negative gives 0x30, the character '0'; moving and negative gives 0x3A.
        const char b = static_cast<char>(0x20 | 0x10 | (stable ? 0 : 0x08) | (negative ? 0x02 : 0));
        const char c = 0x20;
        out.append('\x02');
        out.append(a).append(b).append(c);
        out.append(digits(weight, options.decimals, 6));
        out.append(digits(options.tare, options.decimals, 6));
        out.append('\r');
        // Must follow the CR, since the sum runs over everything already in out.
        if (options.checksum)
            out.append(toledoChecksum(out));
        break;
    }
    case Protocol::Lider:
        out.append('\x02');
        out.append(stable ? 'E' : 'I');
        out.append(negative ? '-' : '+');
        out.append(digits(weight, options.decimals, 6));
        out.append('\x03');
        break;
    case Protocol::Generic:
        out.append(stable ? "ST" : "US");
        out.append(",GS,");
        out.append(negative ? '-' : '+');
        out.append(digits(weight, options.decimals, 7));
        out.append("kg\r\n");
        break;
    case Protocol::Protocol2: {
        out.append('[');
        if (!stable)
            out.append('U');
        if (negative)
            out.append('-');
        const double scaled = std::round(std::fabs(weight) * std::pow(10.0, options.decimals));
        QByteArray number = QByteArray::number(static_cast<qulonglong>(scaled));
        if (options.decimals > 0) {
            // Leaves at least one digit before the dot: 0.05 with two decimals is "5", padded to
            // "005", and the dot goes in at index 1 to give "0.05".
            if (number.size() <= options.decimals)
                number = QByteArray(options.decimals + 1 - number.size(), '0') + number;
            number.insert(number.size() - options.decimals, '.');
        }
        out.append(number);
        out.append(']');
        break;
    }
    // Carries neither sign nor stability, so 50 and -50 give the same bytes.
    case Protocol::Plain:
        out.append('\x02');
        out.append(digits(weight, options.decimals, 7));
        out.append('\x03');
        break;
    }
    return out;
}

ReaderSettings readerSettings(Protocol protocol) {
    switch (protocol) {
    case Protocol::Toledo:
        // Positions count STX as 0: status B is at 2 and the weight starts at 4. The mark '0' is
        // the value of B for a stable weight that is not negative.
        return {2, 13, 4, 6, 2, '0', QStringLiteral("TOLEDO"), QStringLiteral("T"), 0};
    case Protocol::Lider:
        return {2, 3, 3, 6, 1, 'E', QStringLiteral("LIDER"), QStringLiteral("L"), 0};
    case Protocol::Generic:
        // This frame has no start character and its first byte counts as 1, which puts 'S' at 1,
        // the sign at 7 and the first digit at 8.
        return {0, 10, 8, 7, 1, 'S', QString(), QStringLiteral("G"), 0};
    case Protocol::Protocol2:
        return {91, 93, 1, 0, 1, ' ', QString(), QStringLiteral("G"), 2};
    case Protocol::Plain:
        return {2, 3, 2, 7, 1, ' ', QString(), QStringLiteral("G"), 0};
    }
    return {};
}

} // namespace zelta::sim
