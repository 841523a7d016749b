#pragma once
// The order and kitchen tickets and the serving check list drawn as page
// layouts on the receipt window's print control. The layout lives here in
// plain functions on a PrintDoc; the window chooses the printer, reads the
// order, draws the number and sends or previews the document.

#include "PortTickets.h"

#include <QString>
#include <QStringList>

namespace qv {

class PrintDoc;
class frmTM88II;

// A printer the system does not know is refused before the document starts:
// "沒有安裝印表機:" + name in gvMsg and an exclamation box; false then.
bool printerInstalled(frmTM88II &w, const QString &printer);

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
    QString rowFormat; // the ticket's item grid, which the column headings sit on (empty: the form's own)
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
    // "例" / "小" after a name ending in ")" and "時價" after any other name are not printed.
    bool dropCaptions = false;
    // Types printed " -" + name.
    QStringList setParts = {QStringLiteral("S2"), QStringLiteral("SX")};
    // A set part shorter than 7 characters takes its remark in brackets, which then gets no row.
    bool foldRemark = false;
};

// An item's printed name and the remark still to print on its own row.
struct ItemText {
    QString name;
    QString remark;
};

// The name of an item row: the service type when the rule asks for it, the
// type's decoration (with a short set part's remark), then "-" + the price caption.
ItemText pageItemText(const DbRow &item, const ItemTextRule &rule, const QString &tblName);

// The column layouts of the reprint and the open-order sheets.
enum class ItemColumns { NameQty, CheckBox, Amount };
struct ColumnLayout {
    QString titleFormat, titleText, itemFormat;
};
// The sheets' three layouts.
ColumnLayout sheetColumns(ItemColumns c);

// The cells of an item row: a complimentary line shows "[招待]" after its name
// without amounts, "招待" in place of its amount, nothing in the check-box layout.
QStringList itemRowText(const ItemText &t, double qty, double amt, bool complimentary, ItemColumns c);

// The text of an item remark row of the sheets (its one cell): " -> " before a
// remark of up to 12 characters, none before a longer one or when rules separate
// the items.
QString sheetRemarkRow(const QString &remark, bool addLine);

// The totals block under the items of a reprint or a sheet.
struct PageTotals {
    bool table = false;         // "Y": rows 小計 / service; otherwise the one total line
    bool service = false;       // service rows after 小計
    bool totalLine = true;      // without the table: the reprint's one total line
    bool round = false;         // the subtotal made whole under the amount format and gvAmtRoundMode
    bool append = false;        // rows continue the table added last
    double sum = 0;             // sum of the printed lines
    // Every batch on the sheet: the service from the sheet's own amounts.
    bool listAll = false;
    double rate = 0;            // per cent
    double exempt = 0;          // amount of the printed lines that bears no charge
    // Otherwise the order's service charge.
    bool serviceRow = true;     // "服務費:" row (the total includes the charge either way)
    double svc = 0, orderAmt = 0, deductAmt = 0;
};
// The subtotal as the sheets print it: with the amount format "#,##0" made whole,
// half up when gvAmtRoundMode is "2", else cut.
double roundedSubtotal(double sum);
void drawPageTotals(PrintDoc &vsp, int left, const PageTotals &t);

// The two open-order sheets, one continuous document each: S1 numbers its
// ticket and prints staff lines, MO prints the order time only and counts
// quantities. Everything else is one layout.
struct OrderSheetProfile {
    QString procName;
    bool numbered = false;           // draws a ticket number; otherwise the number text is cleared
    bool staffLines = false;         // the number, guest and staff lines; otherwise one order-time line
    bool countNegativePrice = false; // a row of negative price counts as an item
    bool quantityTotal = false;      // the count line adds the quantity total
    bool serviceRowWithCalcOnly = false; // "服務費:" of the order's charge only when the store computes it
    ItemTextRule text;
};
const OrderSheetProfile &orderSheetS1();
const OrderSheetProfile &orderSheetMO();

// The item statement of a sheet: grouped when the store sorts its tickets.
QString orderSheetItemsSql(const OrderSheetProfile &p, bool grouped, const QString &orderPID,
                           const QString &orderTime, const QString &orderDate, bool allBatches);

// The number, guest and staff lines of S1, by the three switches; each piece
// is printed as text.
QStringList s1StaffLines(bool noSeqNo, bool noCustID, bool noTime, const QString &ticketNo,
                         const QString &custTotal, const QString &orderTime5, const QString &staff);

struct TM88Settings;

// Everything a sheet prints that is read before the document starts.
struct OrderSheetData {
    DbRow head;
    QString orderPID, orderTime, orderDate;
    QString remark;       // the order remark as typed (a delivery order's customer number)
    QString remarkShown;  // as printed: masked, then the joined tables' names, each masked on its own
    QString ticketNo;
    QString staff;        // who ordered the first row
    QList<DbRow> items;
    bool regNoSeqNo = false, printTotal = false, printSvc = false, tableAgain = false;
};
// Draws the whole sheet (document started and ended here). Reads the delivery
// customer, the order's service charge and the order remarks as it goes; false,
// the document left unended, when the service charge could not be worked out
// (it said why).
bool drawOrderSheet(PrintDoc &vsp, const PageTicketLayout &l, const TM88Settings &s, const OrderSheetProfile &p,
                    const OrderSheetData &d);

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
