/*
 * Gives the pick-list dialogs their shared list grid. It builds and styles FlexGridView lists and
 * keeps their columns wide enough for headings and cells by hooking the grid model's and the
 * header's signals. It also copies a row into text widgets, maps the list keys to pick and hide,
 * wraps the grid loader with error reporting, paints row marks and turns a Windows filter string
 * into a Qt file-dialog filter. The two width keepers only ever widen a column, so either can run
 * again on any signal without undoing the other.
 */
#include "PickListKit.h"

#include "DialogKit.h"
#include "core/basADOFGLoad.h"
#include "core/basBase.h"
#include "platform/Database.h"
#include "platform/FlexGridView.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QDialog>
#include <QKeyEvent>
#include <QStringList>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <QVBoxLayout>

namespace qv::picklist {

namespace {

// Widens every shown column whose heading the header cannot draw whole.
void fitHeadings(FlexGridView *view)
{
    // Nothing is fitted without a grid or without a heading row, since there is then no heading
    // text to measure.
    if (!view->hasGrid() || view->gridModel()->headerRows() == 0)
        return;
    QHeaderView *head = view->horizontalHeader();
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        // Hidden and zero-width columns stay as they are, so a column sized to 0 to hide it is
        // never reopened; an empty heading needs no room.
        if (view->isColumnHidden(c) || view->columnWidth(c) == 0
            || view->model()->headerData(c, Qt::Horizontal).toString().isEmpty())
            continue;
        // The header's own size hint is the width its text needs in its font and style, so the
        // comparison uses the width the header would really draw.
        const int need = head->sectionSizeHint(c);
        if (view->columnWidth(c) < need)
            view->setColumnWidth(c, need);
    }
}

// Widens every shown column narrower than a cell of rows first to last needs.
void fitContents(FlexGridView *view, int first, int last)
{
    if (!view->hasGrid())
        return;
    const QAbstractItemModel *model = view->model();
    // The range is clamped to the model: a dataChanged of rows 3 to 10 on a 6-row model measures
    // rows 3 to 5, and an empty model gives last = -1, so no row is measured and need stays 0.
    first = std::max(first, 0);
    last = std::min(last, model->rowCount() - 1);
    // One pixel more for the grid line when it is drawn, or the widest cell would be cut by it.
    const int gridLine = view->showGrid() ? 1 : 0;
    // The option is taken from the view so the delegate measures with the view's font, palette and
    // style.
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.widget = view;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c) || view->columnWidth(c) == 0)
            continue;
        int need = 0;
        for (int r = first; r <= last; ++r) {
            const QModelIndex i = model->index(r, c);
            // Empty cells are skipped; a column holding only empty cells gets need 0 and keeps its
            // width.
            if (i.data(Qt::DisplayRole).toString().isEmpty())
                continue;
            // Each index asks its own delegate, so a column or row with a delegate of its own is
            // measured the way it is drawn.
            need = std::max(need, view->itemDelegateForIndex(i)->sizeHint(opt, i).width() + gridLine);
        }
        if (view->columnWidth(c) < need)
            view->setColumnWidth(c, need);
    }
}

} // namespace

void keepContentsWhole(FlexGridView *view)
{
    // A dynamic property on the view marks it as hooked, so a second call returns instead of
    // connecting every signal twice.
    if (view->property("contentsWhole").toBool())
        return;
    view->setProperty("contentsWhole", true);
    // The view sets the grid's own widths again when it lays out: every row then.
    const auto all = [view] { fitContents(view, 0, view->model()->rowCount() - 1); };
    QAbstractItemModel *model = view->model();
    // The view is the context of each connection, so they end with the view; appearance and redraw
    // switches of the grid model refit all rows.
    QObject::connect(view->gridModel(), &FlexGridModel::appearanceChanged, view, all);
    QObject::connect(view->gridModel(), &FlexGridModel::redrawSwitched, view, all);
    QObject::connect(model, &QAbstractItemModel::modelReset, view, all);
    // Inserted rows measure only themselves, and a data change measures just its span of rows;
    // both only widen, so narrower new data leaves earlier widths standing.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view,
                     [view](const QModelIndex &, int first, int last) { fitContents(view, first, last); });
    QObject::connect(model, &QAbstractItemModel::dataChanged, view,
                     [view](const QModelIndex &from, const QModelIndex &to) { fitContents(view, from.row(), to.row()); });
    // One pass at once covers rows loaded before the hooks existed.
    all();
}

void keepHeadingsWhole(FlexGridView *view)
{
    // This keeper has its own property, separate from contentsWhole, so a view can carry both
    // keepers once each.
    if (view->property("headingsWhole").toBool())
        return;
    view->setProperty("headingsWhole", true);
    // After the view has laid out the grid's widths, and whenever a heading changes
    // (callers set their headings after sizing the columns to the rows).
    const auto fit = [view] { fitHeadings(view); };
    QObject::connect(view->gridModel(), &FlexGridModel::appearanceChanged, view, fit);
    QObject::connect(view->gridModel(), &QAbstractItemModel::headerDataChanged, view, fit);
    QObject::connect(view->horizontalHeader(), &QHeaderView::sortIndicatorChanged, view, fit);
    // Headings already set are fitted at once.
    fit();
}

void setupListGrid(FlexGridView *view, double fontPt, int rowHeightMinTwips, FlexGrid::SelectionMode mode)
{
    // The heading keeper is hooked first, so heading changes made after this setup are fitted.
    keepHeadingsWhole(view);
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
    g.setHighlight(FlexGrid::HighlightWithFocus);
    g.setEditable(false);
    g.setHeaderClickSort(true);
    g.setAutoSearch(true);
    // Editing is switched off on both the grid and the view's edit triggers, so no key or click
    // opens an editor.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSearchTimeout(2000);
}

FlexGridView *makeCodeList(QWidget *parent, double fontPt, int rowHeightMinTwips, FlexGrid::SelectionMode mode)
{
    auto *view = new FlexGridView(nullptr, parent);
    // The widget and the grid both carry the name fgCode, so a lookup by either name finds this
    // list.
    view->setObjectName(QStringLiteral("fgCode"));
    view->grid().setName(QStringLiteral("fgCode"));
    setupListGrid(view, fontPt, rowHeightMinTwips, mode);
    return view;
}

void setCodeHeads(FlexGrid &g)
{
    g.setTextMatrix(0, 0, QStringLiteral("代碼"));
    g.setTextMatrix(0, 1, QStringLiteral("說明"));
}

// Only a missing QVariant keeps a head: an empty string is valid and blanks the head.
void setHeads(FlexGrid &g, const QVariant &head1, const QVariant &head2)
{
    if (head1.isValid())
        g.setTextMatrix(0, 0, head1.toString());
    if (head2.isValid())
        g.setTextMatrix(0, 1, head2.toString());
}

void putRow(const FlexGrid &g, QWidget *txt1, QWidget *txt2)
{
    // Either widget may be left out; the row read is the grid's current row at the moment of the
    // call.
    if (txt1)
        txt1->setProperty("text", g.textMatrix(g.row(), 0));
    if (txt2)
        txt2->setProperty("text", g.textMatrix(g.row(), 1));
}

void listKeyDown(QKeyEvent *e, QDialog *window, const std::function<void()> &pick)
{
    // Enter, Return and Space are accepted and call pick; Esc is accepted and only hides the
    // window, so pick does not run; any other key is not touched.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        e->accept();
        pick();
        break;
    case Qt::Key_Escape:
        e->accept();
        window->hide();
        break;
    default:
        break;
    }
}

FlexGridView *makeTreeList(QWidget *page, QObject *context, const std::function<void()> &onClick)
{
    auto *view = new FlexGridView(nullptr, page);
    view->setObjectName(QStringLiteral("fgList"));
    FlexGrid &g = view->grid();
    g.setName(QStringLiteral("fgList"));
    g.setSelectionMode(FlexGrid::SelectionListBox);
    g.setFont(dlg::font(QStringLiteral("新細明體"), 12));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keepHeadingsWhole(view);
    keepContentsWhole(view);
    // The layout has no margins, so the list fills the whole page.
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(view);
    // Connected with context as receiver, so the handler stops when context is destroyed.
    QObject::connect(view, &FlexGridView::cellClicked, context, [view, onClick](int r, int) {
        // The list marks the clicked row itself; the window's click rule does it instead.
        FlexGrid &grid = view->grid();
        grid.setIsSelected(r, !grid.isSelected(r));
        onClick();
    });
    return view;
}

bool loadNoRedraw(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount)
{
    try {
        return FGLoad_NoRedraw(pFG, pvSQL, pvRecCount);
    } catch (const std::exception &e) {
        // The exception is turned into a Failure first, so the report below can carry it after the
        // grid is reset.
        const Failure f = Failure::from(e);
        // A failed statement leaves no earlier list behind to be picked from.
        pFG.setRows(1);
        // Drawing is switched back on so the emptied list is painted.
        pFG.setRedraw(true);
        // The report names the loader, then a CR LF, then the statement text.
        ShowError(QStringLiteral("FGLoad_NoRedraw") + QStringLiteral("\r\n") + QStringLiteral("pvSQL:") + pvSQL, f);
        return false;
    }
}

void paintMark(FlexGrid &g, int row, bool marked, const QColor &markColor)
{
    g.setIsSelected(row, marked);
    // With no columns only the mark changes; otherwise every cell of the row, columns 0 to cols-1,
    // takes the marked colour or the grid's back colour, so an unmarked row loses its paint.
    if (g.cols() > 0)
        g.setCellBackColor(row, 0, row, g.cols() - 1, marked ? markColor : g.backColor());
}

QString dialogFilter(const QString &winFilter)
{
    const QStringList parts = winFilter.split(QLatin1Char('|'));
    QStringList out;
    // Text and pattern alternate, so entries are read in pairs; a trailing text with no pattern
    // after it is dropped, and an empty text skips its pair.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        // Several patterns split by ';' become one space-separated list, so 'Text|*.txt;*.log'
        // gives 'Text (*.txt *.log)'.
        const QString pattern = parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
        // The text already names its patterns in brackets ("csv檔案(*.csv)"): keep it as it reads.
        out << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    // Entries join with ';;': 'Text|*.txt|csv檔案(*.csv)|*.csv' gives 'Text (*.txt);;csv檔案(*.csv)',
    // and an empty input gives an empty filter.
    return out.join(QStringLiteral(";;"));
}

} // namespace qv::picklist
