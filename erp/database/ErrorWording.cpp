#include "ErrorWording.h"

#include <QRegularExpression>
#include <QStringList>

namespace erp {
namespace {

QString unique(const QString& table, const QString& columns) {
    return QStringLiteral("Já existe um registro na tabela %1 com o mesmo valor em %2.").arg(table, columns);
}

QString notNull(const QString& table, const QString& column) {
    if (table.isEmpty())
        return QStringLiteral("O campo %1 deve ser informado.").arg(column);
    return QStringLiteral("O campo %1 da tabela %2 deve ser informado.").arg(column, table);
}

QString check(const QString& table, const QString& column, const QString& length) {
    if (!length.isEmpty())
        return QStringLiteral("O texto informado no campo %1 da tabela %2 ultrapassa o tamanho máximo de %3 "
                              "caracteres.")
            .arg(column, table, length);
    return QStringLiteral("O valor informado no campo %1 da tabela %2 não é permitido.").arg(column, table);
}

QString missingParent(const QString& table, const QString& column, const QString& parent) {
    return QStringLiteral("O valor informado no campo %1 da tabela %2 não existe na tabela %3.")
        .arg(column, table, parent);
}

QString stillUsed(const QString& parent, const QString& child) {
    return QStringLiteral(
               "O registro da tabela %1 não pode ser excluído ou alterado porque está sendo usado na "
               "tabela %2.")
        .arg(parent, child);
}

QRegularExpressionMatch find(const QString& text, const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern)).match(text);
}

} // namespace

QString mensagemErro(const QString& text) {
    QString s = text;
    const qsizetype error = s.indexOf(QLatin1String("ERROR:"));
    if (error >= 0)
        s = s.mid(error + 6).trimmed();

    if (const auto m = find(s, "UNIQUE constraint failed: (\\w+\\.\\w+(, \\w+\\.\\w+)*)"); m.hasMatch()) {
        QString table;
        QStringList columns;
        for (const QString& part : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList names = part.trimmed().split(QLatin1Char('.'));
            if (names.size() == 2) {
                table = names[0];
                columns << names[1];
            }
        }
        if (!table.isEmpty())
            return unique(table, columns.join(QLatin1String(", ")));
    }
    if (const auto m = find(s, "duplicate key value violates unique constraint \"([^\"]+)\""); m.hasMatch()) {
        // The constraint's table is known to the server only; its name starts with it
        // when the server named it.
        QString table = m.captured(1);
        static const QRegularExpression suffix(QStringLiteral("_(pkey|key)$"));
        table.remove(suffix);
        const auto key = find(s, "Key \\(([^)]*)\\)=");
        return unique(table, key.hasMatch() ? key.captured(1) : QString());
    }
    if (const auto m = find(s, "NOT NULL constraint failed: (\\w+)\\.(\\w+)"); m.hasMatch())
        return notNull(m.captured(1), m.captured(2));
    if (const auto m = find(s, "null value in column \"(\\w+)\"( of relation \"(\\w+)\")?"); m.hasMatch())
        return notNull(m.captured(3), m.captured(1));
    if (const auto m =
            find(s, "(CHECK constraint failed: |violates check constraint \")(\\w+)\\.(\\w+)(:(\\d+))?");
        m.hasMatch())
        return check(m.captured(2), m.captured(3), m.captured(5));
    if (const auto m = find(s, "FOREIGN KEY constraint failed: (\\w+)\\.(\\w+) references (\\w+)");
        m.hasMatch())
        return missingParent(m.captured(1), m.captured(2), m.captured(3));
    if (const auto m = find(s, "FOREIGN KEY constraint failed: (\\w+) is referenced by (\\w+)\\.(\\w+)");
        m.hasMatch())
        return stillUsed(m.captured(1), m.captured(2));
    if (const auto m = find(s, "insert or update on table \"(\\w+)\" violates foreign key constraint");
        m.hasMatch()) {
        const auto key = find(s, "Key \\((\\w+)\\)=.* is not present in table \"(\\w+)\"");
        if (key.hasMatch())
            return missingParent(m.captured(1), key.captured(1), key.captured(2));
    }
    if (const auto m =
            find(s, "update or delete on table \"(\\w+)\" violates foreign key constraint \"[^\"]*\" on "
                    "table \"(\\w+)\"");
        m.hasMatch())
        return stillUsed(m.captured(1), m.captured(2));
    if (s.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return QStringLiteral(
            "O registro está relacionado a outro registro que não existe ou que ainda o utiliza.");
    if (const auto m = find(s, "value too long for type character varying\\((\\d+)\\)"); m.hasMatch())
        return QStringLiteral("O texto informado ultrapassa o tamanho máximo de %1 caracteres.")
            .arg(m.captured(1));

    // Any other text: the message itself, without what the engine and driver add.
    if (error >= 0)
        s = s.section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression driver(
        QStringLiteral("\\s*(QPSQL: )?Unable to (fetch row|execute statement|execute query|create "
                       "query|prepare statement)\\s*$"));
    s.remove(driver);
    return s;
}

} // namespace erp
