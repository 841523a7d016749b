#pragma once
// The section routines of the ESC/POS bills of one family (the invoice bill and
// the English bill on a port): heading, items, totals and closing, each driven
// by a profile row. Words, marks, centring, line ends and which lines exist
// are profile data, so a further form of the family is a further row.

#include "BillEsc.h"

#include <optional>

namespace qv {

struct PortBillProfile {
    QString procName;        // the name failures are reported under
    PayCapRule payCap;
    bool invoices = true;    // invoice lists and the card types behind a card caption

    // heading
    bool titleLine = true;       // "[帳單] " and the table (five blanks after a shop title), double size
    bool tableSeqSwitch = true;  // fvChkNoSeqNo leaves the table sequence out
    int headCentre = 0;          // head texts centred on this many columns (0: as they are)
    QString billNoCaption;       // before the bill-number text
    bool billNoDouble = true;
    bool timeMark = true;        // gvPrintTimeMark / fvPrintCheckNoCheckNo turn the number into a time
    QString reprintMark;         // behind a reprint (empty: the reprint text itself)
    QString servCap, servCashierCap, cashierCap;
    bool padCashier = true;      // the cashier alone padded to 6 bytes
    QString timeCap, vipNoCap, vipCap;
    bool invoiceLine = true;

    // items
    QString itemHeading;
    QStringList parenCaptions;   // captions dropped behind a name ending in ")"
    QString freeWord;            // the complimentary cell

    // totals
    QString countOpen, countClose;
    QString yuan;                // behind the amounts ("元", or nothing)
    QString subtotalCap, serviceCap, deductCap, discountCap, totalCap;
    bool salesTotal = true;      // the amount-due block (chkPrintSalesTotal)
    bool memberDeduct = true;    // the member deduction and top-up balance lines
    bool handFill = true;        // ".小菜另計" replaces the total through the remarks with the hand-fill block
    bool paymentLine = true;     // the pay-type breakdown and the signature line
    bool changeAfterTotal = false; // the change message right behind the total (else before the signature)
    int lineSpacing = 70;        // ESC 3 n of the item and amount lines
    bool countQuery = true;      // the item count from its own query (else the walk's count)
    QString deductSubtotalCap;   // not empty: the subtotal only with a deduction, this line behind it
    bool noteNeedsRemark = false; // the discount note left out for an empty remark too
    bool totalFeed = true;       // ESC d 1 before the large total
    QString totalCapLarge;       // the caption of the large total (empty: totalCap)
    bool blankAfterSmallTotal = false;
    bool payCashNonZero = false; // payment line and cash part on cash not 0 (else above 0)
    bool payAmtFmt = false;      // payment amounts in the shop's amount format (else "#,##0")

    // closing
    bool memberCard = true;      // the stored-value card transaction
    bool seatingTime = true;
};

extern const PortBillProfile kPortBillINV;
extern const PortBillProfile kPortBillENG;

// What the loader reads for a profile (summed or plain listing by the shop option).
BillLoadProfile portBillLoad(const PortBillProfile &p, const TM88Settings &s);
// The walk policy of the family.
WalkPolicy portBillPolicy(const PortBillProfile &p, const TM88Settings &s, const QString &tblName);

// The bill-number text: the number from its seventh character, a "-" or a "P"
// and the character after it dropped.
QString portBillNoText(const QString &checkNo);
// The time mark: the settlement time as "hhmm" (empty when it reads as no time)
// and the text's last character.
QString portTimeMark(const QString &billTime, const QString &noText);
// A head text centred on n columns by characters.
QString centredHead(const QString &text, int columns);
// A line text in its field and the cell behind it; a longer text continues
// on a second line after two blanks. The cut never splits a character: one
// that straddles it is a blank on the first line and whole on the second. A
// cell wider than cellWidth prints whole.
QStringList portItemLines(const QString &text, int field, const QString &cell, int cellWidth);

// One bill of the family being built. bonusAmt: the member's balance, when read.
struct PortBillRun {
    const PortBillProfile &p;
    EscBillRun &r;
    std::optional<double> bonus;
    bool handFill = false; // the closing text asks for the hand-fill block
};

void portHead(EscOut &o, PortBillRun &b);
void portItems(EscOut &o, PortBillRun &b);
// The count and amount lines through the total line.
void portTotals(EscOut &o, PortBillRun &b);
// The payment line, the change message and the signature line.
void portPayments(EscOut &o, PortBillRun &b);
void portClosing(EscOut &o, PortBillRun &b);

} // namespace qv
