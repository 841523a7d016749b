/*
 * Works out one shared column format for a block of rows, measures row heights for page breaks,
 * and draws single rows. Each format is parsed into a TableFormat ('|' between columns, ';' at the
 * end), changed, and written back by formatText. A heading follows its rows through gridHeading,
 * which shifts its widths, or headingOn, which copies them. rowHeightAtMost measures at the
 * document's current font, so callers set the rows' font first.
 */
#include "RowGrid.h"

#include "platform/PrintDoc.h"
#include "platform/TextMetrics.h"

#include <cmath>

namespace qv {

namespace {

// Table cells are padded 50 twips left and right.
constexpr int kCellPad = 2 * 50;

TableFormat parsed(const QString &format) { return TableFormat::parse(format, u'|', u';'); }

// '<' is left out as the default alignment, a text column gets '~' before its width, and the
// result always ends in ';'.
QString formatText(const TableFormat &f)
{
    QStringList cols;
    for (const TableColumn &c : f.columns)
        cols << (c.align == '<' ? QString() : QString(QLatin1Char(c.align))) + (c.text ? QStringLiteral("~") : QString())
                    + QString::number(c.width);
    return cols.join(u'|') + u';';
}

} // namespace

QString gridFormat(const PrintDoc &vsp, const PrintFont &font, const QString &format, const QList<QStringList> &rows,
                   int wrap, int minWrap)
{
    TableFormat f = parsed(format);
    if (wrap < 0 || size_t(wrap) >= f.columns.size())
        return format;
    const FontMeasure &m = vsp.metrics().measure(font);
    // The wrapping column holds names and remarks: text, whatever it holds.
    const bool marked = !f.columns[size_t(wrap)].text;
    f.columns[size_t(wrap)].text = true;
    int gained = 0;
    for (size_t i = 0; i < f.columns.size(); ++i) {
        TableColumn &col = f.columns[i];
        if (int(i) == wrap || col.hidden() || col.text)
            continue;
        // A column never narrows: need starts at its own width, and only figure cells plus 100
        // twips of padding can raise it.
        int need = col.width;
        for (const QStringList &cells : rows) {
            if (qsizetype(i) >= cells.size() || !isFigureText(cells[qsizetype(i)]))
                continue;
            need = qMax(need, int(std::ceil(m.width(cells[qsizetype(i)]))) + kCellPad);
        }
        gained += need - col.width;
        col.width = need;
    }
    // When no column widened, the format is rewritten only if the wrap column needed its '~'
    // added.
    if (gained == 0)
        return marked ? formatText(f) : format;
    TableColumn &w = f.columns[size_t(wrap)];
    // For "^600|<2150|^600|<~900;" with wrap 1, a quantity needing 750 gains 150 and the names get
    // 2000. A gain of 1500 would leave 650, under 800, so the names keep 800 and the block grows
    // 150.
    w.width = qMax(qMin(minWrap, w.width), w.width - gained);
    return formatText(f);
}

QString gridHeading(const QString &heading, const QString &base, const QString &grid)
{
    if (grid == base)
        return heading;
    TableFormat h = parsed(heading);
    const TableFormat b = parsed(base), g = parsed(grid);
    if (h.columns.size() != b.columns.size() || g.columns.size() != b.columns.size())
        return heading;
    // For example, base 2150, grid 2000 and heading 1400 give 1250.
    for (size_t i = 0; i < h.columns.size(); ++i)
        h.columns[i].width = qMax(0, h.columns[i].width + g.columns[i].width - b.columns[i].width);
    return formatText(h);
}

QString headingOn(const QString &heading, const QString &rows)
{
    TableFormat h = parsed(heading);
    const TableFormat r = parsed(rows);
    if (h.columns.size() != r.columns.size())
        return heading;
    for (size_t i = 0; i < h.columns.size(); ++i)
        h.columns[i].width = r.columns[i].width;
    return formatText(h);
}

int rowHeightAtMost(const PrintDoc &vsp, const QString &format, const QStringList &cells)
{
    const TableFormat f = parsed(format);
    const FontMeasure &m = vsp.metrics().measure(vsp.font());
    int lines = 1;
    for (size_t i = 0; i < f.columns.size() && qsizetype(i) < cells.size(); ++i) {
        const TableColumn &col = f.columns[i];
        if (col.hidden())
            continue;
        const double avail = qMax(1, col.width - kCellPad);
        int n = 0;
        for (const QString &part : cells[qsizetype(i)].split(u'\n')) {
            const double w = m.width(part);
            // For example, a 4500-twip piece in 2050 available twips counts ceil(2.2)+1 = 4 lines.
            n += w <= avail ? 1 : int(std::ceil(w / avail)) + 1;
        }
        lines = qMax(lines, n);
    }
    const int lineH = qMax(1, m.height * vsp.lineSpacing() / 100);
    return lines * lineH + 2 * 25; // cells are padded 25 twips above and below
}

bool rowFitsAbove(const PrintDoc &vsp, const QString &format, const QStringList &cells, int limit)
{
    return vsp.currentY() + rowHeightAtMost(vsp, format, cells) <= limit;
}

void addRow(PrintDoc &vsp, const QString &format, const QStringList &cells, const TableOptions &opt)
{
    vsp.addTable(format, QList<QStringList>(), QList<QStringList>{cells}, opt);
}

void addRow(PrintDoc &vsp, const QString &format, const QStringList &cells) { addRow(vsp, format, cells, {}); }

} // namespace qv
