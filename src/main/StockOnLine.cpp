// Page 12's own buttons: one store's stock (即時庫存查詢), the row orders of the
// sort button and the two stock reports.
#include "StockPages.h"

#include "LoginWait.h"
#include "LiveStatusPage.h"
#include "ProdOnLine.h"
#include "StockAcrossStores.h"
#include "StockReport.h"
#include "StoreListPage.h"
#include "fmQV71SQ.h"

#include "core/AppError.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/Formats.h"
#include "core/basBase.h"
#include "core/basBaseSql.h"
#include "core/basSOCKET.h"
#include "preview/frmPrint.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

namespace {
const QString kSortByRatio = QStringLiteral("紅黃燈排序");
const QString kSortByMenu = QStringLiteral("依品項排序");
} // namespace

void StockPages::cmdProdOnLine_Click()
{
    fmQV71SQ &f = form();
    // Nothing else may use the link, the work grid or the item grid meanwhile.
    f.setEnabled(false);
    try {
        runProdOnLine();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdProdOnLine_Click"), e);
    }
    f.setEnabled(true);
}

void StockPages::runProdOnLine()
{
    fmQV71SQ &f = form();
    f.cmdConnect_Click();
    gTCP.gsTCPCode.clear();
    f.link().waitForLogin(LoginWaitTenths(f.liveStatus().txtTrySec->text()));
    if (!f.loggedIn()) {
        gADO.gvMsg = QStringLiteral("無法連線.");
        DispElaMsg(f.elaMsg(), gADO.gvMsg);
        return;
    }
    const QString day = f.storeList().txtOpDate->text();
    const QString D = QuotDate(day);
    FlexGrid &items = fgMenuItem->grid();
    FlexGrid &tmp = f.fgTmp();
    const QHash<QString, int> rows = ProdOnLine::firstRows(items);
    // The page shows the store's latest count; a past day opens with the count
    // before it. Without a day, or without an answer, the page's figure stays.
    if (ToDate(day).isValid()) {
        tmp.setRows(0);
        const bool read = SelectData(f.fvAPID, StockSql::openingCount(day), tmp, f.link(), 0, QStringLiteral("00"));
        if (read || gTCP.gsTCPCode == QLatin1String("00")) // an answer without rows: no count before the day
            ProdOnLine::takeOpening(items, rows, tmp);
    }
    for (int n = 0; n < ProdOnLine::kStatements; ++n) {
        tmp.setRows(0);
        SelectData(f.fvAPID, ProdOnLine::statement(n, D), tmp, f.link(), 0, QStringLiteral("00"));
        ProdOnLine::applyReply(items, rows, tmp, ProdOnLine::targetColumn(n));
    }
    f.cmdClose_Click();
    ProdOnLine::computeStock(items);
    cmdSort->setVisible(true);
    gADO.gvMsg = ProdOnLine::legend();
    lblMessage->setText(gADO.gvMsg);
    lblMessage->setVisible(true);
}

void StockPages::cmdSort_Click()
{
    try {
        FlexGrid &items = fgMenuItem->grid();
        if (items.rows() <= 1)
            return;
        if (cmdSort->text() == kSortByRatio) {
            ProdOnLine::sortByRatio(items);
            cmdSort->setText(kSortByMenu);
        } else {
            ProdOnLine::sortByMenu(items);
            cmdSort->setText(kSortByRatio);
        }
        items.setRow(0);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdSort_Click"), e);
    }
}

void StockPages::cmdPrintPQ21_Click()
{
    printStockReport(fgMenuItem, {QStringLiteral("分店別:") + lblProdStore->text(), lblProdDate->text()}, false);
}

void StockPages::cmdPrintPQ22_Click()
{
    printStockReport(fgStoreProd, {QStringLiteral("單品名稱:") + lblProdName->text()}, true);
}

void StockPages::printStockReport(FlexGridView *source, const QStringList &headings, bool productReport)
{
    const FlexGrid &g = source->grid();
    if (g.rows() <= 1)
        return;
    const StockReport::Kind kind = productReport ? StockReport::productKind() : StockReport::stockKind();
    fmQV71SQ &f = form();
    f.setEnabled(false);
    try {
        // The widths the operator sees, in twips.
        QList<int> widths;
        for (int c = 0; c < g.cols(); ++c) {
            const int w = g.colWidth(c);
            widths << (w >= 0 ? w : int(source->columnWidth(c) * FlexGrid::twipsPerPixel()));
        }
        frmPrint w;
        StockReport::build(w, g, widths, headings, kind);
        QApplication::restoreOverrideCursor();
        w.Show(1);
    } catch (const std::exception &e) {
        ShowError(kind.errorName, e);
    }
    f.setEnabled(true);
    QApplication::restoreOverrideCursor();
}

} // namespace qv
