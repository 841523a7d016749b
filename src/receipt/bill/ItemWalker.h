#pragma once
// One pass over a bill's item rows under a policy record: item classes, name
// marks, merged-order markers, skip modes, the deposit, deduction, coupon and
// tax-free sums and the remarks. It yields line records and sums and draws
// nothing; each bill form's emitter lays the records out.

#include "receipt/PortTickets.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

enum class ItemClass { SetItem, SetPart, AddOn, TaxFree, Other };

// Item type codes per class; a code in no list is "other".
struct ItemClassTable {
    QStringList setItem, setPart, addOn, taxFree;
    ItemClass of(const QString &itemType) const;
};

struct WalkPolicy {
    enum class Skip { PageModes, ZeroAmountParts }; // the page bill's mode table, or the classic "Y" rule
    // kinds and RefKPType, the sum of the remark rows, none, or the kinds alone
    // (the remark rows' amounts when summed; a bare "支出" row never)
    enum class Deduct { ByKind, RemarkRows, None, KindsOnly };
    enum class ZeroQty { Always, InSkipY, Never };  // when a row of quantity 0 is left out
    ItemClassTable classes;
    QStringList deductKinds = {QStringLiteral("IA"), QStringLiteral("NS"), QStringLiteral("SN"), QStringLiteral("SX")};
    bool clearCaptionAfterParen = true; // these captions dropped behind a name ending in ")"
    QStringList parenCaptions = {QStringLiteral("例"), QStringLiteral("小")};
    bool serviceTag = true;             // "[ServType]" unless a take-away table or switched off
    QString shortTblName;               // the bill's short table name (take-away test)
    QString mark = QStringLiteral("*");  // behind menu groups 100 and up and "ND" rows; "" none
    ZeroQty zeroQty = ZeroQty::Always;
    Skip skip = Skip::PageModes;
    QString skipMode;                   // the window's PrintCheckSkip
    Deduct deduct = Deduct::ByKind;
    bool noDeductDetail = false;        // deduction rows summed and not printed
    bool summed = false;                // summed item rows: remarks from the remark rows
    bool depositSum = true;             // "訂金抵扣" goes to the deposit sum
    bool couponSum = true;              // "NI" and "禮券…" rows go to the coupon sum
    bool printRemark = false;           // remarks of rows priced 0 and up
    int remarkCut = 20;                 // remark rows joined, cut to this many characters (0: whole)
    bool marketPrice = true;            // "時價": "(" + price + ")" in place of "-" + caption
    bool skipModeF = true;              // the page modes know "F" (zero amounts left out)
    bool emptyRefKPSummable = true;     // a deduction row of another kind counts when its RefKPType is empty
    bool deductFromRemarkRows = false;  // summed rows: a counted deduction adds its remark rows' amounts
    bool dropSummedDeductRows = false;  // summed rows: deduction rows are summed, not printed
    bool pricedRemarkRows = false;      // summed rows: a priced row's remark from its remark rows
    QString addOnClose = QStringLiteral(") "); // behind an add-on's name
    bool addOnCaret = true;             // "Y": an add-on named "^…" with a price is left out too
    bool couponNIOnly = false;          // only "NI" rows go to the coupon sum
    bool freeLines = false;             // complimentary rows (a price, no amount) marked as such
    bool noFreeValue = false;           // complimentary text without "(value)"
};

// A line record: a printed item, the marker of a further order, or a row
// left out (forms that act on every row, printed or not, still see it).
struct BillLine {
    enum Kind { Item, Marker, Skipped };
    Kind kind = Item;
    QString orderPID;
    double custTotal = 0;   // Marker: the further order's guests
    QString text;           // Item: the first cell (name, marks, remark, caption)
    double qty = 0, amt = 0, price = 0;
    // Complimentary row (policy freeLines): the name, caption, quantity and value.
    bool free = false;
    QString freeText;
};

struct WalkSums {
    double deduct = 0, coupon = 0, deposit = 0, taxFree = 0, itemCount = 0;
};

struct WalkResult {
    QList<BillLine> lines;
    WalkSums sums;
    QString lastOrder; // the order of the last row met
};

// The database look-ups the walk may need; tests give their own.
struct WalkLookups {
    // A set item's menu price (0: none).
    std::function<double(const QString &itemName, double typeNo)> menuPrice;
    // Remark and amount rows of a deduction row.
    std::function<QList<QPair<QString, double>>(const QString &orderPID, const QString &itemName, double price)>
        remarkRows;
    // Guests of a further order whose row carries none.
    std::function<double(const QString &orderPID)> orderGuests;
    // Remark rows of a row priced 0 and up (unset: those of remarkRows).
    std::function<QList<QPair<QString, double>>(const QString &orderPID, const QString &itemName, double price)>
        pricedRemarkRows;
};
// Look-ups on the shared connection for one bill of a form.
enum class LookupForm { Page, Classic, Slip4x8 };
WalkLookups dbWalkLookups(const QString &checkNo, LookupForm form);

// firstOrder: the order the bill's head names (no marker before its rows).
WalkResult walkItems(const QList<DbRow> &rows, const WalkPolicy &p, const WalkLookups &look, const QString &firstOrder);

// The complimentary list of a summed bill.
struct FreePolicy {
    bool remarkCell = false; // the row's remark in place of "招待"
    bool noValue = false;    // no "(value)" behind the name
};
struct FreeLine {
    QString text, qtyText, cell;
};
QList<FreeLine> freeLines(const QList<DbRow> &rows, const FreePolicy &p);

} // namespace qv
