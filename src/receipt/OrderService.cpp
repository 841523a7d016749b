/*
 * Sums an order's ORDERI item amounts in hundredths, sets apart the part exempt from the service
 * charge, then picks the charge multiplier from the settings, the table's TBLINFO type and a "+S"
 * table-name suffix. serviceCharge rounds in integers with a floor division, so a half rounds up
 * for negative bases as well.
 */
#include "OrderService.h"

#include "TM88Settings.h"
#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBase.h"

#include <cmath>

namespace qv {

namespace {
const QStringList &freeTypes()
{
    static const QStringList t = {"NI", "NS", "SN", "SX", "AN", "TN", "IA"};
    return t;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division truncates, so -7 / 2 gives -3; the step down makes it the floor, -4.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

qint64 toHundredths(double amount) { return qint64(std::llround(amount * 100.0)); }

qint64 serviceCharge(double ratePercent, qint64 baseHundredths, int multiplier)
{
    // rate in hundredths of a per cent x base in hundredths: 10^6 per unit.
    const qint64 rate = qint64(std::llround(ratePercent * 100.0));
    // Adding 500,000 before the floor division rounds half up. Example: 10% of 125.00: rate 1000,
    // base 12500, product 12,500,000 + 500,000 = 13,000,000, giving 13 whole units.
    return floorDiv(rate * baseHundredths * multiplier + 500000, 1000000);
}

bool CalcOrderService(const TM88Settings &s, const QVariant &pvOPDate, const QVariant &pvOrderPID,
                      const QVariant &pvAreaNo, const QVariant &pvTblNo, const QVariant &pvTblName,
                      OrderServiceResult &out)
{
    try {
        QString sql = QStringLiteral("SELECT * FROM ORDERI");
        if (pvOPDate.toString().isEmpty())
            sql += QStringLiteral("  Where OPDate Is Null");
        else
            sql += QStringLiteral("  Where OrderDate = ") + QuotDate(pvOPDate);
        sql += QStringLiteral("   AND ORDERPID = ") + QuotStr(pvOrderPID) + QStringLiteral(" ORDER BY RNo ");
        qint64 total = 0, exempt = 0;
        const bool takeOutNS = s.fvTakeOutNS == QLatin1String("Y");
        // Area 90 and above, or table 0, counts as a takeaway table.
        const bool takeAwayTable = Val(pvAreaNo) >= 90 || Val(pvTblNo) == 0;
        Recordset rs = gADO.gcnHQ.query(sql);
        for (; !rs.eof(); rs.moveNext()) {
            const QString type = rs.text(QStringLiteral("ItemType"));
            const qint64 amount = toHundredths(Val(rs.text(QStringLiteral("Amt"))));
            QString servType = rs.text(QStringLiteral("ServType"));
            // A remark beginning with "外帶" overrides the item's ServType.
            if (rs.text(QStringLiteral("Remark")).left(2) == QStringLiteral("外帶"))
                servType = QStringLiteral("外帶");
            total += amount;
            // Free item types are always exempt; other items except "NM" are exempt only when the
            // takeout setting is "Y" and the table or the item is takeaway.
            if (freeTypes().contains(type))
                exempt += amount;
            else if (type != QLatin1String("NM") && takeOutNS
                     && (takeAwayTable || servType == QStringLiteral("外帶")))
                exempt += amount;
        }
        rs.close();
        const double rate = Val(s.fvServicerate);
        const QString tblName = pvTblName.toString();
        const bool plusS = tblName.right(2) == QLatin1String("+S");
        const auto C = [&](int m) { return serviceCharge(rate, total - exempt, m); };
        qint64 service = 0;
        if (s.fvCalcService == QLatin1String("Y")) {
            const QString tsql = QStringLiteral("Select * From TBLINFO") + QStringLiteral(" WHERE TblName = ")
                                 + QuotStr(pvTblName) + QStringLiteral("   AND AreaNo = ") + ToText(Val(pvAreaNo));
            Recordset t = gADO.gcnHQ.query(tsql);
            // No matching table gives an empty type, which falls to the "+S" choice between double
            // and single charge.
            const QString tblType = t.eof() ? QString() : t.text(QStringLiteral("TblType"));
            t.close();
            if (tblType == QLatin1String("DS"))
                service = C(2);
            else if (tblType == QLatin1String("NS"))
                service = 0;
            else
                service = plusS ? C(2) : C(1);
        } else {
            // With the charge setting off, only a "+S" table bears a charge, at single rate.
            service = plusS ? C(1) : 0;
        }
        // service is in whole units (see serviceCharge), while orderAmt is turned back from
        // hundredths.
        out.service = double(service);
        out.orderAmt = double(total) / 100.0;
        out.deductAmt = 0;
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmTM88II_CalcOrderService"), e);
        return false;
    }
}

} // namespace qv
