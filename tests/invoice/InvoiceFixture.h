#pragma once
// The head-office database with invoice rows for the invoice window's tests,
// and a program folder inside the test folder so ../DAT stays in it too.

#include "core/DbFixture.h"
#include "core/basADODB.h"
#include "core/fdQV3.h"
#include "invoice/fmQV0214.h"
#include "platform/ProgramInfo.h"
#include "platform/UserSettings.h"

#include <QDir>

namespace qvtest {

struct Inv {
    QString invNo;
    QString invDate = QStringLiteral("2026/11/05");
    QVariant opDate = QStringLiteral("2026/11/05"); // null: no business date
    QString posId = QStringLiteral("WS01");
    QString checkNo;
    QString bno;
    double amt = 100;
    QString remark;
    QString delMark;
    QString user = QStringLiteral("U0001xyz");
    QString fileDate = QStringLiteral("2026/11/05 12:30:45");
};

class InvoiceTest : public HQTest {
protected:
    void SetUp() override
    {
        HQTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir(dir->path()).mkpath(QStringLiteral("prog"));
        qv::ProgramInfo::setOverride(dir->file(QStringLiteral("prog")), QStringLiteral("QV71SQ"));
        qv::UserSettings::setFilePath(dir->file(QStringLiteral("settings.ini")));
        qv::resetShopOptions();
        qv::gShop.gsStoreName = QStringLiteral("信義店");
    }
    void TearDown() override
    {
        qv::fmQV0214::dropInstance();
        qv::gADO.gcnHQ.setRecorder({});
        qv::UserSettings::setFilePath({});
        qv::resetShopOptions();
        HQTest::TearDown();
    }
    static QString lit(const QVariant &v)
    {
        if (v.isNull() || !v.isValid())
            return QStringLiteral("NULL");
        return u'\'' + v.toString() + u'\'';
    }
    void addInvoice(const Inv &i)
    {
        qv::gADO.gcnHQ.execute(
            QStringLiteral("INSERT INTO INVOICE (OPDate, InvDate, InvNo, BNo, CheckNo, InvAmt, Remark, UserID, POSID,"
                           " DelMark, FileDate, StoreID) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, 'S01')")
                .arg(lit(i.opDate), lit(i.invDate), lit(i.invNo), lit(i.bno), lit(i.checkNo), QString::number(i.amt),
                     lit(i.remark), lit(i.user), lit(i.posId))
                .arg(lit(i.delMark), lit(i.fileDate)));
    }
    void addItem(const QString &opDate, const QString &checkNo, const QString &type, double amt)
    {
        qv::gADO.gcnHQ.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (%1, %2, %3, %4)")
                                   .arg(lit(opDate), lit(checkNo), lit(type), QString::number(amt)));
    }
    void addSplitCheck(const QString &opDate, const QString &checkNo, double payAmt1, double checkAmt)
    {
        qv::gADO.gcnHQ.execute(
            QStringLiteral("INSERT INTO OCHECK (OPDate, CheckNo, PayType, PayAmt1, CheckAmt) VALUES (%1, %2, 'X', %3, %4)")
                .arg(lit(opDate), lit(checkNo), QString::number(payAmt1), QString::number(checkAmt)));
    }
    void sellerParams()
    {
        qv::SetParamValue(QStringLiteral("InvHead0"), QStringLiteral(".鼎味餐飲股份有限公司"));
        qv::SetParamValue(QStringLiteral("InvHead1"), QStringLiteral("信義分公司 no:12345678"));
        qv::SetParamValue(QStringLiteral("InvTaxNo"), QStringLiteral("987654321"));
    }
};

} // namespace qvtest
