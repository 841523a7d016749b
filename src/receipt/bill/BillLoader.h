#pragma once
// The bill as every bill form reads it: the bill row, the payment caption (a
// rule per form), the invoice lists with their card tails, the item rows of
// the form's query and the first order. Reading only; nothing is drawn here.

#include "receipt/PortTickets.h"

#include <QList>
#include <QString>

#include <functional>

namespace qv {

// A field as text (Null is "") and as a number (its leading number, 0 for "").
QString billText(const DbRow &row, const char *field);
double billNumber(const DbRow &row, const char *field);

// The bill work variables of the receipt window: each bill fills them before
// it prints, and the page heads read them afterwards.
struct BillWork {
    QString fvCheckNo, fvBillTime, fvTblName, fvServID, fvUserID, fvVIPNo, fvPayCap;
    double fvCustTotal = 0, fvCheckAmt = 0;
};

// The OCHECK row. custNo is the customer account in its printable form
// (printableCard) and remark the bill's remark with each card in it masked
// (MaskCardText): no form ever sees a card number whole.
struct BillRecord {
    QString checkDate, checkNo, billTime, custNo, remark, vipNo, payType, servId, userId;
    double checkAmt = 0, service = 0, orderAmt = 0, tax = 0, discount = 0, deductAmt = 0, custTotal = 0,
           cashAmt = 0;
    double payAmt[4] = {0, 0, 0, 0};
    QString fileDate, custTotalText; // as stored
    static BillRecord fromRow(const DbRow &row);
};

// The customer account as every bill form prints it, in its head and on its
// signature line: each card number in it shows only its last four digits,
// "XXXX-XXXX-XXXX-nnnn", the rest as written (MaskCardText), whether or not the
// bill has a pay type; the company's own account and any account without a card whole.
QString printableCard(const QString &custNo, bool companyAccount);
// The customer-account line of the bill heads: the printable account in brackets.
inline QString cardLine(const BillRecord &b) { return u'[' + b.custNo + u']'; }
// The signature line of a bill on several payments or on the company's account.
inline QString signatureText(const BillRecord &b) { return QStringLiteral(" SIGN:") + cardLine(b) + u' '; }

// How a form words its payment caption.
struct PayCapRule {
    QString unknownCode;    // the pay type has no code row
    bool cashSuffix = true; // "+現金" inside the caption when cash was paid too
    QString cash = QStringLiteral("(現收)");     // no pay type, an amount
    QString settled = QStringLiteral("(結帳)");  // no pay type, nothing to pay
    QString cashMark = QStringLiteral("+現金)"); // behind the description when cash was paid too
};
inline const PayCapRule kPayCapPage {QStringLiteral("(複式)"), true};
inline const PayCapRule kPayCapClassic {QStringLiteral("(收)"), false};
inline const PayCapRule kPayCapEnglish {QStringLiteral("(MPAY)"), true, QStringLiteral("(CASH)"), QString(),
                                       QStringLiteral("+CASH)")};

// The caption; lookup gives the pay type's description (false: no row).
QString payCaption(const PayCapRule &rule, const QString &payType, double checkAmt, double cashAmt,
                   const std::function<bool(QString &dscp)> &lookup);

// The bill's invoices: numbers, card types and card tails, each joined by "/".
struct InvoiceLists {
    QString invNos, cardTypes, cardTails;
    // One invoice row; while the number list is still empty the row starts all three.
    void add(const QString &invNo, const QString &cardType, const QString &remark);
};
// The last four digits of the card in a "C/N:" remark (read as it shows),
// whatever follows it; a remark with no card number gives its last four whole
// characters, one whose card the mask shows without its four "XXXX"; else "".
QString cardTail(const QString &remark);
// The card types behind a credit-card caption when the shop asks for them.
QString captionWithCardTypes(const QString &payCap, const QString &cardTypes, bool useCardType);

enum class ItemQuery { Summed, SummedWithRemark, Plain, PortSummed, ClassicSummed, OpenPlain, EscSummed, EscPlain };
QString itemQuerySql(ItemQuery form, const QString &checkNo);

// What a form reads.
struct BillLoadProfile {
    bool openOnly = false;      // only a bill of a day not closed yet
    bool payCaption = true;     // the payment caption by the rule below
    PayCapRule payCap = kPayCapPage;
    bool invoices = false;      // the invoice lists (settled bills only)
    bool cardTypeCaption = false;
    bool setsVIPNo = true;
    ItemQuery items = ItemQuery::Plain;
    bool firstOrderFromHeads = true; // no item rows: the first order head names the table
};

struct BillData {
    BillRecord bill;
    InvoiceLists inv;
    QList<DbRow> items;
};

// Reads the bill into d and the work variables; false (nothing else read)
// when the bill row does not exist. Throws on a failing statement.
bool loadBill(const BillLoadProfile &p, const QString &checkNo, BillData &d, BillWork &work);

// The order id of the first item row, else of the first order head; a bill
// with neither empties tblName.
void firstOrder(const QList<DbRow> &items, const QString &checkNo, QString &tblName);

// The first order's row: the first item row, else the first order head
// (read only then), else an empty row.
DbRow firstOrderRow(const QList<DbRow> &items, const QString &checkNo);

// The table name before its first "-" (the whole name when it has none or starts with one).
QString shortTableName(const QString &tblName);

} // namespace qv
