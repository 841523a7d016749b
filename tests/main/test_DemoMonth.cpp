// The demo month that run.sh generates (db/gen_demo.py --end) holds together
// the way the reports read it: every check adds up to its items and its
// invoices, the open day is open, and the live-status statements find it.

#include "main/DayQueries.h"
#include "platform/Database.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace qv;

namespace {

const QString kEnd = QStringLiteral("2026/12/12");
const QString kAt = QStringLiteral("15:20:00"); // the moment the demo starts

QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class DemoMonth : public ::testing::TestWithParam<const char *> {
protected:
    static void SetUpTestSuite()
    {
        s_out = std::make_unique<QTemporaryDir>();
        QProcess gen;
        gen.start(QStringLiteral("python3"), {QStringLiteral(QV_SOURCE_DIR "/db/gen_demo.py"), QStringLiteral("--end"), kEnd,
                                              QStringLiteral("--out"), s_out->path(), QStringLiteral("--at"), kAt});
        s_generated = gen.waitForFinished(120000) && gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0;
        s_genError = QString::fromUtf8(gen.readAllStandardError());
    }
    static void TearDownTestSuite() { s_out.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_generated) << s_genError.toStdString();
        ASSERT_TRUE(dir.isValid());
        DbParams p;
        p.kind = DbKind::SQLite;
        p.file = dir.filePath(QStringLiteral("store.db"));
        ASSERT_TRUE(db.open(p)) << db.lastError().toStdString();
        db.runScript(fileText(QStringLiteral(QV_SOURCE_DIR "/db/schema_sqlite.sql")));
        db.runScript(fileText(QStringLiteral(QV_SOURCE_DIR "/db/seed_base.sql")));
        const QString demo = fileText(s_out->filePath(QStringLiteral("demo_%1.sql").arg(QLatin1String(GetParam()))));
        ASSERT_FALSE(demo.isEmpty());
        db.runScript(demo);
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
    bool isS01() const { return QLatin1String(GetParam()) == QLatin1String("S01"); }

    static inline std::unique_ptr<QTemporaryDir> s_out;
    static inline bool s_generated = false;
    static inline QString s_genError;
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
        " AND v.InvNo > x.InvNo AND v.FileDate >= x.FileDate AND v.InvAmt = x.InvAmt)"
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
    const QString day = QStringLiteral("'") + kEnd + u'\'';
    const QString moment = QStringLiteral("'") + kEnd + u' ' + kAt + u'\'';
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
                         .arg(day, kAt)),
              0);
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM ORDERH WHERE OrderDate = %1 AND BillTime >= '%2'").arg(day, kAt)), 0);
    // The day is not closed: no day-end record.
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM M_CHECK WHERE OPDate = ") + day), 0);
    // Nothing of the month, the production list and the stock counts included, is
    // stamped at or after the moment the demo started.
    for (const char *table : {"OCHECK", "ORDERH", "ORDERI", "INVOICE", "InvELog", "vcardlog", "TK_I", "matrpt", "matio",
                              "prodrpt", "prodI", "M_CHECK"})
        EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM %1 WHERE FileDate >= %2").arg(table, moment)), 0) << table;
    for (const char *table : {"OCHECK", "ORDERH", "INVOICE", "prodrpt", "M_CHECK"})
        EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM %1 WHERE UpdDate >= %2").arg(table, moment)), 0) << table;
    EXPECT_EQ(number(QStringLiteral("SELECT Count(*) FROM matrpt WHERE SCDate = %1 AND SCTime >= '%2'").arg(day, kAt.left(5))), 0);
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
    ASSERT_EQ(list.size(), 30 * 3); // every day of the month, the three desserts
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
    EXPECT_EQ(days.size(), 30);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " rows, first:\n" << wrong.mid(0, 5).join(u'\n').toStdString();
    // The open day's list holds what it sold so far.
    EXPECT_GT(number(QStringLiteral("SELECT Sum(SaleQty) FROM prodrpt WHERE ProdDate = '%1'").arg(kEnd)), 0);
}

TEST_P(DemoMonth, TheLiveStatusStatementsFindTheOpenDaysTakings)
{
    const QList<QStringList> pos = rows(DayQueries::posCashSql());
    ASSERT_FALSE(pos.isEmpty());
    double taken = 0;
    for (const QStringList &r : pos)
        taken += r[1].toDouble();
    EXPECT_EQ(taken, number(QStringLiteral("SELECT Sum(CheckAmt) FROM OCHECK WHERE CheckDate = '%1'").arg(kEnd)));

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

INSTANTIATE_TEST_SUITE_P(Stores, DemoMonth, ::testing::Values("S01", "S02", "S03"));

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
}
