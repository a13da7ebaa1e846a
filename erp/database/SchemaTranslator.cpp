#include "SchemaTranslator.h"

#include <QRegularExpression>

namespace erp {
namespace {

// Splits at semicolons that end a line, dropping "--" comment lines.  Lines between
// "-- @postgres" / "-- @sqlite" and "-- @end" are kept only for that engine.
QStringList splitStatements(const QString& script, Engine engine) {
    QStringList statements;
    QString current;
    enum class Only { Both, Postgres, Sqlite } only = Only::Both;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line == QLatin1String("-- @postgres")) {
            only = Only::Postgres;
            continue;
        }
        if (line == QLatin1String("-- @sqlite")) {
            only = Only::Sqlite;
            continue;
        }
        if (line == QLatin1String("-- @end")) {
            only = Only::Both;
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        if ((only == Only::Postgres && engine != Engine::Postgres) ||
            (only == Only::Sqlite && engine != Engine::Sqlite))
            continue;
        current += raw + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            statements << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

QString schemaOf(const QString& qualified) {
    const qsizetype dot = qualified.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : qualified.left(dot).toLower();
}

QString translateCreateTableSqlite(const QString& statement) {
    static const QRegularExpression head(QStringLiteral("^CREATE TABLE\\s+([\\w.]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString table = head.match(statement).captured(1);
    const QString tableSchema = schemaOf(table);
    static const QRegularExpression references(QStringLiteral("REFERENCES\\s+([\\w.]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression varchar(QStringLiteral("^(\\w+)\\s+VARCHAR\\((\\d+)\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    const QStringList lines = statement.split(QLatin1Char('\n'));
    for (QString line : lines) {
        const auto ref = references.match(line);
        if (ref.hasMatch()) {
            const QString target = ref.captured(1);
            if (schemaOf(target) != tableSchema) {
                // SQLite keeps foreign keys inside one attached file only.
                continue;
            }
            line.replace(ref.capturedStart(1), ref.capturedLength(1),
                         target.mid(target.indexOf(QLatin1Char('.')) + 1));
        }
        const auto vc = varchar.match(line.trimmed());
        if (vc.hasMatch()) {
            // SQLite does not enforce declared lengths; the check gives the same refusal.
            const QString check =
                QStringLiteral(" CHECK (length(%1) <= %2)").arg(vc.captured(1), vc.captured(2));
            const bool comma = line.trimmed().endsWith(QLatin1Char(','));
            QString body = line;
            if (comma)
                body = body.left(body.lastIndexOf(QLatin1Char(',')));
            line = body + check + (comma ? QStringLiteral(",") : QString());
        }
        out << line;
    }
    // A dropped last constraint may leave a dangling comma before the closing parenthesis.
    QString joined = out.join(QLatin1Char('\n'));
    static const QRegularExpression dangling(QStringLiteral(",\\s*\\)\\s*$"));
    joined.replace(dangling, QStringLiteral("\n)"));
    return joined;
}

QString translate(const QString& statement, Engine engine) {
    static const QRegularExpression createSchema(QStringLiteral("^CREATE SCHEMA\\s+(\\w+)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(
        QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\.(\\w+)\\s*(\\(.*\\))$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression createSequence(
        QStringLiteral("^CREATE SEQUENCE\\s+([\\w.]+)(\\s+START WITH\\s+(\\d+))?$"),
        QRegularExpression::CaseInsensitiveOption);

    if (const auto m = createSchema.match(statement); m.hasMatch()) {
        if (engine == Engine::Sqlite)
            return QString(); // attached when the connection opens
        return QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + m.captured(1);
    }
    if (const auto m = createIndex.match(statement); m.hasMatch()) {
        if (engine == Engine::Sqlite)
            return QStringLiteral("CREATE %1INDEX %2.%3 ON %4 %5")
                .arg(m.captured(1), m.captured(3), m.captured(2), m.captured(4), m.captured(5));
        return statement;
    }
    if (const auto m = createSequence.match(statement); m.hasMatch()) {
        const QString start = m.captured(3).isEmpty() ? QStringLiteral("1") : m.captured(3);
        if (engine == Engine::Sqlite)
            return QStringLiteral(
                       "INSERT INTO main.erp_sequence (name, value, increment) VALUES ('%1', %2 - 1, 1)")
                .arg(m.captured(1).toLower(), start);
        return QStringLiteral("CREATE SEQUENCE %1 START WITH %2").arg(m.captured(1), start);
    }
    QString out = statement;
    if (engine == Engine::Postgres) {
        static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"));
        static const QRegularExpression dbl(QStringLiteral("\\bDOUBLE\\b(?!\\s+PRECISION)"));
        out.replace(blob, QStringLiteral("BYTEA"));
        out.replace(dbl, QStringLiteral("DOUBLE PRECISION"));
        return out;
    }
    if (out.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) {
        out = translateCreateTableSqlite(out);
        // The server's local date, as PostgreSQL's CURRENT_DATE gives it (SQLite's is UTC).
        static const QRegularExpression currentDate(QStringLiteral("\\bDEFAULT\\s+CURRENT_DATE\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
        out.replace(currentDate, QStringLiteral("DEFAULT (date('now', 'localtime'))"));
    }
    return out;
}

} // namespace

QStringList translateScript(const QString& script, Engine engine) {
    QStringList result;
    for (const QString& statement : splitStatements(script, engine)) {
        const QString translated = translate(statement, engine);
        if (!translated.isEmpty())
            result << translated;
    }
    return result;
}

QStringList splitPostgresRoutines(const QString& script) {
    QStringList result;
    static const QRegularExpression separator(QStringLiteral("^-- @@.*$"),
                                              QRegularExpression::MultilineOption);
    for (const QString& part : script.split(separator)) {
        if (!part.trimmed().isEmpty())
            result << part.trimmed();
    }
    return result;
}

} // namespace erp
