/*
 * Checks a laid-out PrintDoc and a FlexGridView for readability problems, turning each one into a
 * line of text. layoutFaults(doc) works on the document's placed text runs: runs that overlap,
 * runs that leave their cell, numbers broken over two lines, and overlapping cells of different
 * items. The overload with options then appends pageFaults, which works on the page items
 * themselves: font size, paper, frame, margins, bottom margin, covering and the shared column
 * grid. pagesWithoutHead and gridFaults stand apart: one looks for head texts on pages with body
 * rows, the other measures a grid's headings and cells against its columns.
 */
#include "LayoutCheck.h"

#include "platform/FlexGridView.h"
#include "platform/PrintDoc.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <map>
#include <utility>

namespace qvtest {

namespace {

// Characters that can stand inside a number: digits, and the comma and period used as group and
// decimal marks.
bool numberChar(QChar c) { return c.isDigit() || c == u',' || c == u'.'; }

QString quoted(const QString &s) { return u'"' + s + u'"'; }

// Counts the digits at the start of s: "12a" gives 2, and an empty string gives 0.
qsizetype leadingDigits(const QString &s)
{
    qsizetype n = 0;
    while (n < s.size() && s[n].isDigit())
        ++n;
    return n;
}

// Counts the digits just before index end, scanning left and stopping at index 0: ("ab12", 4)
// gives 2.
qsizetype trailingDigits(const QString &s, qsizetype end)
{
    qsizetype n = 0;
    while (end - 1 - n >= 0 && s[end - 1 - n].isDigit())
        ++n;
    return n;
}

// A line break between a and b cuts a number: digits on both sides, a decimal
// point or a thousands group split, or the unit torn from its amount. A comma
// that lists numbers ("…2345," / "2026…") may end a line.
bool cutsNumber(const QString &a, const QString &b)
{
    // Worked cases: "1,234," / "567" has three digits before the comma and three after, so it is a
    // cut. "2345," / "2026" has four digits before the comma, so the comma lists numbers and is no
    // cut. "3." / "14" reaches the final true.
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (!numberChar(a.back()))
        return false;
    // A lone 元 on the next line is a cut only after a digit: "1,234" / "元" is a cut, but "1,234,"
    // / "元" is not.
    if (b.trimmed() == QStringLiteral("元"))
        return a.back().isDigit();
    if (!numberChar(b.front()))
        return false;
    if (a.back() == u',' && b.front().isDigit()) {
        const qsizetype before = trailingDigits(a, a.size() - 1);
        return before >= 1 && before <= 3 && leadingDigits(b) == 3;
    }
    return true;
}

// Whether the table cell at cell of a row item stands in a text column.
bool textColumn(const qv::PrintItem &it, const QRect &cell)
{
    // Walks the format's columns from the item's x, adding each width, until a column's start
    // equals the cell's x. A hidden column never matches, but its width still moves x along.
    if (it.kind != qv::PrintItem::Kind::Row || !it.row)
        return false;
    int x = it.x;
    for (const qv::TableColumn &c : it.row->format->columns) {
        if (x == cell.x() && !c.hidden())
            return c.text;
        x += c.width;
    }
    return false;
}

QString rect(const QRect &r)
{
    // Right and bottom are given as left+width and top+height, one past QRect::right():
    // QRect(10,20,30,40) prints "10,20-40,60".
    return QStringLiteral("%1,%2-%3,%4").arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height());
}

// The area an item takes on the page.
QRect itemArea(const qv::PrintItem &it)
{
    // Turns a negative width or height into a positive one: x=100 and w=-40 give left 60, width
    // 40.
    return QRect(qMin(it.x, it.x + it.w), qMin(it.y, it.y + it.h), qAbs(it.w), qAbs(it.h));
}

QString itemName(const qv::PrintItem &it)
{
    switch (it.kind) {
    case qv::PrintItem::Kind::Text: return QStringLiteral("text ") + quoted(it.text);
    case qv::PrintItem::Kind::Row: return QStringLiteral("the row ") + quoted(it.row ? it.row->cells.join(u'|') : QString());
    case qv::PrintItem::Kind::Line: return QStringLiteral("a line");
    case qv::PrintItem::Kind::Box: return QStringLiteral("a box");
    case qv::PrintItem::Kind::Picture: return QStringLiteral("a picture");
    case qv::PrintItem::Kind::Barcode: return QStringLiteral("a barcode");
    }
    return {};
}

QString widths(const qv::PrintItem &it)
{
    QStringList w;
    for (const qv::TableColumn &c : it.row->format->columns)
        w << QString::number(c.width);
    return QStringLiteral("x %1 columns %2").arg(it.x).arg(w.join(u'/'));
}

// p is 1-based, as in the callers' loops.
void pageFaults(const qv::PrintDoc &doc, int p, const LayoutOptions &o, QStringList &faults)
{
    using Kind = qv::PrintItem::Kind;
    const auto &items = doc.pages()[size_t(p - 1)].items;
    const int pw = doc.pageWidth(), ph = doc.pageHeight();
    const QRect paper(0, 0, pw, ph);
    const int left = doc.marginLeft(), right = pw - doc.marginRight();
    // Items from overlayStart on are drawn over the finished page; a negative value means there
    // are none. The bottom check skips these items.
    const int overlayStart = doc.pages()[size_t(p - 1)].overlayStart;
    const int bottom = ph - doc.marginBottom();
    for (size_t i = 0; i < items.size(); ++i) {
        const qv::PrintItem &it = items[i];
        const QRect a = itemArea(it);
        const QString at = QStringLiteral("page %1: ").arg(p) + itemName(it) + QStringLiteral(" at ") + rect(a);
        // A leastFontSize of 0 turns the font check off.
        if (o.leastFontSize > 0 && (it.kind == Kind::Text || it.kind == Kind::Row)
            && doc.style(it.style).font.size < o.leastFontSize)
            faults << at + QStringLiteral(" is drawn at %1 pt, below %2 pt").arg(doc.style(it.style).font.size).arg(o.leastFontSize);
        if (o.paper && (a.left() < 0 || a.top() < 0 || a.left() + a.width() > pw || a.top() + a.height() > ph))
            faults << at + QStringLiteral(" passes the paper (%1x%2)").arg(pw).arg(ph);
        if (o.frame && !o.frame->isNull()) {
            const QRect &f = *o.frame;
            if (a.left() < f.left() || a.top() < f.top() || a.left() + a.width() > f.left() + f.width()
                || a.top() + a.height() > f.top() + f.height())
                faults << at + QStringLiteral(" passes the frame ") + rect(f);
        }
        if (o.margins && (it.kind == Kind::Text || it.kind == Kind::Row)) {
            int lo = left, hi = right;
            // Example: a page 12240 wide with 720 margins normally allows 720-11520; a row whose
            // given width is wider than that may use 360-11880.
            if (it.kind == Kind::Row && it.row && it.row->givenWidth > right - left) {
                lo = qMin(left, 360);
                hi = qMax(right, pw - 360);
            }
            if (a.left() < lo || a.left() + a.width() > hi)
                faults << at + QStringLiteral(" passes the margins (%1-%2)").arg(lo).arg(hi);
        }
        if (o.bottom && it.kind == Kind::Row && (overlayStart < 0 || int(i) < overlayStart) && a.top() + a.height() > bottom)
            faults << at + QStringLiteral(" passes the bottom margin (%1)").arg(bottom);
    }
    if (o.covered) {
        std::vector<std::pair<size_t, QRect>> texts, rows;
        for (size_t i = 0; i < items.size(); ++i) {
            const qv::PrintItem &t = items[i];
            if (t.kind == Kind::Text && !t.text.trimmed().isEmpty())
                texts.emplace_back(i, QRect(t.x, t.y, t.w, qMin(t.h, doc.metrics().measure(doc.style(t.style).font).height)));
            else if (t.kind == Kind::Row)
                rows.emplace_back(i, itemArea(t));
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto &[ri, a] = rows[i];
            for (const auto &[ti, tb] : texts)
                if (a.intersects(tb))
                    faults << QStringLiteral("page %1: ").arg(p) + itemName(items[ri]) + QStringLiteral(" at ") + rect(a)
                                  + QStringLiteral(" covers ") + itemName(items[ti]) + QStringLiteral(" at ") + rect(tb);
            // Each pair of rows is compared once. Two rows share a band when their vertical ranges
            // overlap. gap is the horizontal space between them and is negative when they overlap:
            // spans 0-1000 and 1050-2000 give 50, which counts as touching.
            for (size_t j = i + 1; j < rows.size(); ++j) {
                const QRect &b = rows[j].second;
                const bool sameBand = a.top() < b.top() + b.height() && b.top() < a.top() + a.height();
                if (!sameBand)
                    continue;
                const int gap = qMax(b.left() - (a.left() + a.width()), a.left() - (b.left() + b.width()));
                if (gap < 100)
                    faults << QStringLiteral("page %1: ").arg(p) + itemName(items[ri]) + QStringLiteral(" at ") + rect(a)
                                  + (gap < 0 ? QStringLiteral(" overlaps ") : QStringLiteral(" touches "))
                                  + itemName(items[rows[j].first]) + QStringLiteral(" at ") + rect(b);
            }
        }
    }
    if (o.grid) {
        // Lines between rows keep a block going; any other item that is not a table row ends it.
        const qv::PrintItem *prev = nullptr;
        for (const qv::PrintItem &it : items) {
            if (it.kind == Kind::Line)
                continue;
            if (it.kind != Kind::Row || !it.row) {
                prev = nullptr;
                continue;
            }
            // A row continues the block only if it has the same column count and its y is exactly
            // the previous row's y plus height. Then its x and every column width, hidden columns
            // included, must match the row above.
            if (prev && prev->row->format->columns.size() == it.row->format->columns.size() && it.y == prev->y + prev->h) {
                bool same = prev->x == it.x;
                for (size_t c = 0; same && c < it.row->format->columns.size(); ++c)
                    same = prev->row->format->columns[c].width == it.row->format->columns[c].width;
                if (!same)
                    faults << QStringLiteral("page %1: ").arg(p) + itemName(it) + QStringLiteral(" at ")
                                  + rect(itemArea(it)) + QStringLiteral(" leaves the grid of the row above: ") + widths(it)
                                  + QStringLiteral(" under ") + widths(*prev);
            }
            prev = &it;
        }
    }
}


// Names only the top-left corner of the box.
QString where(int page, const QRect &r)
{
    return QStringLiteral("page %1 at %2,%3").arg(page).arg(r.x()).arg(r.y());
}

} // namespace

// Pages with no body row are skipped. Rows flagged Header never count as body rows, but their
// cells still go into the text searched. Each head must occur as a substring of all the page's
// texts joined.
QStringList pagesWithoutHead(const qv::PrintDoc &doc, const std::function<QStringList(int page)> &heads,
                             const std::function<bool(const QStringList &cells)> &isBody)
{
    QStringList faults;
    for (int p = 1; p <= doc.pageCount(); ++p) {
        QStringList texts;
        bool rows = false;
        for (const qv::PrintItem &it : doc.pages()[size_t(p - 1)].items) {
            if (it.kind == qv::PrintItem::Kind::Text) {
                texts << it.text;
            } else if (it.kind == qv::PrintItem::Kind::Row) {
                texts << it.row->cells;
                if (!(it.flags & qv::PrintItem::Header) && isBody(it.row->cells))
                    rows = true;
            }
        }
        if (!rows)
            continue;
        const QString all = texts.join(u'\n');
        for (const QString &h : heads(p))
            if (!all.contains(h))
                faults << QStringLiteral("page %1: no \"%2\"").arg(p).arg(h);
    }
    return faults;
}

QStringList layoutFaults(const qv::PrintDoc &doc)
{
    QStringList faults;
    for (int p = 1; p <= doc.pageCount(); ++p) {
        std::vector<qv::PlacedText> runs;
        // The vector returned by placedText lives until the loop ends, so runs can be moved out of
        // it. Runs of blank text are dropped.
        for (qv::PlacedText &t : doc.placedText(p))
            if (!t.text.trimmed().isEmpty())
                runs.push_back(std::move(t));
        // Filled cells, one entry per cell of a row item.
        std::map<std::pair<int, int>, std::pair<QRect, QString>> cells;
        for (size_t i = 0; i < runs.size(); ++i) {
            const qv::PlacedText &t = runs[i];
            if (t.cell.isNull())
                continue;
            // One entry per (item, cell x). A cell's lines are joined with a literal "\n" for the
            // message.
            auto &cell = cells[{t.item, t.cell.x()}];
            cell.first = t.cell;
            cell.second += (t.line > 0 ? QStringLiteral("\\n") : QString()) + t.text;
            if (t.box.left() < t.cell.left() || t.box.right() > t.cell.right())
                faults << where(p, t.box) + QStringLiteral(": ") + quoted(t.text) + QStringLiteral(" runs out of its cell");
            if (i + 1 < runs.size()) {
                const qv::PlacedText &n = runs[i + 1];
                // An amount's unit belongs to it: "4,321,987" / "元" is broken too.
                // A run of digits wider than a line of a text column breaks at the
                // cell's edge; any other column widens for it.
                const auto fitsALine = [&] {
                    // The digits at the end of this line and at the start of the next form one
                    // run: "…1234" / "5678元" gives "12345678". The break counts only if that run
                    // fits the cell's width less 100 with the item's font, or if the cell is not
                    // in a text column.
                    const QString run = t.text.right(trailingDigits(t.text, t.text.size())) + n.text.left(leadingDigits(n.text));
                    const qv::PrintItem &it = doc.pages()[size_t(p - 1)].items[size_t(t.item)];
                    const qv::FontMeasure &m = doc.metrics().measure(doc.style(it.style).font);
                    return m.width(run) <= t.cell.width() - 100 || !textColumn(it, t.cell);
                };
                // Only a run followed by the very next line of the same cell in the same item is
                // checked for a broken number.
                if (n.item == t.item && n.cell == t.cell && n.line == t.line + 1 && cutsNumber(t.text, n.text)
                    && fitsALine())
                    faults << where(p, t.box) + QStringLiteral(": a number broken over two lines: ") + quoted(t.text)
                                  + QStringLiteral(" / ") + quoted(n.text);
            }
        }
        for (size_t i = 0; i < runs.size(); ++i)
            for (size_t j = i + 1; j < runs.size(); ++j) {
                const qv::PlacedText &a = runs[i], &b = runs[j];
                // Runs of the same item and the same cell, or both outside any cell, are never
                // compared with each other.
                if (a.item == b.item && a.cell == b.cell)
                    continue;
                if (a.box.intersects(b.box))
                    faults << where(p, a.box) + QStringLiteral(": ") + quoted(a.text) + QStringLiteral(" and ")
                                  + quoted(b.text) + QStringLiteral(" overlap");
            }
        // Only cells of different items are compared. Cells of one row are keyed apart by their x.
        for (auto i = cells.begin(); i != cells.end(); ++i)
            for (auto j = std::next(i); j != cells.end(); ++j)
                if (i->first.first != j->first.first && i->second.first.intersects(j->second.first))
                    faults << where(p, i->second.first) + QStringLiteral(": the cells of ") + quoted(i->second.second)
                                  + QStringLiteral(" and ") + quoted(j->second.second) + QStringLiteral(" overlap");
    }
    return faults;
}

QStringList layoutFaults(const qv::PrintDoc &doc, const LayoutOptions &options)
{
    // The document-wide checks come first; the per-page option checks are appended after them.
    QStringList faults = layoutFaults(doc);
    for (int p = 1; p <= doc.pageCount(); ++p)
        pageFaults(doc, p, options, faults);
    return faults;
}

QStringList gridFaults(const qv::FlexGridView &constView)
{
    auto &view = const_cast<qv::FlexGridView &>(constView);
    QStringList faults;
    const QAbstractItemModel *model = view.model();
    // With no model there is nothing to measure, so the list is empty.
    if (!model)
        return faults;
    // The cell's text area: the column less the grid line the view draws at its right.
    const int gridLine = view.showGrid() ? 1 : 0;
    QHeaderView *head = view.horizontalHeader();
    // A heading needs its text advance plus the header margin on both sides. A font given by the
    // model's FontRole takes the place of the view's font.
    const int headMargin = head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view.isColumnHidden(c))
            continue;
        const int width = view.columnWidth(c);
        if (!head->isHidden()) {
            const QString text = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            QFont font = view.font();
            const QVariant f = model->headerData(c, Qt::Horizontal, Qt::FontRole);
            if (f.canConvert<QFont>())
                font = f.value<QFont>();
            const int need = QFontMetrics(font).horizontalAdvance(text) + 2 * headMargin;
            if (!text.isEmpty() && need > width)
                faults << QStringLiteral("heading %1 %2 needs %3 px, the column has %4").arg(c).arg(quoted(text)).arg(need).arg(width);
        }
        for (int r = 0; r < model->rowCount(); ++r) {
            if (view.isRowHidden(r))
                continue;
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            // Cells are measured with the view's font through the delegate of that index, and
            // compared with the column width less the grid line.
            QStyleOptionViewItem opt;
            opt.initFrom(&view);
            opt.widget = &view;
            opt.font = view.font();
            opt.fontMetrics = QFontMetrics(opt.font);
            const int need = view.itemDelegateForIndex(index)->sizeHint(opt, index).width();
            if (need > width - gridLine)
                faults << QStringLiteral("row %1 column %2 %3 needs %4 px, the column has %5")
                              .arg(r).arg(c).arg(quoted(text)).arg(need).arg(width - gridLine);
        }
    }
    return faults;
}

} // namespace qvtest
