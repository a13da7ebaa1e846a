/*
 * Picks a text for the active language, falling back to Portuguese when a translation is empty or
 * the code is unknown.
 */
#include "Language.h"

#include "core/DataModule.h"

namespace zelta {

QString Texts::in(int language) const {
    switch (language) {
    case 2:
        return es.isEmpty() ? pt : es;
    case 3:
        return en.isEmpty() ? pt : en;
    default:
        return pt;
    }
}

int activeLanguage() {
    return DataModule_Library ? DataModule_Library->activeLanguage() : 1;
}

} // namespace zelta
