#pragma once
// The documents of the 4 x 8 inch slip window: the order slip of one order
// batch and the bill of one bill number. Every page of both is framed the same
// way (box, title line, closing text); the layout lives here in plain
// functions on a PrintDoc, the window chooses the printer, numbers the slip
// and sends or previews the document.

#include "PageTickets.h"
#include "bill/BillLoader.h"
#include "bill/ItemWalker.h"

#include <QHash>
#include <QList>
#include <QPageSize>
#include <QString>

namespace qv {

class PrintDoc;

// The form: 4 x 8 inches, the margins set for a page 5760 twips wide.
QPageSize paper4x8();
inline constexpr int kPage4x8Width = 5760;
// Current Y above which the next item row starts a new page.
inline constexpr int k4x8RowBreakY = 9800;
// Current Y above which the bill totals start a new page; where they start.
inline constexpr int k4x8TotalsBreakY = 8200;
inline constexpr int k4x8TotalsY = 8300;

// The page frame of both documents.
struct Frame4x8 {
    int left = 650;
    int top = 900;
    int boxWidth = 4250;
    int boxHeight = 9500;
    QString tailText;
};

// The box and the title line (its own line end included) of a page.
void frame4x8Head(PrintDoc &vsp, const Frame4x8 &f, const QString &title);
// The closing text inside the foot of the box.
void frame4x8Tail(PrintDoc &vsp, const Frame4x8 &f);
// The continuation mark at the foot of a page: a row (fmt, cells; the mark in the
// last cell) below the last row, or, where that row would cover the closing text,
// the mark alone on the closing text's line at the frame's right, in its font.
void frame4x8Continued(PrintDoc &vsp, const Frame4x8 &f, const QString &fmt, const QStringList &body);
// The lowest Y the rows may reach on a page: the closing text's top, or, where
// the mark cannot share that text's line, as much higher as the mark's row
// (at the current font) needs, so the mark stays inside the frame.
int frame4x8FlowBottom(const PrintDoc &vsp, const Frame4x8 &f, const QString &fmt, const QStringList &body);
// The rule across the frame at the current Y, from the print control's left margin.
void frame4x8Rule(PrintDoc &vsp, const Frame4x8 &f);

// An item name: set parts " -" + name, add-ons " (" + name + ") ", then "-"
// and the price caption when there is one.
QString item4x8Name(const QString &name, const QString &type, const QString &priceCap);

// --- order slip ---

struct OrderSlip4x8 {
    OrderHeadRec head;
    QList<DbRow> items;
    QString ticketNo;    // "點菜單號 - 0007"
    QString orderTimeHM; // "12:34"
    QString rowFormat;   // the slip's item grid, which the column headings sit on (empty: the form's own)
};

void Order_Head(PrintDoc &vsp, const Frame4x8 &f, const OrderSlip4x8 &slip);
void Order_Tail(PrintDoc &vsp, const Frame4x8 &f);
// The whole slip, started and ended here.
void drawOrderSlip4x8(PrintDoc &vsp, const Frame4x8 &f, const OrderSlip4x8 &slip);

// --- bill ---

// The 4x8 bill as the bill core reads it: the open bill row, its item rows,
// and the walk policy of the form.
BillLoadProfile bill4x8Profile();
WalkPolicy bill4x8Policy(bool skipZeroParts);

// What the bill head prints. tblName and custTotal follow the order being printed.
struct CheckHead4x8 {
    QString custName;
    QString printTime; // "MM/DD hh:mm"
    QString checkNo, billTime;
    QString tblName;
    double custTotal = 0;
    QString rowFormat; // the item grid of the bill (empty: the form's own); the headings stand over it
};

void Check_Head(PrintDoc &vsp, const Frame4x8 &f, const CheckHead4x8 &h);
void Check_Tail(PrintDoc &vsp, const Frame4x8 &f);
// The whole bill, started and ended here. head comes in with the bill's values
// and the order id of the first item row; it leaves with the last order's.
void drawBill4x8(PrintDoc &vsp, const Frame4x8 &f, const BillData &bill, const WalkResult &walk, CheckHead4x8 &head,
                 const QString &amtFmt);

} // namespace qv
