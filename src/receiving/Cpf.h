#pragma once
// The CPF check of the legal representative's document.

#include <QStringView>

namespace zelta {

/// True when the text holds only digits, spaces, "-" and ".", exactly 11 digits, and
/// both check digits are right.
bool CpfValido(QStringView cpf);

} // namespace zelta
