/*
 * Keeps a page as one flat array of cells and answers questions about it by scanning. Only print
 * changes the cells. The written flag it sets lets lastColumn and lastLine tell a printed space
 * from an untouched cell, and lineText and attributesInForce take their length from lastColumn.
 */
#include "framework/TextPage.h"

namespace zelta {

namespace {
const TextCell blankCell;
}

// Rows reserve at least maxColumns cells so text can run past the nominal width: 66 lines of 80
// columns hold 66 * 255 = 16830 cells.
TextPage::TextPage(int lines, int columns)
    : lines_(qMax(0, lines)), columns_(qMax(0, columns)), stride_(qMax(columns_, maxColumns)),
      cells_(qsizetype(lines_) * stride_) {}

void TextPage::print(int line, int column, const QString& text, TextAttributes attributes, TextAlign align) {
    if (line < 1 || line > lines_)
        return;
    // An empty text writes no cell, so its line is remembered here for lastFedLine.
    if (text.isEmpty())
        lastBlankPrinted_ = qMax(lastBlankPrinted_, line);
    // "ABC" right-aligned at column 10 starts at 10 - 3 + 1 = 8 and fills 8 to 10.
    const int first = align == TextAlign::Left ? column : column - int(text.size()) + 1;
    for (int i = 0; i < text.size(); ++i) {
        const int c = first + i;
        if (c < 1)
            continue;
        if (c > stride_)
            break;
        TextCell& cell = cells_[qsizetype(line - 1) * stride_ + (c - 1)];
        const QChar ch = text.at(i);
        cell.ch = ch.category() == QChar::Other_Control ? QLatin1Char(' ') : ch;
        cell.attributes = attributes;
        cell.written = true;
    }
}

const TextCell& TextPage::cell(int line, int column) const {
    if (line < 1 || line > lines_ || column < 1 || column > stride_)
        return blankCell;
    return cells_[qsizetype(line - 1) * stride_ + (column - 1)];
}

QString TextPage::text(int line, int column, int length) const {
    QString out;
    out.reserve(length);
    for (int c = column; c < column + length; ++c)
        out += cell(line, c).ch;
    return out;
}

QString TextPage::lineText(int line) const {
    return text(line, 1, lastColumn(line));
}

int TextPage::lastColumn(int line) const {
    for (int c = stride_; c >= 1; --c)
        if (cell(line, c).written)
            return c;
    return 0;
}

int TextPage::lastLine() const {
    for (int l = lines_; l >= 1; --l)
        if (lastColumn(l) > 0)
            return l;
    return 0;
}

QList<TextAttributes> TextPage::attributesInForce(int line) const {
    const int last = lastColumn(line);
    QList<TextAttributes> out(last);
    int firstWritten = 0;
    for (int c = 1; c <= last && !firstWritten; ++c)
        if (cell(line, c).written)
            firstWritten = c;
    TextAttributes current = firstWritten ? cell(line, firstWritten).attributes : TextAttributes();
    for (int c = 1; c <= last; ++c) {
        const TextCell& k = cell(line, c);
        if (k.written)
            current = k.attributes;
        out[c - 1] = current;
    }
    return out;
}

} // namespace zelta
