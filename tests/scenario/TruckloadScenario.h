#pragma once
// What the truckload scenario needs around the screens: a small plant, the yard scale on a
// device name that survives the cable being pulled, the loopback peers, and the clerk's
// ways of acting on the screens (modal windows by their class, keys to the focused widget,
// clicks on grid rows and tabs).

#include "../framework/ModalDriver.h"
#include "../integration/IntegrationFixture.h"
#include "../scale/PortsTestSupport.h"
#include "YardScaleSimulator.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace zelta::test::cenario {

/// Runs `acao` once the active modal window is a `T` (polled from the event loop, so it
/// also fires inside the nested loops of the windows opened before it).  `viu` tells
/// whether it ran.
template <class T>
void quandoModal(std::function<void(T&)> acao, bool* viu = nullptr, int tentativas = 6000) {
    QTimer::singleShot(5, qApp, [acao = std::move(acao), viu, tentativas]() mutable {
        T* janela = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!janela) {
            if (tentativas > 0)
                quandoModal<T>(std::move(acao), viu, tentativas - 1);
            return;
        }
        if (viu)
            *viu = true;
        // The offscreen platform activates no window by itself; the clerk's is the active one.
        QApplication::setActiveWindow(janela);
        QCoreApplication::processEvents();
        acao(*janela);
    });
}

/// The clerk's window is the active one: after a modal window closes the offscreen
/// platform does not give the activation back by itself.
inline void ativar(QWidget* w) {
    QWidget* janela = w->window();
    if (QApplication::activeWindow() != janela) {
        QApplication::setActiveWindow(janela);
        QCoreApplication::processEvents();
    }
}

inline QWidget* foco(QWidget* janela) {
    ativar(janela);
    QCoreApplication::processEvents();
    return QApplication::focusWidget() ? QApplication::focusWidget() : janela->focusWidget();
}

/// A key to whatever has the focus in the window.
inline void tecla(QWidget* janela, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* focado = foco(janela);
    ASSERT_NE(focado, nullptr);
    QTest::keyClick(focado, key, mods);
    QCoreApplication::processEvents();
}

/// Types into a field as the clerk does: into it, its text replaced, then Tab to leave it
/// (its exit runs).
inline void digitar(QWidget* campo, const QString& texto) {
    ativar(campo);
    campo->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QWidget* focado = QApplication::focusWidget();
    ASSERT_EQ(focado, campo) << campo->objectName().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(focado)) {
        edit->selectAll();
        QTest::keyClick(focado, Qt::Key_Backspace);
    }
    QTest::keyClicks(focado, texto);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
}

/// Clicks a tab of a page control.
inline void aba(QTabWidget* abas, QWidget* pagina) {
    QTabBar* barra = abas->tabBar();
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(abas->indexOf(pagina)).center());
    QCoreApplication::processEvents();
}

/// Clicks a row of a grid.
inline void clicarLinha(QTableView* grade, int linha) {
    const QModelIndex indice = grade->model()->index(linha, 0);
    grade->scrollTo(indice);
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(indice).center());
    QCoreApplication::processEvents();
}

/// The yard scale behind a stable device name (as a udev link names a USB adapter): the
/// indicator can be switched off or unplugged and plugged in again under the same name.
class BalancaDoPatio {
public:
    // A short name: the station's port column holds 20 characters.
    BalancaDoPatio()
        : links_(QStringLiteral("/tmp/zbXXXXXX")), dispositivo_(links_.filePath(QStringLiteral("b"))) {}
    const QString& dispositivo() const { return dispositivo_; }

    /// Plugs an indicator in that weighs `peso` (stable); false when it cannot.
    bool ligar(double peso) {
        sim::SimulatorSettings settings;
        settings.protocol = sim::Protocol::Toledo;
        settings.profile = sim::WeightProfile::fixed(peso);
        settings.framesPerSecond = 50;
        simulador_ = std::make_unique<sim::YardScaleSimulator>(settings);
        if (!simulador_->openPseudoTerminal() || !QFile::link(simulador_->pseudoTerminalPath(), dispositivo_))
            return false;
        simulador_->start();
        return true;
    }

    /// The cable pulled: the device goes away.
    void desligar() {
        simulador_.reset();
        QFile::remove(dispositivo_);
    }

private:
    QTemporaryDir links_;
    QString dispositivo_;
    std::unique_ptr<sim::YardScaleSimulator> simulador_;
};

} // namespace zelta::test::cenario
