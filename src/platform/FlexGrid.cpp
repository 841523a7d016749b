/*
 * Keeps a grid of text cells in memory, with per-column settings, optional per-cell colours,
 * outline levels and selection, and can sort, search, autosize and save it. Each row stores all
 * its cells in one string plus a vector of end offsets, so rows stay compact and reading a cell is
 * a substring view. Every change tells the registered listeners. Small row changes are sent as
 * insert or remove events, and changes to the whole shape are bracketed by resetBegin and
 * resetEnd. While redraw is off, notify only marks the grid dirty, and turning redraw back on
 * sends one full reset. Saving writes delimited Big5 text through QSaveFile and abandons the file
 * if any character cannot be encoded, listing each such cell by row key and column heading.
 */
#include "FlexGrid.h"

#include "Big5.h"

#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {

FlexGrid::FlexGrid() = default;

FlexGrid::FlexGrid(int rows, int cols, int fixedRows, int fixedCols)
{
    m_cols.resize(size_t(std::max(0, cols)));
    m_rows.resize(size_t(std::max(0, rows)));
    // The clamp bounds come from rows() and cols() after the resizes above, so rows 3 with
    // fixedRows 5 gives 3 fixed rows, and negative sizes become 0.
    m_fixedRows = std::clamp(fixedRows, 0, this->rows());
    m_fixedCols = std::clamp(fixedCols, 0, this->cols());
}

FlexGrid::~FlexGrid()
{
    // The loop runs over a copy, so a listener that calls removeListener inside gridDestroyed does
    // not change the vector being walked.
    const std::vector<FlexGridListener *> listeners = m_listeners;
    for (FlexGridListener *l : listeners)
        l->gridDestroyed();
}

// --- notifications --------------------------------------------------------

template <typename F>
void FlexGrid::notify(F f)
{
    // While redraw is off no listener hears anything; only m_dirty remembers that something
    // changed, because the exact events are not kept for later.
    if (!m_redraw) {
        m_dirty = true;
        return;
    }
    // Listeners are called in the order they were added.
    for (FlexGridListener *l : m_listeners)
        f(l);
}

void FlexGrid::resetBegin()
{
    // Must be paired with resetEnd around any change that rewrites rows or columns wholesale; the
    // fine-grained row events are used only where the shape change is a plain range of rows.
    notify([](FlexGridListener *l) { l->gridAboutToReset(); });
}

void FlexGrid::resetEnd()
{
    notify([](FlexGridListener *l) { l->gridReset(); });
}

void FlexGrid::layoutChanged()
{
    notify([](FlexGridListener *l) { l->gridLayoutChanged(); });
}

void FlexGrid::cellsChanged(int r1, int c1, int r2, int c2)
{
    notify([&](FlexGridListener *l) { l->gridCellsChanged(r1, c1, r2, c2); });
}

void FlexGrid::currentChanged()
{
    notify([](FlexGridListener *l) { l->gridCurrentChanged(); });
}

void FlexGrid::addListener(FlexGridListener *l)
{
    // Adding the same listener twice is ignored, so each listener gets each event once.
    if (std::find(m_listeners.begin(), m_listeners.end(), l) == m_listeners.end())
        m_listeners.push_back(l);
}

void FlexGrid::removeListener(FlexGridListener *l)
{
    // Removing a listener that was never added does nothing.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), l), m_listeners.end());
}

void FlexGrid::setRedraw(bool on)
{
    if (m_redraw == on)
        return;
    m_redraw = on;
    // Changes made while redraw was off are replayed as one about-to-reset and reset pair to every
    // listener, since which rows or cells changed was not recorded.
    if (on && m_dirty) {
        m_dirty = false;
        for (FlexGridListener *l : m_listeners)
            l->gridAboutToReset();
        for (FlexGridListener *l : m_listeners)
            l->gridReset();
    }
    // Every real toggle is announced, and it comes after any replayed reset, so a listener sees
    // the final shape first.
    for (FlexGridListener *l : m_listeners)
        l->gridRedrawChanged(on);
}

// --- cells ------------------------------------------------------------------

QStringView FlexGrid::cellOf(const Row &r, int c)
{
    // Cell c spans ends[c-1] (or 0) up to ends[c]: cells "ab", "", "c" are stored as text "abc"
    // with ends {2,2,3}. A column past the stored ends reads as an empty cell.
    if (c >= int(r.ends.size()))
        return {};
    int start = c ? r.ends[size_t(c - 1)] : 0;
    return QStringView(r.text).mid(start, r.ends[size_t(c)] - start);
}

void FlexGrid::setCellOf(Row &r, int c, QStringView v)
{
    int n = int(r.ends.size());
    // Empty cells past the stored ones already read as empty, so storing nothing there keeps the
    // row short.
    if (c >= n) {
        // Past the stored cells (a row being filled left to right): just append.
        if (v.isEmpty())
            return;
        // Skipped cells get the last stored end and so stay empty: with ends {2}, setting cell 3
        // to "xy" gives ends {2,2,2,4}.
        r.ends.resize(size_t(c + 1), n ? r.ends[size_t(n - 1)] : 0);
        r.text.append(v);
        r.ends[size_t(c)] = int(r.text.size());
        return;
    }
    // Inside the stored cells the text is replaced in place, and this end and every later one
    // shift by the length change d. Replacing cell 0 of "abc" {2,2,3} with "x" gives d = -1, "xc"
    // and {1,1,2}.
    int start = c ? r.ends[size_t(c - 1)] : 0;
    int old = r.ends[size_t(c)] - start;
    r.text.replace(start, old, v.data(), v.size());
    int d = int(v.size()) - old;
    if (d)
        for (size_t i = size_t(c); i < r.ends.size(); ++i)
            r.ends[i] += d;
}

void FlexGrid::fillRow(Row &r, QStringView item) const
{
    r.text.clear();
    r.ends.clear();
    const int nc = cols();
    if (nc == 0 || item.isEmpty())
        return;
    r.text.reserve(item.size());
    qsizetype pos = 0;
    for (int c = 0; c < nc; ++c) {
        qsizetype idx = item.indexOf(m_colSep, pos);
        QStringView piece = idx < 0 ? item.mid(pos) : item.mid(pos, idx - pos);
        r.text.append(piece);
        r.ends.push_back(int(r.text.size()));
        if (idx < 0)
            break;
        pos = idx + 1;
    }
}

void FlexGrid::truncateRow(Row &r, int cols) const
{
    // Rows that already hold no more than cols cells are left alone; longer ones lose the text
    // after the end of cell cols-1.
    if (int(r.ends.size()) > cols) {
        r.text.truncate(cols ? r.ends[size_t(cols - 1)] : 0);
        r.ends.resize(size_t(cols));
    }
}

QString FlexGrid::textMatrix(int row, int col) const
{
    return textView(row, col).toString();
}

QStringView FlexGrid::textView(int row, int col) const
{
    // The view points into the row's own string, so any later change to that row can leave it
    // dangling; copy it (textMatrix) if it must be kept.
    if (!validRow(row) || !validCol(col))
        return {};
    return cellOf(m_rows[size_t(row)], col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    // Out-of-range cells are ignored silently; a valid write always notifies one changed cell,
    // even when the text is the same.
    if (!validRow(row) || !validCol(col))
        return;
    setCellOf(m_rows[size_t(row)], col, text);
    cellsChanged(row, col, row, col);
}

QString FlexGrid::rowText(int row, QChar sep) const
{
    // A null separator means the column separator. An invalid row still gives cols()-1 separators,
    // because textView returns empty views.
    if (sep.isNull())
        sep = m_colSep;
    QString out;
    for (int c = 0; c < cols(); ++c) {
        if (c)
            out += sep;
        out += textView(row, c);
    }
    return out;
}

double FlexGrid::numericValue(QStringView t)
{
    qsizetype i = 0, n = t.size();
    while (i < n && (t[i] == u' ' || t[i] == u'\t'))
        ++i;
    qsizetype start = i;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 0x80)
        ++i, ++digits;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
            ++i, ++digits;
    }
    if (!digits)
        return 0;
    qsizetype end = i;
    // An exponent counts only if digits follow it: "3e+2x" gives 300, while "1e" stops before the
    // e and gives 1.
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (t[j] == u'+' || t[j] == u'-'))
            ++j;
        qsizetype k = j;
        while (k < n && t[k].unicode() >= '0' && t[k].unicode() <= '9')
            ++k;
        if (k > j)
            end = k;
    }
    bool ok = false;
    double v = t.mid(start, end - start).toString().toDouble(&ok);
    return ok ? v : 0;
}

double FlexGrid::sum(int row1, int col1, int row2, int col2) const
{
    // Corners may come in either order and are clipped to the grid, so a block lying wholly
    // outside the grid sums to 0.
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, rows() - 1);
    col2 = std::min(col2, cols() - 1);
    double total = 0;
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            total += valueMatrix(r, c);
    return total;
}

void FlexGrid::setFormatString(const QString &fmt)
{
    resetBegin();
    m_formatString = fmt;
    // The format reads "column headings;row captions", with '|' between fields. "<Name|>Qty;A|B"
    // gives two columns, row 0 reads Name and Qty aligned left and right, and column 0 of rows 1
    // and 2 gets A and B.
    QString colPart = fmt, rowPart;
    const qsizetype semi = fmt.indexOf(u';');
    const bool hasRowPart = semi >= 0;
    if (hasRowPart) {
        colPart = fmt.left(semi);
        rowPart = fmt.mid(semi + 1);
    }
    const QStringList fields = colPart.split(u'|');
    const int n = int(fields.size());
    // The field count becomes the column count, so stored row text beyond it is cut. Since split
    // always yields at least one field, there is at least one column here.
    m_cols.resize(size_t(n));
    for (Row &r : m_rows)
        truncateRow(r, n);
    m_fixedCols = std::min(m_fixedCols, n);
    // Headings need a row to live in and a fixed row to sit in, so both are forced to at least
    // one.
    if (m_rows.empty())
        m_rows.resize(1);
    if (m_fixedRows == 0)
        m_fixedRows = 1;
    for (int c = 0; c < n; ++c) {
        QStringView f = fields[c];
        Align a = AlignGeneral;
        // Several marks may lead a field and the last one wins: "<>x" is right-aligned with
        // heading "x". A field without marks keeps the general alignment.
        while (!f.isEmpty() && (f[0] == u'<' || f[0] == u'^' || f[0] == u'>')) {
            a = f[0] == u'<' ? AlignLeft : f[0] == u'^' ? AlignCenter : AlignRight;
            f = f.mid(1);
        }
        m_cols[size_t(c)].align = a;
        m_cols[size_t(c)].fixedAlign = a;
        setCellOf(m_rows[0], c, f);
    }
    if (hasRowPart && n > 0) {
        const QStringList caps = rowPart.split(u'|');
        // Rows grow to fit every caption below the heading row; existing extra rows are kept.
        if (int(m_rows.size()) < int(caps.size()) + 1)
            m_rows.resize(size_t(caps.size() + 1));
        if (m_fixedCols == 0)
            m_fixedCols = 1;
        for (int i = 0; i < int(caps.size()); ++i)
            setCellOf(m_rows[size_t(i + 1)], 0, caps[i]);
    }
    // The column count may have dropped, so the current cell and selection are pulled back inside
    // before listeners rebuild.
    clampCurrent();
    resetEnd();
}

void FlexGrid::setClipSeparators(const QString &seps)
{
    // The first character separates columns and the second separates rows; a missing one falls
    // back to tab or carriage return, so an empty string restores both.
    m_colSep = seps.size() > 0 ? seps[0] : QLatin1Char('\t');
    m_rowSep = seps.size() > 1 ? seps[1] : QLatin1Char('\r');
}

// --- shape ------------------------------------------------------------------

void FlexGrid::setRows(int n)
{
    n = std::max(0, n);
    const int old = rows();
    if (n == old)
        return;
    // Cutting into the fixed rows changes the headings themselves, so it is a full reset and the
    // fixed count drops to n.
    if (n < m_fixedRows) {
        resetBegin();
        m_rows.resize(size_t(n));
        m_fixedRows = n;
        clampCurrent();
        resetEnd();
        return;
    }
    // Scrollable rows are announced as a range: growing from 5 to 8 announces rows 5 to 7, and
    // shrinking from 8 to 5 announces rows 5 to 7 as removed.
    if (n > old) {
        notify([&](FlexGridListener *l) { l->gridRowsAboutToBeInserted(old, n - 1); });
        m_rows.resize(size_t(n));
        notify([](FlexGridListener *l) { l->gridRowsInserted(); });
    } else {
        notify([&](FlexGridListener *l) { l->gridRowsAboutToBeRemoved(n, old - 1); });
        m_rows.resize(size_t(n));
        notify([](FlexGridListener *l) { l->gridRowsRemoved(); });
        // currentChanged follows the removal event, so listeners already know the new row count
        // when the current cell moves.
        if (clampCurrent())
            currentChanged();
    }
}

void FlexGrid::setCols(int n)
{
    n = std::max(0, n);
    if (n == cols())
        return;
    // A column change touches every row's text, so it is always a full reset rather than a ranged
    // event.
    resetBegin();
    if (n < cols())
        for (Row &r : m_rows)
            truncateRow(r, n);
    m_cols.resize(size_t(n));
    m_fixedCols = std::min(m_fixedCols, n);
    clampCurrent();
    resetEnd();
}

void FlexGrid::setFixedRows(int n)
{
    n = std::max(0, n);
    if (n == m_fixedRows)
        return;
    resetBegin();
    // Raising the fixed count adds empty rows when needed; lowering it keeps the rows and just
    // makes them scrollable.
    if (rows() < n)
        m_rows.resize(size_t(n));
    m_fixedRows = n;
    resetEnd();
}

void FlexGrid::setFixedCols(int n)
{
    n = std::max(0, n);
    if (n == m_fixedCols)
        return;
    resetBegin();
    // Raising the fixed count adds empty columns when needed; lowering it keeps them.
    if (cols() < n)
        m_cols.resize(size_t(n));
    m_fixedCols = n;
    resetEnd();
}

bool FlexGrid::clampCurrent()
{
    // After shrinking, the current cell, the selection end and the top row are pulled back inside
    // the grid. With zero rows the current row becomes -1 (none) while the top row stays 0. Only a
    // move of the current row or column counts as a change: rows 10 to 4 with current row 7 gives
    // row 3 and returns true.
    const int row = m_row, col = m_col;
    if (m_row >= rows())
        m_row = rows() - 1;
    if (m_rowSel >= rows())
        m_rowSel = rows() - 1;
    if (m_col >= cols())
        m_col = cols() - 1;
    if (m_colSel >= cols())
        m_colSel = cols() - 1;
    if (m_topRow >= rows())
        m_topRow = std::max(0, rows() - 1);
    return row != m_row || col != m_col;
}

// --- rows -------------------------------------------------------------------

void FlexGrid::addItem(QStringView item, int row)
{
    Row r;
    fillRow(r, item);
    // A negative row, or one past the end, appends.
    int at = (row < 0 || row > rows()) ? rows() : row;
    // Inserting among the fixed rows changes the headings, so it uses a full reset instead of a
    // ranged insert.
    if (at < m_fixedRows) {
        resetBegin();
        m_rows.insert(m_rows.begin() + at, std::move(r));
        resetEnd();
        return;
    }
    notify([&](FlexGridListener *l) { l->gridRowsAboutToBeInserted(at, at); });
    m_rows.insert(m_rows.begin() + at, std::move(r));
    // The current row follows its data: inserting at or above it shifts it down by one.
    if (m_row >= at)
        ++m_row;
    notify([](FlexGridListener *l) { l->gridRowsInserted(); });
}

void FlexGrid::removeItem(int row)
{
    if (!validRow(row))
        return;
    // Removing a fixed row lowers the fixed count too and resets the whole grid.
    if (row < m_fixedRows) {
        resetBegin();
        m_rows.erase(m_rows.begin() + row);
        --m_fixedRows;
        clampCurrent();
        resetEnd();
        return;
    }
    notify([&](FlexGridListener *l) { l->gridRowsAboutToBeRemoved(row, row); });
    m_rows.erase(m_rows.begin() + row);
    // A current row below the removed one moves up with its data; clampCurrent then handles a
    // current row that was the last row.
    if (m_row > row)
        --m_row;
    const bool moved = clampCurrent();
    notify([](FlexGridListener *l) { l->gridRowsRemoved(); });
    if (moved)
        currentChanged();
}

void FlexGrid::appendRows(const QList<QStringList> &list)
{
    if (list.isEmpty())
        return;
    const int first = rows();
    const int nc = cols();
    notify([&](FlexGridListener *l) { l->gridRowsAboutToBeInserted(first, first + int(list.size()) - 1); });
    m_rows.reserve(m_rows.size() + size_t(list.size()));
    for (const QStringList &cells : list) {
        Row r;
        // Cells beyond cols() are dropped, and missing ones stay unstored, which reads as empty.
        const int n = std::min(nc, int(cells.size()));
        qsizetype total = 0;
        for (int c = 0; c < n; ++c)
            total += cells[c].size();
        // Text and ends are reserved at their exact sizes, so building a row allocates once.
        r.text.reserve(total);
        r.ends.reserve(size_t(n));
        for (int c = 0; c < n; ++c) {
            r.text.append(cells[c]);
            r.ends.push_back(int(r.text.size()));
        }
        m_rows.push_back(std::move(r));
    }
    notify([](FlexGridListener *l) { l->gridRowsInserted(); });
}

void FlexGrid::appendRow(const QStringList &cells)
{
    // A single row goes through the batch path, so it gets the same column limit and the same
    // notification pair.
    appendRows(QList<QStringList>{cells});
}

void FlexGrid::clear(bool scrollableOnly)
{
    resetBegin();
    // With scrollableOnly, fixed rows and fixed columns keep their text and colours. Row data,
    // flags and outline levels are kept either way.
    const int r0 = scrollableOnly ? m_fixedRows : 0;
    const int c0 = scrollableOnly ? m_fixedCols : 0;
    for (int i = r0; i < rows(); ++i) {
        Row &r = m_rows[size_t(i)];
        // With no fixed columns to keep, the whole row buffer and its style vector can be dropped
        // at once instead of emptying cell by cell.
        if (c0 == 0) {
            r.text.clear();
            r.ends.clear();
            r.style.reset();
        } else {
            for (int c = c0; c < cols(); ++c)
                setCellOf(r, c, {});
            if (r.style)
                for (size_t c = size_t(c0); c < r.style->size(); ++c)
                    (*r.style)[c] = CellStyle{};
        }
    }
    resetEnd();
}

QVariant FlexGrid::rowData(int row) const
{
    // Each row carries one QVariant; an invalid row reads as a null QVariant and writing to it is
    // ignored. Setting it sends no notification.
    return validRow(row) ? m_rows[size_t(row)].data : QVariant();
}

void FlexGrid::setRowData(int row, const QVariant &v)
{
    if (validRow(row))
        m_rows[size_t(row)].data = v;
}

bool FlexGrid::rowHidden(int row) const
{
    // Only the row's own hidden flag is read here; rowShown also accounts for collapsed nodes
    // above the row.
    return validRow(row) && (m_rows[size_t(row)].flags & RowHiddenFlag);
}

void FlexGrid::setRowHidden(int row, bool hidden)
{
    setOutlineFlag(row, RowHiddenFlag, hidden);
}

// Hidden, node and collapsed flags all change which rows show.
void FlexGrid::setOutlineFlag(int row, quint8 flag, bool on)
{
    if (!validRow(row))
        return;
    quint8 &f = m_rows[size_t(row)].flags;
    f = on ? (f | flag) : (f & ~flag);
    // m_anyOutline is raised even when a flag is cleared. While it is off, rowShown and shownRows
    // treat every row as shown without walking.
    m_anyOutline = 1;
    layoutChanged();
}

bool FlexGrid::rowShown(int row) const
{
    if (!validRow(row))
        return false;
    if (!m_anyOutline)
        return true;
    const Row &r = m_rows[size_t(row)];
    if (r.flags & RowHiddenFlag)
        return false;
    // A node's parent is the nearest node above it with a lower level, and a plain row belongs to
    // the nearest node above it of any level. Walking up, any collapsed ancestor hides the row.
    // With an open node at level 0, a collapsed node at level 1 and then a plain row, the plain
    // row is hidden and the collapsed node itself still shows.
    int lvl = (r.flags & RowSubtotal) ? r.level : INT_MAX;
    for (int i = row - 1; i >= 0 && lvl > 0; --i) {
        const Row &p = m_rows[size_t(i)];
        if ((p.flags & RowSubtotal) && p.level < lvl) {
            if (p.flags & RowCollapsed)
                return false;
            lvl = p.level;
        }
    }
    return true;
}

std::vector<char> FlexGrid::shownRows() const
{
    // Walks forward once with a stack of open nodes instead of walking back from every row. folded
    // counts the collapsed nodes on the stack, and a row shows only when that count is zero and it
    // is not hidden.
    std::vector<char> out(m_rows.size(), 1);
    if (!m_anyOutline)
        return out;
    // Open nodes above the current row: (level, collapsed).
    std::vector<std::pair<int, bool>> stack;
    int folded = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row &r = m_rows[i];
        if (r.flags & RowSubtotal) {
            // A node closes every open node of the same or a deeper level before it is judged, so
            // siblings and their children stop folding it.
            while (!stack.empty() && stack.back().first >= r.level) {
                folded -= stack.back().second ? 1 : 0;
                stack.pop_back();
            }
        }
        out[i] = (folded == 0 && !(r.flags & RowHiddenFlag)) ? 1 : 0;
        // The node is pushed after its own visibility is set, so a collapsed node stays shown and
        // only the rows after it fold.
        if (r.flags & RowSubtotal) {
            bool c = r.flags & RowCollapsed;
            stack.emplace_back(r.level, c);
            folded += c ? 1 : 0;
        }
    }
    return out;
}

double FlexGrid::twipsPerPixel()
{
    // Column widths are kept in twips, 1440 to the inch. At 96 logical dpi one pixel is 15 twips,
    // and that value is also used when there is no GUI application or screen.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *s = app->primaryScreen())
            if (s->logicalDotsPerInchX() > 0)
                return 1440.0 / s->logicalDotsPerInchX();
    return 15.0;
}

// --- outline ----------------------------------------------------------------

bool FlexGrid::isSubtotal(int row) const
{
    return validRow(row) && (m_rows[size_t(row)].flags & RowSubtotal);
}

void FlexGrid::setIsSubtotal(int row, bool node)
{
    setOutlineFlag(row, RowSubtotal, node);
}

int FlexGrid::rowOutlineLevel(int row) const
{
    return validRow(row) ? m_rows[size_t(row)].level : 0;
}

void FlexGrid::setRowOutlineLevel(int row, int level)
{
    if (!validRow(row))
        return;
    // Levels are clamped to 0..32000 so they fit the row's qint16 field.
    m_rows[size_t(row)].level = qint16(std::clamp(level, 0, 32000));
    layoutChanged();
}

bool FlexGrid::isCollapsed(int row) const
{
    return validRow(row) && (m_rows[size_t(row)].flags & RowCollapsed);
}

void FlexGrid::setIsCollapsed(int row, bool collapsed)
{
    setOutlineFlag(row, RowCollapsed, collapsed);
}

void FlexGrid::outline(int level)
{
    for (Row &r : m_rows) {
        if (!(r.flags & RowSubtotal))
            continue;
        // A negative level opens every node. Otherwise nodes at that level or deeper collapse and
        // shallower ones open: outline(1) leaves level-0 nodes open and shows their level-1 nodes
        // collapsed.
        bool fold = level >= 0 && r.level >= level;
        r.flags = fold ? (r.flags | RowCollapsed) : (r.flags & ~RowCollapsed);
    }
    m_anyOutline = 1;
    layoutChanged();
}

// --- columns ----------------------------------------------------------------

int FlexGrid::colWidth(int col) const { return validCol(col) ? m_cols[size_t(col)].width : -1; }
// Out-of-range columns read as defaults: width -1, not hidden, general alignment, data type 0.
bool FlexGrid::colHidden(int col) const { return validCol(col) && m_cols[size_t(col)].hidden; }
FlexGrid::Align FlexGrid::colAlignment(int col) const { return validCol(col) ? m_cols[size_t(col)].align : AlignGeneral; }
FlexGrid::Align FlexGrid::fixedAlignment(int col) const { return validCol(col) ? m_cols[size_t(col)].fixedAlign : AlignGeneral; }
int FlexGrid::colDataType(int col) const { return validCol(col) ? m_cols[size_t(col)].dataType : 0; }

void FlexGrid::setColWidth(int col, int twips)
{
    if (!validCol(col))
        return;
    // Widths are in twips, and anything below -1 is stored as -1.
    m_cols[size_t(col)].width = std::max(-1, twips);
    layoutChanged();
}

void FlexGrid::setColHidden(int col, bool hidden)
{
    if (!validCol(col))
        return;
    m_cols[size_t(col)].hidden = hidden;
    layoutChanged();
}

void FlexGrid::setColAlignment(int col, Align a)
{
    if (!validCol(col))
        return;
    m_cols[size_t(col)].align = a;
    layoutChanged();
}

void FlexGrid::setFixedAlignment(int col, Align a)
{
    if (!validCol(col))
        return;
    m_cols[size_t(col)].fixedAlign = a;
    layoutChanged();
}

void FlexGrid::setColDataType(int col, int type)
{
    // The data type is stored without notifying listeners, since nothing drawn depends on it here.
    if (validCol(col))
        m_cols[size_t(col)].dataType = type;
}

void FlexGrid::setFont(const QFont &f)
{
    m_font = f;
    layoutChanged();
}

void FlexGrid::setRowHeightMin(int twips)
{
    m_rowHeightMin = std::max(0, twips);
    layoutChanged();
}

void FlexGrid::autoSize(int col1, int col2)
{
    // A negative col2 means through the last column; the range is clipped, and an empty range does
    // nothing.
    if (col2 < 0)
        col2 = cols() - 1;
    col1 = std::max(col1, 0);
    col2 = std::min(col2, cols() - 1);
    if (col1 > col2)
        return;
    // Fonts can be measured only under a QGuiApplication; otherwise each column is sized by its
    // encoded byte length at 8 pixels a byte.
    const bool gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    std::unique_ptr<QFontMetrics> fm;
    if (gui)
        fm = std::make_unique<QFontMetrics>(m_font);
    const double tpp = twipsPerPixel();
    for (int c = col1; c <= col2; ++c) {
        int widest = 0;
        for (const Row &r : m_rows) {
            QStringView t = cellOf(r, c);
            if (t.isEmpty())
                continue;
            // Without a screen, a double-byte character is counted as two narrow ones.
            int w = fm ? fm->horizontalAdvance(t.toString()) : Big5::byteLength(t.toString()) * 8;
            widest = std::max(widest, w);
        }
        // Twelve pixels of padding are added before converting to twips: the widest cell at 88 px
        // on a 96-dpi screen gives (88+12)*15 = 1500. A column of only empty cells gets 180.
        m_cols[size_t(c)].width = int(std::lround((widest + 12) * tpp));
    }
    layoutChanged();
}

// --- colours ----------------------------------------------------------------

void FlexGrid::setBackColor(const QColor &c) { m_backColor = c; layoutChanged(); }
void FlexGrid::setForeColor(const QColor &c) { m_foreColor = c; layoutChanged(); }
void FlexGrid::setBackColorSel(const QColor &c) { m_backColorSel = c; layoutChanged(); }
void FlexGrid::setBackColorFixed(const QColor &c) { m_backColorFixed = c; layoutChanged(); }

const FlexGrid::CellStyle *FlexGrid::styleAt(int row, int col) const
{
    // No stored style means default colours, which callers see as a null pointer and then as an
    // invalid QColor.
    if (!validRow(row) || col < 0)
        return nullptr;
    const Row &r = m_rows[size_t(row)];
    if (!r.style || size_t(col) >= r.style->size())
        return nullptr;
    return &(*r.style)[size_t(col)];
}

FlexGrid::CellStyle *FlexGrid::styleFor(int row, int col)
{
    // Creates the style vector on demand and sizes it to at least cols() so one allocation covers
    // the row. The row must be valid: setBlockColor clips its block before calling this.
    Row &r = m_rows[size_t(row)];
    if (!r.style)
        r.style = std::make_unique<std::vector<CellStyle>>();
    if (size_t(col) >= r.style->size())
        r.style->resize(size_t(std::max(col + 1, cols())));
    return &(*r.style)[size_t(col)];
}

QColor FlexGrid::cellBackColor(int row, int col) const
{
    const CellStyle *s = styleAt(row, col);
    // An invalid QColor means no colour was set for this cell.
    return s ? s->back : QColor();
}

QColor FlexGrid::cellForeColor(int row, int col) const
{
    const CellStyle *s = styleAt(row, col);
    return s ? s->fore : QColor();
}

void FlexGrid::setCellBackColor(int row1, int col1, int row2, int col2, const QColor &c)
{
    setBlockColor(row1, col1, row2, col2, &CellStyle::back, c);
}

void FlexGrid::setCellForeColor(int row1, int col1, int row2, int col2, const QColor &c)
{
    setBlockColor(row1, col1, row2, col2, &CellStyle::fore, c);
}

void FlexGrid::setBlockColor(int row1, int col1, int row2, int col2, QColor CellStyle::*which, const QColor &c)
{
    // The member pointer chooses back or fore, so one clipping loop serves both. A block wholly
    // outside the grid changes nothing and sends no notification.
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, rows() - 1);
    col2 = std::min(col2, cols() - 1);
    if (row1 > row2 || col1 > col2)
        return;
    for (int r = row1; r <= row2; ++r)
        for (int k = col1; k <= col2; ++k)
            styleFor(r, k)->*which = c;
    cellsChanged(row1, col1, row2, col2);
}

// --- current cell and selection -----------------------------------------------

void FlexGrid::setRow(int r)
{
    setCurrent(r, m_col);
}

void FlexGrid::setCol(int c)
{
    setCurrent(m_row, c);
}

void FlexGrid::setCurrent(int r, int c)
{
    // -1 stands for no current row or column. Moving the current cell also collapses the selection
    // onto it, so the call does nothing only when the current cell and the selection end are both
    // already there.
    r = std::clamp(r, -1, rows() - 1);
    c = std::clamp(c, -1, cols() - 1);
    if (r == m_row && c == m_col && r == m_rowSel && c == m_colSel)
        return;
    m_row = m_rowSel = r;
    m_col = m_colSel = c;
    currentChanged();
}

void FlexGrid::setTopRow(int r)
{
    // The top row is clamped into the grid, 0 when empty, and every call notifies.
    m_topRow = std::clamp(r, 0, std::max(0, rows() - 1));
    notify([](FlexGridListener *l) { l->gridTopRowChanged(); });
}

void FlexGrid::setSelectionMode(SelectionMode m)
{
    m_selMode = m;
    layoutChanged();
}

void FlexGrid::setHighlight(Highlight h)
{
    m_highlight = h;
    layoutChanged();
}

bool FlexGrid::isSelected(int row) const
{
    if (!validRow(row))
        return false;
    // In list-box mode each row carries its own selected flag. In the other modes the selection is
    // the rows between the current row and the selection end in either order: current 5 and end 2
    // select rows 2 to 5. An end of -1 means the current row alone.
    if (m_selMode == SelectionListBox)
        return m_rows[size_t(row)].flags & RowSelected;
    if (m_row < 0)
        return false;
    const int sel = m_rowSel < 0 ? m_row : m_rowSel;
    return row >= std::min(m_row, sel) && row <= std::max(m_row, sel);
}

void FlexGrid::setIsSelected(int row, bool sel)
{
    if (!validRow(row))
        return;
    quint8 &f = m_rows[size_t(row)].flags;
    f = sel ? (f | RowSelected) : (f & ~RowSelected);
    cellsChanged(row, 0, row, std::max(0, cols() - 1));
}

QList<int> FlexGrid::selectedRowList() const
{
    QList<int> out;
    // Rows come out in ascending order in both modes.
    if (m_selMode == SelectionListBox) {
        for (int r = 0; r < rows(); ++r)
            if (m_rows[size_t(r)].flags & RowSelected)
                out.append(r);
    } else if (m_row >= 0) {
        const int sel = m_rowSel < 0 ? m_row : m_rowSel;
        for (int r = std::min(m_row, sel); r <= std::max(m_row, sel); ++r)
            out.append(r);
    }
    return out;
}

int FlexGrid::selectedRows() const
{
    if (m_selMode != SelectionListBox)
        return int(selectedRowList().size());
    int n = 0;
    for (const Row &r : m_rows)
        n += (r.flags & RowSelected) ? 1 : 0;
    return n;
}

int FlexGrid::selectedRow(int index) const
{
    const QList<int> l = selectedRowList();
    // The list is rebuilt on every call; an index outside it gives -1.
    return index >= 0 && index < l.size() ? l[index] : -1;
}

void FlexGrid::select(int row1, int col1, int row2, int col2)
{
    // A negative second corner means the same as the first, which selects a single cell.
    if (row2 < 0)
        row2 = row1;
    if (col2 < 0)
        col2 = col1;
    row1 = std::clamp(row1, -1, rows() - 1);
    row2 = std::clamp(row2, -1, rows() - 1);
    col1 = std::clamp(col1, -1, cols() - 1);
    col2 = std::clamp(col2, -1, cols() - 1);
    // List-box mode adds the flags for the range and keeps rows already flagged; setIsSelected
    // clears them one by one.
    if (m_selMode == SelectionListBox && row1 >= 0 && row2 >= 0) {
        for (int r = std::min(row1, row2); r <= std::max(row1, row2); ++r)
            m_rows[size_t(r)].flags |= RowSelected;
        cellsChanged(std::min(row1, row2), 0, std::max(row1, row2), std::max(0, cols() - 1));
    }
    m_row = row1;
    m_col = col1;
    m_rowSel = row2;
    m_colSel = col2;
    currentChanged();
}

// --- sorting and searching ------------------------------------------------------

void FlexGrid::sort(int col, Sort how, int row1, int row2)
{
    if (how == SortNone || !validCol(col))
        return;
    // By default all scrollable rows are sorted. The range is clipped, and fewer than two rows
    // leave the grid untouched without notifying.
    if (row1 < 0)
        row1 = m_fixedRows;
    if (row2 < 0)
        row2 = rows() - 1;
    if (row1 > row2)
        std::swap(row1, row2);
    row1 = std::max(row1, 0);
    row2 = std::min(row2, rows() - 1);
    const int n = row2 - row1 + 1;
    if (n < 2)
        return;

    struct Key {
        double num = 0;
        bool isNum = false;
        int index = 0;
    };
    std::vector<Key> keys(static_cast<size_t>(n));
    const bool numeric = how == SortNumericAscending || how == SortNumericDescending;
    const bool generic = how == SortGenericAscending || how == SortGenericDescending;
    for (int i = 0; i < n; ++i) {
        Key &k = keys[size_t(i)];
        k.index = row1 + i;
        QStringView t = cellOf(m_rows[size_t(k.index)], col);
        // Numeric modes read the leading number, so a cell without one counts as the number 0.
        // Generic modes count a cell as a number only if its whole trimmed text parses as one.
        // String modes keep every key as text.
        if (numeric) {
            k.num = numericValue(t);
            k.isNum = true;
        } else if (generic) {
            bool ok = false;
            QStringView tt = t.trimmed();
            if (!tt.isEmpty()) {
                k.num = tt.toString().toDouble(&ok);
                k.isNum = ok;
            }
        }
    }
    const bool descending = how == SortGenericDescending || how == SortNumericDescending
        || how == SortStringNoCaseDescending || how == SortStringDescending;
    // Only the SortString modes compare case-sensitively; the other text comparisons ignore case.
    const Qt::CaseSensitivity cs = (how == SortStringAscending || how == SortStringDescending)
        ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto textCompare = [&](const Key &a, const Key &b) {
        return cellOf(m_rows[size_t(a.index)], col).compare(cellOf(m_rows[size_t(b.index)], col), cs);
    };
    auto less = [&](const Key &a, const Key &b) {
        // Numbers come before texts when ascending: generic "10", "2", "b" sorts as 2, 10, b, and
        // descending gives b, 10, 2.
        if (a.isNum != b.isNum)
            return a.isNum; // numbers before texts
        if (a.isNum)
            return a.num < b.num;
        return textCompare(a, b) < 0;
    };
    // stable_sort keeps rows with equal keys in their original order in both directions.
    if (descending)
        std::stable_sort(keys.begin(), keys.end(), [&](const Key &a, const Key &b) {
            if (a.isNum != b.isNum)
                return b.isNum;
            if (a.isNum)
                return b.num < a.num;
            return textCompare(a, b) > 0;
        });
    else
        std::stable_sort(keys.begin(), keys.end(), less);

    // Rows move only after sorting, because textCompare reads cells through the original row
    // indexes. They pass through a temporary so that no row is overwritten before it has been
    // taken.
    resetBegin();
    std::vector<Row> sorted;
    sorted.reserve(size_t(n));
    for (const Key &k : keys)
        sorted.push_back(std::move(m_rows[size_t(k.index)]));
    for (int i = 0; i < n; ++i)
        m_rows[size_t(row1 + i)] = std::move(sorted[size_t(i)]);
    resetEnd();
}

int FlexGrid::findRow(const QString &text, int startRow, int col, bool caseSensitive, bool fullMatch) const
{
    if (!validCol(col))
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A negative start means row 0, and the fixed rows are searched too if the start lies among
    // them. Without fullMatch the text is a prefix, so an empty text matches the first row
    // searched.
    for (int r = std::max(0, startRow); r < rows(); ++r) {
        QStringView t = cellOf(m_rows[size_t(r)], col);
        if (fullMatch ? t.compare(text, cs) == 0 : t.startsWith(text, cs))
            return r;
    }
    return -1;
}

// --- files --------------------------------------------------------------------

void FlexGrid::appendDelimitedCell(QString &out, QStringView t, QChar sep)
{
    // A cell holding the separator, a quote, CR or LF is quoted with its quotes doubled, so a"b is
    // written as "a""b"; any other cell is written as it is.
    if (t.contains(sep) || t.contains(u'"') || t.contains(u'\r') || t.contains(u'\n')) {
        out += u'"';
        for (QChar ch : t) {
            if (ch == u'"')
                out += u'"';
            out += ch;
        }
        out += u'"';
    } else {
        out += t;
    }
}

QString FlexGrid::delimitedText(int firstRow, QChar sep) const
{
    QString out;
    for (int r = std::max(0, firstRow); r < rows(); ++r) {
        for (int c = 0; c < cols(); ++c) {
            if (c)
                out += sep;
            appendDelimitedCell(out, cellOf(m_rows[size_t(r)], c), sep);
        }
        // Each row ends with CR LF, the last row too.
        out += QLatin1String("\r\n");
    }
    return out;
}

void FlexGrid::setEditHooks(CanEditHook canEdit, CommitHook commit)
{
    m_canEdit = std::move(canEdit);
    m_commit = std::move(commit);
}

bool FlexGrid::canEditCell(int row, int col) const
{
    // Only scrollable cells of an editable grid can be edited; the hook may then refuse, and
    // without a hook any such cell is allowed.
    if (!m_editable || !validRow(row) || !validCol(col) || row < m_fixedRows || col < m_fixedCols)
        return false;
    return !m_canEdit || m_canEdit(row, col);
}

bool FlexGrid::editCell(int row, int col, const QString &text)
{
    if (!canEditCell(row, col))
        return false;
    QString t = text;
    if (m_commit) {
        // The hook may reshape the row (a re-read); the grid must outlive it.
        CommitHook hook = m_commit;
        if (!hook(row, col, t))
            return false;
    }
    // The text stored is what the hook left in t. setTextMatrix checks the row and column again,
    // so nothing is stored if the hook shrank the grid.
    setTextMatrix(row, col, t);
    return true;
}

namespace {

// Headings of the column that names a row: the bill's or the invoice's number,
// in words or, where a grid is headed by the database's fields, by the field.
bool isRowKeyHeading(QStringView heading)
{
    // Whitespace is dropped and case is ignored before matching, so " inv no " matches the InvNo
    // heading.
    QString h;
    for (QChar c : heading)
        if (!c.isSpace())
            h += c;
    static const QStringList keys = {QStringLiteral("發票號碼"), QStringLiteral("發票號"), QStringLiteral("帳單號碼"),
                                     QStringLiteral("帳單號"),   QStringLiteral("單號"),   QStringLiteral("InvNo"),
                                     QStringLiteral("CheckNo")};
    return keys.contains(h, Qt::CaseInsensitive);
}

// The key column's heading as a message names it: a field's name in words.
QString rowKeyName(QStringView heading)
{
    // The two field-name headings are given as their word headings; any other heading comes back
    // trimmed as it stands.
    const QString h = heading.trimmed().toString();
    if (h.compare(QLatin1String("InvNo"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("發票號碼");
    if (h.compare(QLatin1String("CheckNo"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("帳單號碼");
    return h;
}

} // namespace

QList<Big5Miss> FlexGrid::big5Misses(int firstRow, int firstCol, const CellText &shown) const
{
    QList<Big5Miss> misses;
    // The last fixed row heads the columns until a row holding a key heading takes over.
    int headRow = m_fixedRows > 0 ? m_fixedRows - 1 : -1;
    int keyCol = -1;
    // Heading rows are scanned even before firstRow, so a heading above the saved range still
    // names the keys and columns below it.
    for (int r = 0; r < rows(); ++r) {
        const Row &row = m_rows[size_t(r)];
        // A row that heads a key column heads the rows below it (a report's list
        // may start under title lines, and start again on a later page).
        for (int c = 0; c < cols(); ++c)
            if (isRowKeyHeading(cellOf(row, c))) {
                headRow = r;
                keyCol = c;
                break;
            }
        if (r < firstRow)
            continue;
        for (int c = std::max(0, firstCol); c < cols(); ++c) {
            const QStringView cell = cellOf(row, c);
            const Big5Result enc =
                Big5::encodeForFile(shown && r >= m_fixedRows ? shown(r, c, cell.toString()) : cell.toString());
            if (enc.ok())
                continue;
            Big5Miss m;
            m.chars = enc.unmappable;
            // Rows under a key column are named by the heading and their key value. The heading
            // row itself takes no key and falls through to the fixed-row label. Scrollable rows
            // are otherwise numbered from 1, so row 4 under one fixed row is number 4.
            const QString key = keyCol >= 0 && r != headRow ? cellOf(row, keyCol).trimmed().toString() : QString();
            if (!key.isEmpty())
                m.row = rowKeyName(cellOf(m_rows[size_t(headRow)], keyCol)) + u' ' + key;
            else if (r < m_fixedRows)
                m.row = QStringLiteral("標題列");
            else
                m.row = QStringLiteral("第 %1 列").arg(r - m_fixedRows + 1);
            // The column is named by its heading in the current heading row, or by its 1-based
            // number when that heading is empty or the miss is in the heading row.
            m.column = headRow >= 0 && headRow != r ? cellOf(m_rows[size_t(headRow)], c).trimmed().toString() : QString();
            if (m.column.isEmpty())
                m.column = QStringLiteral("第 %1 欄").arg(c + 1);
            misses << m;
        }
    }
    return misses;
}

bool FlexGrid::saveGrid(const QString &fileName, QChar sep, bool includeFixed, QString *error, const CellText &shown,
                        QList<Big5Miss> *refused) const
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // QSaveFile writes to a temporary file, so the target is replaced only by commit and is left
    // untouched after cancelWriting.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    QString chunk;
    bool unmappable = false;
    bool writeFailed = false;
    // The chunk is cleared whether or not it encodes; the two flags tell the code after the loop
    // whether encoding or writing failed. At most one of them is ever set, because the loop stops
    // at the first failure.
    auto flush = [&]() -> bool {
        Big5Result enc = Big5::encodeForFile(chunk);
        chunk.clear();
        if (!enc.ok()) {
            unmappable = true;
            return false;
        }
        writeFailed = file.write(enc.bytes) != enc.bytes.size();
        return !writeFailed;
    };
    const int firstRow = includeFixed ? 0 : m_fixedRows;
    for (int r = firstRow; r < rows(); ++r) {
        for (int c = 0; c < cols(); ++c) {
            if (c)
                chunk += sep;
            const QStringView cell = cellOf(m_rows[size_t(r)], c);
            // Fixed rows are written as stored, and only scrollable rows go through shown.
            if (shown && r >= m_fixedRows)
                appendDelimitedCell(chunk, shown(r, c, cell.toString()), sep);
            else
                appendDelimitedCell(chunk, cell, sep);
        }
        chunk += QLatin1String("\r\n");
        // Rows are encoded and written in batches of over 32768 characters at row ends, which
        // bounds memory and stops the loop at the first failure.
        if (chunk.size() > 32768 && !flush())
            break;
    }
    if (!unmappable && !writeFailed && !chunk.isEmpty())
        flush();
    if (writeFailed) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    // Only the first failing batch is known here, so big5Misses rescans the same rows with the
    // same shown text to list every unencodable cell for the message and for refused.
    if (unmappable) {
        file.cancelWriting();
        const QList<Big5Miss> misses = big5Misses(firstRow, 0, shown);
        if (refused)
            *refused = misses;
        return fail(Big5::missMessage(QDir::toNativeSeparators(fileName), misses));
    }
    // Even when every write succeeded, commit can fail, and its error is reported like any other.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace qv
