/*
 * Prints the receipt window's small slips (the seat note, the take-out number slip and the pack
 * slip), either as a page document on the window's print control or as ESC/POS bytes on a printer
 * port. A pack slip is read once into a PackSlip by loadPackSlip. drawPackSlip then draws it for a
 * page printer, or packSlipBytes encodes it for a port; both take seqRule from
 * slipTableInsteadOfSeq. Page slips go through PageSlip: start before drawing, then finish, or
 * fail on an exception. Port slips go through slipToPort, which builds the bytes before the
 * printer is reset.
 */
#include "Slips.h"

#include "ReceiptKit.h"
#include "RowGrid.h"

#include "OrderService.h"
#include "PortTickets.h"
#include "TM88Settings.h"
#include "frmTM88II.h"

#include "core/Formats.h"
#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/PrintDoc.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

#include <cmath>
#include <functional>

namespace qv {

namespace {

QString now(const char *pattern) { return Format(Clock::now(), QString::fromLatin1(pattern)); }

const QString kCrLf = QStringLiteral("\r\n");

// A page slip on the window's print control: the device is looked up only when
// the slip prints, a failure drops the document before it is printed or shown.
class PageSlip {
public:
    PageSlip(frmTM88II &w, QString procName) : m_w(w), m_proc(std::move(procName)) {}

    // Outside preview the printer must be selectable. If it is not, an AppError is thrown before
    // any document starts, so fail() has nothing to kill.
    void start(const QString &printer)
    {
        if (!m_w.vsp.preview() && !m_w.vsp.setDevice(printer))
            throw AppError(errFileIO, QStringLiteral("沒有安裝印表機:") + printer);
        m_w.vsp.startDoc();
        m_started = true;
    }
    // Ends the document (which prints it), or shows the window modally over its preview.
    void finish()
    {
        m_w.vsp.endDoc();
        if (m_w.vsp.preview()) {
            m_started = false;
            m_w.ShowPreview();
            return;
        }
        // Ending the document printed it; a refused job is this slip's failure.
        if (!m_w.vsp.lastError().isEmpty())
            throw AppError(errFileIO, m_w.vsp.lastError());
        // Cleared only after the job's error check, so a refused job that throws reaches fail()
        // still marked as started, and its document is killed.
        m_started = false;
    }
    bool fail(const std::exception &e)
    {
        // Only a started document is killed; a failure before start() is only logged. The false
        // result is what the window methods return.
        if (m_started)
            m_w.vsp.killDoc();
        LogError(m_proc, e);
        return false;
    }

private:
    frmTM88II &m_w;
    QString m_proc;
    bool m_started = false;
};

// Limits the items to the three take-out service types; loadPackSlip applies it to seated orders
// only.
const QString kServTypes = QStringLiteral("   AND ServType in ( '外帶', '外賣', '外送') ");

} // namespace

bool slipTableInsteadOfSeq(const TM88Settings &s)
{
    // True when the per-window switch is Y or the shop numbers in mode P. Slips then print the
    // table name in place of the sequence number.
    return isY(s.fvChkNoSeqNo) || gShop.gvSeqNoMode == QLatin1String("P");
}

// ---------------------------------------------------------------------------
// Pack slip data

PackSlip loadPackSlip(const PackSlipProfile &p, const QString &tblName, const QString &tblSeq,
                      const QString &orderTime)
{
    PackSlip d;
    // The order id is the table name, '-', then the sequence: table 5, sequence 3 gives "5-3".
    d.key = tblName + QStringLiteral("-") + tblSeq;
    const QString key = QuotStr(d.key);
    // Both forms select the same open head rows (OPDate null); only the order of the conditions
    // differs for the port slip.
    const QString headSql = p.portHead ? QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERH")
                                             + QStringLiteral(" Where OrderPID = ") + key
                                             + QStringLiteral("   AND OPDate Is Null")
                                       : QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERH")
                                             + QStringLiteral(" Where OPDate Is Null")
                                             + QStringLiteral("   AND OrderPID = ") + key;
    const QList<DbRow> heads = readRows(headSql);
    // No open head gives NoHead, which packSlipFound reports in a message box.
    if (heads.isEmpty()) {
        d.status = PackSlip::NoHead;
        return d;
    }
    const DbRow &h = heads.first();
    d.areaNo = Val(h.value("areano"));
    const double tblNo = Val(h.value("tblno"));
    d.userId = h.value("userid");
    d.custTotal = Val(h.value("custtotal"));
    d.remark = h.value("remark");
    d.billTime = h.value("billtime");

    // Seated orders list their take-out items only.
    const QString servCond = (d.areaNo < 90 && tblNo != 0) ? kServTypes : QString();
    // With an empty order time, every open batch of the order is read; a given time narrows the
    // slip to that batch.
    const QString timeCond =
        orderTime.isEmpty() ? QString() : QStringLiteral("   AND OrderTime = ") + QuotStr(orderTime);

    QString sql;
    // Grouped, equal lines (same item, type, price, caption, service, kitchen type, user and
    // remark) merge, with quantities and amounts summed; the item number comes from MenuItem by
    // type and name. Otherwise each order line is read in list order.
    if (p.grouped) {
        const QString cols = QStringLiteral("i.StoreID, i.TypeNO, mi.ItemNo, i.ItemName , i.ItemType , i.Price , "
                                            "i.PriceCap, i.ServType, i.RefKPType, i.OrderUserID  , i.Remark");
        sql = QStringLiteral("Select i.StoreID, i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  i.Price , i.PriceCap, "
                             "i.ServType, i.RefKPType ")
              + QStringLiteral(" , i.OrderUserID , i.Remark , Sum(Qty) as Qty , sum(Amt) as Amt ")
              + QStringLiteral(" From ORDERI i Left Join MenuItem mi ")
              + QStringLiteral("   On i.TypeNo = mi.TypeNo and i.Itemname = mi.ItemName ")
              + QStringLiteral(" WHERE i.OrderPID = ") + key + QStringLiteral("   AND i.OPDate Is Null") + servCond
              + timeCond + QStringLiteral(" Group by ") + cols + QStringLiteral(" Order By ") + cols;
    } else {
        sql = QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" Where OrderPID = ") + key
              + QStringLiteral("   AND OPDate Is Null") + timeCond + servCond + QStringLiteral("   ORDER BY ListNO");
    }
    const QList<DbRow> rows = readRows(sql);
    // A head without items gives NoItems, which prints nothing and shows no message.
    if (rows.isEmpty()) {
        d.status = PackSlip::NoItems;
        return d;
    }
    const NameStyle style {QStringLiteral(" -"), QStringLiteral(" ("), QStringLiteral(")")};
    const QStringList addOns = {"A1", "AN", "T1", "TN"};
    // Summed as whole hundredths, so many small amounts do not gather floating-point drift.
    qint64 amount = 0; // hundredths
    for (const DbRow &r : rows) {
        // rowCount counts every line, add-ons included; portions skip the four add-on types.
        ++d.rowCount;
        const QString type = r.value("itemtype");
        PackSlipLine line;
        line.qty = Val(r.value("qty"));
        line.text = decorateName(r.value("itemname"), type, style);
        if (!r.value("pricecap").isEmpty())
            line.text += QStringLiteral("-") + r.value("pricecap");
        // Masked once, whole, as it prints without 外帶.
        line.remark = MaskCardTextWithout(r.value("remark"), QStringLiteral("外帶"));
        if (!addOns.contains(type))
            d.portions += line.qty;
        amount += toHundredths(Val(r.value("amt")));
        d.lines.append(line);
    }
    d.amount = double(amount) / 100.0;
    // With the whole-number format the total is rounded. Mode "2" rounds half up (123.5 gives
    // 124); any other mode rounds down (123.5 gives 123).
    if (amtFmt() == QLatin1String("#,##0"))
        d.amount = gShop.gvAmtRoundMode == QLatin1String("2") ? std::floor(d.amount + 0.5) : std::floor(d.amount);

    if (p.deptSums) {
        // Portions per kitchen type, under the same time and service limits, with add-ons left
        // out. A type with no description prints as its code followed by 部門.
        const QString deptSql = QStringLiteral(" SELECT RefKPTYPE, sum(Qty) as SumQty ") + QStringLiteral(" From ORDERI")
                                + QStringLiteral(" Where OrderPID = ") + key + QStringLiteral("   AND OPDate Is Null")
                                + timeCond + QStringLiteral("   AND ItemType <> 'A1' ")
                                + QStringLiteral("   AND ItemType <> 'AN' ") + QStringLiteral("   AND ItemType <> 'T1' ")
                                + QStringLiteral("   AND ItemType <> 'TN' ") + servCond
                                + QStringLiteral("  Group By RefKPTYPE ");
        for (const DbRow &r : readRows(deptSql)) {
            const QString code = r.value("refkptype");
            QString name;
            if (!getCodeDscp(QStringLiteral("KPTYPE"), code, name))
                name = code + QStringLiteral("部門");
            d.depts.append({name, Val(r.value("sumqty"))});
        }
    }

    // Delivery details print only when the profile asks and the table is a delivery table: a name
    // starting with 外送, or area 91 and above.
    d.delivery = p.delivery && (tblName.left(2) == QStringLiteral("外送") || d.areaNo >= 91);
    if (d.delivery) {
        d.addr1 = p.addr1;
        d.addr2 = p.addr2;
        // From area 91 up, the table name is the customer's name, and the phone falls back to the
        // mobile. Otherwise the head's remark is the customer number. Without a customer row the
        // profile's address lines stay, and the name and phone are empty.
        if (d.areaNo >= 91) {
            const QList<DbRow> c = readRows(QStringLiteral("Select Tel1 , BillAddr1 , BillAddr2, Remark1, Mobile From Cust ")
                                            + QStringLiteral(" Where CustName = ") + QuotStr(tblName));
            if (!c.isEmpty()) {
                d.custName = tblName;
                d.tel = c.first().value("tel1").isEmpty() ? c.first().value("mobile") : c.first().value("tel1");
                d.addr1 = c.first().value("billaddr1");
                d.addr2 = c.first().value("billaddr2");
                d.custRemark = MaskCardText(c.first().value("remark1"));
            }
        } else {
            const QList<DbRow> c =
                readRows(QStringLiteral("Select CUSTNO, CUSTNAME, Tel1 , BillAddr1 , BillAddr2, Remark1 From Cust ")
                         + QStringLiteral(" Where CustNo = ") + QuotStr(d.remark));
            if (!c.isEmpty()) {
                d.custName = c.first().value("custname");
                d.tel = c.first().value("custno");
                d.addr1 = c.first().value("billaddr1");
                d.addr2 = c.first().value("billaddr2");
                d.custRemark = MaskCardText(c.first().value("remark1"));
            }
        }
    }
    return d;
}

// ---------------------------------------------------------------------------
// Pack slip emitters

void drawPackSlip(PrintDoc &vsp, const TM88Settings &s, const PackSlip &d, const QString &tblName,
                  const QString &tblSeq, const QString &orderTime, bool orderTotal, bool bell, bool seqRule)
{
    // Positions follow the settings' left edge fvTMXLT; rule lines span fvLineWidth from it.
    const int xlt = int(s.fvTMXLT);
    const auto rule = [&] { vsp.drawLine(xlt, vsp.currentY(), xlt + s.fvLineWidth, vsp.currentY()); };
    const auto down = [&](int n) { vsp.setCurrentY(vsp.currentY() + n); };
    vsp.setExtraSpacing(50);
    vsp.setLineSpacing(110);
    vsp.setTextAlign(6);
    vsp.setFontName(QStringLiteral("Arial"));
    vsp.setCurrentX(500);
    vsp.setFontSize(14);
    vsp.text(QStringLiteral("  <打包單>   ") + kCrLf);

    vsp.setCurrentX(xlt + 200);
    down(100);
    vsp.setFontBold(true);
    vsp.setFontSize(18);
    vsp.text((seqRule ? tblName : tblName + QStringLiteral(" - ") + tblSeq) + kCrLf);

    vsp.setCurrentX(xlt + 50);
    down(100);
    vsp.setFontBold(false);
    vsp.setFontSize(12);
    const QString staff = QStringLiteral("  人員:") + PadRightB(d.userId, 6);
    // An empty order time means a reprint: the current time prints under the reprint caption
    // instead.
    vsp.text(orderTime.isEmpty() ? QStringLiteral("補印:") + now("hh:mm") + staff
                                 : QStringLiteral("點單:") + orderTime.left(5) + staff);
    vsp.text(d.custTotal > 0 ? QStringLiteral("  客數:") + plainNumber(d.custTotal) + kCrLf : kCrLf);

    // The bracket shows the bill time once it is set, otherwise the head's remark with card text
    // masked.
    const QString bracket = !d.billTime.isEmpty() ? d.billTime : MaskCardText(d.remark);
    if (!bracket.isEmpty()) {
        down(30);
        vsp.setFontSize(14);
        vsp.paragraph(QStringLiteral("  [") + bracket + QStringLiteral("]"));
    }
    down(50);
    rule();

    vsp.setFontSize(12);
    vsp.setLineSpacing(110);
    vsp.setExtraSpacing(70);
    vsp.setTableBorder(0);
    vsp.addTable(QStringLiteral("<2700|>900"), QString(), QStringLiteral("      品名|數量;"));
    vsp.setFontBold(false);
    rule();
    down(100);
    for (const PackSlipLine &l : d.lines) {
        vsp.setTextAlign(6);
        vsp.setFontSize(14);
        vsp.setFontBold(false);
        QString name = l.text;
        if (!l.remark.isEmpty())
            name += QStringLiteral(" [") + l.remark + QStringLiteral("]");
        // The name with its remark is text, whatever it holds.
        addRow(vsp, QStringLiteral("<~2700|>900"), {name, plainNumber(l.qty)});
    }
    rule();

    // The subtotal is in the shop's amount format; PrintPack takes orderTotal from
    // chkPrintOrderTotal.
    if (orderTotal) {
        down(100);
        vsp.setFontSize(14);
        vsp.setFontBold(true);
        vsp.setTableBorder(0);
        vsp.setTextAlign(6);
        addRow(vsp, QStringLiteral(">1800|<1600;"),
               {QStringLiteral("點單金額:"), Format(d.amount, amtFmt()) + QStringLiteral("元")});
    }
    vsp.setFontSize(14);
    vsp.setFontBold(false);
    down(150);
    // With fvPackSumKPTYPE set, the per-kitchen-type portion lines and the date replace the count
    // of items and portions.
    if (isY(s.fvPackSumKPTYPE)) {
        for (const PackSlipDept &dept : d.depts)
            vsp.paragraph(QStringLiteral("  ") + dept.name + QStringLiteral(" : ") + plainNumber(dept.count)
                          + QStringLiteral("份"));
        vsp.paragraph(now("yyyy/mm/dd"));
    } else {
        vsp.paragraph(now("mm/dd hh:mm") + QStringLiteral(" <共") + QString::number(d.rowCount) + QStringLiteral("項, ")
                      + plainNumber(d.portions) + QStringLiteral("份> "));
    }
    if (d.delivery) {
        vsp.paragraph(QStringLiteral("客戶：") + d.custName);
        vsp.paragraph(QStringLiteral("電話：") + d.tel);
        vsp.paragraph(QStringLiteral("地址：") + d.addr1 + QStringLiteral(" ") + d.addr2);
        vsp.paragraph(QStringLiteral("備註：") + d.custRemark);
    }
    vsp.setFontSize(11);
    if (!s.fvPrintPackRemark1.isEmpty())
        vsp.paragraph(QStringLiteral(" ") + s.fvPrintPackRemark1);
    if (!s.fvPrintPackRemark2.isEmpty())
        vsp.paragraph(QStringLiteral(" ") + s.fvPrintPackRemark2);
    vsp.setFontBold(false);
    // PrintPack passes bell as true unless chkNoBell is Y.
    if (bell) {
        // The driver's device font rings the printer's bell; no page driver here
        // rings one, so the letter stays in the page model and is not drawn.
        vsp.setFontSize(10);
        vsp.setFontName(QStringLiteral("control"));
        vsp.text(QStringLiteral("C"));
    }
}

void packSlipBytes(PortSink &k, const TM88Settings &s, const PackSlip &d, const QString &tblName,
                   const QString &tblSeq, const QString &orderTime, bool orderTotal, bool seqRule)
{
    const QString hyphens(42, u'-');
    // Sets the ESC ! print mode and the FS ! mode of double-byte characters together, so both
    // scripts on a line share one size; size(0, 0) returns both to normal.
    const auto size = [&](int esc, int fs) {
        k.cmd({27, 33, esc});
        k.cmd({28, 33, fs});
    };
    k.cmd({27, 97, 0});
    size(48, 12);
    k.line(QStringLiteral(" "));
    k.crlf();
    k.line(QStringLiteral("  <打包單>   "));
    k.crlf();
    k.line(seqRule ? tblName : tblName + QStringLiteral(" - ") + tblSeq);
    k.crlf();
    const QString bracket = !d.billTime.isEmpty() ? d.billTime : MaskCardText(d.remark);
    if (!bracket.isEmpty())
        k.line(QStringLiteral("  [") + bracket + QStringLiteral("]"));
    size(0, 0);
    k.crlf();
    // ESC 3 sets the line spacing. The heading and hyphen rows use a tight 20, while the item and
    // summary rows use 85.
    k.cmd({27, 51, 85});
    k.line(QStringLiteral("點單時間:") + orderTime.left(5));
    k.cmd({27, 51, 20});
    k.line(QStringLiteral("             品   名                數量 "));
    k.line(hyphens);
    k.cmd({27, 51, 85});
    size(32, 4);
    for (const PackSlipLine &l : d.lines) {
        // A quantity wider than its field prints whole; the line grows. Eight
        // characters, fewer where they print wider than the 16 bytes (a joined
        // emoji prints as several '?'): what is left goes on below.
        const Big5::Split cut = Big5::splitChars(l.text, 8, 16);
        // Each item row is 16 bytes of name, left-aligned, then the quantity right-aligned in 4.
        k.line(padRightWhole(cut.head, 16) + padLeftWhole(plainNumber(l.qty), 4));
        if (!cut.rest.isEmpty())
            k.typedLine(cut.rest, kTicketWideColumns, 0);
        if (!l.remark.isEmpty())
            k.typedLine(QStringLiteral(" >") + l.remark, kTicketWideColumns, 2, 2);
    }
    size(0, 0);
    k.cmd({27, 51, 20});
    k.line(hyphens);
    k.cmd({27, 51, 85});
    size(32, 4);
    if (isY(s.fvPackSumKPTYPE)) {
        for (const PackSlipDept &dept : d.depts)
            k.line(QStringLiteral("  ") + dept.name + QStringLiteral(" : ") + plainNumber(dept.count)
                   + QStringLiteral("份"));
        k.line(now("yyyy/mm/dd"));
    } else {
        k.line(now("yy/mm/dd") + QStringLiteral("  <共") + QStringLiteral(" ") + plainNumber(d.portions)
               + QStringLiteral("份>"));
    }
    size(0, 0);
    k.cmd({27, 51, 70});
    if (orderTotal) {
        size(48, 12);
        // The subtotal is right-aligned in 19 bytes; a longer one prints whole.
        k.line(padLeftWhole(QStringLiteral("小計:") + Format(d.amount, amtFmt()) + QStringLiteral("元"), 19));
        size(0, 0);
    }
    k.crlf();
    k.cmd({27, 51, 100});
    if (d.delivery) {
        size(32, 4);
        // Under their captions, in double width.
        k.typedLine(QStringLiteral("客戶：") + d.custName, kTicketWideColumns, 6, 3);
        k.typedLine(QStringLiteral("電話：") + d.tel, kTicketWideColumns, 6, 3);
        k.typedLine(QStringLiteral("地址：") + d.addr1 + QStringLiteral(" ") + d.addr2, kTicketWideColumns, 6, 3);
        k.typedLine(QStringLiteral("備註：") + d.custRemark, kTicketWideColumns, 6, 3);
        size(0, 0);
    }
    if (!s.fvPrintPackRemark1.isEmpty())
        k.typedLine(QStringLiteral(" ") + s.fvPrintPackRemark1, kTicketColumns, 1, 1);
    if (!s.fvPrintPackRemark2.isEmpty())
        k.typedLine(QStringLiteral(" ") + s.fvPrintPackRemark2, kTicketColumns, 1, 1);
    // ESC d feeds 4 lines, then ESC i cuts the paper.
    k.cmd({27, 100, 4});
    k.cmd({27, 105, 1});
}

// A pack slip with no order head says so; one with no items prints nothing.
static bool packSlipFound(const PackSlip &d)
{
    // A missing head is shown in a message box that names the order id, and nothing prints.
    if (d.status == PackSlip::NoHead) {
        gADO.gvMsg = QStringLiteral("無法讀取點單資料") + d.key;
        Prompt::msgBox(gADO.gvMsg, vbOKOnly, QStringLiteral("訊息視窗"));
        return false;
    }
    // NoItems gives false with no message; any other status prints.
    return d.status != PackSlip::NoItems;
}

// A slip on a printer port: the port is checked and opened, build fills the
// bytes (false prints nothing), then the printer is reset and sent them.
static bool slipToPort(const QString &procName, const QString &port, const std::function<bool(PortSink &)> &build)
{
    // Silent: a failure goes to the error file only, with no message on screen.
    PortRun run({procName, true});
    return run.write(port, [&] {
        PortSink k;
        // A build that declines returns before init, so the printer is neither reset nor sent
        // anything.
        if (!build(k))
            return false;
        // The reset and pause come only once the bytes are ready; send then writes them as a
        // whole.
        run.init();
        run.send(k);
        return true;
    });
}

void toGoSlipBytes(PortSink &k, const QString &tblName, const QString &tblSeq, const QString &orderTime,
                   bool seqRule)
{
    k.cmd({27, 97, 0});
    k.cmd({27, 33, 48});
    k.cmd({28, 33, 12});
    k.line(QStringLiteral("  <號碼單> "));
    k.cmd({27, 33, 0});
    k.cmd({28, 33, 0});
    k.crlf();
    k.line(QStringLiteral("  點單時間:") + orderTime);
    k.crlf();
    k.crlf();
    k.cmd({27, 33, 48});
    k.cmd({28, 33, 12});
    // With seqRule the table number line prints; otherwise the sequence number prints.
    k.line(seqRule ? QStringLiteral("      桌號: ") + tblName : QStringLiteral("        序號: ") + tblSeq);
    k.cmd({27, 33, 0});
    k.cmd({28, 33, 0});
    k.line(QString(13, u' ') + QString(20, u'-'));
    k.crlf();
    k.line(QStringLiteral("  <") + gBase.gsToday + QStringLiteral(">"));
    // Feeds 5 lines, then cuts.
    k.cmd({27, 100, 5});
    k.cmd({27, 105, 1});
}

// ---------------------------------------------------------------------------
// The window's slip methods

QVariant frmTM88II::PrintSeatNote(const QVariant &pvTblName, const QVariant &, const QVariant &,
                                  const QVariant &pvVIPNo, const QVariant &pvVIPName, const QVariant &pvCustMark)
{
    // Until the settings are ready, nothing prints and false is returned.
    if (!settingsReady())
        return false;
    PageSlip slip(*this, QStringLiteral("frmTM88II_PrintSeatNote"));
    try {
        const QString printer = regKP(QStringLiteral("OPrinter"));
        // An unset order printer is reported before start(), so no document exists to kill.
        if (printer.isEmpty()) {
            gADO.gvMsg = QStringLiteral("未設定點單印表機, 無法列印");
            Prompt::msgBox(gADO.gvMsg, vbOKOnly);
            return false;
        }
        slip.start(printer);
        vsp.setExtraSpacing(50);
        vsp.setLineSpacing(110);
        vsp.setTextAlign(6);
        vsp.setCurrentX(500);
        vsp.setCurrentY(500);
        vsp.setFontName(QStringLiteral("新細明體"));
        vsp.setFontSize(14);
        vsp.text(QStringLiteral("<入座單>") + kCrLf);
        vsp.setCurrentY(vsp.currentY() + 50);
        // The rule runs from just right of the current X to 2850 twips.
        vsp.drawLine(vsp.currentX() + 50, vsp.currentY(), 2850, vsp.currentY());
        vsp.setFontSize(12);
        vsp.setCurrentX(500);
        vsp.setCurrentY(vsp.currentY() + 200);
        const QString lines[] = {QStringLiteral("桌號:  ") + pvTblName.toString(),
                                 QStringLiteral("會員:  ") + pvVIPName.toString(),
                                 QStringLiteral("卡號:  ") + pvVIPNo.toString(),
                                 QStringLiteral("卡別:  ") + pvCustMark.toString()};
        for (const QString &l : lines) {
            vsp.setCurrentX(500);
            vsp.paragraph(l);
        }
        vsp.drawLine(vsp.currentX() + 50, vsp.currentY(), 2850, vsp.currentY());
        vsp.setCurrentX(500);
        vsp.setCurrentY(vsp.currentY() + 100);
        vsp.setFontSize(10);
        vsp.text(now("yy/mm/dd hh:mm") + kCrLf);
        // In preview mode the slip is shown, as the take-out slip does.
        slip.finish();
        return true;
    } catch (const std::exception &e) {
        return slip.fail(e);
    }
}

QVariant frmTM88II::TM_LPTtogo(const QVariant &pvTblName, const QVariant &pvTblSeq, const QVariant &pvOrderTime,
                               const QVariant &pvLPTport)
{
    if (!settingsReady())
        return false;
    return slipToPort(QStringLiteral("frmTM88II_TM_LPTtogo"), pvLPTport.toString(), [&](PortSink &k) {
        toGoSlipBytes(k, pvTblName.toString(), pvTblSeq.toString(), pvOrderTime.toString(),
                      slipTableInsteadOfSeq(*this));
        return true;
    });
}

QVariant frmTM88II::PrintToGo(const QVariant &pvTblName, const QVariant &pvTblSeq, const QVariant &pvOrderTime,
                              const QVariant &)
{
    if (!settingsReady())
        return false;
    PageSlip slip(*this, QStringLiteral("frmTM88II_PrintToGo"));
    try {
        // The take-out printer comes from [QV3/KP] ToGoPrinter; a printer that cannot be selected
        // makes start() throw.
        slip.start(regKP(QStringLiteral("ToGoPrinter")));
        vsp.setExtraSpacing(50);
        vsp.setLineSpacing(110);
        vsp.setTextAlign(6);
        vsp.setCurrentX(500);
        vsp.setCurrentY(300);
        vsp.setFontSize(12);
        const QString orderTime = pvOrderTime.toString();
        vsp.text(orderTime.isEmpty() ? QStringLiteral("<號碼單>") + kCrLf
                                     : QStringLiteral("<號碼單>") + QStringLiteral(" 點單時間:") + orderTime + kCrLf);
        vsp.setCurrentY(vsp.currentY() + 50);
        vsp.setCurrentX(500);
        vsp.drawLine(500, vsp.currentY(), 3600, vsp.currentY());
        vsp.setCurrentY(vsp.currentY() + 200);
        vsp.setFontSize(20);
        vsp.setFontBold(true);
        // The sequence line is left out when the table name stands in for it; the table name
        // prints either way.
        if (!slipTableInsteadOfSeq(*this))
            vsp.text(QStringLiteral("  序號: ") + pvTblSeq.toString() + kCrLf);
        vsp.setCurrentX(500);
        vsp.setCurrentY(vsp.currentY() + 100);
        vsp.setFontBold(true);
        vsp.setFontSize(18);
        vsp.text(QStringLiteral("  ") + pvTblName.toString() + kCrLf);
        vsp.setCurrentX(500);
        vsp.setCurrentY(vsp.currentY() + 100);
        vsp.setFontSize(12);
        vsp.text(QStringLiteral("  <") + gBase.gsToday + QStringLiteral(">") + kCrLf);
        slip.finish();
        return true;
    } catch (const std::exception &e) {
        return slip.fail(e);
    }
}

QVariant frmTM88II::PrintPack(const QVariant &pvTblName, const QVariant &pvTblSeq, const QVariant &pvOrderTime,
                              const QVariant &pvPreview)
{
    if (!settingsReady())
        return false;
    PageSlip slip(*this, QStringLiteral("frmTM88II_PrintPack"));
    try {
        const QString tblName = pvTblName.toString(), tblSeq = pvTblSeq.toString();
        const QString orderTime = pvOrderTime.toString();
        // PrintPackAddr defaults to N and is upper-cased, so y and Y both turn on the delivery
        // details.
        const QString addr = paramValue(QStringLiteral("PrintPackAddr")).value_or(QStringLiteral("N"));
        PackSlipProfile p;
        p.grouped = isY(fvKPSortByType);
        p.deptSums = isY(fvPackSumKPTYPE);
        p.delivery = isY(addr.toUpper());
        // Loaded before start(), so a missing order returns false with no document begun.
        const PackSlip d = loadPackSlip(p, tblName, tblSeq, orderTime);
        if (!packSlipFound(d))
            return false;
        // Preview only when asked and the program is QV0001. It is set before start(), which skips
        // choosing a printer in preview.
        vsp.setPreview(previewAsked(pvPreview) && ProgramInfo::name() == QLatin1String("QV0001"));
        slip.start(regKP(QStringLiteral("PackPrinter")));
        drawPackSlip(vsp, *this, d, tblName, tblSeq, orderTime, isY(regKP(QStringLiteral("chkPrintOrderTotal"))),
                     !isY(regKP(QStringLiteral("chkNoBell"))), slipTableInsteadOfSeq(*this));
        slip.finish();
        return true;
    } catch (const std::exception &e) {
        return slip.fail(e);
    }
}

QVariant frmTM88II::TM_LPTpack(const QVariant &pvTblName, const QVariant &pvTblSeq, const QVariant &pvOrderTime,
                               const QVariant &pvLPTport)
{
    if (!settingsReady())
        return false;
    return slipToPort(QStringLiteral("frmTM88II_TM_LPTpack"), pvLPTport.toString(), [&](PortSink &k) {
        const QString tblName = pvTblName.toString(), tblSeq = pvTblSeq.toString();
        const QString orderTime = pvOrderTime.toString();
        PackSlipProfile p;
        p.portHead = true;
        p.deptSums = isY(fvPackSumKPTYPE);
        // fvPrintPackAddr is read as given, not upper-cased like the page slip's parameter.
        p.delivery = isY(fvPrintPackAddr);
        // Underscored street, number and floor lines that stand whenever the delivery has no
        // customer row.
        p.addr1 = QStringLiteral(" _______ 路/街") + kCrLf;
        p.addr2 = QStringLiteral("              號") + kCrLf + QStringLiteral("               樓");
        const PackSlip d = loadPackSlip(p, tblName, tblSeq, orderTime);
        if (!packSlipFound(d))
            return false;
        packSlipBytes(k, *this, d, tblName, tblSeq, orderTime, isY(regKP(QStringLiteral("chkPrintOrderTotal"))),
                      slipTableInsteadOfSeq(*this));
        return true;
    });
}

} // namespace qv
