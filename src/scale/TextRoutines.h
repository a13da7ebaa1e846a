#pragma once
// Small text routines shared by the scale code and the invoice checks, and the number
// formatting the weighing displays use.  Pure functions: no widgets, no database.

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace zelta {

/// n copies of c; empty when n is 0 or less.
QString ReplicarCaractere(QChar c, int n);

/// The text without leading and trailing spaces (only the space character).
QString RemoverEspacos(QStringView texto);

/// (n - length of the text before trimming) spaces, then the trimmed text.  A text that
/// had surrounding spaces therefore comes out shorter than n.
QString CompletarEspacos(QStringView texto, int n);

/// The same as CompletarEspacos with "0" as the fill character.
QString CompletarZeros(QStringView texto, int n);

/// Modulo-11 check digit of a digit text: the digits from the rightmost leftwards are
/// weighted 2, 3, ..., pesoMaximo, 2, 3, ...; with resto set the answer is the sum
/// modulo 11, otherwise 11 minus that remainder, or 0 when that would be 10 or 11.
/// Throws zelta::Error when the text holds a character that is not a digit.
QString DigitoModulo11(QStringView digitos, int pesoMaximo, bool resto);

/// Separators used when numbers are shown or read.  The module shows numbers with the
/// Brazilian separators whatever the workstation's locale, like its other screens.
struct FormatoNumerico {
    QChar separadorDecimal = QLatin1Char(',');
    QChar separadorMilhar = QLatin1Char('.');
    /// The separators of the application's default locale.
    static FormatoNumerico local();
};

// A weight shown with a display mask: formatFloat (framework/FieldFormat.h) with the
// separators of a FormatoNumerico.

/// A value with thousands separators and a fixed number of decimals, first rounded to
/// the given number of significant digits (the truck weighing display).
QString FormatarNumero(double valor, int digitosSignificativos, int decimais, const FormatoNumerico& formato);

/// Reads a decimal number: surrounding spaces ignored, an optional sign, digits with at
/// most one decimal separator and an optional exponent.  No value for anything else or
/// for a number outside the range of a double.
std::optional<double> TextoParaNumero(QStringView texto, QChar separadorDecimal);

/// Copy(texto, posicao, quantidade) with 1-based positions: a position below 1 counts
/// as 1, a count running past the end stops at it, a count of 0 or less gives nothing.
QStringView CopiarTrecho(QStringView texto, qint64 posicao, qint64 quantidade);

} // namespace zelta
