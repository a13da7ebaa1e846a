/*
 * Last stop for exceptions that nothing else handled: they go to an installable handler, or to a
 * message box when there is none. The reporting functions are noexcept, so a handler that throws
 * is itself caught here.
 */
#include "Guard.h"

#include "Messages.h"

#include <QtGlobal>

namespace zelta {
namespace {

// A function-local static is built on first use, so a handler can be installed even during static
// initialisation.
UnhandledErrorHandler& installed() {
    static UnhandledErrorHandler handler;
    return handler;
}

void fallback(const QString& text) noexcept {
    try {
        messages().error(text);
    } catch (...) {
        qWarning("Unhandled error: %s", qUtf8Printable(text));
    }
}

} // namespace

// Returning the previous handler lets a caller restore it later.
UnhandledErrorHandler setUnhandledErrorHandler(UnhandledErrorHandler handler) {
    UnhandledErrorHandler previous = std::move(installed());
    installed() = std::move(handler);
    return previous;
}

void reportUnhandled(const std::exception& error) noexcept {
    // Abort ends an operation silently, here and when the handler throws it.
    if (dynamic_cast<const Abort*>(&error))
        return;
    // A copy, so a handler that installs another one while it runs stays alive.
    UnhandledErrorHandler handler = installed();
    if (!handler) {
        fallback(messageOf(error));
        return;
    }
    try {
        handler(error);
    } catch (const Abort&) {
    } catch (const std::exception& inner) {
        fallback(messageOf(error) + QLatin1Char('\n') + messageOf(inner));
    } catch (...) {
        fallback(messageOf(error));
    }
}

void reportUnhandledUnknown() noexcept {
    const Error error(QStringLiteral("Erro desconhecido."));
    reportUnhandled(error);
}

} // namespace zelta
