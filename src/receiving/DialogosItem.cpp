/*
 * Keeps one lazily built table of item dialog entries; restoring assigns into the same object, so
 * held references stay valid.
 */
#include "DialogosItem.h"

namespace zelta {

namespace {

DialogosItem padrao() {
    DialogosItem d;
    preencherDialogoCurral(d);
    preencherDialogoPesagemLote(d);
    return d;
}

DialogosItem& tabela() {
    static DialogosItem instance = padrao();
    return instance;
}

} // namespace

DialogosItem& dialogosItem() {
    return tabela();
}

void restaurarDialogosItem() {
    tabela() = padrao();
}

} // namespace zelta
