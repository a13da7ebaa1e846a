#include "SchemaTranslator.h"

#include <QRegularExpression>

namespace erp {
namespace {

// Splits at semicolons that end a line (a CREATE TRIGGER at its "END;" line), dropping
// "--" comment lines.  Lines between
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
        // A trigger's body holds statements of its own: it ends at its "END;" line.
        const bool trigger =
            current.trimmed().startsWith(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive);
        if (trigger ? line.compare(QLatin1String("END;"), Qt::CaseInsensitive) == 0
                    : line.endsWith(QLatin1Char(';'))) {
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

QString unqualified(const QString& name) {
    return name.mid(name.indexOf(QLatin1Char('.')) + 1);
}

// Removes a trailing comma of a column line, telling whether there was one.
QString withoutComma(const QString& line, bool* comma) {
    const QString trimmed = line.trimmed();
    *comma = trimmed.endsWith(QLatin1Char(','));
    return *comma ? line.left(line.lastIndexOf(QLatin1Char(','))) : line;
}

// Names the checks of one column definition "table.column" and adds the named length
// check "table.column:n" of a VARCHAR(n) (see translateCreateTable).
QString namedChecks(const QString& table, const QString& name, QString body, Engine engine) {
    static const QRegularExpression varchar(QStringLiteral("\\bVARCHAR\\((\\d+)\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression check(QStringLiteral("\\bCHECK\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString checkName = QStringLiteral("%1.%2").arg(table, name);
    if (checkName.size() <= 60 && !body.contains(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive))
        body.replace(check, QStringLiteral("CONSTRAINT \"%1\" CHECK (").arg(checkName));
    if (const auto vc = varchar.match(body); vc.hasMatch()) {
        const QString length = vc.captured(1);
        if (engine == Engine::Postgres)
            body.replace(vc.capturedStart(0), vc.capturedLength(0), QStringLiteral("VARCHAR"));
        const QString lengthName = QStringLiteral("%1:%2").arg(checkName, length);
        body +=
            lengthName.size() <= 63
                ? QStringLiteral(" CONSTRAINT \"%1\" CHECK (length(%2) <= %3)").arg(lengthName, name, length)
                : QStringLiteral(" CHECK (length(%1) <= %2)").arg(name, length);
    }
    return body;
}

// ALTER TABLE schema.table ADD COLUMN definition: the column gets the same named checks
// as in a CREATE TABLE.
QString translateAddColumn(const QString& statement, Engine engine) {
    static const QRegularExpression addColumn(
        QStringLiteral("^ALTER TABLE\\s+([\\w.]+)\\s+ADD COLUMN\\s+(\\w+)(\\s.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = addColumn.match(statement);
    if (!m.hasMatch())
        return statement;
    const QString table = unqualified(m.captured(1));
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
        .arg(m.captured(1), namedChecks(table, m.captured(2), m.captured(2) + m.captured(3), engine));
}

struct ForeignKey {
    QString column;
    QString parent; // unqualified
    QString parentColumn;
};

// SQLite reports a broken foreign key without naming table or column; triggers give the
// same refusal with both named, in the form the ERP's error wording reads:
//   "FOREIGN KEY constraint failed: child.column references parent"
//   "FOREIGN KEY constraint failed: parent is referenced by child.column"
QStringList foreignKeyTriggers(const QString& schema, const QString& child, const ForeignKey& fk) {
    const QString name = QStringLiteral("fk_%1_%2").arg(child, fk.column);
    const QString missing =
        QStringLiteral("FOREIGN KEY constraint failed: %1.%2 references %3").arg(child, fk.column, fk.parent);
    const QString inUse = QStringLiteral("FOREIGN KEY constraint failed: %1 is referenced by %2.%3")
                              .arg(fk.parent, child, fk.column);
    const QString parentMissing =
        QStringLiteral("NEW.%1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %2 WHERE %3 = NEW.%1)")
            .arg(fk.column, fk.parent, fk.parentColumn);
    const QString childExists =
        QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = OLD.%3)").arg(child, fk.column, fk.parentColumn);
    const QString raise = QStringLiteral(" BEGIN SELECT RAISE(ABORT, '%1'); END");
    return {
        QStringLiteral("CREATE TRIGGER %1.%2_i BEFORE INSERT ON %3 FOR EACH ROW WHEN %4")
                .arg(schema, name, child, parentMissing) +
            raise.arg(missing),
        QStringLiteral("CREATE TRIGGER %1.%2_u BEFORE UPDATE OF %3 ON %4 FOR EACH ROW WHEN %5")
                .arg(schema, name, fk.column, child, parentMissing) +
            raise.arg(missing),
        QStringLiteral("CREATE TRIGGER %1.%2_d BEFORE DELETE ON %3 FOR EACH ROW WHEN %4")
                .arg(schema, name, fk.parent, childExists) +
            raise.arg(inUse),
        QStringLiteral(
            "CREATE TRIGGER %1.%2_k BEFORE UPDATE OF %3 ON %4 FOR EACH ROW WHEN NEW.%3 <> OLD.%3 AND %5")
                .arg(schema, name, fk.parentColumn, fk.parent, childExists) +
            raise.arg(inUse),
    };
}

// Rewrites a CREATE TABLE for the engine.  On both engines the checks are named
// "table.column" (a length check "table.column:n"), so that the ERP's error wording can
// name the table and column of a refused value; a VARCHAR(n) is refused past n
// characters by that named check (PostgreSQL's own length error names no column).  On
// SQLite foreign keys become triggers (above) and those across schemas are dropped.
QStringList translateCreateTable(const QString& statement, Engine engine) {
    static const QRegularExpression head(QStringLiteral("^CREATE TABLE\\s+([\\w.]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString qualified = head.match(statement).captured(1);
    const QString table = unqualified(qualified);
    const QString tableSchema = schemaOf(qualified);
    static const QRegularExpression columnReference(
        QStringLiteral("\\s+REFERENCES\\s+([\\w.]+)\\s*\\((\\w+)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tableReference(
        QStringLiteral("^FOREIGN KEY\\s*\\((\\w+)\\)\\s*REFERENCES\\s+([\\w.]+)\\s*\\((\\w+)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("^(\\w+)\\s+"));
    std::vector<ForeignKey> keys;
    QStringList out;
    const QStringList lines = statement.split(QLatin1Char('\n'));
    for (QString line : lines) {
        const QString trimmed = line.trimmed();
        if (const auto fk = tableReference.match(trimmed); fk.hasMatch()) {
            if (engine == Engine::Postgres) {
                out << line;
            } else if (schemaOf(fk.captured(2)) == tableSchema) {
                keys.push_back({fk.captured(1), unqualified(fk.captured(2)), fk.captured(3)});
            }
            continue;
        }
        const auto col = column.match(trimmed);
        const bool isColumn = col.hasMatch() &&
                              !trimmed.startsWith(QLatin1String("PRIMARY"), Qt::CaseInsensitive) &&
                              !trimmed.startsWith(QLatin1String("UNIQUE"), Qt::CaseInsensitive) &&
                              !trimmed.startsWith(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive) &&
                              !trimmed.startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive);
        if (!isColumn) {
            out << line;
            continue;
        }
        const QString name = col.captured(1);
        bool comma = false;
        QString body = withoutComma(line, &comma);
        if (engine == Engine::Sqlite) {
            if (const auto ref = columnReference.match(body); ref.hasMatch()) {
                if (schemaOf(ref.captured(1)) == tableSchema)
                    keys.push_back({name, unqualified(ref.captured(1)), ref.captured(2)});
                body.remove(ref.capturedStart(0), ref.capturedLength(0));
            }
        }
        body = namedChecks(table, name, body, engine);
        out << body + (comma ? QStringLiteral(",") : QString());
    }
    // A dropped last constraint may leave a dangling comma before the closing parenthesis.
    QString joined = out.join(QLatin1Char('\n'));
    static const QRegularExpression dangling(QStringLiteral(",\\s*\\)\\s*$"));
    joined.replace(dangling, QStringLiteral("\n)"));
    QStringList result{joined};
    for (const ForeignKey& key : keys)
        result << foreignKeyTriggers(tableSchema, table, key);
    return result;
}

QStringList translate(const QString& statement, Engine engine) {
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
            return {}; // attached when the connection opens
        return {QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + m.captured(1)};
    }
    if (const auto m = createIndex.match(statement); m.hasMatch()) {
        if (engine == Engine::Sqlite)
            return {QStringLiteral("CREATE %1INDEX %2.%3 ON %4 %5")
                        .arg(m.captured(1), m.captured(3), m.captured(2), m.captured(4), m.captured(5))};
        return {statement};
    }
    if (const auto m = createSequence.match(statement); m.hasMatch()) {
        const QString start = m.captured(3).isEmpty() ? QStringLiteral("1") : m.captured(3);
        if (engine == Engine::Sqlite)
            return {QStringLiteral(
                        "INSERT INTO main.erp_sequence (name, value, increment) VALUES ('%1', %2 - 1, 1)")
                        .arg(m.captured(1).toLower(), start)};
        return {QStringLiteral("CREATE SEQUENCE %1 START WITH %2").arg(m.captured(1), start)};
    }
    QString out = statement;
    if (engine == Engine::Postgres) {
        static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"));
        static const QRegularExpression dbl(QStringLiteral("\\bDOUBLE\\b(?!\\s+PRECISION)"));
        out.replace(blob, QStringLiteral("BYTEA"));
        out.replace(dbl, QStringLiteral("DOUBLE PRECISION"));
    } else {
        // The server's local date, as PostgreSQL's CURRENT_DATE gives it (SQLite's is UTC).
        static const QRegularExpression currentDate(QStringLiteral("\\bDEFAULT\\s+CURRENT_DATE\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
        out.replace(currentDate, QStringLiteral("DEFAULT (date('now', 'localtime'))"));
    }
    if (out.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
        return translateCreateTable(out, engine);
    if (out.startsWith(QLatin1String("ALTER TABLE"), Qt::CaseInsensitive))
        return {translateAddColumn(out, engine)};
    return {out};
}

} // namespace

QStringList translateScript(const QString& script, Engine engine) {
    QStringList result;
    for (const QString& statement : splitStatements(script, engine)) {
        result << translate(statement, engine);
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
