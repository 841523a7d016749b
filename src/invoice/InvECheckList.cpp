/*
 * Prints the e-invoice check list. setBillPrinter points the PrintDoc at the bill printer. draw
 * then writes a title block and a table of the day's invoices, each with a count of its InvELog
 * rows. invoiceStatement and countStatement supply the SQL: draw runs the first once and the
 * second once per invoice on the same Database, then ends the document.
 */
#include "InvECheckList.h"
#include "BillReports.h"
#include "InvoiceKit.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "platform/Database.h"
#include "platform/Prompt.h"
#include "platform/PrintDoc.h"
#include "preview/ReportCells.h"
#include "platform/UserSettings.h"

#include <QList>
#include <QPair>

namespace qv::inv {
namespace InvECheckList {

namespace {
// Every row, the heading included, uses this one format, so each data row's three cells line up
// under the three heading cells.
const QString kFormat = QStringLiteral("<1500#<1500#^600;");

// Advances the print position by the given twips without printing anything; draw uses it for the
// gaps between the title lines.
void moveDown(PrintDoc &vsp, int twips) { vsp.setCurrentY(vsp.currentY() + twips); }
} // namespace

QString invoiceStatement(const QString &dayText)
{
    // Opdate is compared through QuotDateHQ, whereas countStatement passes the same dayText
    // through QuotStr against LogDate.
    return QStringLiteral(" Select InvNo , CheckNo From Invoice ") + QStringLiteral("  Where Opdate = ") +
           QuotDateHQ(dayText) + QStringLiteral("  Order by InvNo ");
}

QString countStatement(const QString &dayText, const QString &invNo)
{
    return QStringLiteral("Select count(*) as Count From InvElog ") + QStringLiteral(" Where LogDate = ") +
           QuotStr(dayText) + QStringLiteral("   And InvNo = ") + QuotStr(invNo);
}

bool setBillPrinter(PrintDoc &vsp)
{
    GetSetting(QStringLiteral("QV3"), QStringLiteral("KP"), QStringLiteral("PrintCheck"));
    const QString printer = BillFrame::billPrinterName();
    // Either an uninstalled printer name or a device the PrintDoc will not take ends with the
    // message and false, so the caller does not draw.
    if (!BillFrame::IsPrinterInstalled(printer) || !vsp.setDevice(printer)) {
        Prompt::msgBox(BillFrame::notInstalledText(printer), vbInformation);
        return false;
    }
    return true;
}

void draw(PrintDoc &vsp, Database &db, const QString &storeName, const QString &dayText)
{
    BillFrame::eInvoiceCheck().startPage(vsp);
    vsp.setFontBold(false);
    vsp.setFontSize(11);
    vsp.setTextAlign(7);
    vsp.paragraph(QStringLiteral("電子發票檢查報"));
    moveDown(vsp, 100);
    vsp.setTextAlign(0);
    vsp.paragraph(QStringLiteral("店名: ") + storeName);
    moveDown(vsp, 50);
    vsp.paragraph(QStringLiteral("營業日期: ") + dayText);
    moveDown(vsp, 100);
    moveDown(vsp, 50);
    vsp.addTable(kFormat, QStringLiteral("發票號碼#帳單號#筆數;"), QString());

    // The day's invoices are read whole first: a second statement on the same
    // connection ends a row set still being read on PostgreSQL.
    QList<QPair<QString, QString>> invoices;
    for (Recordset rs = db.query(invoiceStatement(dayText)); !rs.eof(); rs.moveNext())
        invoices.append({rs.text(QStringLiteral("InvNo")), rs.text(QStringLiteral("CheckNo"))});
    for (const auto &[invNo, checkNo] : invoices) {
        Recordset cnt = db.query(countStatement(dayText, invNo));
        // An empty result reads as zero; otherwise Val turns the Count value into the number
        // printed in the last column.
        const qint64 n = cnt.eof() ? 0 : qint64(Val(cnt.value(QStringLiteral("Count"))));
        // JoinReportCells joins the cells with '#' and the row is closed with ';', the same
        // separators the heading row uses.
        vsp.addTable(kFormat, QString(), JoinReportCells({invNo, checkNo, QString::number(n)}, u'#') + QLatin1Char(';'));
    }
    vsp.endDoc();
}

} // namespace InvECheckList
} // namespace qv::inv
