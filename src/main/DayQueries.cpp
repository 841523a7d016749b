/*
 * Builds the SQL text for the open-day look-ups and turns their reply grids into fixed-width text.
 * posCashSql feeds posCashBlock. departmentSalesSql and departmentListSql feed departmentBlock,
 * which copies names from the code list into the sales grid before laying it out. itemLinesSql and
 * itemLinesHeader pair up for the item window.
 */
#include "DayQueries.h"

#include "core/Formats.h"
#include "core/basBaseSql.h"
#include "core/basBaseText.h"

#include <cmath>

namespace qv::DayQueries {

namespace {
const QString kNl = QStringLiteral("\r\n");
}

QString posCashSql()
{
    // Open-day cash per POS counts checks with a null OPDate. posCashBlock reads the posid from
    // column 0 and the sum from column 1.
    return QStringLiteral("select posid, sum(checkamt) as CheckAmt") + QStringLiteral(" From OCHECK")
           + QStringLiteral(" Where OPDate Is Null") + QStringLiteral(" group by posid") + QStringLiteral(" order by posid");
}

QString departmentListSql()
{
    return QStringLiteral("SELECT Code, Dscp") + QStringLiteral(" From XXCODE") + QStringLiteral(" WHERE CodeType = 'KPType'")
           + QStringLiteral(" ORDER BY Code");
}

QString departmentSalesSql()
{
    // The columns are code (0), an empty name placeholder (1) that departmentBlock fills, quantity
    // (2) and amount (3). Only billed checks of the open day count. NI lines and negative prices
    // are left out. Lines with a null RefKPType stay in and group under an empty code.
    return QStringLiteral("SELECT i.RefKPType as KPType, '' as KPTypeDscp, Sum(i.Qty) as SumQty, Sum(i.Amt) as SumAmt ")
           + QStringLiteral("  FROM ORDERI i Left Join Ocheck c ") + QStringLiteral("    on i.RefCheckNo = c.CheckNo")
           + QStringLiteral(" Where c.OPDate IS NULL ") + QStringLiteral("   AND c.BillTime <> '' ")
           + QStringLiteral("   AND ( i.RefKPType is NULL or i.RefKPType <> 'NI' )") + QStringLiteral("   AND i.ItemType <> 'NI' ")
           + QStringLiteral("   AND i.Price >= 0 ") + QStringLiteral(" GROUP BY i.RefKPType") + QStringLiteral(" Order BY i.RefKPType");
}

QString itemLinesSql(const QString &opDate, const QString &typeNo, const QString &itemName)
{
    // The type number goes through Val and ToText, so it is written unquoted as a number, while
    // the date and the name go through QuotDate and QuotStr.
    return QStringLiteral("SELECT   RNo, OrderPID, ") + QStringLiteral("   OrderTime, RefCheckNo, TypeNo,")
           + QStringLiteral("   ItemName, ItemType, Price,") + QStringLiteral("   Qty, Amt, PriceType, PriceCap,")
           + QStringLiteral("   RefKPType, KPort, OrderUserID, POSID, DelMark,")
           + QStringLiteral("   KPMark, KSMark, ServType, Remark, FileDate, UpdDate") + QStringLiteral(" FROM ORDERI ")
           + QStringLiteral(" Where OrderDate = ") + QuotDate(opDate) + QStringLiteral("   AND TypeNo = ") + ToText(Val(typeNo))
           + QStringLiteral("   AND ItemName = ") + QuotStr(itemName) + QStringLiteral(" ORDER BY FileDate ");
}

QString itemLinesHeader()
{
    // There are 23 headings, separated by |, in the order of the 23 selected columns. The seventh,
    // for ItemType, is blank.
    return QStringLiteral("序號|桌次號|時間|帳單號|類別|項目名稱||價格|數量|金額|價別|-|送廚別|KPort|點單人|POSID|刪改記號|送廚記號|出菜條號|外賣|"
                          "備註說明|建檔日期|修改日期");
}

QString posCashBlock(const FlexGrid &rows)
{
    QString out = kNl + QString(22, u'-');
    out += kNl + QStringLiteral("  工作站  ") + QStringLiteral("    金  額  ");
    out += kNl + QStringLiteral("==========") + QStringLiteral(" ===========");
    for (int r = 0; r < rows.rows(); ++r)
        out += kNl + QStringLiteral("  ") + PadRightB(rows.textMatrix(r, 0), 8) + PadLeftB(rows.textMatrix(r, 1), 12);
    return out;
}

QString departmentShare(double amount, double total, const QString &custVariant)
{
    if (total <= 0)
        return QStringLiteral("%");
    // A1 rounds half up to one decimal: 1234 of 5000 gives 246.8 + 0.5 = 247.3, floor 247, /10 =
    // 24.7. Other variants truncate to a whole percent with pattern 00: floor(24.68) = 24.
    if (custVariant == QLatin1String("A1"))
        return ToText(std::floor(amount * 1000 / total + 0.5) / 10) + QStringLiteral("%");
    return Format(std::floor(amount * 100 / total), QStringLiteral("00")) + QStringLiteral("%");
}

QString departmentBlock(const FlexGrid &codes, FlexGrid &sales, const QString &custVariant)
{
    double total = 0;
    for (int r = 0; r < sales.rows(); ++r) {
        const int found = codes.findRow(sales.textMatrix(r, 0), 0, 0, false, true);
        if (found >= 0)
            sales.setTextMatrix(r, 1, codes.textMatrix(found, 1));
        // The total includes rows with an empty code, which the layout loop skips, so the shown
        // shares can add up to less than 100.
        total += sales.valueMatrix(r, 3);
    }
    QString out = kNl + QString(54, u'-');
    out += kNl + QStringLiteral("  部門別    ") + QStringLiteral("    金額  ") + QStringLiteral("    比率  ");
    out += kNl + QStringLiteral("==========  ") + QStringLiteral("  ========") + QStringLiteral("  ========");
    for (int r = 0; r < sales.rows(); ++r) {
        const QString code = sales.textMatrix(r, 0);
        if (code.isEmpty())
            continue;
        const QString dscp = sales.textMatrix(r, 1);
        // A code not found in the list keeps an empty column 1 and is labelled with 部門 appended,
        // so 03 becomes 03部門.
        const QString label = dscp.isEmpty() ? code + QStringLiteral("部門") : dscp + QStringLiteral("-") + code;
        const double amount = sales.valueMatrix(r, 3);
        out += kNl + PadRightB(label, 12) + PadLeftB(ToText(amount), 10) + PadLeftB(departmentShare(amount, total, custVariant), 10);
    }
    return out;
}

} // namespace qv::DayQueries
