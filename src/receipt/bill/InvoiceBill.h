#pragma once
// The invoice bills of the page printer: one layout, three variants. The
// variant record holds everything in which the invoice bill, its mode-"S"
// form and the bar-code form differ; the loader, the item walker and the
// totals rows of the bill core do the reading and the rules.

#include "BillLoader.h"
#include "BillPage.h"
#include "ItemWalker.h"

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

namespace qv {

class PrintDoc;
struct TM88Settings;

struct InvoiceBillVariant {
    QString name;              // the window's method; errors are logged as "frmTM88II_" + name
    bool preview = true;       // honours the preview argument
    bool keepsCheckAmt = true; // the bill amount goes to the window's fvCheckAmt

    // head
    int lineSpacing = 110, extraSpacing = 50; // 0: left as they are
    double headFont = 12;                     // the head's base size
    bool headFontFirst = false;               // base size from the start, not after the name line
    QRect squareLogo {QPoint(100, 100), QPoint(1050, 1050)};
    bool squareIndent = true; // indent the text beside a square logo (else move it 300 lower)
    QRect wideLogo;           // empty: no wide logo
    bool startAtTop = false;  // first line at the top origin (+ 100 + the wide logo's drop)
    int startDx = 0;          // ... and this far from the left offset
    bool nameLine = true;     // shop name / table line
    enum class InvHead { Always, BySetting, None } invHead = InvHead::Always;
    int billNoDrop = 150;
    enum class NumberBlock { Invoice, Short } numberBlock = NumberBlock::Invoice;
    double numberSize = 17;
    bool numberSpecialCases = true; // the "ZEB" block and HideTimeMark
    bool trimCheckNo = true;        // the number from its 7th character, time mark on request
    enum class Member { VipAlways, GuestsAndMember, VipWhenNamed } member = Member::VipAlways;
    bool memberPoints = false;
    bool wideLine7J40 = true;
    bool koruHeading = false;
    double itemHeaderFont = 12; // the size the head leaves

    // items
    QString headerFormat = QStringLiteral("<2150|^650|>880");
    double itemFont = 13;
    bool wideItems7J40 = true;
    bool mergedRows = false;
    bool ruleB = false;          // the mode-"S" item rules: star split, menu price, caret items, counted kinds
    bool hideDeductRows = false; // chkNoDeductDetail
    QString countUnit = QStringLiteral("個>");
    bool countAlways = false;
    bool freeItems = true;
    bool freeNoValueStore = true; // no value shown for the store 青楓坊

    // totals
    double totalsFont = 14;
    QString totalsFormat; // empty: by customer variant
    bool salesTotal = true, dueBorder = true, barcode = false;
    bool cashPositive = true; // only cash above 0 opens and joins the breakdown
    int signDrop = 250;
    bool signFont10 = true;

    // tail
    bool remarksAtPrintTime = true; // slip remarks read when the bill prints (else the window's)
    bool remarkFont11 = true;
    PageTailOptions tail {.seatTime = true,
                          .hideCardOption = true,
                          .tableOnNoTxn = false,
                          .remarkItems = false,
                          .memberBlock = false,
                          .pointsAsNumber = false,
                          .vouchers = false};
};

const InvoiceBillVariant &invoiceBillINV();
const InvoiceBillVariant &invoiceBillINV_S();
const InvoiceBillVariant &invoiceBillNF();

// The load profile of the invoice bills: always the summed form without remarks.
BillLoadProfile invoiceBillProfile(const TM88Settings &s);

// Draws the bill of a variant from the head to the card lines on a started document.
void drawInvoiceBill(PrintDoc &vsp, const InvoiceBillVariant &v, PageBillRun &r);

// The walk policy of a variant under the window's settings and the shop options.
WalkPolicy invoiceBillPolicy(const InvoiceBillVariant &v, const TM88Settings &s, const QString &shortTbl);

// The bill number as the head prints it.
QString invoiceCheckNoText(const QString &checkNo, bool trim, bool timeMark, bool noCheckNo, const QString &billTime,
                           const QDateTime &now);

// The bar-code data of an amount due: three digits at least; none from 1000 on.
std::optional<QString> amountBarcodeData(double amount);

} // namespace qv
