/*
 * Opens a pseudo-terminal master in the constructor and moves bytes over it without blocking. The
 * descriptor goes into master_ only once the line is unlocked and its slave name known, so a
 * non-negative master_ is the one test the other methods make; on an object that failed to open
 * they return zero or nothing, and error_ keeps the reason.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace zelta::sim {

PseudoTerminal::PseudoTerminal() {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // The slave cannot be opened until both calls succeed. The error text is taken before close(),
    // which may overwrite errno.
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return;
    }
    const char* name = ::ptsname(fd);
    if (!name) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return;
    }
    // Raw line: no echo, no CR/LF translation, so frames reach the reader byte for byte
    // even before the reader sets the line up itself.
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    slave_ = QString::fromLocal8Bit(name);
    master_ = fd;
}

PseudoTerminal::~PseudoTerminal() {
    if (master_ >= 0)
        ::close(master_);
}

qint64 PseudoTerminal::write(const QByteArray& bytes) {
    if (master_ < 0 || bytes.isEmpty())
        return 0;
    const ssize_t n = ::write(master_, bytes.constData(), static_cast<size_t>(bytes.size()));
    // A short write returns its smaller count, so a frame can go out cut.
    return n < 0 ? 0 : n;
}

QByteArray PseudoTerminal::readAll() {
    QByteArray out;
    if (master_ < 0)
        return out;
    char buffer[1024];
    // Ends when the queue is empty: O_NONBLOCK makes read() fail then instead of waiting.
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

void PseudoTerminal::discardUnread() {
    if (master_ >= 0)
        ::tcflush(master_, TCOFLUSH);
}

int PseudoTerminal::pending() const {
    int n = 0;
    if (master_ < 0 || ::ioctl(master_, TIOCOUTQ, &n) != 0)
        return 0;
    return n;
}

} // namespace zelta::sim
