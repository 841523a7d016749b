#pragma once
// The head-office database with invoice rows for the invoice window's tests,
// and a program folder inside the test folder so ../DAT stays in it too.

#include "core/DbFixture.h"
#include "core/basADODB.h"
#include "core/fdQV3.h"
#include "invoice/BillReports.h"
#include "invoice/fmQV0214.h"
#include "platform/Big5.h"
#include "platform/PrintDoc.h"
#include "platform/PrinterCatalog.h"
#include "platform/ProgramInfo.h"
#include "platform/TextMetrics.h"
#include "platform/UserSettings.h"
#include "preview/PreviewWindow.h"
#include "preview/frmVSPBlank.h"

#include <QDir>
#include <QCheckBox>
#include <QFile>

#include <functional>
#include <span>

namespace qvtest {

// One case of a bill-printer report's start check: the inputs, CPrinter
// (nullptr: not set) and the stop, message and icon the check answers.
struct BillFrameCase {
    const qv::inv::BillFrame &frame;
    qv::inv::BillInputs in;
    const char *printer;
    qv::inv::BillStart::Stop stop;
    const char *message;
    int icon;
};

// Runs each case's check with its CPrinter; more() sees each answer too.
inline void expectBillFrameCases(
    std::span<const BillFrameCase> cases,
    const std::function<void(const BillFrameCase &, const qv::inv::BillStart &)> &more = {})
{
    for (const BillFrameCase &c : cases) {
        if (c.printer)
            qv::SaveSetting("QV3", "KP", "CPrinter", c.printer);
        else
            qv::DeleteSetting("QV3", "KP", "CPrinter");
        const qv::inv::BillStart s = c.frame.check(c.in);
        const std::string what = (c.in.opDate + " " + c.in.dateB + "-" + c.in.dateE + " " + c.in.invNoB + "-"
                                  + c.in.invNoE + " [" + (c.printer ? c.printer : "unset") + "]")
                                     .toStdString();
        EXPECT_EQ(int(s.stop), int(c.stop)) << what;
        EXPECT_EQ(s.message, QString::fromUtf8(c.message)) << what;
        EXPECT_EQ(s.icon, c.icon) << what;
        if (more)
            more(c, s);
    }
}

// The printers of the report tests while it lives: an 80 mm bill roll "BILL80"
// and the default "A4 Office".
struct ReportPrinters {
    ReportPrinters()
    {
        qv::PrinterSet set;
        set.names = {QStringLiteral("BILL80"), QStringLiteral("A4 Office")};
        set.defaultName = QStringLiteral("A4 Office");
        set.paper[QStringLiteral("BILL80")] =
            QPageSize(QSizeF(80, 297), QPageSize::Millimeter, QStringLiteral("Roll 80"));
        qv::PrinterCatalog::setOverride(set);
    }
    ~ReportPrinters() { qv::PrinterCatalog::setOverride(std::nullopt); }
};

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
    // The statements run on gcnHQ while run() goes, parameter reads left out when asked.
    static QStringList recorded(const std::function<void()> &run, bool withoutParams = false)
    {
        QStringList sql;
        qv::gADO.gcnHQ.setRecorder([&sql, withoutParams](const QString &s, const QVariantList &) {
            if (!withoutParams || !s.contains(QLatin1String("xxPARAM"), Qt::CaseInsensitive))
                sql << s;
        });
        run();
        qv::gADO.gcnHQ.setRecorder({});
        return sql;
    }
    // Draws on a blank preview's control with the fixed metrics, on that printer.
    static QString drawn(const std::function<void(qv::PrintDoc &)> &draw,
                         const QString &device = QStringLiteral("BILL80"))
    {
        qv::frmVSPBlank w;
        w.vsp().setMetrics(qv::TextMetrics::fixed());
        EXPECT_TRUE(w.vsp().setDevice(device));
        draw(w.vsp());
        return w.vsp().dump();
    }
    // A preview's pages and, when asked, its CSV export as the operator saves it.
    QString previewDump(qv::PreviewWindow *w, bool csv = true)
    {
        if (!w)
            return QStringLiteral("<no preview>");
        QString out = w->vsp().dump();
        if (csv) {
            QFile::remove(dir->file(QStringLiteral("out.CSV")));
            w->SaveCSV(dir->path(), QStringLiteral("out"));
            out += QStringLiteral("--- CSV ---\n") + qv::Big5::decode(dir->readBytes(QStringLiteral("out.CSV")));
        }
        return out;
    }
    // The invoice window with its two list switches set.
    static qv::fmQV0214 &window(bool withCheckNo = false, bool noPageBreak = false)
    {
        qv::fmQV0214 &f = qv::fmQV0214::instance();
        f.chkWithCheckNo->setChecked(withCheckNo);
        f.chkNoPageBreak->setChecked(noPageBreak);
        return f;
    }
    void sellerParams()
    {
        qv::SetParamValue(QStringLiteral("InvHead0"), QStringLiteral(".鼎味餐飲股份有限公司"));
        qv::SetParamValue(QStringLiteral("InvHead1"), QStringLiteral("信義分公司 no:12345678"));
        qv::SetParamValue(QStringLiteral("InvTaxNo"), QStringLiteral("987654321"));
    }
};

} // namespace qvtest
