#include "PickListKit.h"

#include "DialogKit.h"
#include "core/basADOFGLoad.h"
#include "core/basBase.h"
#include "platform/Database.h"
#include "platform/FlexGridView.h"

#include <QAbstractItemView>
#include <QStringList>

namespace qv::picklist {

void setupListGrid(FlexGridView *view, double fontPt, int rowHeightMinTwips, FlexGrid::SelectionMode mode)
{
    FlexGrid &g = view->grid();
    g.setFont(dlg::font(QStringLiteral("Times New Roman"), fontPt));
    g.setBackColor(listBackground());
    g.setRows(55);
    g.setCols(3);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setColWidth(0, 1140);
    g.setColWidth(1, 2040);
    g.setColWidth(2, 1140);
    g.setRowHeightMin(rowHeightMinTwips);
    g.setSelectionMode(mode);
    g.setEditable(false);
    g.setHeaderClickSort(true);
    g.setAutoSearch(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSearchTimeout(2000);
}

bool loadNoRedraw(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount)
{
    try {
        return FGLoad_NoRedraw(pFG, pvSQL, pvRecCount);
    } catch (const std::exception &e) {
        Failure f = Failure::from(e);
        if (auto *d = dynamic_cast<const DbError *>(&e))
            f = {errDatabase, d->message()};
        // A failed statement leaves no earlier list behind to be picked from.
        pFG.setRows(1);
        pFG.setRedraw(true);
        ShowError(QStringLiteral("FGLoad_NoRedraw") + QStringLiteral("\r\n") + QStringLiteral("pvSQL:") + pvSQL, f);
        return false;
    }
}

void paintMark(FlexGrid &g, int row, bool marked, const QColor &markColor)
{
    g.setIsSelected(row, marked);
    if (g.cols() > 0)
        g.setCellBackColor(row, 0, row, g.cols() - 1, marked ? markColor : g.backColor());
}

QString dialogFilter(const QString &winFilter)
{
    const QStringList parts = winFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        const QString pattern = parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
        // The text already names its patterns in brackets ("csv檔案(*.csv)"): keep it as it reads.
        out << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace qv::picklist
