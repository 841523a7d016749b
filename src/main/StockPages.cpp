/*
 * Loads and lays out three stock pages of the main window: page 7 lists materials with their stock
 * at the last count, page 8 shows a day's production report, and page 12 lists menu items with
 * their quantities at the last count. buildPage creates each page's widgets and wires their
 * buttons, and loadPage later dispatches on the same page number to one loader. The material and
 * menu loaders share the form's scratch grid fgTmp: each query is read into it, the grid is
 * emptied between queries, and its rows are copied or matched by name into the visible grid. Both
 * of these loaders end by calling the form's cmdClose_Click.
 */
#include "StockPages.h"

#include "fmQV71SQ.h"
#include "PageLoaderSql.h"

#include "core/Formats.h"
#include "core/basSOCKET.h"
#include "platform/Clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
// Column titles of the page-8 grid, split on "|". They are applied both when the page is built and
// each time it is reloaded, so the two stay alike.
const QString kProdRptHeader = QStringLiteral(
    "生產日期|項目名稱|上 期|生產量|轉入|轉出|贈 送|試 吃|下 架|銷售量|庫存量|金額|盤盈虧|備註說明|UpdDate");
// Ten columns for the page-12 item grid. The last one, SortKey, holds each item's load order and
// is hidden wherever this header is applied.
const QString kMenuItemHeader = QStringLiteral("類別|品項名稱|昨存|生產|生產客訂|銷售|客戶提貨|現存|SF|SortKey");

// Keeps the grid's header row and drops every data row.
void headerRowOnly(FlexGrid &g)
{
    // qMax keeps one row even on a grid with no fixed rows, so row 0 survives: fixedRows 0 leaves
    // 1 row, and fixedRows 1 also leaves 1.
    g.setRows(qMax(1, g.fixedRows()));
}
// First row from row 1 on whose column col holds text; -1 when none.
int findRow(const FlexGrid &g, int col, const QString &text)
{
    // Row 0 is the header and is skipped. The first match wins, so with duplicate names only the
    // earliest row is ever found.
    for (int r = 1; r < g.rows(); ++r)
        if (g.textMatrix(r, col) == text)
            return r;
    return -1;
}
} // namespace

StockPages::StockPages(fmQV71SQ &form) : MainPageGroup(form) {}

void StockPages::loadPage(int page, const QString &opDate, const QString &storeName)
{
    // Any other page number loads nothing.
    if (page == 7)
        loadMaterialStock(storeName);
    else if (page == 8)
        loadProdReport(opDate);
    else if (page == 12)
        loadProdQuery(storeName);
}

void StockPages::loadMaterialStock(const QString &storeName)
{
    fmQV71SQ &f = form();
    FlexGrid &tmp = f.fgTmp();
    headerRowOnly(fgStoreSC->grid());
    tmp.setRows(0);
    // Asks for the last stock count since the first day of last month. Row 0 of the answer gives
    // the count's date, flag and time, which are read below.
    SelectData(f.fvAPID, LoaderSql::lastStockCount(LoaderSql::lastMonthFirstDay(Clock::today())), tmp, f.link(), 0);
    QString countDate, countTime, flag;
    // With no count found, the three values stay empty. The date label then shows only its prefix,
    // and the later quantity query runs with an empty date and flag.
    if (tmp.rows() > 0) {
        countDate = tmp.textMatrix(0, 0);
        flag = tmp.textMatrix(0, 1);
        countTime = tmp.textMatrix(0, 2);
    }
    FlexGrid &mat = fgMATRPT->grid();
    headerOnly(mat, QStringLiteral("編號|物料名稱|庫存量"));
    tmp.setRows(0);

    lblStoreName->setText(storeName);
    lblSCDate->setText(QStringLiteral("最後盤點日:") + countDate);
    lblSCTime->setText(countTime);
    // The flag is kept on the label so cmdQryStock_Click can later hide the time column for a
    // count flagged "D". The time label itself is hidden for such a count.
    lblSCTime->setProperty("Tag", flag);
    lblSCTime->setVisible(flag != QLatin1String("D"));

    SelectData(f.fvAPID, LoaderSql::materials(), tmp, f.link(), 0);
    // Each material gets a row with its number and name and an empty stock cell. Stock is filled
    // in only for materials that the quantity query names.
    for (int r = 0; r < tmp.rows(); ++r)
        mat.appendRow({tmp.textMatrix(r, 0), tmp.textMatrix(r, 1), QString()});

    // The quantity query runs only when at least one material row exists, since row 0 is the
    // header.
    if (mat.rows() > 1) {
        tmp.setRows(0);
        SelectData(f.fvAPID, LoaderSql::stockQuantities(countDate, flag), tmp, f.link(), 0);
        for (int r = 0; r < tmp.rows(); ++r) {
            // Matches the answer's column 0 against the material name in column 1. at is never 0
            // because findRow starts at row 1, so the test drops only misses (-1).
            const int at = findRow(mat, 1, tmp.textMatrix(r, 0));
            if (at > 0)
                mat.setTextMatrix(at, 2, ToText(Val(tmp.textMatrix(r, 1))));
        }
        // Selects the first data row, which cmdQryStock_Click reads as the chosen material.
        mat.setRow(1);
    }
    mat.autoSize(0, mat.cols() - 1);
    // Ends by calling the form's cmdClose_Click, the same handler as the store list's 斷線 button.
    f.cmdClose_Click();
}

void StockPages::loadProdReport(const QString &opDate)
{
    FlexGrid &g = fgProdRPT->grid();
    headerOnly(g, kProdRptHeader);
    // The answer goes straight into the visible grid; no scratch grid is needed because nothing is
    // matched.
    SelectData(form().fvAPID, LoaderSql::prodReport(opDate), g, form().link(), 0);
    g.autoSize(0, g.cols() - 1);
}

void StockPages::loadProdQuery(const QString &storeName)
{
    fmQV71SQ &f = form();
    FlexGrid &tmp = f.fgTmp();
    headerRowOnly(fgStoreProd->grid());
    tmp.setRows(0);
    // Uses the same look-back as the material page: the latest production count since the first
    // day of last month. Only its date is used.
    SelectData(f.fvAPID, LoaderSql::lastProdCount(LoaderSql::lastMonthFirstDay(Clock::today())), tmp, f.link(), 0);
    const QString countDate = tmp.rows() > 0 ? tmp.textMatrix(0, 0) : QString();

    FlexGrid &items = fgMenuItem->grid();
    headerOnly(items, kMenuItemHeader);
    // Hidden again after headerOnly so the SortKey column stays out of sight.
    items.setColHidden(9, true);
    tmp.setRows(0);

    lblProdStore->setText(storeName);
    lblProdDate->setText(QStringLiteral("最後盤點日:") + countDate);

    SelectData(f.fvAPID, LoaderSql::menuItems(), tmp, f.link(), 0);
    for (int r = 0; r < tmp.rows(); ++r) {
        // Ten empty cells, one per header column; only the category, the name and SortKey are
        // filled here. SortKey records r, the order in which the menu query returned the item; for
        // example, the third item gets "2".
        QStringList row(10);
        row[0] = tmp.textMatrix(r, 0);
        row[1] = tmp.textMatrix(r, 1);
        row[9] = QString::number(r);
        items.appendRow(row);
    }
    if (items.rows() > 1) {
        tmp.setRows(0);
        SelectData(f.fvAPID, LoaderSql::prodQuantities(countDate), tmp, f.link(), 0);
        for (int r = 0; r < tmp.rows(); ++r) {
            // Quantities are matched by item name in column 1 and written to column 2. Items with
            // no match keep an empty cell.
            const int at = findRow(items, 1, tmp.textMatrix(r, 0));
            if (at > 0)
                items.setTextMatrix(at, 2, ToText(Val(tmp.textMatrix(r, 1))));
        }
        // Selects the first item, which cmdQryProdStock_Click reads as the chosen one.
        items.setRow(1);
    }
    items.autoSize(0, items.cols() - 1);
    f.cmdClose_Click();
}

QWidget *StockPages::buildPage(int index)
{
    // Indices 7 and 8 get their own layouts; every other index gets the page-12 layout.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_%1").arg(index));
    auto *lay = new QVBoxLayout(page);
    if (index == 7) {
        auto *head = new QHBoxLayout;
        lblStoreName = label(page, QStringLiteral("lblStoreName"));
        lblSCDate = label(page, QStringLiteral("lblSCDate"));
        lblSCTime = label(page, QStringLiteral("lblSCTime"));
        lblMatName = label(page, QStringLiteral("lblMatName"));
        // Queries the material selected in fgMATRPT at every store.
        cmdQryStock = button(page, QStringLiteral("cmdQryStock"), QStringLiteral("選取品項查詢"));
        connect(cmdQryStock, &QPushButton::clicked, this, &StockPages::cmdQryStock_Click);
        for (QWidget *w : std::initializer_list<QWidget *>{lblStoreName, lblSCDate, lblSCTime, lblMatName, cmdQryStock})
            head->addWidget(w);
        head->addStretch();
        lay->addLayout(head);
        auto *grids = new QHBoxLayout;
        fgMATRPT = grid(page, QStringLiteral("fgMATRPT"));
        // The header is set here as well, so the grid shows its columns before the first load.
        fgMATRPT->grid().setFormatString(QStringLiteral("編號|物料名稱|庫存量"));
        fgStoreSC = grid(page, QStringLiteral("fgStoreSC"));
        // Stretch factors 1 and 2 make the per-store grid twice as wide as the material list.
        grids->addWidget(fgMATRPT, 1);
        grids->addWidget(fgStoreSC, 2);
        lay->addLayout(grids, 1);
    } else if (index == 8) {
        fgProdRPT = grid(page, QStringLiteral("fgProdRPT"));
        fgProdRPT->grid().setFormatString(kProdRptHeader);
        lay->addWidget(fgProdRPT);
    } else {
        auto *head = new QHBoxLayout;
        lblProdStore = label(page, QStringLiteral("lblProdStore"));
        lblProdDate = label(page, QStringLiteral("lblProdDate"));
        cmdProdOnLine = button(page, QStringLiteral("cmdProdOnLine"), QStringLiteral("即時庫存查詢"));
        cmdQryProdStock = button(page, QStringLiteral("cmdQryProdStock"), QStringLiteral("選取品項查詢"));
        cmdQryAllStore = button(page, QStringLiteral("cmdQryAllStore"), QStringLiteral("各店即時庫存"));
        connect(cmdQryProdStock, &QPushButton::clicked, this, &StockPages::cmdQryProdStock_Click);
        connect(cmdQryAllStore, &QPushButton::clicked, this, &StockPages::cmdQryAllStore_Click);
        cmdSort = button(page, QStringLiteral("cmdSort"), QStringLiteral("紅黃燈排序"));
        cmdSort->setVisible(false); // shown by the first stock query
        cmdPrintPQ21 = button(page, QStringLiteral("cmdPrintPQ21"), QStringLiteral("列印"));
        // The second print button sits beside the item name above fgStoreProd, not in the top row.
        cmdPrintPQ22 = button(page, QStringLiteral("cmdPrintPQ22"), QStringLiteral("列印"));
        lblProdName = label(page, QStringLiteral("lblProdName"));
        for (QWidget *w : std::initializer_list<QWidget *>{lblProdStore, lblProdDate, cmdProdOnLine, cmdQryProdStock,
                                                           cmdQryAllStore, cmdSort, cmdPrintPQ21})
            head->addWidget(w);
        head->addStretch();
        lay->addLayout(head);
        auto *grids = new QHBoxLayout;
        fgMenuItem = grid(page, QStringLiteral("fgMenuItem"));
        fgMenuItem->grid().setFormatString(kMenuItemHeader);
        fgMenuItem->grid().setColHidden(9, true);
        fgStoreProd = grid(page, QStringLiteral("fgStoreProd"));
        grids->addWidget(fgMenuItem, 1);
        auto *storeSide = new QVBoxLayout;
        auto *itemHead = new QHBoxLayout;
        itemHead->addWidget(lblProdName);
        itemHead->addStretch();
        itemHead->addWidget(cmdPrintPQ22);
        storeSide->addLayout(itemHead);
        storeSide->addWidget(fgStoreProd, 1);
        grids->addLayout(storeSide, 1);
        lay->addLayout(grids, 1);
        // lblMessage sits under both grids.
        lblMessage = label(page, QStringLiteral("lblMessage"));
        lay->addWidget(lblMessage);
        connect(cmdProdOnLine, &QPushButton::clicked, this, &StockPages::cmdProdOnLine_Click);
        connect(cmdSort, &QPushButton::clicked, this, &StockPages::cmdSort_Click);
        connect(cmdPrintPQ21, &QPushButton::clicked, this, &StockPages::cmdPrintPQ21_Click);
        connect(cmdPrintPQ22, &QPushButton::clicked, this, &StockPages::cmdPrintPQ22_Click);
    }
    return page;
}

} // namespace qv
