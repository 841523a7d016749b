#pragma once
// The order and kitchen tickets and the serving check list drawn as page
// layouts on the receipt window's print control. The layout lives here in
// plain functions on a PrintDoc; the window chooses the printer, reads the
// order, draws the number and sends or previews the document.

#include "PortTickets.h"

#include <QString>

namespace qv {

class PrintDoc;

// The order head record a ticket head reads.
struct OrderHeadRec {
    QString OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, CheckNo, BillTime, CustTotal, ServID,
        UserID, FileDate;
    static OrderHeadRec fromRow(const DbRow &row);
};

// Where a page ticket is drawn and what its head and tail print.
struct PageTicketLayout {
    int left = 90;        // the window's left offset
    int top = 100;        // top of the box
    int tailY = 8000;     // height of the box
    int lineWidth = 3680; // rules of the kitchen tickets
    QString ticketNo;
    QString orderTimeHM;
    QString tailText;
};

// Current Y above which the next item row starts a new page.
inline constexpr int kPageTicketBreakY = 7400;
// Width of the order ticket's box, rules and remark rows.
inline constexpr int kOrderBoxWidth = 3800;

// The item name of an order or kitchen ticket: set parts " -" + name, add-ons
// " (" + name + ") ", then "-" + the price caption when there is one.
QString pageItemName(const DbRow &item);

// The ticket number text of the order ticket ("點菜單號 - 0012").
QString orderTicketNo(qint64 no);
// The ticket number text of a kitchen ticket: PB / PK get the port and "出菜單-".
QString kitchenTicketNo(const QString &kport, qint64 no);

void Order_Head(PrintDoc &vsp, const PageTicketLayout &l, const OrderHeadRec &head);
void Order_Tail(PrintDoc &vsp, const PageTicketLayout &l);
void KB_Head(PrintDoc &vsp, const PageTicketLayout &l, const OrderHeadRec &head);

// The whole document of each ticket (started and ended here).
void drawOrderTicket(PrintDoc &vsp, const PageTicketLayout &l, const OrderHeadRec &head,
                     const QList<DbRow> &items);
void drawKitchenTicket(PrintDoc &vsp, const PageTicketLayout &l, const OrderHeadRec &head,
                       const QList<DbRow> &items);
void drawTableList(PrintDoc &vsp, const QString &itemDscp, const QString &tblList);

} // namespace qv
