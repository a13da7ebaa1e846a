/*
 * Turns the rows of a filter builder into a WHERE clause with bound parameters. montaFiltro splits
 * the statement at its marker lines, then handles each criterion in order: it checks the field,
 * looks up the SQL comparison, converts the typed text through converteValorFiltro and binds the
 * result under a fresh name. The comparison table feeds both the list of operators offered and the
 * lookup, so the two cannot drift apart. Any invalid field, operator or value throws before a
 * result is returned, leaving the caller's statement untouched.
 */
#include "FiltroGlobalSql.h"

#include "FormRoutines.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zelta {

namespace {

struct Comparacao {
    QString operador;
    QString sql;
};

// CONTENDO, INICIADO and FINALIZADO share LIKE and differ only in where montaFiltro puts the
// percent signs. An operator added here without its own branch there is treated as taking one
// value.
const QList<Comparacao>& comparacoes() {
    static const QList<Comparacao> list{
        {u"CONTENDO"_s, u"LIKE"_s}, {u"DENTRO"_s, u"IN"_s},       {u"DIFERENTE"_s, u"<>"_s},
        {u"ENTRE"_s, u"BETWEEN"_s}, {u"FINALIZADO"_s, u"LIKE"_s}, {u"IGUAL"_s, u"="_s},
        {u"INICIADO"_s, u"LIKE"_s}, {u"MAIOR"_s, u">"_s},         {u"MAIOR IGUAL"_s, u">="_s},
        {u"MENOR"_s, u"<"_s},       {u"MENOR IGUAL"_s, u"<="_s},  {u"NULO"_s, u"IS NULL"_s},
    };
    return list;
}

// The shape test demands a four-digit year and the calendar test comes after it: 5-3-2024 becomes
// 5/3/2024 and is read as 5 March, while 31/2/2024 has the right shape but yields nullopt.
std::optional<QDate> parseTypedDate(const QString& typed) {
    QString text = typed.trimmed();
    static const QRegularExpression separators(u"[-.]"_s);
    text.replace(separators, u"/"_s);
    static const QRegularExpression shape(u"^\\d{1,2}/\\d{1,2}/\\d{4}$"_s);
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, u"d/M/yyyy"_s);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QVariant> parseTypedNumber(const QString& typed) {
    QString text = typed.trimmed();
    // A number typed the Brazilian way ("1000,50", "1.000,50"): the comma is the decimal
    // separator and dots group thousands.
    static const QRegularExpression brazilian(u"^[+-]?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d*)?$"_s);
    if (text.contains(QLatin1Char(',')) && brazilian.match(text).hasMatch()) {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    static const QRegularExpression shape(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Whole numbers stay 64-bit integers, which keeps digits a double would round. One too large
    // for that range falls through to the double below.
    if (!text.contains(QLatin1Char('.'))) {
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return QVariant(whole);
    }
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return QVariant(value);
}

} // namespace

QStringList operadoresFiltro() {
    QStringList names;
    for (const Comparacao& c : comparacoes())
        names << c.operador;
    return names;
}

QStringList conectoresFiltro() {
    return {u"E"_s, u"OU"_s};
}

FiltroDataInvalida::FiltroDataInvalida() : Error(u"Data Inválida!\nFormato válido : DD/MM/AAAA"_s) {}

// hasConditions decides between extending the WHERE clause montaFiltro wrote and opening one. The
// order part is left out of the trial.
QStringList FiltroSql::trialStatement() const {
    QStringList trial = lines;
    trial << (hasConditions ? u"AND 1 = 0"_s : u"WHERE 1 = 0"_s);
    return trial;
}

QString markerWhere() {
    return u"/* Clausula WHERE */"_s;
}

QString markerOrderBy() {
    return u"/* Clausula ORDER BY */"_s;
}

qsizetype lastMarkerLine(const QStringList& lines, const QString& marker) {
    for (qsizetype i = lines.size() - 1; i > 0; --i) {
        if (lines.at(i).contains(marker))
            return i;
    }
    return -1;
}

QVariant converteValorFiltro(const QString& typed, FieldKind kind) {
    const QString text = typed.trimmed();
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Blob:
        return text;
    case FieldKind::Date: {
        const auto date = parseTypedDate(text);
        if (!date)
            throw FiltroDataInvalida();
        return *date;
    }
    case FieldKind::DateTime: {
        const auto date = parseTypedDate(text);
        if (!date)
            throw FiltroDataInvalida();
        return QDateTime(*date, QTime(0, 0));
    }
    // This kind never throws: 12 is bound as a number, while 12A stays text.
    case FieldKind::Unknown: {
        // An expression whose kind the engine does not tell: a number when it reads as one.
        const auto number = parseTypedNumber(text);
        return number ? *number : QVariant(text);
    }
    case FieldKind::Integer:
    case FieldKind::Float:
    case FieldKind::Boolean:
        break;
    }
    const auto number = parseTypedNumber(text);
    if (!number)
        throw FiltroCriterioInvalido(u"Valor numérico inválido: %1"_s.arg(text));
    return *number;
}

FiltroSql montaFiltro(const QStringList& statement, const QList<Criterio>& criterios,
                      const FieldKindLookup& kindOf, const QStringList& usedParams) {
    FiltroSql result;
    result.lines = statement;

    // The ORDER BY part is cut off first, so the search for the WHERE marker sees just the lines
    // before it. Cutting there next drops the conditions of an earlier filter; with no criteria
    // the result is therefore the statement unfiltered.
    const qsizetype orderAt = lastMarkerLine(result.lines, markerOrderBy());
    if (orderAt >= 0) {
        result.orderPart = result.lines.mid(orderAt);
        result.lines = result.lines.mid(0, orderAt);
    }
    const qsizetype whereAt = lastMarkerLine(result.lines, markerWhere());
    if (whereAt >= 0)
        result.lines = result.lines.mid(0, whereAt);

    QStringList taken;
    for (const QString& p : usedParams)
        taken << p.toUpper();
    int counter = 0;
    // The counter runs across all criteria, so names never repeat within a statement. Names
    // already in use are skipped without regard to case: if the statement has filtro_1, the first
    // value becomes :FILTRO_2.
    auto bindValue = [&](const QVariant& value) -> QString {
        QString name;
        do {
            name = u"FILTRO_%1"_s.arg(++counter);
        } while (taken.contains(name));
        result.values.insert(name, value);
        return QLatin1Char(':') + name;
    };

    bool first = true;
    for (const Criterio& c : criterios) {
        const QString campo = c.campo.trimmed();
        const QString operador = c.operador.trimmed().toUpper();
        // The field name goes into the SQL text, where no parameter can stand, so it must be known
        // to the lookup. Without a lookup function every criterion is refused.
        const std::optional<FieldKind> found = kindOf ? kindOf(campo) : std::nullopt;
        if (campo.isEmpty() || !found.has_value())
            throw FiltroCriterioInvalido(u"Campo inválido: %1"_s.arg(campo));
        FieldKind fieldKind = FieldKind::Unknown;
        if (found.has_value())
            fieldKind = found.value();
        const FieldKind* kind = &fieldKind;
        const Comparacao* comparacao = nullptr;
        for (const Comparacao& candidate : comparacoes()) {
            if (candidate.operador == operador)
                comparacao = &candidate;
        }
        if (!comparacao)
            throw FiltroCriterioInvalido(u"Operador inválido: %1"_s.arg(operador));

        const QString valor1 = c.valor1.trimmed();
        const QString valor2 = c.valor2.trimmed();
        QString valuePart;
        if (operador == u"CONTENDO"_s) {
            // The percent signs are part of the bound value, not of the SQL text: ANA is sent as
            // %ANA%.
            valuePart = bindValue(converteValorFiltro(u"%"_s + valor1 + u"%"_s, *kind));
        } else if (operador == u"INICIADO"_s) {
            valuePart = bindValue(converteValorFiltro(valor1 + u"%"_s, *kind));
        } else if (operador == u"FINALIZADO"_s) {
            valuePart = bindValue(converteValorFiltro(u"%"_s + valor1, *kind));
        } else if (operador == u"DENTRO"_s) {
            // Each element gets its own parameter and is trimmed by the conversion, so 1, 2,3
            // gives (:FILTRO_1, :FILTRO_2, :FILTRO_3). Empty text still splits into one empty
            // element, which a numeric field rejects.
            QStringList placeholders;
            for (const QString& element : valor1.split(QLatin1Char(',')))
                placeholders << bindValue(converteValorFiltro(element, *kind));
            valuePart = u"("_s + placeholders.join(u", "_s) + u")"_s;
        } else if (operador == u"ENTRE"_s) {
            // Binding low before high keeps the numbering in reading order, as in :FILTRO_1 AND
            // :FILTRO_2. The ends are not swapped, and BETWEEN matches nothing when the first
            // exceeds the second.
            const QVariant low = converteValorFiltro(valor1, *kind);
            const QVariant high = converteValorFiltro(valor2, *kind);
            const QString lowName = bindValue(low);
            const QString highName = bindValue(high);
            valuePart = lowName + u" AND "_s + highName;
        } else if (operador != u"NULO"_s) {
            // NULO does not get here: IS NULL stands without a parameter and whatever was typed as
            // a value is ignored.
            valuePart = bindValue(converteValorFiltro(valor1, *kind));
        }

        if (first) {
            // The marker is written back along with the clause so that a later call can find these
            // conditions and replace them.
            result.lines << markerWhere() << u"WHERE "_s;
        }
        QString conector;
        // Anything other than OU, blank included, joins with AND.
        if (!first)
            conector = c.conector.trimmed().toUpper() == u"OU"_s ? u"OR"_s : u"AND"_s;
        result.lines << conector + u"  "_s + quotedFieldName(campo) + QLatin1Char(' ') + comparacao->sql +
                            QLatin1Char(' ') + valuePart;
        first = false;
    }
    result.hasConditions = !first;
    return result;
}

} // namespace zelta
