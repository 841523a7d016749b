/*
 * Loads one bill, its invoices and its item rows into BillData, and copies the fields that later
 * print steps read into BillWork. loadBill drives the work under a BillLoadProfile: it reads the
 * bill row through BillRecord::fromRow and builds the payment caption through payCaption with a
 * code lookup. It gathers the invoices through InvoiceLists::add, picks the item query through
 * itemQuerySql, and sets the first order's table name. Fields are read by their lower-cased names,
 * and numbers through Val.
 */
#include "BillLoader.h"

#include "BillSql.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBaseText.h"
#include "platform/Big5.h"

#include <QTextBoundaryFinder>

namespace qv {

// Field names are lower-cased before lookup, so every column is read by its lower-case key.
QString billText(const DbRow &row, const char *field) { return row.value(QString::fromLatin1(field).toLower()); }

double billNumber(const DbRow &row, const char *field) { return Val(billText(row, field)); }

QString printableCard(const QString &custNo, bool companyAccount)
{
    // Typed at the till: a card there is a card whatever the bill was paid with.
    return companyAccount ? custNo : MaskCardText(custNo);
}

BillRecord BillRecord::fromRow(const DbRow &r)
{
    BillRecord b;
    b.checkDate = billText(r, "CheckDate");
    b.checkNo = billText(r, "CheckNo");
    b.checkAmt = billNumber(r, "CheckAmt");
    b.billTime = billText(r, "BillTime");
    b.payType = billText(r, "PayType");
    // The card number is masked here; loadBill re-reads it unmasked for the company's own account.
    b.custNo = printableCard(billText(r, "CustNO"), false);
    b.service = billNumber(r, "Service");
    b.orderAmt = billNumber(r, "OrderAmt");
    b.tax = billNumber(r, "Tax");
    b.discount = billNumber(r, "Discount");
    b.deductAmt = billNumber(r, "DeductAmt");
    b.custTotal = billNumber(r, "CustTotal");
    b.servId = billText(r, "ServID");
    b.userId = billText(r, "UserID");
    // Typed at the till, so it may hold a card: every form prints it from here.
    b.remark = MaskCardText(billText(r, "Remark"));
    b.vipNo = billText(r, "VIPNo");
    b.cashAmt = billNumber(r, "CashAmt");
    b.payAmt[0] = billNumber(r, "PayAmt1");
    b.payAmt[1] = billNumber(r, "PayAmt2");
    b.payAmt[2] = billNumber(r, "PayAmt3");
    b.payAmt[3] = billNumber(r, "PayAmt4");
    b.fileDate = billText(r, "FileDate");
    // The customer total is also kept as its stored text, beside the number.
    b.custTotalText = billText(r, "CustTotal");
    return b;
}

QString payCaption(const PayCapRule &rule, const QString &payType, double checkAmt, double cashAmt,
                   const std::function<bool(QString &dscp)> &lookup)
{
    // No pay type: the cash caption when the check amount is positive, otherwise the settled
    // caption.
    if (payType.isEmpty())
        return checkAmt > 0 ? rule.cash : rule.settled;
    QString dscp;
    // An unknown code gives rule.unknownCode. A known one gives "(" + description + ")", or, with
    // cashSuffix and cash paid, the cash mark in place of ")".
    if (!lookup(dscp))
        return rule.unknownCode;
    if (rule.cashSuffix && cashAmt > 0)
        return u'(' + dscp + rule.cashMark;
    return u'(' + dscp + u')';
}

QString cardTail(const QString &typed)
{
    // Read as it shows, as the invoice lists read it. The card's own last four,
    // whatever follows it; a remark with no card gives its last four whole
    // characters, a card whose four the mask hides none either.
    const QString remark = Big5::withoutInvisible(typed);
    // Only a remark that starts "C/N:" once invisible characters are removed has a tail; any other
    // remark gives an empty one.
    if (remark.left(4) != QLatin1String("C/N:"))
        return {};
    const QString number = remark.mid(4);
    // The mask reads the remark as typed ("C/N:" holds no figure of a card).
    if (const QString four = CardLastFour(typed); !four.isEmpty())
        return four;
    // Masking changed the text but gave no last four, so the card's figures are hidden: the tail
    // is "XXXX".
    if (MaskCardText(typed) != remark)
        return QStringLiteral("XXXX");
    // Otherwise the tail is the last four grapheme clusters after "C/N:", or fewer when the number
    // is shorter, so a character is never split.
    QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, number);
    chars.toEnd();
    for (int k = 0; k < 4 && chars.position() > 0; ++k)
        chars.toPreviousBoundary();
    return number.mid(chars.position());
}

void InvoiceLists::add(const QString &invNo, const QString &cardType, const QString &remark)
{
    const QString tail = cardTail(remark);
    // The first invoice sets all three lists and each later one appends with "/". Positions then
    // match across the lists, even when a tail is empty.
    if (invNos.isEmpty()) {
        invNos = invNo;
        cardTypes = cardType;
        cardTails = tail;
        return;
    }
    invNos += u'/' + invNo;
    cardTypes += u'/' + cardType;
    cardTails += u'/' + tail;
}

QString captionWithCardTypes(const QString &payCap, const QString &cardTypes, bool useCardType)
{
    // Card types are appended only when the caption starts "(信用卡" and the profile asks for them.
    return payCap.left(4) == QStringLiteral("(信用卡") && useCardType ? payCap + cardTypes : payCap;
}

QString itemQuerySql(ItemQuery form, const QString &checkNo)
{
    switch (form) {
    case ItemQuery::Summed:
        return billsql::itemsSummed(checkNo, false);
    case ItemQuery::SummedWithRemark:
        return billsql::itemsSummed(checkNo, true);
    case ItemQuery::PortSummed:
        return billsql::itemsPortSummed(checkNo);
    case ItemQuery::ClassicSummed:
        return billsql::itemsClassicSummed(checkNo);
    case ItemQuery::EscPlain:
        return billsql::itemsEscPlain(checkNo);
    case ItemQuery::EscSummed:
        return billsql::itemsEscSummed(checkNo);
    case ItemQuery::OpenPlain:
        return billsql::itemsPlain(checkNo, true);
    case ItemQuery::Plain:
        break;
    }
    // ItemQuery::Plain, and any value the switch does not return for, uses the plain item query.
    return billsql::itemsPlain(checkNo);
}

bool loadBill(const BillLoadProfile &p, const QString &checkNo, BillData &d, BillWork &work)
{
    // With no bill row it returns false, and d and work are left untouched.
    const QList<DbRow> rows = readRows(billsql::billRow(checkNo, p.openOnly));
    if (rows.isEmpty())
        return false;
    d.bill = BillRecord::fromRow(rows.first());
    BillRecord &b = d.bill;
    work.fvCheckNo = b.checkNo;
    work.fvBillTime = b.billTime;
    work.fvCustTotal = b.custTotal;
    work.fvServID = b.servId;
    work.fvUserID = b.userId;
    if (p.setsVIPNo)
        work.fvVIPNo = b.vipNo;
    work.fvCheckAmt = b.checkAmt;
    if (p.payCaption) {
        QString payName;
        // The lookup records the found description so the company-account check below can see it.
        work.fvPayCap = payCaption(p.payCap, b.payType, b.checkAmt, b.cashAmt, [&](QString &dscp) {
            const bool found = getCodeDscp(QStringLiteral("PayType"), b.payType, dscp);
            if (found)
                payName = dscp;
            return found;
        });
        // The company's own account signs whole; only a card number is masked.
        if (payName == QStringLiteral("公司招待"))
            b.custNo = printableCard(billText(rows.first(), "CustNO"), true);
    }
    if (p.invoices && !b.billTime.isEmpty()) {
        for (const DbRow &r : readRows(billsql::invoices(checkNo)))
            d.inv.add(billText(r, "InvNo"), billText(r, "CardType"), billText(r, "Remark"));
    }
    // Runs even when the profile builds no payment caption, on whatever fvPayCap already holds.
    work.fvPayCap = captionWithCardTypes(work.fvPayCap, d.inv.cardTypes, p.cardTypeCaption);
    d.items = readRows(itemQuerySql(p.items, checkNo));
    // firstOrderFromHeads falls back to the order heads when there are no items. Otherwise a bill
    // with no items leaves fvTblName unchanged.
    if (p.firstOrderFromHeads)
        firstOrder(d.items, checkNo, work.fvTblName);
    else if (!d.items.isEmpty())
        work.fvTblName = billText(d.items.first(), "OrderPID");
    return true;
}

void firstOrder(const QList<DbRow> &items, const QString &checkNo, QString &tblName)
{
    if (!items.isEmpty()) {
        tblName = billText(items.first(), "OrderPID");
        return;
    }
    // A bill with neither rows nor heads names no table, rather than the previous bill's.
    const QList<DbRow> heads = readRows(billsql::orderHeads(checkNo));
    tblName = heads.isEmpty() ? QString() : billText(heads.first(), "OrderPID");
}

DbRow firstOrderRow(const QList<DbRow> &items, const QString &checkNo)
{
    if (!items.isEmpty())
        return items.first();
    // Unlike firstOrder, this uses the ESC order-head query and returns the whole row, or an empty
    // row when there is none.
    const QList<DbRow> heads = readRows(billsql::orderHeadsEsc(checkNo));
    return heads.isEmpty() ? DbRow() : heads.first();
}

QString shortTableName(const QString &tblName)
{
    const qsizetype at = tblName.indexOf(u'-');
    // Returns the text before the first dash. A name with no dash, or one starting with a dash,
    // comes back whole: "A12-3" gives "A12".
    return at > 0 ? tblName.left(at) : tblName;
}

} // namespace qv
