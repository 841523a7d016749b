/*
 * Holds the shop options read from xxPARAM and two lookups run on gADO.gcnHQ. LoadShopOptions
 * walks ShopOptions::keys() and the parallel pointer table in member() by the same index. It fills
 * a local ShopOptions and copies it into the global gShop only once every key has been read.
 * getMainPayType collects the captions of pay types 1 to 4 from xxCODE. GetTxnLog_VCard reads the
 * newest vcardlog row of a card and bill dated gBase.gsToday and derives the balance before and
 * after that transaction.
 */
#include "fdQV3.h"

#include "basADODB.h"
#include "basBase.h"
#include "basBaseText.h"
#include "basBaseSql.h"
#include "Formats.h"

namespace qv {

ShopOptions gShop;

namespace {

// Maps an index of ShopOptions::keys() to the member it fills. The 27 entries must stay in the
// order of the 27 keys, and i must be below 27. A new option goes at the same position in both
// lists.
QString *member(ShopOptions &o, int i)
{
    QString *m[] = {&o.gsStoreName, &o.gsPOSID, &o.gsTailText, &o.gsBillNote, &o.gvCustVariant, &o.gvVCardType,
                    &o.gvPointRate, &o.gvMemberAmtAdd, &o.gvSumOrderItems, &o.gvCardTypeSum, &o.gvBillNoteOff,
                    &o.gvPrintServID, &o.gvPrintTimeMark, &o.gvOrderTicketFlag, &o.gvKPPrintPrice, &o.gvKPNoCode,
                    &o.gvAmtRoundMode, &o.gvTaxFreeSum, &o.gvInvEOption, &o.gvInvEPage,
                    &o.gvTicketTblMode, &o.gvHideOrderAmt, &o.gvSeqNoMode,
                    &o.gvUseCardType, &o.gvDeductCap, &o.gsVCardSystem,
                    &o.gvHideVCardLog};
    return m[i];
}

} // namespace

QStringList ShopOptions::keys()
{
    return {QStringLiteral("StoreName"),     QStringLiteral("POSID"),        QStringLiteral("TailText"),
            QStringLiteral("BillNote"),      QStringLiteral("CustVariant"),  QStringLiteral("VCardType"),
            QStringLiteral("PointRate"),     QStringLiteral("MemberAmtAdd"), QStringLiteral("SumOrderItems"),
            QStringLiteral("CardTypeSum"),   QStringLiteral("BillNoteOff"),  QStringLiteral("PrintServID"),
            QStringLiteral("PrintTimeMark"), QStringLiteral("OrderTicketFlag"), QStringLiteral("KPPrintPrice"),
            QStringLiteral("KPNoCode"),      QStringLiteral("AmtRoundMode"), QStringLiteral("TaxFreeSum"),
            QStringLiteral("InvEOption"),    QStringLiteral("InvEPage"),
            QStringLiteral("TicketTblMode"), QStringLiteral("HideOrderAmt"), QStringLiteral("SeqNoMode"),
            QStringLiteral("UseCardType"),   QStringLiteral("DeductCap"),    QStringLiteral("VCardSystem"),
            QStringLiteral("HideVCardLog")};
}

void resetShopOptions() { gShop = ShopOptions(); }

bool LoadShopOptions()
{
    ShopOptions o;
    const QStringList keys = ShopOptions::keys();
    for (int i = 0; i < keys.size(); ++i) {
        // v starts empty for each key, so whatever readParam leaves in it, empty included, is what
        // the option gets.
        QString v;
        // Options that cannot be read are not options unset: those held stay.
        if (readParam(keys[i], v) == ParamRead::Failed)
            return false;
        *member(o, i) = v;
    }
    // Assigned whole at the end, so a read failing part-way leaves gShop as it was instead of half
    // replaced.
    gShop = o;
    return true;
}

void getMainPayType(QString &pvPay1Cap, QString &pvPay2Cap, QString &pvPay3Cap, QString *pvPay4Cap)
{
    QString cap[4];
    QString sql = QStringLiteral("SELECT Code, Dscp") + QStringLiteral(" From XXCODE");
    // On PG_SQL the type is upper-cased and compared with 'PAYTYPE', so any letter case matches.
    // Other databases compare with 'PayType' as written.
    if (gADO.gsDBType == QLatin1String("PG_SQL"))
        sql += QStringLiteral(" WHERE upper(CodeType) = 'PAYTYPE' ");
    else
        sql += QStringLiteral(" WHERE CodeType = 'PayType' ");
    sql += QStringLiteral("   AND Code in ('1', '2', '3', '4')") + QStringLiteral(" ORDER BY Code");
    Recordset rs = gADO.gcnHQ.query(sql);
    while (!rs.eof()) {
        const QString code = rs.text(QStringLiteral("Code"));
        // The code is checked again before indexing, so only "1" to "4" reach cap; for example "3"
        // fills cap[2]. A code with two rows keeps the later one.
        if (code == QLatin1String("1") || code == QLatin1String("2") || code == QLatin1String("3") || code == QLatin1String("4"))
            cap[code.toInt() - 1] = rs.text(QStringLiteral("Dscp"));
        rs.moveNext();
    }
    pvPay1Cap = cap[0];
    pvPay2Cap = cap[1];
    pvPay3Cap = cap[2];
    // The fourth caption is optional; a null pointer skips it.
    if (pvPay4Cap)
        *pvPay4Cap = cap[3];
}

bool GetTxnLog_VCard(const QString &pvCardNo, const QString &pvCheckNo, QString &pvTxnType, double &pvPreBalance,
                     double &pvBalance, QString &pvRemark, QString &pvRemarkItem)
{
    // Outputs are reset first, so a false result gives an empty type and zero balances, while
    // pvRemark and pvRemarkItem keep what the caller had.
    pvTxnType.clear();
    pvPreBalance = 0;
    pvBalance = 0;
    const QString sql = QStringLiteral("Select * from vcardlog ") + QStringLiteral(" Where CardNo = ") + QuotStr(pvCardNo)
                      + QStringLiteral("   and refcheckno = ") + QuotStr(pvCheckNo) + QStringLiteral("   and txndate = ")
                      + QuotDate(gBase.gsToday) + QStringLiteral(" Order by filedate desc ");
    // Ordered by filedate descending, so the first row is the latest transaction and is the only
    // one read.
    Recordset rs = gADO.gcnHQ.query(sql);
    if (rs.eof())
        return false;
    const QString type = rs.text(QStringLiteral("TxnType"));
    const QString remark = rs.text(QStringLiteral("Remark"));
    const double txnAmt = Val(rs.text(QStringLiteral("TxnAmt")));
    const double txnPoint = Val(rs.text(QStringLiteral("TxnPoint")));
    rs.close();
    // The balance source comes from the unmasked remark: its first comma-separated item.
    const QString first = remark.split(',').value(0);
    pvTxnType = type;
    // The bills print both: what the till typed there may hold a card. It is
    // masked whole before the item is cut out, so a card typed with commas is
    // still one card.
    pvRemark = MaskCardText(remark);
    // value(1) gives an empty item when the masked remark has no comma.
    pvRemarkItem = pvRemark.split(',').value(1);
    static const QStringList amountTypes = {QStringLiteral("抵扣"), QStringLiteral("加值"), QStringLiteral("抵扣沖正"),
                                            QStringLiteral("加值沖正")};
    static const QStringList pointTypes = {QStringLiteral("加點"), QStringLiteral("扣點"), QStringLiteral("加點沖正"),
                                           QStringLiteral("扣點沖正")};
    // The balance is read from the first item's fifth character on. For example, with an amount
    // type, a balance of 250 and TxnAmt 100 give pvBalance 250 and pvPreBalance 150. A type in
    // neither list keeps both at 0 but still returns true.
    const double balance = Val(first.mid(4));
    if (amountTypes.contains(type)) {
        pvBalance = balance;
        pvPreBalance = balance - txnAmt;
    } else if (pointTypes.contains(type)) {
        pvBalance = balance;
        pvPreBalance = balance - txnPoint;
    }
    return true;
}

} // namespace qv
