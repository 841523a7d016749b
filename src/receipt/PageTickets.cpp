#include "PageTickets.h"

#include "frmTM88II.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basBaseSql.h"
#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "platform/PrintDoc.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

#include <QCoreApplication>
#include <QPointer>

namespace qv {

namespace {

const NameStyle kPageNames {QStringLiteral(" -"), QStringLiteral(" ("), QStringLiteral(") ")};

QString regKP(const QString &key) { return GetSetting(QStringLiteral("QV3"), QStringLiteral("KP"), key); }

QString num(const QString &text) { return plainNumber(Val(text)); }

// A failure inside a head or tail is reported under the piece's own name; the
// ticket goes on with its next step.
template <typename F>
void piece(const QString &name, F &&draw)
{
    try {
        draw();
    } catch (const std::exception &e) {
        ShowError(name, e);
    }
}

// The frame of one page-printer call: the printer and preview mode it found,
// the chosen printer, the document sent or previewed, and every way out.
class PageRun {
public:
    PageRun(frmTM88II &w, QString procName)
        : m_w(&w), m_proc(std::move(procName)), m_device(w.vsp.device()), m_preview(w.vsp.preview())
    {
    }
    // A call that shows no preview leaves the preview mode as it found it.
    ~PageRun()
    {
        if (m_w && !m_shown)
            m_w->vsp.setPreview(m_preview);
    }
    // The printer by its exact name; one that is not installed is refused with
    // the print control's message before anything is drawn or numbered.
    bool usePrinter(const QString &name)
    {
        if (m_w->vsp.setDevice(name))
            return true;
        m_w->vsp_Error(QStringLiteral("沒有安裝印表機:") + name);
        return false;
    }
    void restorePrinter()
    {
        if (m_w && !m_device.isEmpty())
            m_w->vsp.setDevice(m_device);
    }
    // The print control sends a document when it ends outside preview mode;
    // the ticket is held until it is complete so that a refused job is seen
    // and a half-drawn one never goes out.
    void hold()
    {
        m_wantPreview = m_w->vsp.preview();
        m_w->vsp.setPreview(true);
    }
    // Sends the ended document to the printer; a refused job is a run-time error.
    void print()
    {
        m_w->vsp.setPreview(m_wantPreview);
        if (!m_w->vsp.print()) {
            const QString why = m_w->vsp.lastError();
            throw AppError(errFileIO, why.isEmpty() ? QStringLiteral("印表機 %1 拒絕列印").arg(m_w->vsp.device()) : why);
        }
    }
    // In preview mode: the status message, then the window shown modally.
    // Otherwise the document goes to the printer.
    void output(const QString &doneMsg)
    {
        if (!m_wantPreview) {
            print();
            return;
        }
        m_w->vsp.setPreview(true);
        DispElaMsg(m_w->elaMsg, doneMsg, 2);
        QCoreApplication::processEvents();
        m_shown = true;
        m_w->ShowPreview(); // closing it unloads the window
    }
    // A run-time error: reported, the half-drawn document is ended unsent and
    // the printer put back.
    void fail(const std::exception &e)
    {
        ShowError(m_proc, e);
        if (m_w && m_w->vsp.isDrawing()) {
            m_w->vsp.setPreview(true); // ended, never sent
            m_w->vsp.endDoc();
        }
        restorePrinter();
    }

private:
    QPointer<frmTM88II> m_w;
    QString m_proc;
    QString m_device;
    bool m_preview;
    bool m_wantPreview = false;
    bool m_shown = false;
};

PageTicketLayout layoutOf(const frmTM88II &w)
{
    PageTicketLayout l;
    l.left = int(w.fvTMXLT);
    l.top = w.fvTopY;
    l.tailY = w.fvTailY;
    l.lineWidth = w.fvLineWidth;
    l.ticketNo = frmTM88II::fvTicketNo;
    l.orderTimeHM = frmTM88II::fvOrderTimeHM;
    l.tailText = gShop.gsTailText;
    return l;
}

QString table(const QStringList &cells) { return cells.join(u'|') + u';'; }

} // namespace

// ---------------------------------------------------------------------------
// Layout

OrderHeadRec OrderHeadRec::fromRow(const DbRow &r)
{
    OrderHeadRec h;
    h.OPDate = r.value("opdate");
    h.OrderPID = r.value("orderpid");
    h.OrderDate = r.value("orderdate");
    h.AreaNo = r.value("areano");
    h.TblNo = r.value("tblno");
    h.TblName = r.value("tblname");
    h.TblSeq = r.value("tblseq");
    h.CheckNo = r.value("checkno");
    h.BillTime = r.value("billtime");
    h.CustTotal = r.value("custtotal");
    h.ServID = r.value("servid");
    h.UserID = r.value("userid");
    h.FileDate = r.value("filedate");
    return h;
}

QString pageItemName(const DbRow &item)
{
    QString name = decorateName(item.value("itemname"), item.value("itemtype"), kPageNames);
    const QString cap = item.value("pricecap");
    if (!cap.isEmpty())
        name += u'-' + cap;
    return name;
}

QString orderTicketNo(qint64 no) { return QStringLiteral("點菜單號 - ") + Format(double(no), QStringLiteral("0000")); }

QString kitchenTicketNo(const QString &kport, qint64 no)
{
    if (kport == QLatin1String("PB") || kport == QLatin1String("PK"))
        return kport + QStringLiteral("出菜單-") + Format(double(no), QStringLiteral("0000"));
    return QString::number(no);
}

// The number line of a ticket head, never bold.
static void numberLine(PrintDoc &vsp, const PageTicketLayout &l)
{
    vsp.setTextAlign(0);
    vsp.setFontSize(14);
    vsp.setFontBold(false);
    vsp.setCurrentY(l.top + 100);
    vsp.text(QStringLiteral("     ") + l.ticketNo + QStringLiteral("\r\n"));
}

void Order_Head(PrintDoc &vsp, const PageTicketLayout &l, const OrderHeadRec &h)
{
    piece(QStringLiteral("Order_Head"), [&] {
        vsp.setLineSpacing(100);
        vsp.setExtraSpacing(50);
        vsp.drawBox(l.left, l.top, l.left + kOrderBoxWidth, l.top + l.tailY);
        numberLine(vsp, l);
        vsp.drawLine(l.left, vsp.currentY(), l.left + kOrderBoxWidth, vsp.currentY());
        vsp.setTextAlign(6);
        vsp.setFontSize(10);
        vsp.setFontBold(false);
        vsp.setTableBorder(0);
        const QString fmt = QStringLiteral(">850|<1150|>880|<800;");
        const QString guests = Val(h.CustTotal) == 0 ? QString() : h.CustTotal;
        vsp.addTable(fmt, {}, table({QStringLiteral("桌 次:"), h.OrderPID, QStringLiteral("人 數:"), guests}));
        vsp.addTable(fmt, {},
                     table({QStringLiteral("日 期:"), DBDateDisp(h.OrderDate), QStringLiteral("時 間:"), l.orderTimeHM}));
        vsp.addTable(fmt, {},
                     table({QStringLiteral("服務員"), PadRightB(h.ServID, 9), QStringLiteral("頁 次:"),
                            QString::number(vsp.currentPage())}));
        vsp.setCurrentY(vsp.currentY() + 100);
        vsp.setTableBorder(6);
        vsp.setTextAlign(6);
        vsp.setFontSize(10);
        vsp.addTable(QStringLiteral("^550|<1900|>600|<700;"), {}, QStringLiteral("項|品   名|數量|備註;"));
    });
}

void Order_Tail(PrintDoc &vsp, const PageTicketLayout &l)
{
    piece(QStringLiteral("Order_Tail"), [&] {
        vsp.setFontBold(false);
        vsp.setTextAlign(0);
        vsp.setFontSize(10);
        vsp.setCurrentY(l.top + l.tailY - 250);
        vsp.setCurrentX(l.left + 50);
        vsp.text(l.tailText);
    });
}

void KB_Head(PrintDoc &vsp, const PageTicketLayout &l, const OrderHeadRec &h)
{
    piece(QStringLiteral("KB_Head"), [&] {
        numberLine(vsp, l);
        vsp.drawLine(l.left, vsp.currentY(), l.left + l.lineWidth, vsp.currentY());
        vsp.setTextAlign(6);
        vsp.setFontSize(10);
        vsp.setFontBold(false);
        vsp.setTableBorder(0);
        vsp.setExtraSpacing(70);
        const QString fmt = QStringLiteral(">900|<1200|>900|<800;");
        vsp.addTable(fmt, {},
                     table({QStringLiteral("桌 次:"), h.OrderPID, QStringLiteral("頁 次:"),
                            QString::number(vsp.currentPage())}));
        vsp.addTable(fmt, {},
                     table({QStringLiteral("日 期:"), DBDateDisp(h.OrderDate), QStringLiteral("時 間:"), l.orderTimeHM}));
        vsp.setCurrentY(vsp.currentY() + 100);
        vsp.setTableBorder(1);
        vsp.setTextAlign(6);
        vsp.setFontSize(10);
        vsp.setFontBold(true);
        vsp.addTable(QStringLiteral("^550|<1900|>550|<800;"), {}, QStringLiteral("項次|品   名|數量|備註;"));
        vsp.setFontBold(false);
    });
}

void drawOrderTicket(PrintDoc &vsp, const PageTicketLayout &l, const OrderHeadRec &head, const QList<DbRow> &items)
{
    vsp.startDoc();
    Order_Head(vsp, l, head);
    for (const DbRow &r : items) {
        if (vsp.currentY() > kPageTicketBreakY) {
            Order_Tail(vsp, l);
            vsp.newPage();
            Order_Head(vsp, l, head);
        }
        vsp.setTableBorder(0);
        vsp.setTextAlign(6);
        vsp.setFontSize(10);
        vsp.setFontBold(false);
        const bool treat = Val(r.value("amt")) == 0 && r.value("delmark").toUpper() == QLatin1String("F");
        vsp.addTable(QStringLiteral("^500|<2000|>600|<700;"), {},
                     table({num(r.value("listno")), pageItemName(r), num(r.value("qty")),
                            treat ? QStringLiteral("招待") : QString()}));
        const QString remark = r.value("remark");
        if (!remark.isEmpty())
            vsp.addTable(QStringLiteral("<3800;"), {}, QStringLiteral(" >> ") + remark + u';');
    }
    vsp.drawLine(l.left, vsp.currentY(), l.left + kOrderBoxWidth, vsp.currentY());
    Order_Tail(vsp, l);
    vsp.endDoc();
}

void drawKitchenTicket(PrintDoc &vsp, const PageTicketLayout &l, const OrderHeadRec &head, const QList<DbRow> &items)
{
    vsp.startDoc();
    KB_Head(vsp, l, head);
    const QString fmt = QStringLiteral("^500|<2000|>500|<800;");
    vsp.setTableBorder(4);
    for (const DbRow &r : items) {
        if (vsp.currentY() > kPageTicketBreakY) {
            Order_Tail(vsp, l);
            vsp.newPage();
            KB_Head(vsp, l, head);
        }
        vsp.setTableBorder(0);
        vsp.setTextAlign(6);
        vsp.setFontSize(12);
        vsp.setFontBold(false);
        vsp.addTable(fmt, {},
                     table({num(r.value("listno")), pageItemName(r), num(r.value("qty")), r.value("remark")}));
    }
    vsp.drawLine(l.left, vsp.currentY(), l.left + l.lineWidth, vsp.currentY());
    Order_Tail(vsp, l);
    vsp.endDoc();
}

void drawTableList(PrintDoc &vsp, const QString &itemDscp, const QString &tblList)
{
    vsp.startDoc();
    vsp.setFontSize(13);
    vsp.text(QStringLiteral("          -[出菜桌次檢查表]-\r\n"));
    vsp.setCurrentY(vsp.currentY() + 100);
    vsp.setFontSize(14);
    vsp.text(QStringLiteral("  ") + itemDscp + QStringLiteral("\r\n"));
    vsp.setCurrentY(vsp.currentY() + 50);
    vsp.setFontSize(12);
    vsp.setLineSpacing(120);
    vsp.setExtraSpacing(50);
    vsp.setTableBorder(8);
    vsp.addTable(QStringLiteral("<1400|^680|<800|<800;"), QStringLiteral("點單桌次|數量|代號|時間;"), tblList);
    vsp.endDoc();
}

// ---------------------------------------------------------------------------
// The window's page methods

QVariant frmTM88II::PrintOrder(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvPreview,
                               const QVariant &pvCopy)
{
    PageRun run(*this, QStringLiteral("frmTM88II_PrintOrder"));
    try {
        if (pvPreview.toBool())
            vsp.setPreview(true);
        const QString printer = regKP(QStringLiteral("OPrinter"));
        if (printer.isEmpty()) {
            gADO.gvMsg = QStringLiteral("未設定點單印表機, 無法列印");
            Prompt::msgBox(gADO.gvMsg, vbInformation);
            return false;
        }
        if (!run.usePrinter(printer))
            return false;
        const QList<DbRow> heads = readRows(QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERH")
                                            + QStringLiteral(" Where OPDate Is Null")
                                            + QStringLiteral("   AND OrderPID = ") + QuotStr(pvOrderPID));
        if (heads.isEmpty()) {
            gADO.gvMsg = KXMSG(QStringLiteral("ErrorGetOrderH"));
            Prompt::msgBox(gADO.gvMsg, vbCritical);
            return false;
        }
        const OrderHeadRec head = OrderHeadRec::fromRow(heads.first());
        const QList<DbRow> items = readRows(
            QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" Where OPDate Is Null")
            + QStringLiteral("   AND OrderPID = ") + QuotStr(pvOrderPID) + QStringLiteral("   AND OrderTime = ")
            + QuotStr(pvOrderTime) + QStringLiteral("   ORDER BY ListNO, RNo "));
        if (items.isEmpty()) {
            gADO.gvMsg = KXMSG(QStringLiteral("ErrorGetOrderI"));
            Prompt::msgBox(gADO.gvMsg, vbCritical);
            return false;
        }
        if (pvCopy.toString() != QLatin1String("Y")) {
            qint64 no = 0;
            QString noText;
            if (!getXXNo(QStringLiteral("O"), gShop.gvKPNoCode, no, noText)) {
                gADO.gvMsg = QStringLiteral("點單自動跳號錯誤:") + gShop.gvKPNoCode;
                WriteAPLog(ProgramInfo::name(), QStringLiteral("GetNextXXNo"), gADO.gvMsg);
                no = 0;
            }
            fvTicketNo = orderTicketNo(no);
        }
        fvOrderTimeHM = pvOrderTime.toString().left(5);
        run.hold();
        drawOrderTicket(vsp, layoutOf(*this), head, items);
        run.output(QStringLiteral("印表完成.."));
        run.restorePrinter();
        return true;
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

QVariant frmTM88II::PrintKB(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvKPort,
                            const QVariant &pvPreview)
{
    PageRun run(*this, QStringLiteral("frmTM88II_PrintKB"));
    try {
        if (pvPreview.toBool())
            vsp.setPreview(true);
        const QString kport = pvKPort.toString();
        const bool bar = kport == QLatin1String("PB");
        const QString printer = regKP(bar ? QStringLiteral("BPrinter") : QStringLiteral("KPrinter"));
        if (printer.isEmpty()) {
            gADO.gvMsg = bar ? QStringLiteral("未設定吧檯印表機, 無法列印") : QStringLiteral("未設定廚房印表機, 無法列印");
            Prompt::msgBox(gADO.gvMsg, vbInformation);
            return false;
        }
        if (!run.usePrinter(printer))
            return false;
        const QList<DbRow> heads = readRows(QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERH")
                                            + QStringLiteral(" Where OPDate Is Null")
                                            + QStringLiteral("   AND OrderPID = ") + QuotStr(pvOrderPID));
        if (heads.isEmpty()) {
            gADO.gvMsg = KXMSG(QStringLiteral("ErrorGetOrderH"));
            Prompt::msgBox(gADO.gvMsg, vbCritical);
            return false;
        }
        const OrderHeadRec head = OrderHeadRec::fromRow(heads.first());
        QString sortBy;
        if (getParamValue(QStringLiteral("KPSortByType"), sortBy))
            sortBy = sortBy.toUpper();
        const QList<DbRow> items = readRows(
            QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" Where OPDate Is Null")
            + QStringLiteral("   AND OrderPID = ") + QuotStr(pvOrderPID) + QStringLiteral("   AND OrderTime = ")
            + QuotStr(pvOrderTime) + QStringLiteral("   AND KPort = ") + QuotStr(pvKPort)
            + (sortBy == QLatin1String("Y") ? QStringLiteral("   ORDER BY TypeNo, ListNO")
                                            : QStringLiteral("   ORDER BY ListNO")));
        if (items.isEmpty()) {
            run.restorePrinter();
            return true;
        }
        qint64 no = 0;
        QString noText;
        if (!getXXNo(kport, gShop.gvKPNoCode, no, noText)) {
            gADO.gvMsg = KXMSG(QStringLiteral("自動編號程序錯誤") + QStringLiteral("GetNextXXNo"));
            Prompt::msgBox(gADO.gvMsg, vbCritical);
            return false;
        }
        fvTicketNo = kitchenTicketNo(kport, no);
        fvOrderTimeHM = pvOrderTime.toString().left(5);
        run.hold();
        drawKitchenTicket(vsp, layoutOf(*this), head, items);
        run.output(LocalMsg(QStringLiteral("PrintKB_OK")));
        run.restorePrinter();
        return true;
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

QVariant frmTM88II::PrintTblList(const QVariant &pvCPrinter, const QVariant &pvItemDscp, const QVariant &pvTblList)
{
    PageRun run(*this, QStringLiteral("frmTM88II_PrintTblList"));
    try {
        const QString printer = pvCPrinter.toString();
        if (!IsPrinterInstalled(printer).toBool()) {
            gADO.gvMsg = QStringLiteral("沒有安裝印表機:") + printer;
            Prompt::msgBox(gADO.gvMsg, vbExclamation);
            return false;
        }
        if (!run.usePrinter(printer))
            return false;
        // The list always goes to the printer, whatever preview mode an earlier call left.
        vsp.setPreview(false);
        run.hold();
        drawTableList(vsp, pvItemDscp.toString(), pvTblList.toString());
        run.print();
        QCoreApplication::processEvents();
        return true;
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

} // namespace qv
