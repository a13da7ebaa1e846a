#include "Library.h"

#include "ErrorDialog.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/FiltroGlobal2.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "framework/PesquisaGlobalFamily.h"
#include "integration/Conexao.h"
#include "receiving/U_RecebimentoGado.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

#include <memory>

namespace zelta::library {

namespace {

QWidget* newReceivingList() {
    return new TF_RecebimentoGado;
}

ListFormFactory& listFormFactory() {
    static ListFormFactory factory = newReceivingList;
    return factory;
}

std::function<QDateTime()>& localClock() {
    static std::function<QDateTime()> clock = [] {
        return QDateTime::currentDateTime();
    };
    return clock;
}

// Non-modal list forms stay alive until the library is unloaded.
QList<QPointer<QWidget>>& liveForms() {
    static QList<QPointer<QWidget>> forms;
    return forms;
}

int languageFrom(const QString& text) {
    bool ok = false;
    const int language = text.trimmed().toInt(&ok);
    return ok ? language : 1;
}

} // namespace

void setListFormFactory(ListFormFactory factory) {
    listFormFactory() = factory ? std::move(factory) : ListFormFactory(newReceivingList);
}

void setLocalClock(std::function<QDateTime()> clock) {
    localClock() = clock ? std::move(clock) : [] {
        return QDateTime::currentDateTime();
    };
}

void load() {
    if (DataModule_Library)
        return;
    // Dates and numbers are shown the Brazilian way throughout the module (moduleLocale());
    // the host's own process-wide locale is left as the host set it.
    // The shared lookup dialogs, then the filter builder and the list report of the list
    // forms, then the data module.
    criaPesquisasGlobais();
    instalaFiltroEListagem();
    DataModule_Library = new TDataModule_Library;
}

QString LeParametrosSessao() {
    Query query;
    query.sql(QStringLiteral("select * from zelta.zelta_session where name like '*BDE*%' order by n_value"));
    query.exec();
    QStringList lines;
    while (query.next()) {
        QString name = query.value(QStringLiteral("name")).toString();
        name.remove(QStringLiteral("*BDE*"));
        lines << name + QLatin1Char('=') + query.value(QStringLiteral("c_value")).toString();
    }
    // The parameters (the password among them) stay in the table only until read.
    Query remove;
    remove.sql(QStringLiteral("delete from zelta.zelta_session where name like '*BDE*%'"));
    remove.exec();
    return lines.join(QLatin1Char('\n'));
}

void DBSync(void*, void* handle, void*) {
    load();
    // Every error that escapes a screen's handler ends in the error dialog from now on.
    TF_Erro::install();
    if (!handle)
        throw Error(QStringLiteral("DBSync: no database handle"));
    // Every error that escapes a screen ends in the error dialog from now on.
    TF_Erro::install();
    const QSqlDatabase host = *static_cast<const QSqlDatabase*>(handle);
    DataModule_Library->close();
    DataModule_Library->adopt(host);
    const QString parameters = LeParametrosSessao();
    DataModule_Library->detach();
    DataModule_Library->Params = parameters.isEmpty() ? QStringList() : parameters.split(QLatin1Char('\n'));
    DataModule_Library->adopt(host);
    DataModule_Library->setActiveLanguage(
        languageFrom(DataModule_Library->param(QStringLiteral("LANGUAGE"))));
}

bool relogioDentroDaTolerancia(const QDateTime& servidor, const QDateTime& local) {
    constexpr qint64 tolerance = 3 * 60 * 60 * 1000;
    const qint64 difference = servidor.msecsTo(local);
    return difference <= tolerance && difference >= -tolerance;
}

void Ex_F_RecebimentoGado(void*, bool modal) {
    if (!listFormFactory())
        throw Error(QStringLiteral("The receiving list is not available"));
    // The form is freed before returning, also when reading the server's time fails.
    std::unique_ptr<QWidget> form(listFormFactory()());
    const QDateTime server = DataHoraServidor();
    const QDateTime local = localClock()();
    if (!modal) {
        // A non-modal list lives until the library is unloaded.
        liveForms() << QPointer<QWidget>(form.get());
        form.release()->show();
        return;
    }
    if (!relogioDentroDaTolerancia(server, local)) {
        messages().warning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    } else if (auto* dialog = qobject_cast<QDialog*>(form.get())) {
        dialog->exec();
    } else {
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        while (form->isVisible())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void LibExit() {
    // Integration log rows that waited for the screens' locks are written before the end.
    integration::TConexao::flushPendingLogWrites();
    for (const QPointer<QWidget>& form : liveForms())
        delete form.data();
    liveForms().clear();
    liberaPesquisasGlobais();
    TF_Erro::uninstall();
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

} // namespace zelta::library
