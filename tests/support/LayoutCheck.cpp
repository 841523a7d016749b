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

bool numberChar(QChar c) { return c.isDigit() || c == u',' || c == u'.'; }

QString quoted(const QString &s) { return u'"' + s + u'"'; }

QString where(int page, const QRect &r)
{
    return QStringLiteral("page %1 at %2,%3").arg(page).arg(r.x()).arg(r.y());
}

} // namespace

QStringList layoutFaults(const qv::PrintDoc &doc)
{
    QStringList faults;
    for (int p = 1; p <= doc.pageCount(); ++p) {
        std::vector<qv::PlacedText> runs;
        for (qv::PlacedText &t : doc.placedText(p))
            if (!t.text.trimmed().isEmpty())
                runs.push_back(std::move(t));
        // Filled cells, one entry per cell of a row item.
        std::map<std::pair<int, int>, std::pair<QRect, QString>> cells;
        for (size_t i = 0; i < runs.size(); ++i) {
            const qv::PlacedText &t = runs[i];
            if (t.cell.isNull())
                continue;
            auto &cell = cells[{t.item, t.cell.x()}];
            cell.first = t.cell;
            cell.second += (t.line > 0 ? QStringLiteral("\\n") : QString()) + t.text;
            if (t.box.left() < t.cell.left() || t.box.right() > t.cell.right())
                faults << where(p, t.box) + QStringLiteral(": ") + quoted(t.text) + QStringLiteral(" runs out of its cell");
            if (i + 1 < runs.size()) {
                const qv::PlacedText &n = runs[i + 1];
                // An amount's unit belongs to it: "4,321,987" / "元" is broken too.
                if (n.item == t.item && n.cell == t.cell && n.line == t.line + 1 && numberChar(t.text.back())
                    && (numberChar(n.text.front()) || n.text.trimmed() == QStringLiteral("元")))
                    faults << where(p, t.box) + QStringLiteral(": a number broken over two lines: ") + quoted(t.text)
                                  + QStringLiteral(" / ") + quoted(n.text);
            }
        }
        for (size_t i = 0; i < runs.size(); ++i)
            for (size_t j = i + 1; j < runs.size(); ++j) {
                const qv::PlacedText &a = runs[i], &b = runs[j];
                if (a.item == b.item && a.cell == b.cell)
                    continue;
                if (a.box.intersects(b.box))
                    faults << where(p, a.box) + QStringLiteral(": ") + quoted(a.text) + QStringLiteral(" and ")
                                  + quoted(b.text) + QStringLiteral(" overlap");
            }
        for (auto i = cells.begin(); i != cells.end(); ++i)
            for (auto j = std::next(i); j != cells.end(); ++j)
                if (i->first.first != j->first.first && i->second.first.intersects(j->second.first))
                    faults << where(p, i->second.first) + QStringLiteral(": the cells of ") + quoted(i->second.second)
                                  + QStringLiteral(" and ") + quoted(j->second.second) + QStringLiteral(" overlap");
    }
    return faults;
}

QStringList gridFaults(const qv::FlexGridView &constView)
{
    auto &view = const_cast<qv::FlexGridView &>(constView);
    QStringList faults;
    const QAbstractItemModel *model = view.model();
    if (!model)
        return faults;
    // The cell's text area: the column less the grid line the view draws at its right.
    const int gridLine = view.showGrid() ? 1 : 0;
    QHeaderView *head = view.horizontalHeader();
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
