/*
 * Turns an exception into display text, taking an Error's own QString directly.
 */
#include "Errors.h"

namespace zelta {

QString messageOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

} // namespace zelta
