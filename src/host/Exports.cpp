// The library's three C exports, called by the host ERP by name.  No exception may
// cross into the host: whatever escapes goes to the error dialog.
#include "Library.h"
#include "framework/Guard.h"

#define ZELTA_EXPORT extern "C" __attribute__((visibility("default")))

ZELTA_EXPORT void DBSync(void* unused1, void* handle, void* unused3) {
    zelta::guard([&] { zelta::library::DBSync(unused1, handle, unused3); });
}

ZELTA_EXPORT void Ex_F_RecebimentoGado(void* unused, bool modal) {
    zelta::guard([&] { zelta::library::Ex_F_RecebimentoGado(unused, modal); });
}

ZELTA_EXPORT void LibExit() {
    zelta::guard([] { zelta::library::LibExit(); });
}
