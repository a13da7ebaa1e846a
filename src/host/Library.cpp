#include "Library.h"

#include "DataModule.h"
#include "Errors.h"

#include <QSqlDatabase>

namespace zelta::library {

void load() {
    if (!DataModule_Library)
        DataModule_Library = new TDataModule_Library;
}

void DBSync(void*, void* handle, void*) {
    load();
    DataModule_Library->close();
    if (handle)
        DataModule_Library->adopt(*static_cast<QSqlDatabase*>(handle));
}

void Ex_F_RecebimentoGado(void*, bool) {}

void LibExit() {
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

} // namespace zelta::library
