#pragma once
// A pseudo-terminal pair: the simulator (or a test) writes on the master side and the
// module opens the slave path (/dev/pts/N) as if it were a serial line.

#include <QByteArray>
#include <QString>

namespace zelta::sim {

class PseudoTerminal {
public:
    /// Opens a master in raw mode, non-blocking; isOpen() tells whether it worked.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return master_ >= 0; }
    QString error() const { return error_; }
    /// The slave's path, to be opened as a serial port.
    QString slavePath() const { return slave_; }
    int masterFd() const { return master_; }

    /// Writes without blocking; bytes the line cannot take now are dropped (a scale
    /// does not wait for its listener).  Returns the bytes written.
    qint64 write(const QByteArray& bytes);
    /// Reads what the slave side sent (nothing when none).
    QByteArray readAll();
    /// Discards what was written and not yet read on the slave side, so a reader that
    /// opens the line late starts with fresh frames.
    void discardUnread();
    /// Bytes written and not yet read by the slave side.
    int pending() const;

private:
    int master_ = -1;
    QString slave_;
    QString error_;
};

} // namespace zelta::sim
