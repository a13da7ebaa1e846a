/*
 * Collects small helpers for forms and rules, most of them one-row lookups on the library's
 * connection through Query and firstValue(). The current company is not held here: SetEmpresa()
 * hands it to a server function, and EmpresaAtual() and LogotipoEmpresa() ask the server for it.
 * Table and column names cannot be bound as parameters, so they are checked with
 * isPlainIdentifier() before being joined into the SQL. The remaining helpers name the workstation
 * and switch the controls of a form.
 */
#include "ServerRoutines.h"

#include "DataModule.h"
#include "Errors.h"
#include "Query.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextEdit>
#include <QWidget>

namespace zelta {

namespace {

// No row and a NULL in the first column both come back as a null variant, so callers cannot tell
// them apart. Database errors still throw.
QVariant firstValue(Query& query) {
    query.exec();
    return query.next() ? query.value(0) : QVariant();
}

} // namespace

// The first character must be a letter or underscore; digits, $ and # may follow. One dot is
// accepted only with allowSchema, so "ZELTA_FIS.EMPRESA" passes as a table but not as a column.
bool isPlainIdentifier(const QString& name, bool allowSchema) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    static const QRegularExpression qualified(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    return (allowSchema ? qualified : plain).match(name).hasMatch();
}

QString NomeEmpresa(double codigoEmpresa) {
    // Zero and negative codes stand for all companies and need no query. An unknown positive code
    // gives an empty text.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    Query query;
    query.sql(QStringLiteral("select RAZAO_SOCIAL NOME from ZELTA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"))
        .bind(QStringLiteral("empresa"), codigoEmpresa);
    return firstValue(query).toString().toUpper();
}

QVariant EmpresaAtual() {
    Query query;
    query.sql(QStringLiteral("select zelta_pkg_zelta_get_empresa() EMPRESA from dual"));
    const QVariant value = firstValue(query);
    // Null is kept as null, so that "no company" does not turn into company 0.
    return value.isNull() ? value : QVariant(value.toInt());
}

QImage LogotipoEmpresa() {
    try {
        Query query;
        query.sql(QStringLiteral("SELECT LOGOTIPO FROM ZELTA_FIS.EMPRESA"))
            .add(QStringLiteral(" WHERE CODIGO_EMPRESA = zelta_pkg_zelta_get_empresa()"));
        const QVariant logo = firstValue(query);
        if (logo.isNull())
            return QImage();
        return QImage::fromData(logo.toByteArray());
    } catch (const std::exception&) {
        // A failed query gives the same null image as a missing logo, so a caller only has to test
        // isNull().
        return QImage();
    }
}

QString UsuarioAtual() {
    Query query;
    query.sql(QStringLiteral("select zelta_usuario() \"USER\" from dual"));
    return firstValue(query).toString();
}

QVariant BuscaCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                    const QVariant& valorChave, const QString& condicao) {
    if (!isPlainIdentifier(tabela) || !isPlainIdentifier(campo, false) ||
        !isPlainIdentifier(campoChave, false))
        throw Error(QStringLiteral("BuscaCampo: nome inválido (%1, %2, %3)").arg(tabela, campo, campoChave));
    Query query;
    query.sql(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela +
              QStringLiteral(" WHERE ") + campoChave + QStringLiteral(" = :1"));
    // The parentheses keep an OR inside condicao from widening the match on the key. It must be a
    // complete condition without a leading AND.
    if (!condicao.isEmpty())
        query.add(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
    // The key travels as text whatever its type, so a double 12 is sent as "12".
    query.bind(QStringLiteral("1"),
               valorChave.isNull() ? QVariant(QString()) : QVariant(valorChave.toString()));
    return firstValue(query);
}

QVariant BuscaConfig(const QString& campo) {
    if (!isPlainIdentifier(campo, false))
        throw Error(QStringLiteral("BuscaConfig: nome de coluna inválido (%1)").arg(campo));
    Query query;
    // There is no WHERE: the value comes from the first row the table returns.
    query.sql(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ZELTA.CONFIG_ZELTA"));
    return firstValue(query);
}

double ProximoSequencial(const QString& sequencia) {
    const QString name = sequencia.trimmed();
    try {
        // A malformed name, a null answer and a database failure all land in the catch below,
        // which replaces their text with one message about the sequence. The inner messages are
        // never shown.
        if (!isPlainIdentifier(name))
            throw Error(name);
        Query query;
        // Here the sequence name is a value, so it can be bound. Each successful call uses up a
        // number, which PostgreSQL does not give back on rollback.
        query.sql(QStringLiteral("SELECT nextval(:sequencia) SEQUENCIAL FROM DUAL"))
            .bind(QStringLiteral("sequencia"), name.toLower());
        const QVariant value = firstValue(query);
        if (value.isNull())
            throw Error(name);
        return value.toDouble();
    } catch (const std::exception&) {
        throw Error(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
}

QDateTime DataHoraServidor() {
    Query query;
    query.sql(QStringLiteral("SELECT zelta_sysdate() \"Data\" FROM DUAL"));
    query.exec();
    if (!query.next())
        throw Error(QStringLiteral("Server time unavailable"));
    // The column is an expression without a declared type, so value() could leave SQLite's answer
    // as text. Naming the kind here forces the conversion to a date-time.
    return normalizeValue(query.raw().value(0), FieldKind::DateTime).toDateTime();
}

int EntidadeAtiva(double idEntidade) {
    Query query;
    query.sql(QStringLiteral(" select ativa "))
        .add(QStringLiteral("   from zelta_ven.entidade "))
        .add(QStringLiteral("  where id_entidade = :id_entidade "))
        .bind(QStringLiteral("id_entidade"), idEntidade);
    // A missing entity and a null flag both answer 0, the same as a stored 0.
    return firstValue(query).toInt();
}

QString NomeEstacao(const QString& clientName, const QString& computerName) {
    const QString trimmed = clientName.trimmed();
    // Names of three characters or fewer do not count as a client name: "PC1" falls back to the
    // computer, "CAIXA01" is used. A computer called "recebimento-loja-03" is cut to
    // "RECEBIMENTO-LOJ".
    const bool useComputer = trimmed.isEmpty() || trimmed == QLatin1String("Console") ||
                             trimmed == QLatin1String("MS Sans Serif") || trimmed.size() <= 3 ||
                             clientName.contains(QLatin1Char('?')) || clientName.contains(QChar(0x00FF));
    // The computer name is read into a buffer of 16 characters: 15 and the terminator.
    return (useComputer ? computerName.left(15) : clientName).toUpper();
}

QString NomeEstacao() {
    return NomeEstacao(qEnvironmentVariable("ClientName"), QSysInfo::machineHostName());
}

void HabilitaControles(QWidget* container, bool enable) {
    if (!container)
        return;
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Containers are entered first. Spin boxes, combo boxes and item views have inner widgets
        // of their own, such as a line edit, and are switched only as a whole.
        if (!child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() &&
            !qobject_cast<QAbstractSpinBox*>(child) && !qobject_cast<QComboBox*>(child) &&
            !qobject_cast<QAbstractItemView*>(child))
            HabilitaControles(child, enable);
        if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            // Read-only instead of disabled, so the text can still be selected and copied.
            edit->setReadOnly(!enable);
        } else if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QAbstractSpinBox*>(child) ||
                   qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractItemView*>(child) ||
                   qobject_cast<QPlainTextEdit*>(child) || qobject_cast<QTextEdit*>(child)) {
            child->setEnabled(enable);
        } else if (auto* group = qobject_cast<QGroupBox*>(child); group && group->isCheckable()) {
            // Only a checkable group box is switched itself. Disabling a plain one would disable
            // all its children, including line edits that should merely become read-only.
            child->setEnabled(enable);
        }
    }
}

// Unlike the ?: operator, both values are evaluated before the call, so neither may depend on the
// condition holding.
QVariant IIf(const QVariant& condition, const QVariant& ifTrue, const QVariant& ifFalse) {
    return condition.toBool() ? ifTrue : ifFalse;
}

void SetEmpresa(double codigoEmpresa) {
    Query query;
    query.sql(QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(:empresa) FROM dual"))
        .bind(QStringLiteral("empresa"), codigoEmpresa);
    // Run for its effect on the session; the returned row is not read. It is the same call the
    // after-connect step makes with the default company.
    query.exec();
}

} // namespace zelta
