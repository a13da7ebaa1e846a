#pragma once
// The one guard every user-interface entry point runs through.
//
// No exception may cross Qt's event loop: a slot, an event handler or a timer body runs
// inside guard().  Abort (a rule already told the user why) ends the operation silently;
// any other exception goes to the installed handler of unhandled errors, which after
// DBSync is the error dialog (TF_Erro::Translate).
//
//   zelta::connectGuarded(button, &QAbstractButton::clicked, this, [this] { B_GravaClick(); });
//   void showEvent(QShowEvent* e) override { zelta::guard([&] { FormShow(); }); ... }

#include "core/Errors.h"

#include <QObject>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace zelta {

using UnhandledErrorHandler = std::function<void(const std::exception&)>;

/// Installs the handler of unhandled errors; answers the previous one.  An empty
/// handler restores the default (an error box with the message).
UnhandledErrorHandler setUnhandledErrorHandler(UnhandledErrorHandler handler);

/// Hands an error to the installed handler.  Never throws: a handler that fails itself
/// falls back to a plain error box.
void reportUnhandled(const std::exception& error) noexcept;
/// The same for an exception that is not a std::exception.
void reportUnhandledUnknown() noexcept;

/// A rule that fails: shows its message in a warning box ("Atenção" unless another caption
/// is given) and stops the current operation silently.
[[noreturn]] void Abortar(const QString& message, const QString& caption = QString());

/// Runs the body; answers true when it ended normally.  Abort is swallowed; every
/// other exception is reported through reportUnhandled().
template <class F> bool guard(F&& body) noexcept {
    try {
        std::forward<F>(body)();
        return true;
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        reportUnhandled(e);
    } catch (...) {
        reportUnhandledUnknown();
    }
    return false;
}

/// Connects a signal to a handler that runs through guard().  The handler takes the
/// signal's arguments, or none.
template <class Sender, class Signal, class F>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const QObject* context,
                                       F handler) {
    return QObject::connect(sender, signal, context, [handler = std::move(handler)](auto&&... args) mutable {
        guard([&] {
            if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    });
}

} // namespace zelta
