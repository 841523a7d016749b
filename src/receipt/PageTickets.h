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

// How a page ticket builds an item's row name; the ticket kinds differ only here.
struct ItemTextRule {
    QString addOnClose = QStringLiteral(")"); // ")" or ") " after an add-on's name
    bool servType = false;                     // "[ServType]" after the name (not for take-away tables)
    bool noServType = false;                   // the store's switch that turns the service type off
};

// The name of an item row: the service type when the rule asks for it, the
// type's decoration, then "-" + the price caption.
QString pageItemText(const DbRow &item, const ItemTextRule &rule, const QString &tblName);

// The totals block under the items of a reprint.
struct PageTotals {
    bool table = false;         // "Y": rows 小計 / service; otherwise the one total line
    bool service = false;       // service rows after 小計
    bool serviceOk = false;     // the service charge was worked out (its rows print only then)
    double sum = 0;             // sum of the printed lines
    double svc = 0, orderAmt = 0, deductAmt = 0;
};
void drawPageTotals(PrintDoc &vsp, int left, const PageTotals &t);

// What a reprint shows besides its rows.
struct ReprintInfo {
    QString label;        // table name or order id after "桌次:"
    QString guestsLead;   // table name or the title text before the guest count
    QString custTotal;
    QString enterTimeHM;  // empty: no seating time line
    double enterTimeSize = 15;
    bool hideAmt = false;
    bool detail = false;
};
// The reprint's title, column titles and rows (zero quantities skipped) on a
// started document; returns the sum of the printed lines.
double drawReprint(PrintDoc &vsp, const PageTicketLayout &l, const ReprintInfo &info, const QList<DbRow> &items,
                   const ItemTextRule &rule, const QString &tblName);

} // namespace qv
