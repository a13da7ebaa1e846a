#pragma once
// A page of a text printer: a grid of lines by columns, each cell one character with
// its attributes (bold, condensed 17 cpi).  Text is placed at a line and a column,
// left-aligned (it starts at the column) or right-aligned (it ends at the column);
// a later text overwrites the cells of an earlier one.  Lines and columns count
// from 1.  The page width is the form's nominal width: as on a matrix printer, text may
// run past it (up to the carriage's last column, maxColumns); lines outside the page and
// columns before the first are not printed.

#include <QFlags>
#include <QList>
#include <QString>

namespace zelta {

enum class TextAttribute : unsigned char { Bold = 0x1, Condensed = 0x2 };
Q_DECLARE_FLAGS(TextAttributes, TextAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(TextAttributes)

enum class TextAlign { Left, Right };

struct TextCell {
    QChar ch = QLatin1Char(' ');
    TextAttributes attributes;
    bool written = false;
    bool operator==(const TextCell&) const = default;
};

class TextPage {
public:
    static constexpr int maxColumns = 255;

    TextPage(int lines = 66, int columns = 80);

    int lines() const { return lines_; }
    int columns() const { return columns_; }

    /// Places text on the page.  Control characters become spaces.
    void print(int line, int column, const QString& text, TextAttributes attributes = {},
               TextAlign align = TextAlign::Left);

    /// The cell at a line and column; a blank cell outside the page.
    const TextCell& cell(int line, int column) const;
    /// `length` characters from a column (blank cells as spaces).
    QString text(int line, int column, int length) const;
    /// The line up to its last written cell.
    QString lineText(int line) const;
    /// The last written column of a line (0 when the line is blank).
    int lastColumn(int line) const;
    /// The last line with a written cell (0 when the page is blank).
    int lastLine() const;
    /// The last line the page must feed: the last written one, or a later line printed with
    /// an empty text (blank lines at the end of a form push the paper past the tear bar).
    int lastFedLine() const { return qMax(lastLine(), lastBlankPrinted_); }

    /// The attributes in force at each column 1..lastColumn(line) when the line is sent
    /// to a printer in one pass: a written cell has its own; the blanks before the first
    /// written cell take that cell's, and a blank after a written cell keeps the
    /// attributes of the cell before it.  Index 0 is column 1.
    QList<TextAttributes> attributesInForce(int line) const;

private:
    int lines_;
    int columns_;
    int lastBlankPrinted_ = 0;
    int stride_;
    QList<TextCell> cells_;
};

} // namespace zelta
