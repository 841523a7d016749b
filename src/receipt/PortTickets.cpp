/*
 * Prints the tickets of an open order as byte streams on a printer port: the order ticket, a
 * kitchen port's list and item tickets, and the kitchen pass list. Each public ticket runs inside
 * PortRun::write, which checks and opens the port, runs the ticket's body and turns any thrown
 * std::exception into a closed port, a logged or shown error and false. A body reads its rows with
 * readRows, starts a PortSink with startTicket (which sends the printer's init to the port at
 * once), collects lines and commands in that sink and hands it to run.send once at the end.
 * GetA1T1Remark fills the context's fgTmp grid with grouped add-on text, which the sorted order
 * ticket then consumes. The kitchen port ticket writes the ticket number into the context before
 * its item tickets read it.
 */
#include "PortTickets.h"

#include "ReceiptKit.h"
#include "TicketNumbers.h"

#include "OrderService.h"
#include "TM88Settings.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/FlexGrid.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/StatusPanel.h"
#include "platform/UserSettings.h"

#include <QCoreApplication>
#include <QTime>

#include <cmath>

namespace qv {

namespace {

// Shown by PortRun::check with the port name after it.
const QString kNotUsable = QStringLiteral("連接埠無法使用:");
const QString kNoOrder = QStringLiteral("無法讀取點單資料");

// Window events may run (timers, repaints), but no user input mid-ticket.
void letEventsRun()
{
    // Guarded so the call is made only when an application instance exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// Every record becomes a DbRow keyed by the lower-cased field name with text values, so callers
// read r.value("itemname") however the statement spells its columns; the list keeps the query's
// order and is empty when nothing matches.
QList<DbRow> readRows(const QString &sql)
{
    QList<DbRow> rows;
    Recordset rs = gADO.gcnHQ.query(sql);
    for (; !rs.eof(); rs.moveNext()) {
        DbRow r;
        for (int i = 0; i < rs.fieldCount(); ++i)
            r.insert(rs.fieldName(i).toLower(), rs.text(i));
        rows.append(r);
    }
    rs.close();
    return rows;
}

namespace {

// Sets gvMsg before the critical box, so the message stays readable after the box is closed.
void noOrderMessage()
{
    gADO.gvMsg = kNoOrder;
    Prompt::msgBox(gADO.gvMsg, vbCritical);
}


// A line of n dashes, e.g. rule(k, 39) for the order ticket's width.
void rule(PortSink &k, int n) { k.line(QString(n, u'-')); }

// Lines fed, then the cut and the byte behind it.
void feedAndCut(PortSink &k, int lines)
{
    k.cmd({27, 100, lines});
    k.cmd({27, 105});
    k.cmd({1});
}

// An empty date selects the open order (OPDate null); a date selects that day's order instead, so
// one call site serves both the live ticket and a dated reprint.
QString orderDateCondition(const QString &orderDate)
{
    return orderDate.isEmpty() ? QStringLiteral("   AND OPDate Is Null")
                               : QStringLiteral("   AND OrderDate = ") + QuotDate(orderDate);
}

// The order ticket's columns (its rule's).
constexpr int kOrderTicketColumns = 39;
// A double-size line of the kitchen printer: the item ticket's twenty characters.
constexpr int kKitchenWideColumns = 40;

// An item text in a 30-byte column with the amount column beside it; a longer
// text goes on with its remaining bytes on further lines of the ticket's width,
// never splitting a character.
void orderItemLines(PortSink &k, const QString &text, double amount, bool hideAmt)
{
    // One space plus the amount right-aligned in 7 bytes, or the whole amount when it is wider;
    // empty when amounts are hidden. E.g. amount 120 with a 12-byte name gives 30 bytes of padded
    // name plus "     120", 38 bytes in all.
    const QString amountCol = hideAmt ? QString() : QStringLiteral(" ") + padLeftWhole(plainNumber(amount), 7);
    // Only a text over 30 bytes is split: the first 30 bytes (no character cut) share the line
    // with the amount, and the rest goes through typedLine at the ticket's 39 columns without an
    // amount.
    if (Big5::byteLength(text) > 30) {
        const Big5::Split cut = Big5::splitBytes(text, 30);
        k.line(PadRightB(cut.head, 30) + amountCol);
        k.typedLine(cut.rest, kOrderTicketColumns, 0);
    } else {
        k.line(PadRightB(text, 30) + amountCol);
    }
}

// Turns a time into "hhmm": a full date-time string gives its time part, otherwise "h:mm:ss" and
// then "h:mm" are tried; empty stays empty and text that parses as neither comes back unchanged.
// E.g. "9:05:30" gives "0905".
QString hhmm(const QString &t)
{
    if (t.isEmpty())
        return {};
    QTime tm;
    if (IsDate(t))
        tm = ToDate(t).time();
    else
        for (const char *f : {"h:mm:ss", "h:mm"})
            if (!tm.isValid())
                tm = QTime::fromString(t.trimmed(), QLatin1String(f));
    return tm.isValid() ? tm.toString(QStringLiteral("hhmm")) : t;
}

} // namespace

// ---------------------------------------------------------------------------
// The shared frame of a port ticket

namespace {

// A ticket of an open order on a port: the call framed by PortRun::write, the
// order's head rows read, then body with the first; an order not found is
// said and answers false.
bool openOrderTicket(const PortTicketKind &kind, const QString &port, const QVariant &orderPID,
                     const std::function<bool(PortRun &, const DbRow &)> &body)
{
    // The head must have a null OPDate, so only an open order is found; the body gets the first
    // head row.
    PortRun run(kind);
    return run.write(port, [&] {
        const QList<DbRow> heads = readRows(QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERH")
                                            + QStringLiteral(" Where OrderPID = ") + QuotStr(orderPID)
                                            + QStringLiteral("   AND OPDate Is Null"));
        // The port is already open here; the missing order is only reported, and no ticket bytes
        // are sent.
        if (heads.isEmpty()) {
            noOrderMessage();
            return false;
        }
        return body(run, heads.first());
    });
}

// The printer initialised, then the ticket's bytes from ESC a 0.
PortSink startTicket(PortRun &run)
{
    // init throws on a failed write, which the surrounding write turns into false.
    run.init();
    PortSink k;
    k.cmd({27, 97, 0});
    return k;
}

} // namespace

// check runs outside the try, so an unusable port gives its message box and false without touching
// the port. Any std::exception from open, the body or send goes to fail; otherwise the body's own
// answer is returned.
bool PortRun::write(const QString &port, const std::function<bool()> &body)
{
    if (!check(port))
        return false;
    try {
        open(port);
        return body();
    } catch (const std::exception &e) {
        fail(e);
        return false;
    }
}

bool PortRun::check(const QString &name)
{
    // A port is usable only when its name maps to a port and IsPortReady says so.
    if (!PrinterPort::portName(name).isEmpty() && IsPortReady(name))
        return true;
    Prompt::msgBox(kNotUsable + name, vbOKOnly);
    return false;
}

void PortRun::open(const QString &name)
{
    // A failed open becomes an AppError with the port's own error text, caught by write.
    if (!m_port.open(name, PortDevice(name)))
        throw AppError(errFileIO, m_port.error());
    letEventsRun();
}

void PortRun::init()
{
    // Sends ESC @ and pauses before the ticket's bytes follow; a failed write throws like open.
    if (!m_port.write(QByteArrayLiteral("\x1b@")))
        throw AppError(errFileIO, m_port.error());
    m_port.pause(500);
    letEventsRun();
}

void PortRun::send(PortSink &sink)
{
    // The whole sink goes in one call tagged with the kind's procName; a failure throws.
    if (!sink.sendTo(m_port, m_kind.procName))
        throw AppError(errFileIO, m_port.error());
}

// The port is closed first; a silent kind (order and kitchen port tickets) only logs, the pass
// list shows its error.
void PortRun::fail(const std::exception &e)
{
    m_port.close();
    if (m_kind.silent)
        LogError(m_kind.procName, e);
    else
        ShowError(m_kind.procName, e);
}

QString plainNumber(double v) { return ToText(v); }

// Pads to w bytes but never cuts: a text longer than w comes back whole, e.g. "123" at width 2
// stays "123". padRightWhole works the same on the other side.
QString padLeftWhole(const QString &text, int w) { return Big5::byteLength(text) > w ? text : PadLeftB(text, w); }
QString padRightWhole(const QString &text, int w) { return Big5::byteLength(text) > w ? text : PadRightB(text, w); }

// S2 and SX get the set-part prefix; A1, AN, T1 and TN are wrapped; every other type is unchanged.
// E.g. with the order ticket's style an A1 named "Egg" prints " (Egg)".
QString decorateName(const QString &name, const QString &type, const NameStyle &style)
{
    if (type == QLatin1String("S2") || type == QLatin1String("SX"))
        return style.setPart + name;
    if (type == QLatin1String("A1") || type == QLatin1String("AN") || type == QLatin1String("T1")
        || type == QLatin1String("TN"))
        return style.addOnOpen + name + style.addOnClose;
    return name;
}

// The fields follow the sorted ticket's GROUP BY columns in the same order, with the item code
// only when withItemCode; type number and price go through Val and plainNumber so one number
// written two ways gives one key, and the 0x1f separator keeps neighbouring fields from running
// together.
QString orderGroupKey(const DbRow &r, bool withItemCode)
{
    QStringList k = {r.value("orderuserid"), r.value("ordertime"), plainNumber(Val(r.value("typeno")))};
    if (withItemCode)
        k << r.value("itemcode");
    k << r.value("itemtype") << r.value("itemname") << r.value("pricecap") << r.value("servtype")
      << plainNumber(Val(r.value("price"))) << r.value("remark");
    return k.join(QChar(0x1f));
}

// ---------------------------------------------------------------------------
// Add-on remarks

void GetA1T1Remark(TicketContext &c, const QVariant &orderPID, const QVariant &orderDate, const QVariant &orderTime)
{
    // Keeps only row 0, so earlier groups are dropped; groups start at row 1, which is where
    // TM_LPTorder begins its search.
    c.fgTmp.setRows(1);
    QString sql = QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" Where OrderPID = ")
                  + QuotStr(orderPID) + orderDateCondition(orderDate.toString())
                  + QStringLiteral("   AND Right(itemname, 2) <> '..' ");
    // When all batches are listed or no time is given the whole order is read in entry order;
    // otherwise only this batch.
    if (isY(c.s.fvChkPrintOrderListAll) || orderTime.toString().isEmpty())
        sql += QStringLiteral("   ORDER BY FileDate, ListNo ");
    else
        sql += QStringLiteral("   AND OrderTime = ") + QuotStr(orderTime) + QStringLiteral("   ORDER BY ListNO");
    // The ZOB variant adds the item code to the group key, as the sorted statement groups by it
    // there.
    const bool zob = gShop.gvCustVariant == QLatin1String("ZOB");
    QString gName, gRemark, gKey, addText;
    double gQty = 0, gAmt = 0, addSum = 0;
    // Starts a group at a main item row and clears the add-ons gathered for the previous one.
    const auto openGroup = [&](const DbRow &r) {
        gName = r.value("itemname");
        gQty = Val(r.value("qty"));
        gAmt = Val(r.value("amt"));
        gRemark = MaskCardText(r.value("remark"));
        gKey = orderGroupKey(r, zob);
        addText.clear();
        addSum = 0;
    };
    // Grid columns: 0 name, 1 quantity, 2 amount, 3 remark plus add-on text, 4 amount plus
    // add-ons, 5 group key, joined by tabs for addItem.
    const auto writeGroup = [&]() {
        c.fgTmp.addItem(QStringList {gName, plainNumber(gQty), plainNumber(gAmt), gRemark + addText,
                                     plainNumber(gAmt + addSum), gKey}
                            .join(u'\t'));
    };
    const QList<DbRow> rows = readRows(sql);
    for (const DbRow &r : rows) {
        // Only for the first row; if that row is itself an add-on it opens the group and is then
        // appended to it as well.
        if (gName.isEmpty())
            openGroup(r);
        const QString type = r.value("itemtype");
        // Only A1 and T1 count as add-ons here. A main row closes the previous group, which is
        // written only if it gathered add-on text, so a main item without add-ons never reaches
        // the grid.
        if (type != QLatin1String("A1") && type != QLatin1String("T1")) {
            if (!addText.trimmed().isEmpty())
                writeGroup();
            openGroup(r);
        } else {
            // Add-on names are joined by "/", with "x" + quantity above 1 and the amount in
            // brackets when positive, e.g. "Egg x2(20)/Ham"; every amount, negative too, goes into
            // addSum.
            const double qty = Val(r.value("qty")), amt = Val(r.value("amt"));
            if (!addText.isEmpty())
                addText += u'/';
            addText += r.value("itemname");
            if (qty > 1)
                addText += QStringLiteral("x") + plainNumber(qty);
            if (amt > 0)
                addText += QStringLiteral("(") + plainNumber(amt) + QStringLiteral(")");
            addSum += amt;
        }
    }
    // The last group is flushed here, since no main row follows it.
    if (!addText.trimmed().isEmpty())
        writeGroup();
}

// ---------------------------------------------------------------------------
// Order ticket

bool TM_LPTorder(TicketContext &c, const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvLPTport,
                 const QVariant &pvCopy, const QVariant &pvOrderDate)
{
    const TM88Settings &s = c.s;
    const QString port = pvLPTport.toString();
    const QString orderTime = pvOrderTime.toString();
    // Silent: a failure is logged, not shown.
    PortRun run({QStringLiteral("frmTM88II_TM_LPTorder"), true});
    return run.write(port, [&] {
        // An invalid date is treated as no date, i.e. the open order.
        const QString orderDate = pvOrderDate.isValid() ? pvOrderDate.toString() : QString();
        const QString dateCond = orderDateCondition(orderDate);
        QList<DbRow> heads = readRows(QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERH")
                                      + QStringLiteral(" Where OrderPID = ") + QuotStr(pvOrderPID) + dateCond);
        if (heads.isEmpty()) {
            noOrderMessage();
            return false;
        }
        const DbRow head = heads.first();
        const QString tblName = head.value("tblname");
        // Masked before the joined tables' names are added: a name of figures is never read with a card.
        QString remark = MaskCardText(head.value("remark"));
        // A head whose remark starts with "桌數:" carries joined tables: every head whose remark is
        // "主:" plus this table's name is listed, ordered by area and table, and appended as " /" +
        // its masked name.
        if (remark.left(3) == QStringLiteral("桌數:")) {
            const QString sql = QStringLiteral("SELECT TblName, OrderPID, OrderAmt ") + QStringLiteral(" From OrderH ")
                                + (orderDate.isEmpty() ? QStringLiteral(" WHERE OPDate is NULL ")
                                                       : QStringLiteral(" WHERE OrderDate = ") + QuotDate(orderDate))
                                + QStringLiteral("   AND Remark = ") + QuotStr(QStringLiteral("主:") + tblName)
                                + QStringLiteral(" order by areano , tblno ");
            for (const DbRow &j : readRows(sql))
                remark += QStringLiteral(" /") + MaskCardText(j.value("tblname"));
        }
        const bool sorted = isY(s.fvChkOrderSort);
        const bool listAll = isY(s.fvChkPrintOrderListAll);
        const bool zob = gShop.gvCustVariant == QLatin1String("ZOB");
        QString sql;
        // Sorted: the add-on grid is filled first, then main lines are summed over the grouped
        // columns with A1 and T1 left out, so add-ons print only through the grid's text.
        if (sorted) {
            GetA1T1Remark(c, pvOrderPID, orderDate, pvOrderTime);
            sql = zob ? QStringLiteral("SELECT i.OrderUserID, i.OrderTime, i.TypeNo , i.ItemCode ")
                      : QStringLiteral("SELECT i.OrderUserID, i.OrderTime, i.TypeNo ");
            sql += QStringLiteral("   , i.ItemType, i.ItemName ") + QStringLiteral("   , i.PriceCap, i.ServType, i.Price, i.Remark ")
                   + QStringLiteral("   , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt ") + QStringLiteral(" FROM ORDERI i ");
            sql += QStringLiteral(" Where OrderPID = ") + QuotStr(pvOrderPID) + dateCond
                   + QStringLiteral("   AND Right(itemname, 2) <> '..' ") + QStringLiteral("   AND i.ItemType <> 'A1' ")
                   + QStringLiteral("   AND i.ItemType <> 'T1' ");
            // Same batch rule as GetA1T1Remark: all batches or an empty time means no time filter.
            if (!(listAll || orderTime.isEmpty()))
                sql += QStringLiteral("   AND OrderTime = ") + QuotStr(pvOrderTime);
            sql += zob ? QStringLiteral(" GROUP BY i.OrderUserID, i.OrderTime, i.TypeNo , i.ItemCode ")
                       : QStringLiteral(" GROUP BY i.OrderUserID, i.OrderTime, i.TypeNo ");
            sql += QStringLiteral("   , i.ItemType, i.ItemName") + QStringLiteral("   , i.PriceCap, i.ServType, i.Price, i.Remark ");
            sql += zob ? QStringLiteral(" ORDER BY i.OrderUserID, i.OrderTime, i.ItemCode , i.TypeNo , i.ItemName, i.PriceCap, i.Remark ")
                       : QStringLiteral(" ORDER BY i.OrderUserID, i.OrderTime, i.TypeNo , i.ItemName, i.PriceCap, i.Remark ");
        } else {
            // Unsorted: every row, add-ons included, prints in entry order as its own line.
            sql = QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" Where OrderPID = ")
                  + QuotStr(pvOrderPID) + dateCond + QStringLiteral("   AND Right(itemname, 2) <> '..' ");
            if (listAll || orderTime.isEmpty())
                sql += QStringLiteral("   ORDER BY FileDate, ListNo ");
            else
                sql += QStringLiteral("   AND OrderTime = ") + QuotStr(pvOrderTime) + QStringLiteral("   ORDER BY ListNO");
        }
        const QList<DbRow> rows = readRows(sql);
        // No items means false and nothing sent, though the port is already open.
        if (rows.isEmpty())
            return false;

        PortSink k = startTicket(run);
        const QString staff = rows.first().value("orderuserid");
        const bool tblMode = isY(gShop.gvTicketTblMode);
        // A copy keeps the ticket number already in the context; a reprint (no time, or a dated
        // order) prints "補印明細"; otherwise the next slip number, four digits, and in table mode
        // "ON" with its last two, e.g. 37 gives "0037" or "ON37".
        if (pvCopy.toString() == QLatin1String("Y")) {
            // a copy prints the number of the ticket just printed
        } else if (orderTime.isEmpty() || !orderDate.isEmpty()) {
            c.fvTicketNo = QStringLiteral("補印明細");
        } else {
            const QString n4 = Format(double(nextOrderSlipNo(QStringLiteral("點單自動跳號錯誤:"))), QStringLiteral("0000"));
            c.fvTicketNo = tblMode ? QStringLiteral("ON") + n4.right(2) : n4;
        }
        const double tblNo = Val(head.value("tblno")), areaNo = Val(head.value("areano"));
        const QString tbl2 = tblName.left(2);
        // Take-away: table 0, area 90 or above, or a table name starting with 外帶, 外賣 or 外送.
        const bool takeAway = tblNo == 0 || areaNo >= 90 || tbl2 == QStringLiteral("外帶")
                              || tbl2 == QStringLiteral("外賣") || tbl2 == QStringLiteral("外送");
        const QString tblSeq = head.value("tblseq");
        k.cmd({27, 33, 48});
        k.cmd({28, 33, 12});
        // The take-out number line is printed only for 外帶 and 外賣 names, not 外送.
        if (isY(s.fvPrintTakeOutNo) && (tbl2 == QStringLiteral("外帶") || tbl2 == QStringLiteral("外賣")))
            k.line(QStringLiteral("      號碼: ") + tblSeq);
        // With the sequence switch off only the table name follows the marker; table mode adds the
        // ticket number; otherwise take-away gets "*" and the table sequence follows " - ".
        QString title;
        if (isY(s.fvChkNoSeqNo))
            title = QStringLiteral("點單> ") + tblName;
        else if (tblMode)
            title = QStringLiteral("點單> ") + tblName + QStringLiteral(" ") + c.fvTicketNo;
        else
            title = (takeAway ? QStringLiteral("點單* ") : QStringLiteral("點單> ")) + tblName + QStringLiteral(" - ")
                    + tblSeq;
        if (orderTime.isEmpty())
            title = QStringLiteral("[補印]") + title;
        k.line(title);
        k.cmd({27, 33, 0});
        k.cmd({28, 33, 0});
        k.crlf();
        if (!isY(s.fvChkLPTNoAdjustHS)) {
            k.cmd({28, 83, 1, 1});
            k.cmd({27, 32, 1});
        }
        k.cmd({27, 51, 85});
        // Printed through typedLine at 39 columns; the remark was masked as read.
        if (!remark.isEmpty())
            k.typedLine(QStringLiteral("    ") + remark, kOrderTicketColumns, 4, 4); // masked as read, each part on its own
        // Staff is padded to 10 bytes and the guest count to 2 unless it is longer.
        QString headLine = QStringLiteral("員: ") + PadRightB(staff, 10) + QStringLiteral("  客數: ")
                           + padRightWhole(head.value("custtotal"), 2);
        if (!isY(s.fvPrintOrderNoTime))
            headLine += QStringLiteral("   時間: ") + orderTime.left(5);
        k.line(headLine);
        k.cmd({27, 51, 20});
        rule(k, 39);
        k.cmd({27, 51, 70});

        // Item lines.
        const bool hideAmt = isY(gShop.gvHideOrderAmt);
        const NameStyle style {QStringLiteral(" -"), QStringLiteral(" ("), QStringLiteral(")")};
        // Rows of these types add their amount to freeSum, which is taken off the service base in
        // the all-batches total.
        const QStringList freeTypes = {"NS", "NI", "SN", "SX", "AN", "TN", "IA"};
        // Add-on types print but do not raise the item count.
        const QStringList addOnTypes = {"A1", "AN", "T1", "TN"};
        // With all batches listed, the first row of this batch gets a line of tildes before it if
        // earlier rows were counted, marking where the new batch begins.
        bool pending = listAll;
        qint64 count = 0;
        qint64 subtotal = 0, freeSum = 0; // hundredths
        for (const DbRow &r : rows) {
            QString name = r.value("itemname");
            const QString type = r.value("itemtype");
            QString priceCap = r.value("pricecap");
            const QString rowRemark = r.value("remark");
            QString servType = r.value("servtype");
            double qty = Val(r.value("qty"));
            double amt = Val(r.value("amt"));
            // "例" and "小" are dropped after a name ending in ")"; other captions stay.
            if (name.endsWith(u')') && (priceCap == QStringLiteral("例") || priceCap == QStringLiteral("小")))
                priceCap.clear();
            // A remark starting with 外帶 makes the row take-away for the free-amount test below.
            if (rowRemark.left(2) == QStringLiteral("外帶"))
                servType = QStringLiteral("外帶");
            if (pending && r.value("ordertime") == orderTime) {
                pending = false;
                if (count > 0)
                    k.line(QStringLiteral(" ") + QString(37, u'~') + QStringLiteral(" "));
            }
            // Names ending "-." print nothing and are not counted.
            if (name.endsWith(QStringLiteral("-.")))
                continue;
            // A "------" name prints as a 30-dash separator and is not counted.
            if (name == QStringLiteral("------")) {
                k.line(QStringLiteral(" ") + QString(30, u'-'));
                continue;
            }
            const QString shown = decorateName(name, type, style);
            if (!addOnTypes.contains(type))
                ++count;
            // Free amounts: free types, or, with the take-out switch, a take-away table or row.
            if (freeTypes.contains(type)
                || (isY(s.fvTakeOutNS) && (tblNo == 0 || areaNo >= 90 || servType == QStringLiteral("外帶"))))
                freeSum += toHundredths(amt);
            QString lineText = QStringLiteral(" ") + shown;
            if (!priceCap.isEmpty())
                lineText += QStringLiteral("-") + priceCap;
            bool matched = false;
            // Each unused grid group with this line's key prints with its add-on text and combined
            // amount, and its quantity and amount come off the summed line. E.g. a summed line of
            // 3 for 300 with one group of 1 for 100 plus a 20 add-on prints "x 1" at 120, then "x
            // 2" at 200.
            if (sorted && c.fgTmp.rows() > 1) {
                // Add-ons belong to the summed line of the same item: matched on every grouped column.
                const QString key = orderGroupKey(r, zob);
                for (int g = 1; g < c.fgTmp.rows(); ++g) {
                    if (c.fgTmp.textMatrix(g, 0).isEmpty() || c.fgTmp.textMatrix(g, 5) != key)
                        continue;
                    const double subAmt = Val(c.fgTmp.textMatrix(g, 4));
                    orderItemLines(k, lineText + QStringLiteral("  x ") + c.fgTmp.textMatrix(g, 1), subAmt, hideAmt);
                    k.typedLine(QStringLiteral("  -> ") + c.fgTmp.textMatrix(g, 3), kOrderTicketColumns, 5, 5);
                    qty -= Val(c.fgTmp.textMatrix(g, 1));
                    amt -= Val(c.fgTmp.textMatrix(g, 2));
                    subtotal += toHundredths(subAmt);
                    // Clearing column 0 marks the group used, so a later line with the same key
                    // cannot print it again.
                    c.fgTmp.setTextMatrix(g, 0, QString());
                    matched = true;
                }
            }
            // When the groups took the whole line (both remainders within 1e-9 of zero) no plain
            // line follows.
            if (matched && std::abs(qty) < 1e-9 && std::abs(amt) < 1e-9)
                continue; // the add-on lines took the whole summed line
            orderItemLines(k, lineText + QStringLiteral("  x ") + plainNumber(qty), amt, hideAmt);
            if (!rowRemark.isEmpty())
                k.typedLine(QStringLiteral("  -> ") + MaskCardText(rowRemark), kOrderTicketColumns, 5, 5);
            // Money is added in hundredths so summing many lines does not gather floating error.
            subtotal += toHundredths(amt);
        }

        // Foot.
        k.cmd({27, 51, 20});
        rule(k, 39);
        k.cmd({27, 51, 70});
        k.line(PadRightB(QStringLiteral("  [共計") + QString::number(count) + QStringLiteral("項] "), 22));
        double sub = double(subtotal) / 100.0;
        const QString amtFmt = gBase.gsAmtFmt.isEmpty() ? QStringLiteral("#,##0") : gBase.gsAmtFmt;
        // Only under the "#,##0" format is the subtotal made whole: half up when gvAmtRoundMode is
        // "2", else cut; e.g. 123.5 gives 124 or 123.
        if (amtFmt == QLatin1String("#,##0"))
            sub = gShop.gvAmtRoundMode == QLatin1String("2") ? std::floor(sub + 0.5) : std::floor(sub);
        // The totals block prints only when the registry switch is on.
        if (isY(regKP(QStringLiteral("chkPrintOrderTotal")))) {
            const auto big = [&](bool on) {
                k.cmd({27, 33, on ? 48 : 0});
                k.cmd({28, 33, on ? 12 : 0});
            };
            // Without service only one double-size subtotal line, padded to 19 bytes.
            if (!isY(regKP(QStringLiteral("chkPrintOrderSVC")))) {
                big(true);
                k.line(padLeftWhole(QStringLiteral("小計:") + FormatAmt(std::floor(sub)) + QStringLiteral("元"), 19));
                big(false);
            } else if (listAll) {
                k.line(QStringLiteral("    小計: ") + FormatAmt(sub) + QStringLiteral("元"));
                const double svc = double(serviceCharge(10, toHundredths(sub) - freeSum, 1));
                k.line(QStringLiteral("  服務費: ") + FormatAmt(svc) + QStringLiteral("元 "));
                big(true);
                k.line(QStringLiteral("    合計: ") + FormatAmt(sub + svc) + QStringLiteral("元"));
                big(false);
            } else {
                k.line(QStringLiteral("    小計: ") + FormatAmt(sub) + QStringLiteral("元"));
                OrderServiceResult o;
                // A charge that cannot be worked out (it said why) is no charge of 0:
                // the ticket ends before any of it is sent.
                if (!CalcOrderService(s, orderDate, head.value("orderpid"), head.value("areano"), head.value("tblno"),
                                      tblName, o))
                    return false;
                // The total adds the deduction as given; its own line appears only when it is
                // non-zero.
                k.line(QStringLiteral("  總消費: ") + FormatAmt(o.orderAmt) + QStringLiteral("元"));
                k.line(QStringLiteral("  服務費: ") + FormatAmt(o.service) + QStringLiteral("元 "));
                if (o.deductAmt != 0)
                    k.line(QStringLiteral("  抵扣額: ") + FormatAmt(o.deductAmt) + QStringLiteral("元 "));
                big(true);
                k.line(QStringLiteral("    合計: ") + FormatAmt(o.orderAmt + o.service + o.deductAmt) + QStringLiteral("元"));
                big(false);
            }
        }
        // The store's order remarks, in code order, each through typedLine.
        for (const DbRow &r : readRows(QStringLiteral("Select * From xxCode Where CodeType = 'OrderRemark' Order By Code")))
            k.typedLine(QStringLiteral("    ") + r.value("dscp"), kOrderTicketColumns, 4, 4);
        // With the double-width switch the tail text wraps at half the columns followed by today's
        // date; otherwise the order's date, formatted when it parses, leads the tail text and
        // wrapped lines take its width as their offset.
        if (isY(s.fvChkLPTRemarkDW)) {
            k.cmd({27, 33, 12});
            k.cmd({28, 33, 4});
            k.crlf();
            k.typedLine(gShop.gsTailText, kOrderTicketColumns / 2, 0); // double width
            k.line(QStringLiteral("[") + gBase.gsToday + QStringLiteral("]"));
        } else {
            const QString od = head.value("orderdate");
            k.crlf();
            const QString date = QStringLiteral("[") + (IsDate(od) ? ToText(ToDate(od)) : od) + QStringLiteral("]");
            k.typedLine(date + gShop.gsTailText, kOrderTicketColumns, 2, date.size());
        }
        k.cmd({27, 33, 0});
        k.cmd({28, 33, 0});
        // Four lines fed and cut; only now do the ticket's collected bytes go to the port, so a
        // failure before this point sends nothing of the ticket body.
        feedAndCut(k, 4);
        run.send(k);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Kitchen tickets

namespace {

// Unlike the order ticket, no price caption is dropped here.
QString kitchenItemText(const DbRow &r, const NameStyle &style)
{
    QString t = decorateName(r.value("itemname"), r.value("itemtype"), style);
    if (!r.value("pricecap").isEmpty())
        t += QStringLiteral("-") + r.value("pricecap");
    return t;
}

// One item ticket; the quantity prints as the database gave it.
void kitchenItemTicket(PortSink &k, const TicketContext &c, const DbRow &r, int position)
{
    const NameStyle style {QStringLiteral(" -"), QStringLiteral(" ("), QStringLiteral(") ")};
    k.cmd({27, 33, 48});
    k.cmd({28, 33, 12});
    k.line(QStringLiteral("     [") + r.value("orderpid") + QStringLiteral("]"));
    k.cmd({27, 33, 0});
    k.cmd({28, 33, 0});
    k.crlf();
    k.cmd({27, 51, 70});
    // The order time's first five characters beside the printing time from Clock.
    k.line(QStringLiteral(" 點單時間:") + r.value("ordertime").left(5) + QString(10, u' ') + QStringLiteral("印單時間:")
           + Clock::now().toString(QStringLiteral("HH:mm:ss")));
    // The number comes from the context as TM_LPTKPort set it; the position counts from 1.
    k.line(QStringLiteral(" 出菜單號:") + c.fvTicketNo + QStringLiteral(" 第") + QString::number(position)
           + QStringLiteral("項"));
    rule(k, 42);
    k.cmd({27, 33, 48});
    k.cmd({28, 33, 12});
    // A negative quantity marks a return: "[退] " + item + " " + quantity + "份!", e.g. "[退] Soup
    // -1份!"; otherwise item + " x" + quantity, as the text stood in the row.
    const QString qty = r.value("qty");
    const QString item = kitchenItemText(r, style);
    const QString text = Val(qty) < 0 ? QStringLiteral("[退] ") + item + QStringLiteral(" ") + qty + QStringLiteral("份!")
                                      : item + QStringLiteral(" x") + qty;
    // Twenty characters a line (the first padded to 40 bytes), fewer where they
    // print wider than 40 bytes (a joined emoji prints as several '?'); nothing is dropped.
    Big5::Split cut = Big5::splitChars(text, 20, kKitchenWideColumns);
    k.line(padRightWhole(cut.head, kKitchenWideColumns));
    // Repeats until nothing is left, so a long name takes as many lines as it needs.
    while (!cut.rest.isEmpty()) {
        cut = Big5::splitChars(cut.rest, 20, kKitchenWideColumns);
        k.line(cut.head);
    }
    // As wide as the item lines above it.
    if (!r.value("remark").isEmpty())
        k.typedLine(QStringLiteral(" <") + MaskCardText(r.value("remark")) + QStringLiteral(">"), kKitchenWideColumns, 2, 2);
    k.cmd({27, 33, 0});
    k.cmd({28, 33, 0});
    rule(k, 42);
    k.line(QStringLiteral("  <") + gBase.gsToday + QStringLiteral(">"));
    // Each item ticket ends with its own cut, five lines fed.
    feedAndCut(k, 5);
}

} // namespace

bool TM_LPTKPort(TicketContext &c, const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvKPort,
                 const QVariant &pvLPTport, const QVariant &pvPrintList, const QVariant &pvPrintItem)
{
    const QString kport = pvKPort.toString();
    const QString orderTime = pvOrderTime.toString();
    const PortTicketKind kind {QStringLiteral("frmTM88II_TM_LPTKPort"), true};
    return openOrderTicket(kind, pvLPTport.toString(), pvOrderPID, [&](PortRun &run, const DbRow &head) {
        const QString servID = head.value("servid");
        // The printer is initialised before the rows are read, so even an empty port sends the
        // sink's start and answers true.
        PortSink k = startTicket(run);
        // The KPSortByType parameter, upper-cased; "Y" orders by type and name, else by entry.
        const QString sortBy = paramValue(QStringLiteral("KPSortByType")).value_or(QString()).toUpper();
        const QList<DbRow> rows = readRows(
            QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" Where OrderPID = ")
            + QuotStr(pvOrderPID) + QStringLiteral("   AND OPDate Is Null") + QStringLiteral("   AND OrderTime = ")
            + QuotStr(pvOrderTime) + QStringLiteral("   AND KPort = ") + QuotStr(pvKPort)
            + (isY(sortBy) ? QStringLiteral("   ORDER BY TypeNo, ItemName ") : QStringLiteral("   ORDER BY ListNO")));
        if (rows.isEmpty()) {
            run.send(k);
            return true;
        }
        // The first row's mark decides: none means a new ticket numbered by getXXNo, a mark means
        // a reprint under that mark.
        const QString mark = rows.first().value("kpmark").trimmed();
        const int n = int(rows.size());
        if (mark.isEmpty()) {
            qint64 no = 0;
            QString noText;
            // A failed number is logged and 0 used; the ticket still prints.
            if (!getXXNo(kport, gShop.gvKPNoCode, no, noText)) {
                gADO.gvMsg = QStringLiteral("編號程序錯誤-") + QStringLiteral("KPort:") + kport + QStringLiteral("/NoBy:")
                             + gShop.gvKPNoCode;
                WriteLog(gADO.gvMsg);
                no = 0;
            }
            c.KPortSlipNo = no;
            // E.g. port "K1" and number 12 give "K1出菜單-0012".
            c.fvTicketNo = kport + QStringLiteral("出菜單-") + Format(double(no), QStringLiteral("0000"));
        } else {
            c.KPortSlipNo = Val(mark);
            c.fvTicketNo = kport + QStringLiteral("補印單-") + mark;
        }
        c.fvOrderTimeHM = orderTime.left(5);

        // The list ticket prints only when pvPrintList is "Y".
        if (isY(pvPrintList.toString())) {
            const NameStyle style {QStringLiteral(" -"), QStringLiteral(" ("), QStringLiteral(") ")};
            k.cmd({27, 33, 32});
            k.cmd({28, 33, 4});
            k.cmd({27, 51, 70});
            k.line(QStringLiteral(" <<") + c.fvTicketNo + QStringLiteral(">>"));
            k.cmd({27, 33, 48});
            k.cmd({28, 33, 12});
            k.line(QStringLiteral("桌次: [") + pvOrderPID.toString() + QStringLiteral("]"));
            k.cmd({27, 33, 0});
            k.cmd({28, 33, 0});
            k.cmd({27, 51, 70});
            k.line(QStringLiteral(" "));
            k.line(QStringLiteral("點單人員: ") + servID);
            k.line(QStringLiteral("點單時間: ") + orderTime.left(5));
            k.cmd({27, 51, 20});
            k.line(QStringLiteral("               品名 x數量 "));
            rule(k, 42);
            k.cmd({27, 51, 80});
            k.cmd({27, 33, 32});
            k.cmd({28, 33, 4});
            for (const DbRow &r : rows) {
                // Every row at the 40-column double-size width, remarks masked on their own lines.
                k.typedLine(kitchenItemText(r, style) + QStringLiteral(" x") + plainNumber(Val(r.value("qty"))),
                            kKitchenWideColumns, 2);
                if (!r.value("remark").isEmpty())
                    k.typedLine(QStringLiteral("  ->") + MaskCardText(r.value("remark")), kKitchenWideColumns, 4, 4);
            }
            k.cmd({27, 33, 0});
            k.cmd({28, 33, 0});
            rule(k, 42);
            k.cmd({27, 51, 20});
            // The count is every row read, remarks not included.
            k.line(QStringLiteral("  <本次點單共") + QString::number(n) + QStringLiteral("項>"));
            k.cmd({27, 51, 70});
            k.line(QStringLiteral("  <") + gBase.gsToday + QStringLiteral(">"));
            feedAndCut(k, 5);
        }
        // Each item ticket is built in its own sink, so one that throws is reported and skipped
        // while the rest print; a good one's pieces are copied into the main sink.
        if (isY(pvPrintItem.toString())) {
            for (int p = 1; p <= n; ++p) {
                const DbRow &r = rows[p - 1];
                PortSink item;
                bool ok = true;
                try {
                    kitchenItemTicket(item, c, r, p);
                } catch (const std::exception &e) {
                    ShowError(QStringLiteral("frmTM88II_TM_LPTKPortItem"), e);
                    ok = false;
                }
                // The progress text shows the row's list number, not its position on this ticket.
                const QString progress = QStringLiteral("項次[") + plainNumber(Val(r.value("listno"))) + QStringLiteral("/")
                                         + QString::number(n) + QStringLiteral("]:") + r.value("itemname");
                if (ok) {
                    for (const QByteArray &piece : item.pieces())
                        k.raw(piece);
                    gADO.gvMsg = progress;
                    if (c.elaMsg)
                        c.elaMsg->setCaption(progress);
                } else {
                    gADO.gvMsg = QStringLiteral("列印錯誤-> ") + progress;
                    DispElaMsg(c.elaMsg, gADO.gvMsg);
                    WriteLog(gADO.gvMsg);
                }
            }
        }
        // List and item tickets leave in one send.
        run.send(k);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Kitchen pass list

bool TM_LptKLIST(TicketContext &c, const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvLPTport)
{
    const QString orderTime = pvOrderTime.toString();
    const QString pid = pvOrderPID.toString();
    // Not silent: a failure is shown to the user.
    const PortTicketKind kind {QStringLiteral("frmTM88II_TM_LptKLIST"), false};
    return openOrderTicket(kind, pvLPTport.toString(), pvOrderPID, [&](PortRun &run, const DbRow &head) {
        const QString billTime = head.value("billtime");
        QString sql = QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" Where OPDate Is Null")
                      + QStringLiteral("   AND OrderPID = ") + QuotStr(pvOrderPID);
        // Without a time the whole open order is listed; with one only this batch's rows whose
        // RefKPType starts with K or is AK and whose KPort is not 補單.
        if (orderTime.isEmpty())
            sql += QStringLiteral("   ORDER BY FileDate, ListNo ");
        else
            sql += QStringLiteral("   AND ( Left(RefKPType, 1) = 'K' ") + QStringLiteral("     OR RefKPType = 'AK' ) ")
                   + QStringLiteral("   AND KPort <> '補單' ") + QStringLiteral("   AND OrderTime = ") + QuotStr(pvOrderTime)
                   + QStringLiteral("   ORDER BY ListNO");
        const QList<DbRow> rows = readRows(sql);
        if (rows.isEmpty())
            return false;
        PortSink k = startTicket(run);
        // With the time-mark switch the mark is the bill time (the order time when none) as hhmm
        // plus the order id's last character, e.g. "18:42:10" and "A0123" give "18423"; otherwise
        // the whole order id.
        const QString markLine = isY(gShop.gvPrintTimeMark)
                                     ? hhmm(billTime.isEmpty() ? orderTime : billTime) + pid.right(1)
                                     : pid;
        k.cmd({27, 33, 48});
        k.cmd({28, 33, 12});
        k.raw(QByteArrayLiteral(" \r\n\r\n"));
        k.text(QStringLiteral("  <菜口單>   \r\n\r\n"));
        k.line(markLine);
        k.cmd({27, 33, 0});
        k.cmd({28, 33, 0});
        k.crlf();
        k.cmd({27, 51, 85});
        k.line(QStringLiteral("點單時間:") + orderTime.left(5));
        k.cmd({27, 51, 20});
        k.line(QStringLiteral("             品名 X 數量 "));
        rule(k, 42);
        k.cmd({27, 51, 85});
        k.cmd({27, 33, 32});
        k.cmd({28, 33, 4});
        const NameStyle style {QStringLiteral(" -"), QStringLiteral(" ("), QStringLiteral(")")};
        qint64 total = 0;
        for (const DbRow &r : rows) {
            QString t = kitchenItemText(r, style) + QStringLiteral(" X ") + plainNumber(Val(r.value("qty")));
            k.typedLine(t, kKitchenWideColumns, 2);
            if (!r.value("remark").isEmpty())
                k.typedLine(QStringLiteral(" >") + MaskCardText(r.value("remark")), kKitchenWideColumns, 2, 2);
            // Amounts are summed in hundredths for the optional subtotal.
            total += toHundredths(Val(r.value("amt")));
        }
        k.cmd({27, 33, 0});
        k.cmd({28, 33, 0});
        k.cmd({27, 51, 20});
        rule(k, 42);
        k.line(QStringLiteral("  <共計") + QString::number(rows.size()) + QStringLiteral("項> "));
        k.cmd({27, 51, 70});
        if (isY(regKP(QStringLiteral("chkPrintOrderTotal")))) {
            k.cmd({27, 33, 48});
            k.cmd({28, 33, 12});
            // The subtotal is always cut to whole units here; the round mode is not used.
            k.line(padLeftWhole(QStringLiteral("小計:") + FormatAmt(std::floor(double(total) / 100.0)) + QStringLiteral("元"), 19));
            k.cmd({27, 33, 0});
            k.cmd({28, 33, 0});
        }
        k.crlf();
        k.cmd({27, 51, 100});
        feedAndCut(k, 4);
        run.send(k);
        return true;
    });
}

} // namespace qv
