// The demo month that run.sh and the demo programs generate (db/gen_demo.py
// --end) holds together the way the reports read it, whatever day and time it is
// made for: every check adds up to its items and its invoices, each day's close
// to its checks, the open day is open in every area of the seat map, the
// live-status statements find it, and the stock pages, the card log and the
// invoices tell the story the checks tell.

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBaseSql.h"
#include "core/Globals.h"
#include "invoice/InvDetailReport.h"
#include "invoice/InvStatements.h"
#include "invoice/SalesDeclaration.h"
#include "invoice/InvPeriodStatements.h"
#include "invoice/InvStationStatements.h"
#include "invoice/InvoiceKit.h"
#include "main/DayQueries.h"
#include "main/PageLoaderSql.h"
#include "main/ProdOnLine.h"
#include "main/StockAcrossStores.h"
#include "platform/Database.h"
#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "platform/Prompt.h"
#include "support/QStringPrinter.h"
#include "support/TestFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qv;

namespace {

// The days and moments a demo month is made for: mid-month at any hour, a day
// before the first tables are seated, late at night, and just after midnight on
// the first of a month, on a later day and on a Monday (the day of the weekly
// count), half a minute into the day.
struct MadeOn {
    const char *end, *at, *name;
};
const MadeOn kMadeOn[] = {
    {"2026/12/12", "15:20:00", "Dec12Afternoon"}, {"2026/12/15", "12:00:00", "Dec15Noon"},
    {"2026/12/16", "21:40:00", "Dec16Night"},     {"2026/12/17", "09:30:00", "Dec17Morning"},
    {"2027/01/01", "00:05:00", "Jan01JustAfterMidnight"}, {"2027/01/05", "00:20:00", "Jan05JustAfterMidnight"},
    {"2026/12/14", "00:00:30", "Dec14MondayJustAfterMidnight"},
};
const char *const kStores[] = {"S01", "S02", "S03"};
// One store's month made for one moment.
struct StoreMonth {
    MadeOn made;
    const char *store;
};
void PrintTo(const StoreMonth &c, std::ostream *os) { *os << c.store << " made " << c.made.end << ' ' << c.made.at; }
std::vector<StoreMonth> storeMonths()
{
    std::vector<StoreMonth> out;
    for (const MadeOn &m : kMadeOn)
        for (const char *store : kStores)
            out.push_back({m, store});
    return out;
}

QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The month made for one moment, with each store's database built from it. Each
// test case runs in a process of its own, so the months are kept in the build
// folder, one for each version of the generator and the schema: the suite makes
// each month once.
QString demoMonthFolder(const MadeOn &m, QString &error)
{
    const QStringList inputs = {QStringLiteral("/db/gen_demo.py"), QStringLiteral("/db/schema_sqlite.sql"),
                                QStringLiteral("/db/seed_base.sql")};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &f : inputs)
        hash.addData(fileText(QStringLiteral(QV_SOURCE_DIR) + f).toUtf8());
    const QString version = QString::fromLatin1(hash.result().toHex().left(12));
    const QDir months(QStringLiteral(QV_BINARY_DIR "/demo-months"));
    const QString folder = months.filePath(version + u'/' + QString::fromLatin1(m.name));
    if (QFileInfo::exists(folder))
        return folder;
    QDir().mkpath(months.filePath(version));
    // Months of an earlier generator go.
    for (const QString &old : months.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (old != version)
            QDir(months.filePath(old)).removeRecursively();
    QTemporaryDir work(months.filePath(version + QStringLiteral("/making-XXXXXX")));
    QProcess gen;
    gen.start(QStringLiteral("python3"), {QStringLiteral(QV_SOURCE_DIR "/db/gen_demo.py"), QStringLiteral("--end"),
                                          QString::fromLatin1(m.end), QStringLiteral("--out"), work.path(),
                                          QStringLiteral("--at"), QString::fromLatin1(m.at)});
    if (!gen.waitForFinished(120000) || gen.exitStatus() != QProcess::NormalExit || gen.exitCode() != 0) {
        error = QString::fromUtf8(gen.readAllStandardError());
        return {};
    }
    for (const char *code : kStores) {
        Database db;
        DbParams p;
        p.kind = DbKind::SQLite;
        p.file = work.filePath(QStringLiteral("store_%1.db").arg(QLatin1String(code)));
        if (!db.open(p)) {
            error = db.lastError();
            return {};
        }
        db.runScript(fileText(QStringLiteral(QV_SOURCE_DIR "/db/schema_sqlite.sql")));
        db.runScript(fileText(QStringLiteral(QV_SOURCE_DIR "/db/seed_base.sql")));
        db.runScript(fileText(work.filePath(QStringLiteral("demo_%1.sql").arg(QLatin1String(code)))));
        db.close();
    }
    // Whole or not at all: a case running beside this one may have made it first.
    if (QDir().rename(work.path(), folder))
        work.setAutoRemove(false);
    if (!QFileInfo::exists(folder))
        error = QStringLiteral("cannot keep the month in ") + folder;
    return QFileInfo::exists(folder) ? folder : QString();
}

class DemoMonth : public ::testing::TestWithParam<StoreMonth> {
protected:
    void SetUp() override
    {
        QString error;
        const QString folder = demoMonthFolder(GetParam().made, error);
        ASSERT_FALSE(folder.isEmpty()) << error.toStdString();
        ASSERT_TRUE(dir.isValid());
        DbParams p;
        p.kind = DbKind::SQLite;
        p.file = QDir(folder).filePath(QStringLiteral("store_%1.db").arg(QLatin1String(GetParam().store)));
        ASSERT_TRUE(QFileInfo::exists(p.file)) << p.file.toStdString();
        ASSERT_TRUE(db.open(p)) << db.lastError().toStdString();
        m_end = QLatin1String(GetParam().made.end);
        m_at = QLatin1String(GetParam().made.at);
    }

    // Every row of the statement, its fields as text.
    QList<QStringList> rows(const QString &sql)
    {
        QList<QStringList> out;
        for (Recordset rs = db.query(sql); !rs.eof(); rs.moveNext()) {
            QStringList r;
            for (int i = 0; i < rs.fieldCount(); ++i)
                r << rs.text(i);
            out << r;
        }
        return out;
    }
    double number(const QString &sql)
    {
        const QList<QStringList> r = rows(sql);
        return r.isEmpty() ? 0 : r[0].value(0).toDouble();
    }
    bool isS01() const { return QLatin1String(GetParam().store) == QLatin1String("S01"); }
    // A statement as the store link answers it: the rows into a grid without a header row.
    StoreStatement store()
    {
        return [this](const QString &sql, FlexGrid &target) {
            target.setRows(target.fixedRows());
            Recordset rs = db.query(sql);
            if (target.cols() < rs.fieldCount())
                target.setCols(rs.fieldCount());
            for (; !rs.eof(); rs.moveNext()) {
                QStringList r;
                for (int i = 0; i < rs.fieldCount(); ++i)
                    r << rs.text(i);
                target.appendRow(r);
            }
        };
    }
    // A shop option of the demo database (seed_hq.sql), as the head office holds it.
    QString shopOption(const char *key)
    {
        Database hq;
        DbParams p;
        p.kind = DbKind::SQLite;
        p.file = dir.filePath(QStringLiteral("hq.db"));
        if (!hq.open(p))
            return {};
        hq.runScript(fileText(QStringLiteral(QV_SOURCE_DIR "/db/schema_sqlite.sql")));
        hq.runScript(fileText(QStringLiteral(QV_SOURCE_DIR "/db/seed_hq.sql")));
        Recordset rs = hq.query(QStringLiteral("SELECT ParamValue FROM xxPARAM WHERE ParamID = '%1'").arg(QLatin1String(key)));
        return rs.eof() ? QString() : rs.text(0);
    }

    QString m_end, m_at; // the day the month ends on (its open day) and the moment it was made
    QTemporaryDir dir;
    Database db;
};

TEST_P(DemoMonth, EveryCheckAddsUpToItsItemsItsOrdersAndItsInvoices)
{
    // Items other than 'IA' (the part of a bill that gets no invoice, of which a
    // demo check has none) make the order amount; the invoices still valid cover
    // the check amount less its 'IA' items.
    const QList<QStringList> checks = rows(QStringLiteral(
        "SELECT c.CheckNo, c.OrderAmt,"
        " (SELECT Sum(i.Amt) FROM ORDERI i WHERE i.RefCheckNo = c.CheckNo AND i.ItemType <> 'IA'),"
        " (SELECT Sum(h.OrderAmt) FROM ORDERH h WHERE h.CheckNo = c.CheckNo),"
        " c.OrderAmt + c.Service + c.Tax - c.Discount - c.DeductAmt, c.CheckAmt,"
        " c.CashAmt + c.PayAmt1 + c.PayAmt2 + c.PayAmt3 + c.PayAmt4,"
        " (SELECT Sum(v.InvAmt) FROM INVOICE v WHERE v.CheckNo = c.CheckNo AND v.DelMark <> 'X'),"
        " c.CheckAmt + Coalesce((SELECT Sum(-i.Amt) FROM ORDERI i WHERE i.RefCheckNo = c.CheckNo AND i.ItemType = 'IA'), 0)"
        " FROM OCHECK c"));
    ASSERT_GT(checks.size(), 500);
    QStringList wrong;
    for (const QStringList &c : checks) {
        const double order = c[1].toDouble(), check = c[5].toDouble();
        if (c[2].toDouble() != order || c[3].toDouble() != order || c[4].toDouble() != check || c[6].toDouble() != check
            || c[7].toDouble() != c[8].toDouble())
            wrong << c.join(u',');
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.mid(0, 5).join(u'\n').toStdString();
}

// A day's close (the monthly revenue page) holds the day's closed checks: its
// order amount the items and the service (so 營業淨額不含服務費 takes the service
// off an amount that holds it), its discount what the checks took off, a card's
// stored value once; its amount is what the pay columns took.
TEST_P(DemoMonth, EachDayCloseAddsUpAndHoldsTheDaysChecks)
{
    const QList<QStringList> closes = rows(QStringLiteral(
        "SELECT m.OPDate, m.OrderAmt + m.Tax - m.Discount, m.CheckAmt, m.CashAmt + m.CardAmt + m.SignAmt + m.PPayAmt + m.OtherAmt,"
        " m.CustTotal || ' ' || m.OrderAmt || ' ' || m.Service || ' ' || m.Tax || ' ' || m.Discount || ' ' || m.CheckAmt"
        "  || ' ' || m.CashAmt || ' ' || m.CardAmt || ' ' || m.SignAmt || ' ' || m.PPayAmt || ' ' || m.OtherAmt,"
        " (SELECT Sum(c.CustTotal) || ' ' || Sum(c.OrderAmt + c.Service) || ' ' || Sum(c.Service) || ' ' || Sum(c.Tax)"
        "  || ' ' || Sum(c.Discount + c.DeductAmt) || ' ' || Sum(c.CheckAmt) || ' ' || Sum(c.CashAmt) || ' ' || Sum(c.PayAmt1)"
        "  || ' ' || Sum(c.PayAmt2) || ' ' || Sum(c.PayAmt3) || ' ' || Sum(c.PayAmt4) FROM OCHECK c WHERE c.OPDate = m.OPDate),"
        " m.OrderAmt - m.Service, (SELECT Sum(c.OrderAmt) FROM OCHECK c WHERE c.OPDate = m.OPDate)"
        " FROM M_CHECK m ORDER BY m.OPDate"));
    EXPECT_EQ(closes.size(), 29); // every closed day once
    EXPECT_EQ(number(QStringLiteral("SELECT Count(DISTINCT OPDate) FROM OCHECK WHERE OPDate IS NOT NULL")), closes.size());
    QStringList wrong;
    for (const QStringList &c : closes)
        if (c[1].toDouble() != c[2].toDouble() || c[3].toDouble() != c[2].toDouble() || c[4] != c[5]
            || c[6].toDouble() != c[7].toDouble())
            wrong << c.join(u',');
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " days, first:\n" << wrong.mid(0, 3).join(u'\n').toStdString();
    // The month holds what the rows must add up: discounts and card deductions.
    EXPECT_GT(number(QStringLiteral("SELECT Count(*) FROM OCHECK WHERE OPDate IS NOT NULL AND Discount > 0")), 0);
    EXPECT_GT(number(QStringLiteral("SELECT Sum(Service) FROM M_CHECK")), 0);
}

// One cashier keys a check's orders and bills it: its order heads, its invoices
// and its card transactions name the check's operator.
TEST_P(DemoMonth, OneCashierPerCheck)
{
    const QList<QStringList> others = rows(QStringLiteral(
        "SELECT c.CheckNo, c.UserID, h.UserID, v.UserID, g.UserID FROM OCHECK c"
        " LEFT JOIN ORDERH h ON h.CheckNo = c.CheckNo LEFT JOIN INVOICE v ON v.CheckNo = c.CheckNo"
        " LEFT JOIN vcardlog g ON g.RefCheckNo = c.CheckNo"
        " WHERE Coalesce(h.UserID, c.UserID) <> c.UserID OR Coalesce(v.UserID, c.UserID) <> c.UserID"
        " OR Coalesce(g.UserID, c.UserID) <> c.UserID"));
    EXPECT_TRUE(others.isEmpty()) << others.size() << " rows, first: " << others.value(0).join(u',').toStdString();
    EXPECT_GT(number(QStringLiteral("SELECT Count(*) FROM vcardlog")), 0);
}

// The menu and the order lines agree on what is sold untaxed: the sales
// declaration reads the menu, the invoice lists read the order lines.
TEST_P(DemoMonth, TheMenuAndTheOrderLinesAgreeOnTheUntaxedItems)
{
    EXPECT_GT(number(QStringLiteral("SELECT Count(*) FROM ORDERI WHERE ItemType = 'NT'")), 0);
    const QList<QStringList> apart = rows(QStringLiteral(
        "SELECT DISTINCT i.ItemName, i.ItemType, m.ItemType FROM ORDERI i JOIN MENUITEM m ON m.ItemName = i.ItemName"
        " WHERE (i.ItemType = 'NT') <> (m.ItemType = 'NT')"));
    EXPECT_TRUE(apart.isEmpty()) << apart.value(0).join(u',').toStdString();
}

TEST_P(DemoMonth, ADiscountIsRecordedOnceInTheCheck)
{
    EXPECT_GT(number(QStringLiteral("SELECT Count(*) FROM OCHECK WHERE Discount <> 0")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM ORDERI i JOIN OCHECK c ON c.CheckNo = i.RefCheckNo"
                                    " WHERE i.ItemType = 'IA' AND c.Discount <> 0")),
              0);
}

TEST_P(DemoMonth, AVoidedInvoiceIsFollowedByTheOneIssuedInItsPlace)
{
    const QList<QStringList> voids = rows(QStringLiteral(
        "SELECT x.InvNo, (SELECT Count(*) FROM INVOICE v WHERE v.CheckNo = x.CheckNo AND v.DelMark <> 'X'"
        " AND v.InvNo > x.InvNo AND v.FileDate > x.FileDate AND v.InvAmt = x.InvAmt)"
        " FROM INVOICE x WHERE x.DelMark = 'X'"));
    ASSERT_FALSE(voids.isEmpty());
    for (const QStringList &v : voids)
        EXPECT_EQ(v[1], QStringLiteral("1")) << v[0].toStdString();
}

TEST_P(DemoMonth, AnInvoiceBelongsToTheRegisterOfItsCheckAndOrders)
{
    // Invoice, check, order head and order lines of one sale name one register.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT Count(*) FROM INVOICE v JOIN OCHECK c ON c.CheckNo = v.CheckNo WHERE c.POSID <> v.POSID"
                  " OR EXISTS (SELECT 1 FROM ORDERH h WHERE h.CheckNo = c.CheckNo AND h.POSID <> c.POSID)"
                  " OR EXISTS (SELECT 1 FROM ORDERI i WHERE i.RefCheckNo = c.CheckNo AND i.POSID <> c.POSID)")),
              0);
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM INVOICE v WHERE NOT EXISTS"
                                    " (SELECT 1 FROM OCHECK c WHERE c.CheckNo = v.CheckNo)")),
              0);
    if (!isS01())
        return;
    // The second register of the first store: its invoices, a voided one
    // among them, and the tax-free sales its orders hold.
    EXPECT_GT(number(QStringLiteral("SELECT Count(*) FROM INVOICE WHERE POSID = 'WS01' AND OPDate IS NOT NULL")), 0);
    EXPECT_GT(number(QStringLiteral("SELECT Count(*) FROM INVOICE WHERE POSID = 'WS01' AND DelMark <> ''")), 0);
    EXPECT_GT(number(QStringLiteral("SELECT Sum(i.Amt) FROM ORDERI i INNER JOIN ORDERH h"
                                    " ON i.OPDate = h.OPDate AND i.OrderPID = h.OrderPID"
                                    " WHERE h.POSID = 'WS01' AND i.ItemType = 'NT'")),
              0);
}

TEST_P(DemoMonth, CardRemarksHaveOneForm)
{
    const QRegularExpression form(QStringLiteral("^C/N:\\d{4}$"));
    const QList<QStringList> remarks = rows(QStringLiteral(
        "SELECT v.Remark, c.PayType FROM INVOICE v JOIN OCHECK c ON c.CheckNo = v.CheckNo"
        " WHERE c.PayType = '1' OR Upper(Substr(v.Remark, 1, 1)) = 'C'"));
    ASSERT_FALSE(remarks.isEmpty());
    for (const QStringList &r : remarks) {
        EXPECT_TRUE(form.match(r[0]).hasMatch()) << r[0].toStdString();
        EXPECT_EQ(r[1], QStringLiteral("1")) << r[0].toStdString();
    }
}

TEST_P(DemoMonth, TheLastDayIsOpenAndLiesBeforeTheStart)
{
    const QString day = QStringLiteral("'") + m_end + u'\'';
    const QString moment = QStringLiteral("'") + m_end + u' ' + m_at + u'\'';
    EXPECT_GT(number(QStringLiteral("SELECT Count(*) FROM OCHECK WHERE CheckDate = ") + day), 0);
    // Nothing of the open day has a business date yet; every earlier day has its own.
    for (const char *table : {"OCHECK", "ORDERH", "ORDERI", "INVOICE"}) {
        const QString date = QLatin1String(table) == QLatin1String("OCHECK")    ? QStringLiteral("CheckDate")
                             : QLatin1String(table) == QLatin1String("INVOICE") ? QStringLiteral("InvDate")
                                                                                 : QStringLiteral("OrderDate");
        EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 = %3 AND OPDate IS NOT NULL").arg(table, date, day)), 0)
            << table;
        EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 < %3 AND (OPDate IS NULL OR OPDate <> %2)")
                             .arg(table, date, day)),
                  0)
            << table;
        EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM %1 WHERE FileDate >= %2 AND %3 = %4").arg(table, moment, date, day)), 0)
            << table;
    }
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM OCHECK WHERE CheckDate = %1 AND NOT (BillTime > '' AND BillTime < '%2')")
                         .arg(day, m_at)),
              0);
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM ORDERH WHERE OrderDate = %1 AND BillTime >= '%2'").arg(day, m_at)), 0);
    // The last tables seated are still open, in every area of the seat map.
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM TBLAREA a WHERE NOT EXISTS (SELECT 1 FROM ORDERH h"
                                    " WHERE h.OrderDate = %1 AND Coalesce(h.CheckNo, '') = '' AND h.AreaNo = a.AreaNo)")
                         .arg(day)),
              0);
    // The day is not closed: no day-end record, and no count of the materials,
    // which is made after closing (an open Monday has none yet).
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM M_CHECK WHERE OPDate = ") + day), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM matrpt WHERE SCDate >= ") + day), 0);
    // A table booked for the evening is booked for a time still to come.
    for (const QStringList &r : rows(QStringLiteral("SELECT Remark FROM TBLINFO WHERE SeqCount = -1")))
        EXPECT_GT(r[0].section(u' ', -1) + QStringLiteral(":00"), m_at) << r[0].toStdString();
    // Nothing of the month, the production list and the stock counts included, is
    // stamped at or after the moment the demo started.
    for (const char *table : {"OCHECK", "ORDERH", "ORDERI", "INVOICE", "InvELog", "vcardlog", "TK_I", "matrpt", "matio",
                              "prodrpt", "prodI", "M_CHECK"})
        EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM %1 WHERE FileDate >= %2").arg(table, moment)), 0) << table;
    for (const char *table : {"OCHECK", "ORDERH", "INVOICE", "prodrpt", "M_CHECK"})
        EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM %1 WHERE UpdDate >= %2").arg(table, moment)), 0) << table;
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM matrpt WHERE SCDate = %1 AND SCTime >= '%2'").arg(day, m_at.left(5))), 0);
}

// The open day tells one story whatever the moment it is made: what the shop
// did that day happened one thing after another, each at a time of its own
// before the start: the production and the goods in before the first table is
// seated, the tables seated in the order of their numbers, each bill after its
// table was seated, an invoice issued in place of a voided one after it.
TEST_P(DemoMonth, TheOpenDaysMomentsAreDistinctAndInOrder)
{
    const QString day = QStringLiteral("'") + m_end + u'\'';
    const QList<QStringList> seated =
        rows(QStringLiteral("SELECT OrderPID, FileDate FROM ORDERH WHERE OrderDate = %1 ORDER BY OrderPID").arg(day));
    ASSERT_GT(seated.size(), 10);
    for (qsizetype i = 1; i < seated.size(); ++i)
        EXPECT_LT(seated[i - 1][1], seated[i][1]) << seated[i - 1].join(u' ').toStdString() << " / " << seated[i].join(u' ').toStdString();
    const QList<QStringList> billed = rows(QStringLiteral(
        "SELECT c.CheckNo, c.FileDate, h.FileDate, c.CheckDate || ' ' || c.BillTime FROM OCHECK c JOIN ORDERH h"
        " ON h.CheckNo = c.CheckNo WHERE c.CheckDate = %1 ORDER BY c.CheckNo").arg(day));
    ASSERT_GE(billed.size(), 10);
    QSet<QString> moments;
    for (const QStringList &r : seated)
        moments << r[1];
    for (const QStringList &b : billed) {
        EXPECT_GT(b[1], b[2]) << "billed before it was seated: " << b.join(u' ').toStdString();
        EXPECT_EQ(b[1], b[3]) << b.join(u' ').toStdString();
        moments << b[1];
    }
    EXPECT_EQ(moments.size(), seated.size() + billed.size()) << "a bill or a seating shares its second with another";
    for (const char *sql : {"SELECT FileDate FROM prodI WHERE OPDate = %1", "SELECT FileDate FROM matio WHERE OPDate = %1"})
        for (const QStringList &r : rows(QString::fromLatin1(sql).arg(day)))
            EXPECT_LT(r[0], seated[0][1]) << sql;
    // Each invoice of the day at its bill, one issued in place of a voided one later.
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM INVOICE v JOIN OCHECK c ON c.CheckNo = v.CheckNo WHERE v.InvDate = %1"
                                    " AND v.FileDate < c.FileDate").arg(day)),
              0);
}

// A check's shift is the one of its bill's time: the early shift bills before
// 16:00, the late one after; the name is the shift code's.
TEST_P(DemoMonth, AChecksShiftIsTheOneOfItsBillTime)
{
    const QList<QStringList> wrong = rows(QStringLiteral(
        "SELECT c.CheckNo, c.BillTime, c.ShiftID, c.ShiftName FROM OCHECK c"
        " WHERE c.ShiftID <> CASE WHEN c.BillTime < '16:00:00' THEN '1' ELSE '2' END"
        " OR NOT EXISTS (SELECT 1 FROM xxCODE x WHERE x.CodeType = 'Shift' AND x.Code = c.ShiftID AND x.Dscp = c.ShiftName)"));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " checks, first: " << wrong.value(0).join(u',').toStdString();
    EXPECT_GT(number(QStringLiteral("SELECT Count(DISTINCT ShiftID) FROM OCHECK")), 1);
}

TEST_P(DemoMonth, TheProductionListAgreesWithTheDaysSales)
{
    // Per day and shop-made item: what the day's live order lines sold, what was
    // on hand (left from the day before, made, moved in and out), what is left,
    // and what the production entries of the day made.
    const QList<QStringList> list = rows(QStringLiteral(
        "SELECT p.ProdDate, p.ItemName, p.SaleQty,"
        " (SELECT Coalesce(Sum(i.Qty), 0) FROM ORDERI i WHERE i.OrderDate = p.ProdDate AND i.ItemName = p.ItemName"
        "  AND Coalesce(i.DelMark, '') <> 'X'),"
        " p.BBQty + p.Qty + p.InQty - p.OutQty - p.GQty - p.TQty - p.ODQty, p.PCQty, p.BBQty, p.Qty,"
        " (SELECT Coalesce(Sum(q.Qty), 0) FROM prodI q WHERE q.ProdDate = p.ProdDate AND q.ItemName = p.ItemName)"
        " FROM prodrpt p ORDER BY p.ProdDate, p.RNo"));
    ASSERT_EQ(list.size(), 29 * 3); // every closed day of the month, the three desserts
    QHash<QString, double> leftBefore;
    QSet<QString> days;
    QStringList wrong;
    for (const QStringList &r : list) {
        const double sold = r[2].toDouble(), onHand = r[4].toDouble();
        const bool agrees = sold == r[3].toDouble() && sold <= onHand && r[5].toDouble() == onHand - sold
                            && r[6].toDouble() == leftBefore.value(r[1], 0) && r[7].toDouble() == r[8].toDouble();
        if (!agrees)
            wrong << r.join(u',');
        leftBefore[r[1]] = r[5].toDouble();
        days << r[0];
    }
    EXPECT_EQ(days.size(), 29);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " rows, first:\n" << wrong.mid(0, 5).join(u'\n').toStdString();
    // The open day's list is written when it closes; what was left the day before
    // and what it made since cover what it sold so far.
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM prodrpt WHERE ProdDate >= '%1'").arg(m_end)), 0);
    EXPECT_GT(number(QStringLiteral("SELECT Sum(Qty) FROM ORDERI i WHERE i.OrderDate = '%1' AND EXISTS"
                                    " (SELECT 1 FROM prodrpt p WHERE p.ItemName = i.ItemName)").arg(m_end)),
              0);
    for (auto it = leftBefore.cbegin(); it != leftBefore.cend(); ++it)
        EXPECT_LE(number(QStringLiteral("SELECT Sum(Qty) FROM ORDERI WHERE OrderDate = '%1' AND ItemName = '%2'").arg(m_end, it.key())),
                  it.value() + number(QStringLiteral("SELECT Sum(Qty) FROM prodI WHERE OPDate = '%1' AND ItemName = '%2'")
                                          .arg(m_end, it.key())))
            << it.key().toStdString();
}

// 即時庫存查詢, 各店即時庫存, 選取品項查詢 and 生產日報 read one stock of each item: the
// day before's 庫存量, the day's production and sales, and what is left. An item
// that is never made is no stocked item, so no page shows it below zero. On a
// past day what is left is what that day's list counted.
TEST_P(DemoMonth, TheStockPagesShowOneStockOfEachItem)
{
    const QDate today = QDate::fromString(m_end, QStringLiteral("yyyy/MM/dd"));
    const StoreStatement run = store();
    FlexGrid reply(0, 0, 0, 0);
    for (const QDate &day : {today, today.addDays(-3)}) {
        const QString D = QuotDate(day.toString(QStringLiteral("yyyy/MM/dd")));
        SCOPED_TRACE(D.toStdString());
        // 即時庫存查詢: the page's menu, the last list's 庫存量, then the day's opening
        // count and the four statements.
        run(LoaderSql::lastProdCount(LoaderSql::lastMonthFirstDay(today)), reply);
        ASSERT_GT(reply.rows(), 0);
        const QString countDate = reply.textMatrix(0, 0);
        EXPECT_EQ(countDate.left(10), today.addDays(-1).toString(QStringLiteral("yyyy/MM/dd"))) << "the last list is the day before's";
        FlexGrid one(1, 10, 1, 0);
        run(LoaderSql::menuItems(), reply);
        for (int r = 0; r < reply.rows(); ++r) {
            QStringList row(10);
            row[0] = reply.textMatrix(r, 0);
            row[1] = reply.textMatrix(r, 1);
            row[9] = QString::number(r);
            one.appendRow(row);
        }
        ASSERT_GT(one.rows(), 1);
        const QHash<QString, int> oneAt = ProdOnLine::firstRows(one);
        run(LoaderSql::prodQuantities(countDate), reply);
        ProdOnLine::applyReply(one, oneAt, reply, ProdOnLine::ColOpening);
        const QString dayText = day.toString(QStringLiteral("yyyy/MM/dd"));
        run(StockSql::openingCount(dayText), reply);
        ProdOnLine::takeOpening(one, oneAt, reply);
        for (int n = 0; n < ProdOnLine::kStatements; ++n) {
            run(ProdOnLine::statement(n, D), reply);
            ProdOnLine::applyReply(one, oneAt, reply, ProdOnLine::targetColumn(n));
        }
        ProdOnLine::computeStock(one);

        // 各店即時庫存: the figures of this store.
        using namespace AllStoreStock;
        FlexGrid work(1, 9, 1, 0);
        work.setFormatString(workHeader());
        run(StockSql::allStoreMenu(), reply);
        addMenu(reply, work, 1);
        const QHash<QString, int> allAt = itemRows(work);
        const struct {
            QString sql;
            int column;
        } figures[] = {{StockSql::dailySales(dayText), ColSold},         {StockSql::openingCount(dayText), ColCount},
                       {StockSql::dailyProduction(dayText), ColMade},    {StockSql::dailyTransfersIn(dayText), ColIn},
                       {StockSql::dailyTransfersOut(dayText), ColOut}};
        for (const auto &f : figures) {
            run(f.sql, reply);
            takeQuantities(reply, allAt, work, f.column);
        }
        computeNow(work);

        EXPECT_EQ(QStringList(oneAt.keys()).size(), allAt.size());
        QStringList wrong;
        for (auto it = allAt.cbegin(); it != allAt.cend(); ++it) {
            const int a = it.value(), o = oneAt.value(it.key(), -1);
            const auto v = [](const FlexGrid &g, int r, int c) { return Val(g.textMatrix(r, c)); };
            const double now = v(work, a, ColNow);
            const bool same = o > 0 && v(one, o, ProdOnLine::ColOpening) == v(work, a, ColCount)
                              && v(one, o, ProdOnLine::ColProduced) == v(work, a, ColMade)
                              && v(one, o, ProdOnLine::ColSales) == v(work, a, ColSold)
                              && (one.textMatrix(o, ProdOnLine::ColStock).isEmpty() ? now <= 0
                                                                                     : v(one, o, ProdOnLine::ColStock) == now);
            if (!same || (day == today && now < 0))
                wrong << it.key() + QStringLiteral(": 即時 ") + (o > 0 ? one.rowText(o, '|') : QString())
                             + QStringLiteral(" / 各店 ") + work.rowText(a, '|');
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
        if (day != today) {
            run(LoaderSql::prodReport(dayText), reply);
            ASSERT_GT(reply.rows(), 0);
            for (int r = 0; r < reply.rows(); ++r) {
                const QString item = reply.textMatrix(r, 1);
                EXPECT_EQ(Val(work.textMatrix(allAt.value(item), ColNow)), Val(reply.textMatrix(r, 10))) << item.toStdString();
            }
            continue;
        }
        // 選取品項查詢 and 生產日報 of the day before agree on the open day.
        FlexGrid tmp(0, 0, 0, 0);
        run(LoaderSql::prodReport(today.addDays(-1).toString(QStringLiteral("yyyy/MM/dd"))), reply);
        ASSERT_GT(reply.rows(), 0);
        for (int r = 0; r < reply.rows(); ++r) {
            const QString item = reply.textMatrix(r, 1);
            const int a = allAt.value(item, -1);
            ASSERT_GT(a, 0) << item.toStdString();
            EXPECT_EQ(Val(reply.textMatrix(r, 10)), Val(work.textMatrix(a, ColCount))) << item.toStdString();
            const ProductFigures p = productFigures(run, tmp, item, today);
            EXPECT_EQ(p.current(), Val(work.textMatrix(a, ColNow))) << item.toStdString();
        }
    }
}

// The page 物料庫存 reads each material's last count, the goods in and out since
// and what the sales used: a count finds what the books hold, and no material
// runs below zero.
TEST_P(DemoMonth, AMaterialsCountsFollowTheBooksAndItsStockStaysAboveZero)
{
    const QDate today = QDate::fromString(m_end, QStringLiteral("yyyy/MM/dd"));
    const StoreStatement run = store();
    FlexGrid tmp(0, 0, 0, 0), bom(0, 0, 0, 0);
    const QList<QStringList> materials = rows(QStringLiteral("SELECT MatName FROM Matlist ORDER BY MatNo"));
    ASSERT_FALSE(materials.isEmpty());
    for (const QStringList &m : materials) {
        const MaterialFigures f = materialFigures(run, tmp, bom, m[0], today);
        EXPECT_FALSE(f.countDate.isEmpty()) << m[0].toStdString();
        EXPECT_GE(f.current(), 0) << m[0].toStdString() << " counted " << f.counted << " in " << f.goodsIn << " out "
                                  << f.transfersOut << " used " << f.usedBySales;
        // From one weekly count to the next, by the books.
        const QList<QStringList> counts =
            rows(QStringLiteral("SELECT SCDate, SCQty FROM matrpt WHERE MatName = '%1' AND SCFlag = 'A' ORDER BY SCDate").arg(m[0]));
        for (qsizetype i = 1; i < counts.size(); ++i) {
            const QString from = counts[i - 1][0], to = counts[i][0];
            const double in = number(QStringLiteral("SELECT Coalesce(Sum(InQty + SInQty - SOutQty), 0) FROM matio WHERE MatName = '%1'"
                                                    " AND OPDate > '%2' AND OPDate <= '%3'")
                                         .arg(m[0], from, to));
            const double used = number(QStringLiteral("SELECT Coalesce(Sum(u.UQty1 * i.Qty), 0) FROM ORDERI i JOIN MatUsage u"
                                                      " ON u.ItemName = i.ItemName WHERE u.MatName = '%1'"
                                                      " AND i.OrderDate > '%2' AND i.OrderDate <= '%3'")
                                           .arg(m[0], from, to));
            EXPECT_NEAR(counts[i - 1][1].toDouble() + in - used, counts[i][1].toDouble(), 0.05)
                << m[0].toStdString() << " " << from.toStdString() << " to " << to.toStdString();
        }
    }
}

// IC查詢 lists the member cards' transactions: each belongs to a check of the
// card's member on its day; a deduction from the card is the check's deduction,
// points are earned on the check amount.
TEST_P(DemoMonth, ACardTransactionIsOneOfItsChecks)
{
    const double pointRate = shopOption("PointRate").toDouble();
    ASSERT_GT(pointRate, 0);
    const QList<QStringList> log = rows(QStringLiteral(
        "SELECT v.RefCheckNo, v.TxnType, v.CardNo, c.VIPNo, v.TxnDate, c.CheckDate, v.TxnAmt, c.DeductAmt, v.TxnPoint, c.CheckAmt,"
        " c.CheckNo FROM vcardlog v LEFT JOIN OCHECK c ON c.CheckNo = v.RefCheckNo ORDER BY v.RNo"));
    ASSERT_FALSE(log.isEmpty());
    QStringList wrong;
    QSet<QString> kinds;
    for (const QStringList &r : log) {
        kinds << r[1];
        bool ok = !r[10].isEmpty() && r[2] == r[3] && r[4].left(10) == r[5].left(10);
        if (r[1] == QStringLiteral("抵扣"))
            ok = ok && r[6].toDouble() > 0 && r[6].toDouble() == r[7].toDouble() && r[8].toDouble() == 0;
        else if (r[1] == QStringLiteral("加點"))
            ok = ok && r[6].toDouble() == 0 && r[8].toDouble() == std::floor(r[9].toDouble() / pointRate);
        else
            ok = false; // a top-up is a bill of its own, which a demo month has none of
        if (!ok)
            wrong << r.join(u',');
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " rows, first:\n" << wrong.mid(0, 5).join(u'\n').toStdString();
    EXPECT_EQ(kinds, (QSet<QString>{QStringLiteral("抵扣"), QStringLiteral("加點")}));
    // Every deduction of a check stands in the card log.
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM OCHECK c WHERE c.DeductAmt <> Coalesce((SELECT Sum(v.TxnAmt)"
                                    " FROM vcardlog v WHERE v.RefCheckNo = c.CheckNo AND v.TxnType = '抵扣'), 0)")),
              0);
    // The page's own statement on the open day finds only its checks' transactions.
    for (const QStringList &r : rows(LoaderSql::cardLog(m_end)))
        EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM OCHECK WHERE CheckNo = '%1' AND VIPNo = '%2' AND CheckDate = '%3'")
                             .arg(r[6], r[2], m_end)),
                  1)
            << r.join(u',').toStdString();
}

// A buyer's number on an invoice is a company's (its check digits hold), never
// the seller's own.
TEST_P(DemoMonth, NoInvoiceIsSoldToTheSeller)
{
    const QString seller = shopOption("InvHead1");
    ASSERT_EQ(seller.size(), 8);
    const QList<QStringList> buyers = rows(QStringLiteral("SELECT InvNo, BNo FROM INVOICE WHERE Coalesce(BNo, '') <> ''"));
    ASSERT_FALSE(buyers.isEmpty());
    const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
    for (const QStringList &b : buyers) {
        EXPECT_NE(b[1], seller) << b[0].toStdString();
        ASSERT_TRUE(eight.match(b[1]).hasMatch()) << b[0].toStdString() << " " << b[1].toStdString();
        static const int weights[8] = {1, 2, 1, 2, 1, 2, 4, 1};
        int sum = 0;
        for (int i = 0; i < 8; ++i) {
            const int p = b[1].at(i).digitValue() * weights[i];
            sum += p / 10 + p % 10;
        }
        EXPECT_TRUE(sum % 5 == 0 || (b[1].at(6) == u'7' && (sum + 1) % 5 == 0)) << b[1].toStdString();
    }
}

// A shop numbers as the day goes on: invoices of one roll, checks of one register
// and day, and orders of one day carry later times under higher numbers.
TEST_P(DemoMonth, NumbersFollowTime)
{
    struct Series {
        const char *what, *sql;
    };
    const Series series[] = {
        {"invoices", "SELECT Substr(InvNo, 1, 2), InvNo, FileDate FROM INVOICE ORDER BY InvNo"},
        {"checks", "SELECT CheckDate || POSID, CheckNo, FileDate FROM OCHECK ORDER BY CheckDate, POSID, CheckNo"},
        {"orders", "SELECT OrderDate || POSID, OrderPID, FileDate FROM ORDERH ORDER BY OrderDate, POSID, OrderPID"},
    };
    for (const Series &s : series) {
        const QList<QStringList> list = rows(QLatin1String(s.sql));
        ASSERT_GT(list.size(), 100) << s.what;
        QStringList wrong;
        for (qsizetype i = 1; i < list.size(); ++i)
            if (list[i][0] == list[i - 1][0] && list[i][2] < list[i - 1][2])
                wrong << list[i - 1][1] + u' ' + list[i - 1][2] + QStringLiteral(" before ") + list[i][1] + u' ' + list[i][2];
        EXPECT_TRUE(wrong.isEmpty()) << s.what << ": " << wrong.size() << ", first:\n" << wrong.mid(0, 3).join(u'\n').toStdString();
    }
}

TEST_P(DemoMonth, TheLiveStatusStatementsFindTheOpenDaysTakings)
{
    const QList<QStringList> pos = rows(DayQueries::posCashSql());
    ASSERT_FALSE(pos.isEmpty());
    double taken = 0;
    for (const QStringList &r : pos)
        taken += r[1].toDouble();
    EXPECT_EQ(taken, number(QStringLiteral("SELECT Sum(CheckAmt) FROM OCHECK WHERE CheckDate = '%1'").arg(m_end)));

    // Every department of the day's sales is one the department list names.
    QSet<QString> codes;
    for (const QStringList &r : rows(QStringLiteral("SELECT Code FROM xxCODE WHERE Upper(CodeType) = 'KPTYPE'")))
        codes << r[0];
    const QList<QStringList> sales = rows(DayQueries::departmentSalesSql());
    ASSERT_FALSE(sales.isEmpty());
    for (const QStringList &r : sales) {
        EXPECT_TRUE(codes.contains(r[0])) << r[0].toStdString();
        EXPECT_GT(r[3].toDouble(), 0) << r[0].toStdString();
    }
}

// Tax formulas written out here, for whole amounts, so the lists are checked
// against figures the report kit did not compute: the tax in a 5 % amount
// rounded half up, Int(x / 21 + 0.5), and the net of one triplicate invoice,
// x / 1.05 to the nearest (never a half for a whole x).
double taxIn(double x) { return std::floor((2 * x + 21) / 42); }
double netOf(double x) { return std::floor((40 * x + 21) / 42); }

// The declaration file's answers: the seller numbers, format 32 on the keypad,
// the track it is asked for, a file of its own each run.
class DeclarationAnswers : public inv::DeclarationAsker {
public:
    QString path, track;
    int msgBox(const QString &, int) override { return vbYes; }
    QString inputBox(const QString &prompt) override
    {
        return prompt.contains(QStringLiteral("9碼")) ? QStringLiteral("123456789") : QStringLiteral("12345678");
    }
    QString saveFile(const QString &, const QString &) override { return path; }
    void sureOK(const QString &text, const QString &) override { said << text; }
    bool pickTrack(const QList<QPair<QString, int>> &tracks, QString &t) override
    {
        for (const auto &k : tracks)
            shown << k.first;
        t = track;
        return !t.isEmpty();
    }
    bool numKeypad(const QString &, QString &text) override
    {
        text = QStringLiteral("32");
        return true;
    }
    void status(const QString &, int) override {}
    void setBusy(bool) override {}
    QStringList said, shown;
};

// What one invoice's records declare: its buyer, its taxable sales (the issued
// record under format 32) and its tax-exempt part.
struct Declared {
    QString bno;
    double taxable = 0, exempt = 0;
    bool operator==(const Declared &o) const { return bno == o.bno && taxable == o.taxable && exempt == o.exempt; }
};

// The month's invoice lists tax what the declaration file declares taxable:
// each invoice's issued record, rounded the way each list rounds (per business
// invoice and per day, per line, per register, per triplicate invoice and once
// for the duplicates). The file is written and read back, once with the
// tax-free items on the menu and once after they have left it.
TEST_P(DemoMonth, TheInvoiceListsTaxTheDeclaredTaxableSales)
{
    // The month of the last closed day, up to the open day (made on the 1st, that is last month).
    const QDate to = QDate::fromString(m_end, QStringLiteral("yyyy/MM/dd"));
    const QDate lastClosed = to.addDays(-1);
    const QDate from(lastClosed.year(), lastClosed.month(), 1);
    const QString first = from.toString(QStringLiteral("yyyy/MM/dd"));

    // The file writes the seller numbers: it runs on a copy of the store, the shared database of a program folder.
    const qvtest::TestFolder folder;
    const QString copy = folder.file(QStringLiteral("store.db"));
    ASSERT_TRUE(QFile::copy(db.params().file, copy));
    DbParams p;
    p.kind = DbKind::SQLite;
    p.file = copy;
    ASSERT_TRUE(OpenHQWith(p, false, false));
    struct Close {
        ~Close() { CloseHQ(); }
    } close;

    const auto declare = [&](QHash<QString, Declared> &out) {
        QStringList tracks;
        for (const QStringList &r : rows(QStringLiteral("SELECT DISTINCT Substr(InvNo, 1, 2) FROM INVOICE WHERE OPDate >= '%1'"
                                                        " AND OPDate <= '%2' ORDER BY 1")
                                             .arg(first, m_end)))
            tracks << r[0];
        ASSERT_FALSE(tracks.isEmpty());
        for (const QString &track : tracks) {
            DeclarationAnswers ask;
            ask.path = folder.file(QStringLiteral("decl_%1.txt").arg(track));
            ask.track = track;
            ASSERT_TRUE(inv::MonthDeclarationFile(ask).run(from, to, {})) << ask.said.join(u'\n').toStdString();
            QFile f(ask.path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            for (const QByteArray &r : f.readAll().split('\n')) {
                if (r.size() < 81)
                    continue;
                Declared &d = out[QString::fromLatin1(r.mid(39, 10))];
                const double sales = r.mid(49, 12).toDouble();
                if (r[61] == '1') {
                    d.bno = QString::fromLatin1(r.mid(23, 8)).trimmed();
                    d.taxable = sales;
                } else if (r[61] == '3') {
                    d.exempt = sales;
                }
            }
        }
    };
    QHash<QString, Declared> declared;
    declare(declared);
    if (HasFatalFailure())
        return;
    double exempt = 0;
    for (const Declared &d : declared)
        exempt += d.exempt;
    ASSERT_GT(exempt, 0) << "the demo sells tax-free items";
    // Without the tax-free items on the menu the same sales are declared.
    gADO.gcnHQ.execute(QStringLiteral("UPDATE MENUITEM SET ItemType = 'I' WHERE ItemType = 'NT'"));
    QHash<QString, Declared> again;
    declare(again);
    EXPECT_TRUE(again == declared);

    struct Live {
        QString pos, day, bno;
        double taxable, exempt;
    };
    std::vector<Live> live;
    for (const QStringList &r : rows(QStringLiteral("SELECT InvNo, Coalesce(POSID, ''), OPDate FROM INVOICE WHERE OPDate >= '%1'"
                                                    " AND OPDate <= '%2' AND Coalesce(DelMark, '') <> 'X'")
                                         .arg(first, m_end))) {
        ASSERT_TRUE(declared.contains(r[0])) << r[0].toStdString();
        const Declared &d = declared[r[0]];
        live.push_back({r[1], r[2].left(10), d.bno, d.taxable, d.exempt});
    }
    ASSERT_FALSE(live.empty());

    // Each list's tax of the declared taxable parts, at its own rounding.
    double perDay = 0, perLine = 0, perRegister = 0;
    QHash<QString, double> dayPrivate, registerPrivate;
    for (const Live &l : live) {
        perLine += taxIn(l.taxable);
        if (l.bno.isEmpty()) {
            dayPrivate[l.day] += l.taxable;
            registerPrivate[l.pos] += l.taxable;
        } else {
            perDay += taxIn(l.taxable);
            perRegister += taxIn(l.taxable);
        }
    }
    for (double s : dayPrivate)
        perDay += taxIn(s);
    for (double s : registerPrivate)
        perRegister += taxIn(s);

    const auto lastCell = [](const QString &line) {
        QString c = line.section(u'#', -1);
        c.chop(c.endsWith(u';') ? 1 : 0);
        return c.remove(u',').toDouble();
    };
    QStringList mirrored;
    const auto mirror = [&mirrored](const QString &line) { mirrored << line; };
    Database &hq = gADO.gcnHQ;

    PrintDoc check;
    inv::InvTaxCheck(hq, check, mirror).build({first, m_end, {}});
    EXPECT_EQ(lastCell(mirrored.last()), perDay) << "月稅額檢查表";

    mirrored.clear();
    PrintDoc detail;
    ASSERT_TRUE(inv::InvDetailList3(hq, detail, mirror).build(first, m_end));
    const QStringList period = mirrored.last().chopped(1).split(u'#');
    EXPECT_EQ(period.value(5).toDouble() + period.value(7).toDouble(), perLine) << "三聯式 發票明細表";

    PrintDoc summary;
    inv::InvSumList3(hq, summary).build({from, to, first, m_end});
    double summed = 0;
    const QRegularExpression taxLine(QStringLiteral("總稅額: ([0-9,]+)"));
    for (auto m = taxLine.globalMatch(summary.dump()); m.hasNext();)
        summed += m.next().captured(1).remove(u',').toDouble();
    EXPECT_EQ(summed, perRegister) << "三聯式 發票彙總表";
    // Its taxable sales are the declared taxable parts less their tax; the tax-free parts stand apart.
    const auto linesSum = [&](const QString &label) {
        double sum = 0;
        const QRegularExpression line(label + QStringLiteral(": ([0-9,]+)"));
        for (auto m = line.globalMatch(summary.dump()); m.hasNext();)
            sum += m.next().captured(1).remove(u',').toDouble();
        return sum;
    };
    double declaredTaxable = 0, declaredExempt = 0;
    for (const Live &l : live)
        declaredTaxable += l.taxable, declaredExempt += l.exempt;
    EXPECT_EQ(linesSum(QStringLiteral("應稅銷售額")), declaredTaxable - perRegister) << "三聯式 發票彙總表";
    EXPECT_EQ(linesSum(QStringLiteral("免稅銷售額")), declaredExempt) << "三聯式 發票彙總表";

    // The roll list of the month's first track, by number: the declared invoices of that range.
    const QList<QStringList> track = rows(QStringLiteral("SELECT Min(InvNo), Max(InvNo) FROM INVOICE WHERE OPDate >= '%1'"
                                                         " AND OPDate <= '%2' GROUP BY Substr(InvNo, 1, 2)")
                                              .arg(first, m_end));
    ASSERT_FALSE(track.isEmpty());
    double triTax = 0, dupTaxable = 0;
    for (const QStringList &r : rows(QStringLiteral("SELECT InvNo FROM INVOICE WHERE InvNo >= '%1' AND InvNo <= '%2'"
                                                    " AND InvDate > '2000/01/01 00:00:00' AND Coalesce(DelMark, '') <> 'X'")
                                         .arg(track[0][0], track[0][1]))) {
        // The range holds the month's invoices alone, each declared above.
        ASSERT_TRUE(declared.contains(r[0])) << r[0].toStdString() << " of the roll list is not declared";
        const Declared &d = declared[r[0]];
        if (d.bno.isEmpty())
            dupTaxable += d.taxable;
        else
            triTax += d.taxable - netOf(d.taxable);
    }
    mirrored.clear();
    PrintDoc roll;
    inv::InvRollListA4(hq, roll, mirror).build({track[0][0], track[0][1], from, {}});
    const QStringList total = mirrored.filter(QStringLiteral("合   計|"));
    ASSERT_EQ(total.size(), 1);
    QString rollTax = total[0].section(u'|', 3);
    rollTax.chop(1);
    EXPECT_EQ(rollTax.remove(u',').toDouble(), triTax + dupTaxable - netOf(dupTaxable)) << "三聯式明細表(A4列印50筆)";
}

// The open day: its invoices and order lines have no business date yet. Each
// invoice list of the day takes the tax-free sales of its billed checks (never
// more than a check's invoices) and taxes the rest.
TEST_P(DemoMonth, TheOpenDaysInvoiceListsTakeItsTaxFreeSales)
{
    // Every billed check of the open day: its 'NT' sum and its live invoices in number order.
    struct Invoice {
        QString bno;
        double amount;
    };
    QHash<QString, double> ntOf;
    for (const QStringList &r : rows(QStringLiteral("SELECT RefCheckNo, Sum(Amt) FROM ORDERI WHERE OPDate IS NULL"
                                                    " AND ItemType = 'NT' AND RefCheckNo <> '' GROUP BY RefCheckNo")))
        ntOf[r[0]] = r[1].toDouble();
    double free = 0, bizTax = 0, privateTaxable = 0;
    QString lastCheck;
    double left = 0;
    for (const QStringList &r : rows(QStringLiteral("SELECT CheckNo, Coalesce(BNo, ''), InvAmt FROM INVOICE WHERE OPDate IS NULL"
                                                    " AND InvDate = '%1' AND Coalesce(DelMark, '') <> 'X' ORDER BY CheckNo, InvNo")
                                         .arg(m_end))) {
        if (r[0] != lastCheck)
            left = std::max(ntOf.value(r[0]), 0.0);
        lastCheck = r[0];
        const double a = r[2].toDouble(), part = a > 0 ? std::min(a, left) : 0;
        left -= part;
        free += part;
        if (r[1].isEmpty())
            privateTaxable += a - part;
        else
            bizTax += taxIn(a - part);
    }
    ASSERT_GT(free, 0) << "the open day sells tax-free desserts";
    const double tax = bizTax + taxIn(privateTaxable);
    const auto amount = [](double v) { return Format(v, QStringLiteral("#,##0")); };

    QStringList mirrored;
    const auto mirror = [&mirrored](const QString &line) { mirrored << line; };
    PrintDoc day;
    inv::DayReportInputs in;
    in.opDate = m_end;
    inv::InvDayReport(db, day, mirror).build(in);
    const QString dump = day.dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"免稅額合計\" | >1300 \"%1\"").arg(amount(free)))) << "發票日報表 (A4)";
    EXPECT_TRUE(dump.contains(QStringLiteral("\"  總計稅額\" | >1700 \"%1\"").arg(amount(tax)))) << "發票日報表 (A4)";

    // The detail list of the main window's invoice page and its daily form: the
    // business tax and the non-business tax of the day.
    for (const inv::InvDetailProfile *profile : {&inv::InvDetailProfile::period(), &inv::InvDetailProfile::daily()}) {
        mirrored.clear();
        PrintDoc detail;
        inv::InvDetailInputs din;
        din.dateB = m_end;
        inv::InvDetailReport(db, detail, mirror).build(*profile, din);
        const QStringList totals = mirrored.filter(profile->totalLabel);
        ASSERT_FALSE(totals.isEmpty());
        const QStringList cells = totals.last().chopped(1).split(u'#');
        EXPECT_EQ(cells.value(5).toDouble() + cells.value(7).toDouble(), tax) << profile->procName.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Days, DemoMonth, ::testing::ValuesIn(storeMonths()),
                         [](const ::testing::TestParamInfo<StoreMonth> &info) {
                             return std::string(info.param.made.name) + '_' + info.param.store;
                         });

} // namespace

// The receipt demo's bills: the bill fixture with the demo's own adjustments,
// applied twice as two starts of the demo would.
TEST(ReceiptDemoBills, AddUpAndRecordTheStoredValueDeductionOnce)
{
    QTemporaryDir dir;
    DbParams p;
    p.kind = DbKind::SQLite;
    p.file = dir.filePath(QStringLiteral("hq.db"));
    Database db;
    ASSERT_TRUE(db.open(p)) << db.lastError().toStdString();
    for (const char *f : {"/db/schema_sqlite.sql", "/db/seed_base.sql", "/db/demo_bills.sql",
                          "/tools/receiptdemo/demo_bills_sold.sql", "/tools/receiptdemo/demo_bills_sold.sql"})
        db.runScript(fileText(QStringLiteral(QV_SOURCE_DIR) + QLatin1String(f)));
    const auto text = [&](const QString &sql) {
        Recordset rs = db.query(sql);
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList r;
            for (int i = 0; i < rs.fieldCount(); ++i)
                r << QString::number(rs.value(i).toDouble());
            out << r.join(u' ');
        }
        return out;
    };
    // Order lines make the order, orders make the bill; the bill less its
    // deduction is paid and, once settled with invoices, covered by the valid ones.
    EXPECT_EQ(text(QStringLiteral("SELECT h.OrderAmt - (SELECT Sum(i.Amt) FROM ORDERI i WHERE i.OrderPID = h.OrderPID"
                                  " AND i.RefCheckNo = h.CheckNo) FROM ORDERH h WHERE h.CheckNo LIKE '2611309%' OR h.CheckNo LIKE '261130-9%'")),
              QStringList(6, QStringLiteral("0")));
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT c.OrderAmt - (SELECT Sum(h.OrderAmt) FROM ORDERH h WHERE h.CheckNo = c.CheckNo),"
                  " c.OrderAmt + c.Service + c.Tax - c.Discount - c.DeductAmt - c.CheckAmt,"
                  " CASE WHEN c.BillTime > '' THEN c.CashAmt + c.PayAmt1 + c.PayAmt2 + c.PayAmt3 + c.PayAmt4 - c.CheckAmt ELSE 0 END,"
                  " Coalesce((SELECT Sum(v.InvAmt) FROM INVOICE v WHERE v.CheckNo = c.CheckNo AND v.DelMark = '') - c.CheckAmt, 0)"
                  " FROM OCHECK c WHERE c.CheckNo LIKE '2611309%' OR c.CheckNo LIKE '261130-9%'")),
              QStringList(4, QStringLiteral("0 0 0 0")));
    // The deduction stands once, in DeductAmt, and its line has a caption.
    EXPECT_EQ(text(QStringLiteral("SELECT c.DeductAmt, (SELECT Count(*) FROM ORDERI i WHERE i.RefCheckNo = c.CheckNo AND i.ItemType = 'IA')"
                                  " FROM OCHECK c WHERE c.DeductAmt <> 0")),
              QStringList {QStringLiteral("300 0")});
    Recordset cap = db.query(QStringLiteral("SELECT ParamValue FROM xxPARAM WHERE ParamID = 'DeductCap'"));
    ASSERT_FALSE(cap.eof());
    EXPECT_FALSE(cap.text(0).trimmed().isEmpty());
    // A voided invoice is followed by the one issued in its place; card remarks in one form.
    EXPECT_EQ(text(QStringLiteral("SELECT Count(*) FROM INVOICE x WHERE x.DelMark <> '' AND NOT EXISTS (SELECT 1 FROM INVOICE v"
                                  " WHERE v.CheckNo = x.CheckNo AND v.DelMark = '' AND v.InvNo > x.InvNo)")),
              QStringList {QStringLiteral("0")});
    EXPECT_EQ(text(QStringLiteral("SELECT Count(*) FROM INVOICE WHERE Upper(Remark) LIKE 'C/%' AND Remark NOT LIKE 'C/N:%'")),
              QStringList {QStringLiteral("0")});
    // The README's amounts of the unsettled bill are the ones the demo prints.
    const QString readme = fileText(QStringLiteral(QV_SOURCE_DIR "/README.md"));
    const QString command = QStringLiteral("2611309002 --pdf nf.pdf`");
    const qsizetype at = readme.indexOf(command);
    ASSERT_GE(at, 0);
    const QString said = readme.mid(at + command.size(), readme.indexOf(u')', at) - at - command.size());
    QStringList amounts;
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("(?<![\\w])\\d+(?![\\w])")).globalMatch(said))
        amounts << m.captured(0);
    EXPECT_FALSE(amounts.isEmpty()) << said.toStdString();
    for (const QString &a : amounts)
        EXPECT_EQ(QStringList {a}, text(QStringLiteral("SELECT CheckAmt FROM OCHECK WHERE CheckNo = '2611309002'"))) << said.toStdString();
}
