#pragma once
// The section routines of the ESC/POS bills of one family (the port bill, the
// invoice bill and the English bill on a port; the driver bills' amounts and
// closing): heading, items, totals and closing, each driven by a profile row.
// Words, marks, centring, line ends and which lines exist are profile data, so
// a further form of the family is a further row.

#include "BillEsc.h"

#include <optional>

namespace qv {

struct PortBillProfile {
    QString procName;        // the name failures are reported under
    PayCapRule payCap;
    bool invoices = true;    // invoice lists and the card types behind a card caption
    ItemQuery summedItems = ItemQuery::PortSummed; // the listing under the summed-items option

    // heading
    bool titleLine = true;       // "[帳單] " and the table (five blanks after a shop title), double size
    bool gsB = false;            // GS B 1 opens the heading (not for variant "A1"), GS B 0 behind the title
    bool takeOutNo = false;      // PrintTakeOutNo: a take-out table's sequence as its number
    bool tblNameSwitch = false;  // PrintCheckNoTblName leaves the table out
    bool invHeadSwitch = false;  // the head texts only under PrintCheckInvHead
    bool tableSeqSwitch = true;  // fvChkNoSeqNo leaves the table sequence out
    int headCentre = 0;          // head texts centred on this many columns (0: as they are)
    QString billNoCaption;       // before the bill-number text
    bool billNoDouble = true;
    bool timeMark = true;        // gvPrintTimeMark / fvPrintCheckNoCheckNo turn the number into a time
    bool wholeBillNo = false;    // the whole number (its "C" form under PrintCheckNoTime or numbering "P"),
                                 // no line under numbering "Y" or "C", PrintCheckNoCheckNo: the settled time
    QString reprintMark;         // behind a reprint (empty: the reprint text itself)
    QString servCap, servCashierCap, cashierCap;
    bool padCashier = true;      // the cashier alone padded to 6 bytes
    QString timeCap, vipNoCap, vipCap;
    bool guestCount = false;     // the guests behind the time, or alone when the time is hidden
    bool vipPoints = false;      // the member's points behind the name (the point rate set)
    bool invoiceLine = true;

    // items
    QString itemHeading;
    QStringList parenCaptions;   // captions dropped behind a name ending in ")"
    QString freeWord;            // the complimentary cell
    bool orderMarker = false;    // a further order of a merged table is marked
    bool longItemWhole = false;  // a longer item text whole, its amount on the next line (else cut and continued)
    bool setPartS3 = false;      // "S3" rows are set parts too
    WalkPolicy::Skip skip = WalkPolicy::Skip::ZeroAmountParts;
    bool deductDetailSwitch = false; // NoDeductDetail sums the deduction rows without printing them
    bool advance = false;        // "NI" rows summed as the advance collection, its line above the subtotal
    bool freeAmtSwitch = false;  // PrintCheckNoFreeAmt leaves the complimentary value out

    // totals
    QString countOpen, countClose;
    QString yuan;                // behind the amounts ("元", or nothing)
    QString subtotalCap, serviceCap, deductCap, discountCap, totalCap;
    bool salesTotal = true;      // the amount-due block (chkPrintSalesTotal)
    QString memberDeductCap;     // the member-card deduction's caption (empty: the shop's caption and ": ")
    bool balanceLines = true;    // the member's balance behind that deduction, and the top-up balance line
    bool handFill = true;        // ".小菜另計" replaces the total through the remarks with the hand-fill block
    bool paymentLine = true;     // the pay-type breakdown and the signature line
    bool changeAfterTotal = false; // the change message right behind the total (else before the signature)
    int lineSpacing = 70;        // ESC 3 n of the item and amount lines
    bool countQuery = true;      // the item count from its own query (else the walk's count)
    bool countRule = false;      // the rule above the count (else the item section ends with it)
    QString deductSubtotalCap;   // not empty: the deduction right behind the subtotal, under this caption
    bool noteNeedsRemark = false; // the discount note left out for an empty remark too
    bool totalFeed = true;       // ESC d 1 before the large total
    QString totalCapLarge;       // the caption of the large total (empty: totalCap)
    QString peliDeductCap, peliTotalCap; // variant "PELI": the deduction and large total captions
    bool readBalance = true;     // the balance read for its lines when the heading read none (else 0)
    bool blankAfterSmallTotal = false;
    bool payCashNonZero = false; // payment line and cash part on cash not 0 (else above 0)
    bool payAmtFmt = false;      // payment amounts in the shop's amount format (else "#,##0")
    bool blankBeforeTotal = false; // an empty line right before the total line

    // closing
    bool memberCard = true;      // the stored-value card transaction
    bool seatingTime = true;
    bool cardLogSwitch = true;   // HideVCardLog "Y" leaves the card transaction out
    bool cardOnVType = false;    // the card transaction for card type "V" too (with the points moved)
    bool cardOrderMark = false;  // a card without transaction: "/" and the last order behind its number
    bool cardFirstOrder = false; // ... the first order's when the bill has no items
    bool plainTail = false;      // the closing text alone on one line, always (no seating time, no double width)
    bool guxVouchers = false;    // variant "GUX": the vouchers given and their numbers
    int feedLines = 4;           // ESC d n before the cut
    QList<int> cutCommand = {27, 105, 1};
};

// The Chinese captions of the count and amount lines ("<共計: ", "元",
// "消費額: " … "總金額: "); the count's close is the row's own.
void amountCaptionsZh(PortBillProfile &p);

extern const PortBillProfile kPortBillINV;
extern const PortBillProfile kPortBillENG;
extern const PortBillProfile kPortBillLPT;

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
// on further lines after two blanks, each inside the form's width. The cut
// never splits a character: one that straddles it is a blank on the first line
// and whole on the second. A cell wider than cellWidth prints whole.
QStringList portItemLines(const QString &text, int field, const QString &cell, int cellWidth,
                          int width = kEscBillWidth);

// One bill of the family being built. bonusAmt: the member's balance, when read.
struct PortBillRun {
    const PortBillProfile &p;
    EscBillRun &r;
    std::optional<double> bonus;
    bool bonusRead = false; // the heading read the member row (found or not): no second read
    bool handFill = false; // the closing text asks for the hand-fill block
    bool totalOnly = false; // from the total line on (the amount lines are left out)
    bool cut = true;        // the closing ends with the cut
};

// The stored-value card transaction of a bill: an empty line, then the card's
// lines, or the line notFound when the card has no transaction for the bill.
// pointsMoved: the points line ends with the points of the transaction.
void memberCardBlock(EscOut &o, const QString &vipNo, const QString &checkNo, const QString &notFound,
                     bool pointsMoved = false);
// The pay-type breakdown "  (現金:… caption:…)" of a bill paid by type "X" or
// with cash (cashNonZero: cash not 0, else above 0); shopFormat: amounts in the
// shop's format (else "#,##0"); emptyBlock: an empty breakdown still sent as a piece.
void paymentLine(EscOut &o, const BillRecord &bill, bool cashNonZero, bool shopFormat, bool emptyBlock);
// " SIGN:[card]" for a bill on several payments or the company's account.
void signatureLine(EscOut &o, const EscBillRun &r);

void portHead(EscOut &o, PortBillRun &b);
void portItems(EscOut &o, PortBillRun &b);
// The count and amount lines through the total line.
void portTotals(EscOut &o, PortBillRun &b);
// The total line alone (with the change message behind it where the profile puts it).
void portTotalLine(EscOut &o, PortBillRun &b);
// The payment line, the change message and the signature line.
void portPayments(EscOut &o, PortBillRun &b);
void portClosing(EscOut &o, PortBillRun &b);
// The whole bill of a profile: heading, items, totals, payments and closing.
void portBillSections(EscOut &o, PortBillRun &b);

} // namespace qv
