/*
 * Prints order slips and bills on a 4 x 8 inch form. Form_Load fixes the frame's position and
 * size, sets the paper and margins to match, then reads the PrintCheckSkip parameter through
 * m_settings. PrintOrder reads an open order's head and item rows and PrintCheck loads a bill
 * through its 4 x 8 profile; each runs inside a PageRun that picks the printer, sets the form
 * again, draws with frame() and prints or previews, and any throw goes to run.fail. Ticket number,
 * order time and bill values are kept on the window between calls, and closing a preview only ends
 * its modal loop, unlike the receipt window, which unloads.
 */
#include "frmWP4X8.h"
#include "LoadedWindow.h"
#include "TicketNumbers.h"

#include "PageRun.h"
#include "Slip4x8.h"

#include "core/Formats.h"
#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "platform/Clock.h"
#include "platform/PrintView.h"
#include "platform/PrinterCatalog.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/StatusPanel.h"
#include "platform/UserSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

namespace qv {

frmWP4X8 &frmWP4X8::instance() { return LoadedWindow<frmWP4X8>::instance(); }

bool frmWP4X8::isLoaded() { return LoadedWindow<frmWP4X8>::isLoaded(); }

void frmWP4X8::unload() { LoadedWindow<frmWP4X8>::unload(); }

frmWP4X8::frmWP4X8()
{
    setObjectName(QStringLiteral("frmWP4X8"));
    setWindowTitle(QStringLiteral("4X8單據列印視窗"));
    vsp.setObjectName(QStringLiteral("vsp"));
    auto *lay = new QVBoxLayout(this);
    elaMain = new QFrame(this);
    elaMain->setObjectName(QStringLiteral("elaMain"));
    auto *mainLay = new QVBoxLayout(elaMain);
    mainLay->setContentsMargins(0, 0, 0, 0);
    m_view = new PrintView(elaMain);
    m_view->setObjectName(QStringLiteral("vspView"));
    m_view->setDocument(&vsp);
    mainLay->addWidget(m_view);
    elaSBar = new QFrame(this);
    elaSBar->setObjectName(QStringLiteral("elaSBar"));
    auto *barLay = new QVBoxLayout(elaSBar);
    barLay->setContentsMargins(0, 0, 0, 0);
    elaMsg = new ElasticPanel(elaSBar);
    elaMsg->setObjectName(QStringLiteral("elaMsg"));
    barLay->addWidget(elaMsg);
    lay->addWidget(elaMain, 1);
    lay->addWidget(elaSBar);
    resize(480, 820);
}

void frmWP4X8::Form_Load()
{
    try {
        // Fixed frame geometry: frame() copies these four values into every drawing, and the left
        // margin and width also set the page margins below.
        fvLeftX = 650;
        fvTopY = 900;
        fvBoxWidth = 4250;
        fvBoxHeight = 9500;
        // The 4 x 8 inch form; the margins are worked out for its 4-inch width.
        vsp.setPaperSize(paper4x8());
        vsp.setOrientation(PageOrientation::Portrait);
        vsp.setTableBorder(10);
        vsp.setMarginLeft(fvLeftX);
        // With left 650 and box width 4250 the right margin is kPage4x8Width minus 4900, so the
        // box ends exactly at the right margin.
        vsp.setMarginRight(kPage4x8Width - vsp.marginLeft() - fvBoxWidth);
        vsp.setMarginTop(fvTopY);
        vsp.setMarginBottom(fvTopY);
        vsp.setTableBorder(10);
        vsp.setFontName(QStringLiteral("標楷體"));
        // The skip setting is read after the page set-up; a failed read leaves m_settings not
        // ready, and PrintCheck tries again before its bill.
        m_settings.load([this] { return readSettings(); });
        elaMsg->setCaption(QString());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Form_Load"), e);
    }
}

Frame4x8 frmWP4X8::frame() const
{
    Frame4x8 f;
    f.left = fvLeftX;
    f.top = fvTopY;
    f.boxWidth = fvBoxWidth;
    f.boxHeight = fvBoxHeight;
    // The tail text is taken from the shop values at each call, so a change there shows on the
    // next slip.
    f.tailText = gShop.gsTailText;
    return f;
}

void frmWP4X8::useForm() { vsp.setPaperSize(paper4x8()); }

bool frmWP4X8::readSettings()
{
    QString skip;
    const ParamRead read = readParam(QStringLiteral("PrintCheckSkip"), skip);
    if (read == ParamRead::Failed)
        return false;
    // Found keeps the stored value as it is, a parameter not set gives "N", and a failed read
    // returns before this line, leaving fvPrintCheckSkip as it was.
    fvPrintCheckSkip = read == ParamRead::Found ? skip : QStringLiteral("N");
    return true;
}

QVariant frmWP4X8::CheckPrn(const QVariant &) { return QVariant(); }

QVariant frmWP4X8::PrintOrder(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvPreview,
                              const QVariant &pvCopy)
{
    // The order printer comes from the user settings; an empty name stops the call before a run
    // exists. The call does not wait for the skip setting, which only bills use.
    const QString printer = GetSetting(QStringLiteral("QV3"), QStringLiteral("KP"), QStringLiteral("OPrinter"));
    if (printer.isEmpty()) {
        gADO.gvMsg = QStringLiteral("未設定點單印表機, 無法列印");
        Prompt::msgBox(gADO.gvMsg, vbInformation);
        return false;
    }
    // The run is made before the try so the catch can hand it the failure; ShowPreview is what it
    // calls to show a previewed slip.
    PageRun run(*this, vsp, QStringLiteral("PrintOrder"), [this] { ShowPreview(); });
    try {
        if (!PrinterCatalog::contains(printer)) {
            gADO.gvMsg = QStringLiteral("沒有安裝點單印表機:") + printer;
            Prompt::msgBox(gADO.gvMsg, vbExclamation);
            return false;
        }
        run.usePrinter(printer);
        useForm();
        vsp.setPreview(pvPreview.toBool());

        // Only an open order, one whose OPDate is null, is found; its first head row is used.
        const QList<DbRow> heads = readRows(QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERH")
                                            + QStringLiteral(" Where OPDate Is Null")
                                            + QStringLiteral("   AND OrderPID = ") + QuotStr(pvOrderPID)
                                            + QStringLiteral("   AND OPDate IS NULL "));
        if (heads.isEmpty()) {
            gADO.gvMsg = KXMSG(QStringLiteral("ErrorGetOrderH"));
            Prompt::msgBox(gADO.gvMsg, vbCritical);
            return false;
        }
        OrderSlip4x8 slip;
        slip.head = OrderHeadRec::fromRow(heads.first());
        // Only the items of this order time print, in ListNO order; an order time without open
        // items stops the slip.
        slip.items = readRows(QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERI")
                              + QStringLiteral(" Where OrderPID = ") + QuotStr(pvOrderPID)
                              + QStringLiteral("   AND OPDate IS NULL ") + QStringLiteral("   AND OrderTime = ")
                              + QuotStr(pvOrderTime) + QStringLiteral("   ORDER BY ListNO"));
        if (slip.items.isEmpty()) {
            gADO.gvMsg = KXMSG(QStringLiteral("ErrorGetOrderI"));
            Prompt::msgBox(gADO.gvMsg, vbCritical);
            return false;
        }
        // A copy prints the number of the last slip again.
        if (pvCopy.toString() != QLatin1String("Y")) {
            // A new number is drawn only when the call is not a copy; a copy ("Y") reuses
            // fvTicketNo from the last slip this window printed.
            fvTicketNo = orderTicketNo(nextOrderSlipNo(QStringLiteral("PrintOrder跳號錯誤:")));
        }
        gADO.gvMsg = fvTicketNo + QStringLiteral("列印");
        DispElaMsg(elaMsg, gADO.gvMsg);

        // The first five characters of the order time, so "12:34:56" gives "12:34".
        fvOrderTimeHM = pvOrderTime.toString().left(5);
        slip.ticketNo = fvTicketNo;
        slip.orderTimeHM = fvOrderTimeHM;
        // Hold comes only after every read and the numbering have succeeded, just before drawing.
        run.hold();
        drawOrderSlip4x8(vsp, frame(), slip);
        gADO.gvMsg = LocalMsg(QStringLiteral("PrintSlipOK"));
        if (run.wantsPreview()) {
            run.output(elaMsg, gADO.gvMsg);
        } else {
            run.print();
            DispElaMsg(elaMsg, gADO.gvMsg, 2);
            // Pending events are processed so the status message repaints before the call returns.
            QCoreApplication::processEvents();
        }
        run.restorePrinter();
        return true;
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

QVariant frmWP4X8::PrintCheck(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvPreview)
{
    // A skip setting that cannot be read is not "N": no bill until it is read.
    if (!m_settings.ready([this] { return readSettings(); }))
        return false;
    // Unlike PrintOrder, the preview mode is set before the printer is chosen.
    PageRun run(*this, vsp, QStringLiteral("PrintCheck"), [this] { ShowPreview(); });
    try {
        const QString printer = pvCPrinter.toString();
        if (!PrinterCatalog::contains(printer)) {
            gADO.gvMsg = QStringLiteral("沒有安裝結帳單印表機:") + printer;
            Prompt::msgBox(gADO.gvMsg, vbExclamation);
            return false;
        }
        vsp.setPreview(pvPreview.toBool());
        run.usePrinter(printer);
        useForm();

        BillData bill;
        BillWork work; // the table name starts empty: a bill without item rows names none
        const QString checkNo = pvCheckNo.toString();
        // A bill the profile cannot load returns false at once, before any window value changes.
        if (!loadBill(bill4x8Profile(), checkNo, bill, work))
            return false;
        // The loaded work values are copied onto the window so they stay after the call.
        fvCheckNo = work.fvCheckNo;
        fvCheckAmt = work.fvCheckAmt;
        fvBillTime = work.fvBillTime;
        fvCustTotal = work.fvCustTotal;
        fvTblName = work.fvTblName;
        // Items are skipped by the 4 x 8 policy only when the setting is exactly "Y"; "N" or any
        // other value walks them all.
        const WalkResult walk = walkItems(bill.items, bill4x8Policy(fvPrintCheckSkip == QLatin1String("Y")),
                                          dbWalkLookups(checkNo, LookupForm::Slip4x8), fvTblName);

        CheckHead4x8 head;
        head.custName = gBase.gsCustName;
        head.printTime = Format(Clock::now(), QStringLiteral("mm/dd hh:mm"));
        head.checkNo = fvCheckNo;
        head.billTime = fvBillTime;
        head.tblName = fvTblName;
        head.custTotal = fvCustTotal;
        run.hold();
        // An empty shop amount format falls back to "#,##0".
        drawBill4x8(vsp, frame(), bill, walk, head, gBase.gsAmtFmt.isEmpty() ? QStringLiteral("#,##0") : gBase.gsAmtFmt);
        // Table name and customer total are read back from the head after drawing, so what the
        // drawing left in it stays on the window.
        fvTblName = head.tblName;
        fvCustTotal = head.custTotal;
        // The run finishes with an empty status message and returns its result as the bill's
        // answer.
        return run.finish(elaMsg, QString());
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

void frmWP4X8::ShowPreview()
{
    showModalPreview(*this, m_closeLoop);
}

void frmWP4X8::closeEvent(QCloseEvent *e)
{
    // Closing ends the preview; the window stays loaded, hidden, with its work values.
    e->accept();
    if (m_closeLoop)
        m_closeLoop->quit();
}

} // namespace qv
