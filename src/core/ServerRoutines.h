#pragma once
// The small shared routines every screen calls: company, user, configuration,
// sequences, server time, workstation name, and the control helpers.  Each runs a
// short-lived query on "Data_Base" and throws DatabaseError on a database failure.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

class QWidget;

namespace zelta {

/// "<Todas>" for a code of 0 or less, else the company's name in upper case.
QString NomeEmpresa(double codigoEmpresa);
/// The session company.
QVariant EmpresaAtual();
/// The session company's logo, or a null image (never fails).
QImage LogotipoEmpresa();
/// The database user of the session.
QString UsuarioAtual();
/// One value by key; Null when there is no row.  Table, column and key column are
/// names of the program: anything but a plain (optionally schema-qualified) identifier
/// is refused.  `condicao` is an extra condition written by the program, never by a user.
QVariant BuscaCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                    const QVariant& valorChave, const QString& condicao = QString());
/// A column of the one-row configuration table; Null when the table is empty.
QVariant BuscaConfig(const QString& campo);
/// Next value of a sequence; "Sequence <name> não existe!" when it cannot be read.
double ProximoSequencial(const QString& sequencia);
/// The server's date and time.
QDateTime DataHoraServidor();
/// The entity's active flag (1 active).
int EntidadeAtiva(double idEntidade);
/// The name the workstation's scale parameters are stored under.
QString NomeEstacao();
/// The same rule on given inputs (tests): the ClientName variable and the computer name.
QString NomeEstacao(const QString& clientName, const QString& computerName);
/// Switches the data-entry controls inside a container on or off.
void HabilitaControles(QWidget* container, bool enable);
/// The condition converted to Boolean picks one of the two values.
QVariant IIf(const QVariant& condition, const QVariant& ifTrue, const QVariant& ifFalse);
/// Makes the given company the session company.
void SetEmpresa(double codigoEmpresa);

/// True for a plain SQL identifier, optionally qualified by a schema ("zelta_pec.parametros").
bool isPlainIdentifier(const QString& name, bool allowSchema = true);

} // namespace zelta
