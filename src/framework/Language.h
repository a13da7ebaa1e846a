#pragma once
// The caption and text tables of the base forms in the three languages of the module
// (1 Portuguese, 2 Spanish, 3 English), switched by the active language of the data
// module that DBSync sets.

#include <QString>

namespace zelta {

/// One text in the three languages.  An empty Spanish or English entry keeps the
/// Portuguese text.
struct Texts {
    QString pt;
    QString es;
    QString en;

    QString in(int language) const;
};

/// The active language of the library: the data module's, 1 before it exists.
int activeLanguage();

} // namespace zelta
