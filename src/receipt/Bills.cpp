// The bills of the receipt window on the page printer: the dispatcher, the
// page bill and the classic bill, drawn by the bill core's page emitter.
#include "frmTM88II.h"
#include "PageTickets.h"

#include "ReceiptKit.h"

#include "PageRun.h"
#include "frmBarcodeScreen.h"
#include "bill/BillPage.h"
#include "bill/BillSql.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "platform/Clock.h"
#include "platform/PrintDoc.h"
#include "platform/Prompt.h"
#include "platform/StatusPanel.h"

#include <QCoreApplication>
#include <QLabel>

namespace qv {

namespace {

// Packs the window's bill geometry into the BillLayout the bill core draws with; the fields are
// read at each call, so a later call sees changes such as the line width PrintCheckS1 writes back.
BillLayout layoutOf(const frmTM88II &w)
{
    return BillLayout {int(w.fvTMXLT), w.fvTopY, w.fvLineWidth, w.fvTailY};
}

// A variant whose slot no bill form has filled yet.
QVariant callVariant(const BillVariant &v, const char *name, const BillCall &call)
{
    // An empty slot is logged as an invalid call under "frmTM88II_" plus the slot name, and the
    // caller gets false, the same answer as a bill that did not print.
    if (!v) {
        const QString proc = QStringLiteral("frmTM88II_") + QLatin1String(name);
        LogError(proc, Failure {errInvalidCall, QStringLiteral("此帳單格式尚未提供: ") + QLatin1String(name)});
        return false;
    }
    // A filled slot runs with the caller's arguments, and its result passes through unchanged.
    return v(call);
}

// The invoice bills take their slots before the first bill is asked for.
const bool kInvoiceSlots = [] {
    // This lambda runs while this file's statics are initialised, so the invoice slots of
    // billVariants are filled before any bill asks for them; the bool is not read in this file.
    frmTM88II::fillInvoiceBillSlots(frmTM88II::billVariants);
    return true;
}();

} // namespace

// Font size for the customer variant's payment screen: the parameter's number when it was read,
// else 25; anything below 7 or above 50 also falls back to 25. Example: "60" gives 25, "12" gives
// 12, and a missing parameter gives 25.
double koruBarcodeFontSize(bool found, const QString &value)
{
    const double size = found ? Val(value) : 25;
    return size < 7 || size > 50 ? 25 : size;
}

// Dispatcher for the page bill. The customer variant may first show the payment barcode screen,
// then hands the bill to the KoruS or VSPDC driver bill. Otherwise the invoice setting, then the
// barcode setting, picks a filled slot. Only when none applies is the page bill drawn here.
QVariant frmTM88II::PrintCheckS1(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvPreview,
                                 const QVariant &pvChangeMsg, const QVariant &pvRePrintFlag)
{
    // No bill is started until the window's settings are ready; false tells the caller that
    // nothing printed.
    if (!settingsReady())
        return false;
    PageRun run(*this, vsp, QStringLiteral("frmTM88II_PrintCheckS1"), [this] { ShowPreview(); });
    run.keepSettings();
    try {
        // A reprint flag the caller did not pass becomes an empty string, so every variant gets
        // text to test.
        const BillCall call {pvCPrinter, pvCheckNo, pvPreview, pvChangeMsg,
                             pvRePrintFlag.isValid() ? pvRePrintFlag.toString() : QString()};
        const QString checkNo = pvCheckNo.toString();
        const BillVariants &v = billVariants;
        if (gShop.gvCustVariant == QLatin1String("KORU")) {
            // A setting that cannot be read throws: the bill ends on it.
            const QString code = paramValue(QStringLiteral("KoruBarCode")).value_or(QString()).toUpper();
            const std::optional<QString> size = paramValue(QStringLiteral("KoruBarCodeFontSize"));
            const double fontSize = koruBarcodeFontSize(size.has_value(), size.value_or(QString()));
            const QString mode = paramValue(QStringLiteral("KoruPrintS")).value_or(QString()).toUpper();
            // An empty barcode setting skips the screen. Otherwise the bill's amount is read (0
            // when the bill has no row) and the screen is shown first; if it answers false, no
            // bill prints.
            if (!code.isEmpty()) {
                const QList<DbRow> rows = readRows(billsql::billAmount(checkNo));
                const double amount = rows.isEmpty() ? 0 : billNumber(rows.first(), "CheckAmt");
                if (!frmBarcodeScreen::instance().ShowBarcode(fontSize, code, amount, pvCheckNo))
                    return false;
            }
            // KoruPrintS equal to Y picks the KoruS customer bill; any other value, empty
            // included, picks the VSPDC driver bill.
            return isY(mode) ? callVariant(v.PrintCheckKoruS, "PrintCheckKoruS", call)
                             : callVariant(v.PrintCheckVSPDC, "PrintCheckVSPDC", call);
        }
        // Invoice values Y and S each have their own slot, and both are tested before the barcode
        // setting, so an invoice bill never takes the barcode route.
        if (fvPrintCheckINV == QLatin1String("Y"))
            return callVariant(v.PrintCheckS1INV, "PrintCheckS1INV", call);
        if (fvPrintCheckINV == QLatin1String("S"))
            return callVariant(v.PrintCheckS1INV_S, "PrintCheckS1INV_S", call);
        if (!fvPrintCheckBarCode.isEmpty())
            return callVariant(v.PrintCheckBarCode, "PrintCheckBarCode", call);

        // Page payment cap and invoice numbers per fvChkCheckInvNo. Items are plain unless summing
        // is on, and summed with remarks when the remark option is also on.
        BillLoadProfile p;
        p.payCap = kPayCapPage;
        p.invoices = isY(fvChkCheckInvNo);
        p.cardTypeCaption = isY(gShop.gvUseCardType);
        p.items = !isY(gShop.gvSumOrderItems)     ? ItemQuery::Plain
                  : isY(fvChkCheckPrintRemark) ? ItemQuery::SummedWithRemark
                                               : ItemQuery::Summed;
        // keepsCheckAmt is true: the loaded amount stays in fvBill. Draw order is head, items,
        // free text, totals, footer.
        return pageBill(run, call, previewAsked(pvPreview), p, true, [this](PageBillRun &r) {
            drawPageBillHead(vsp, r);
            drawPageBillItems(vsp, r);
            // Written back so any later layoutOf call uses the width the items part left in the
            // layout.
            fvLineWidth = r.layout.lineWidth;
            drawPageBillFree(vsp, r);
            drawPageBillTotals(vsp, r);
            drawPageBillFooter(vsp, r);
        });
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

// Shared body of the page bills: it checks the printer, points the print control at it with
// preview on or off, and loads the bill. Only a found bill is drawn between startDoc and endDoc.
bool frmTM88II::pageBill(PageRun &run, const BillCall &call, bool preview, const BillLoadProfile &p, bool keepsCheckAmt,
                         const std::function<void(PageBillRun &)> &draw)
{
    const QString printer = call.printer.toString();
    if (!printerInstalled(*this, printer))
        return false;
    vsp.setDevice(printer);
    vsp.setPreview(preview);

    const QString checkNo = call.checkNo.toString();
    const double checkAmt = fvBill.fvCheckAmt;
    BillData d;
    const bool found = loadBill(p, checkNo, d, fvBill);
    // Restored before the found check, so with keepsCheckAmt false even a missing bill leaves
    // fvCheckAmt as it was before the load.
    if (!keepsCheckAmt)
        fvBill.fvCheckAmt = checkAmt;
    if (!found)
        return false;

    run.hold();
    vsp.startDoc();
    // An invalid change message means no message line. The logo is the image imgLogo shows at this
    // moment.
    PageBillRun r {*this, layoutOf(*this), fvBill, d, checkNo, call.rePrintFlag,
                   call.changeMsg.isValid() ? std::optional<QString>(call.changeMsg.toString()) : std::nullopt,
                   imgLogo->pixmap().toImage(), Clock::now()};
    draw(r);
    vsp.endDoc();
    vsp.setTableBorder(4);
    run.output(elaMsg, QStringLiteral("結帳單印表完成.."));
    // Pending events run before true is returned.
    QCoreApplication::processEvents();
    return true;
}

// One page head of the page bill. An error is shown under the procedure name and swallowed, so the
// drawing that called it goes on.
void frmTM88II::Check_HeadS1()
{
    try {
        drawPageBillPageHead(vsp, *this, layoutOf(*this), fvBill, Clock::now());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmTM88II_Check_HeadS1"), e);
    }
}

// Classic page head with the row format PrintCheck took from the item grid. It is also handed to
// drawClassicBody, so it can run once per page.
void frmTM88II::Check_Head()
{
    try {
        drawClassicHead(vsp, layoutOf(*this), fvBill, Clock::now(), fvCheckRowFormat);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmTM88II_Check_Head"), e);
    }
}

void frmTM88II::Check_Tail()
{
    try {
        drawClassicTail(vsp, layoutOf(*this));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Check_Tail"), e);
    }
}

// Classic bill: a device that cannot be set gives a message box, and the bill is loaded with the
// classic payment cap and without the VIP number. Then the items, the first head, and the body
// with head and tail callbacks are drawn.
QVariant frmTM88II::PrintCheck(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvPreview)
{
    if (!settingsReady())
        return false;
    PageRun run(*this, vsp, QStringLiteral("frmTM88II_PrintCheck"), [this] { ShowPreview(); });
    run.keepSettings();
    try {
        const QString printer = pvCPrinter.toString();
        const QString checkNo = pvCheckNo.toString();
        // Cleared first so that a failed or unfound bill leaves no row format from an earlier bill
        // for the heads.
        fvCheckRowFormat.clear();
        if (!vsp.setDevice(printer)) {
            gADO.gvMsg = QStringLiteral("沒有安裝結帳單印表機:") + printer;
            Prompt::msgBox(gADO.gvMsg, vbExclamation);
            return false;
        }
        vsp.setPreview(previewAsked(pvPreview));
        BillLoadProfile p;
        p.payCap = kPayCapClassic;
        p.setsVIPNo = false;
        p.items = isY(gShop.gvSumOrderItems) ? ItemQuery::ClassicSummed : ItemQuery::Plain;
        BillData d;
        if (!loadBill(p, checkNo, d, fvBill))
            return false;

        run.hold();
        vsp.startDoc();
        // The items are read first: every page head puts its headings over their grid.
        const ClassicItems items = readClassicItems(vsp, *this, fvBill, d, checkNo);
        fvCheckRowFormat = items.rowFormat;
        Check_Head();
        drawClassicBody(vsp, layoutOf(*this), fvBill, d, items, {[this] { Check_Head(); }, [this] { Check_Tail(); }});
        vsp.endDoc(); // with the last page's tail
        return run.finish(elaMsg, QStringLiteral("結帳單印表完成.."));
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

} // namespace qv
