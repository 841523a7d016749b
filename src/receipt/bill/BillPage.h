#pragma once
// The page emitter of the bills: the page bill's head block, item table,
// complimentary list, totals, payment and footer, its page head, and the
// classic bill with its page head and tail, drawn on a PrintDoc from the bill
// core's records. The window chooses the printer and starts, ends, sends or
// shows the document.

#include "BillLoader.h"
#include "BillTotals.h"
#include "ItemWalker.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

namespace qv {

class PrintDoc;
struct TM88Settings;

// The tail below a page bill's remarks: seating time and closing text, the
// card transaction, the member and the vouchers handed out.
struct PageTailOptions {
    bool seatTime = true;
    bool hideCardOption = false; // HideVCardLog keeps the card lines off
    bool tableOnNoTxn = true;    // the table after the card when no transaction was found
    bool remarkItems = true;     // the transaction's item text
    bool memberBlock = true;
    bool pointsAsNumber = true; // accumulated spending as a number (else as stored)
    bool vouchers = true;       // the GUX voucher lines
};
void drawPageBillTail(PrintDoc &vsp, const PageTailOptions &o, const TM88Settings &s, int left, const BillWork &w,
                      const BillData &d, const QString &checkNo);

// Where the receipt window draws.
struct BillLayout {
    int left = 90, top = 100, lineWidth = 3680, tailY = 8000;
};

// One bill of the page printer being drawn (the page bill or an invoice
// bill): its inputs and what one stage hands the next.
struct PageBillRun {
    const TM88Settings &s;
    BillLayout layout;
    BillWork &work;
    const BillData &d;
    QString checkNo;
    QString rePrintFlag;
    std::optional<QString> changeMsg;
    QImage logo;
    QDateTime now;
    // handed on
    QString shortTbl {};
    double memberBalance = 0;
    QString itemFormat {};
    WalkSums sums {};
    QList<FreeLine> free {}; // the complimentary lines, read with the items for one grid
};

// The pieces the page bill and the invoice bills draw alike.
// A rule across the bill's line width.
void drawBillRule(PrintDoc &vsp, const BillLayout &l);
// The number lines of customer variant "ZEB": the print time, then the server
// (unsettled) or the payment and the cashier (settled).
void drawZebNumberLines(PrintDoc &vsp, const PageBillRun &r);
// The short number lines: "帳單號", the print time and the server of an
// unsettled bill, "單號", the payment and the cashier of a settled one; the
// time is left out under PrintCheckNoTime.
void drawShortNumberLines(PrintDoc &vsp, const PageBillRun &r, const QString &noText);
// "客數:" and the guest count.
QString guestsText(const BillWork &w);
// The guests line of a bill without a member, when it has guests; false,
// nothing drawn, for a bill with a member (its member lines carry the guests).
bool drawGuestsWithoutMember(PrintDoc &vsp, const BillWork &w);
// "發票號碼" with the card tails behind, on a settled bill under ChkCheckInvNo.
void drawInvoiceNumbersLine(PrintDoc &vsp, const PageBillRun &r);
// The item table's ruled header; the rows below in itemFont.
void drawItemHeader(PrintDoc &vsp, const BillLayout &l, const QString &headerFormat, double itemFont);
// The item rows' format and the heading's for the walked and the complimentary
// lines of one bill: one grid for every row in itemFont (r.itemFormat is the
// rows' format of the form); returns the heading's.
QString fitItemGrid(const PrintDoc &vsp, PageBillRun &r, const WalkResult &walk, bool markers,
                    const QString &headerFormat, double itemFont);
// The walked lines in r.itemFormat (the merged-order markers when asked), then
// the last order and the sums handed on.
void drawWalkedItems(PrintDoc &vsp, PageBillRun &r, const WalkResult &walk, bool markers);
// The complimentary lines in r.itemFormat.
void drawFreeLines(PrintDoc &vsp, const PageBillRun &r, const QList<FreeLine> &lines);
// The totals rows in fmt (one grid for all of them at the current font); the
// rows marked ruled framed when dueBorder.
void drawTotalsRows(PrintDoc &vsp, const QString &fmt, const QList<TotalsRow> &rows, bool dueBorder);
// The change message (PrintCheckChange, settled bills), then, signDrop lower
// (in size 10 when asked), " SIGN:[card]" for a bill on several payments or
// the company's account.
void drawChangeAndSign(PrintDoc &vsp, const PageBillRun &r, bool signFont10, int signDrop);

// The walk policy of the page bill under the window's settings and the shop options.
WalkPolicy pageBillPolicy(const TM88Settings &s, const QString &shortTbl);

void drawPageBillHead(PrintDoc &vsp, PageBillRun &r);
void drawPageBillItems(PrintDoc &vsp, PageBillRun &r);
void drawPageBillFree(PrintDoc &vsp, PageBillRun &r);
void drawPageBillTotals(PrintDoc &vsp, PageBillRun &r);
void drawPageBillFooter(PrintDoc &vsp, PageBillRun &r);

// The check-number text of the page bill's number lines.
QString checkNoText(const QString &checkNo, bool noTime, const QString &seqNoMode, bool noCheckNo,
                    const QString &billTime, const QDateTime &now);

// The page bill's page head (the short head of a later page).
void drawPageBillPageHead(PrintDoc &vsp, const TM88Settings &s, const BillLayout &l, const BillWork &w,
                          const QDateTime &now);

// The classic bill's item rows as the Part lays them out.
inline const QString kClassicRowFormat = QStringLiteral("2200|>650|>950");

// The classic bill's page head and tail. rowFormat: the item grid of the bill
// (empty: the form's own), which the column headings stand over.
void drawClassicHead(PrintDoc &vsp, const BillLayout &l, const BillWork &w, const QDateTime &now,
                     const QString &rowFormat = {});
void drawClassicTail(PrintDoc &vsp, const BillLayout &l);

// The walk policy of the classic bill.
WalkPolicy classicBillPolicy(const TM88Settings &s);
// The classic bill's item lines, read before its first page is drawn: the
// walked lines, the complimentary rows (summed bills) and the one grid of all
// of them at the rows' font.
struct ClassicItems {
    WalkResult walk;
    QList<DbRow> free;
    QString rowFormat;
};
ClassicItems readClassicItems(const PrintDoc &vsp, const TM88Settings &s, const BillWork &work, const BillData &d,
                              const QString &checkNo);
// The classic bill's body after the first head: head draws each later page's
// frame, tail the foot of every page, the last one as the document ends (both
// report their own failures).
struct ClassicPages {
    std::function<void()> head, tail;
};
void drawClassicBody(PrintDoc &vsp, const BillLayout &l, BillWork &work, const BillData &d, const ClassicItems &items,
                     const ClassicPages &pages);

} // namespace qv
