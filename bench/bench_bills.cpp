// The page bill of a large settled check: 400 summed item rows over two
// orders, 50 of them deductions (each with its remark look-up), from the
// bill row to the ended document, on SQLite and, when the test cluster is
// up (QV_TEST_PGHOST), on PostgreSQL; and the invoice bill of 300 summed rows
// with remarks on, so that every row makes its own look-up, on SQLite; and
// the page bill of a few rows whose order remark (printed on the bill) holds
// 4,000 or 32,000 characters, which should take about eight times the time.
// The document goes to a capturing sink.
#include "BenchFixtures.h"

#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "platform/PrintDoc.h"
#include "platform/PrinterCatalog.h"
#include "platform/TextMetrics.h"
#include "platform/UserSettings.h"
#include "receipt/frmTM88II.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qv;

namespace {

// The test cluster's maintenance database, from which the bench database is made and dropped.
DbParams adminParams()
{
    DbParams admin;
    admin.kind = DbKind::PostgreSQL;
    admin.host = qEnvironmentVariable("QV_TEST_PGHOST");
    admin.port = qEnvironmentVariableIntValue("QV_TEST_PGPORT");
    admin.user = qEnvironmentVariable("QV_TEST_PGUSER", QStringLiteral("postgres"));
    admin.name = QStringLiteral("postgres");
    return admin;
}

bool openBenchDb(bool pg, const QTemporaryDir &dir)
{
    if (!pg)
        return OpenHQWith(qvbench::sqliteFile(dir.filePath("hq.db")), true, false);
    const QString name = QStringLiteral("qvbench_bills_%1").arg(QCoreApplication::applicationPid());
    const DbParams admin = adminParams();
    Database a;
    if (!a.open(admin))
        return false;
    a.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    a.execute(QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"));
    DbParams p = admin;
    p.name = name;
    return OpenHQWith(p, true, false);
}

void dropBenchDb(bool pg)
{
    CloseHQ();
    if (!pg)
        return;
    const DbParams admin = adminParams();
    Database a;
    if (a.open(admin))
        a.execute(QStringLiteral("DROP DATABASE IF EXISTS qvbench_bills_%1 WITH (FORCE)")
                      .arg(QCoreApplication::applicationPid()));
}

void fillBill(int items = 400)
{
    Database &db = gADO.gcnHQ;
    db.execute("INSERT INTO OCHECK (CheckDate, CheckNo, BillTime, CustTotal, OrderAmt, Service, Tax, Discount, "
               "DeductAmt, CheckAmt, CashAmt, PayType, PayAmt1, PayAmt2, PayAmt3, PayAmt4, CustNo, VIPNo, ServID, "
               "UserID, Remark, DelMark) VALUES ('2026/11/30', 'B-1', '20:00:00', 8, 40000, 4000, 0, 0, 0, 44000, "
               "44000, '', 0, 0, 0, 0, '', '', 'S1', 'U1', '', '')");
    for (const char *o : {"T1-1", "T2-1"})
        db.execute(QStringLiteral("INSERT INTO ORDERH (OrderDate, OrderPID, TblName, CheckNo, CustTotal, FileDate) "
                                  "VALUES ('2026/11/30', '%1', 'T', 'B-1', 4, '2026/11/30 19:00:00')")
                       .arg(QLatin1String(o)));
    db.begin();
    for (int i = 0; i < items; ++i) {
        const bool deduct = i % 8 == 7; // one in eight
        const QString order = i < items / 2 ? QStringLiteral("T1-1") : QStringLiteral("T2-1");
        const double price = deduct ? -20 : 100;
        // two order lines per summed row
        for (int k = 0; k < 2; ++k)
            db.execute("INSERT INTO ORDERI (OrderDate, OrderPID, OrderTime, ListNo, TypeNo, ItemName, ItemType, "
                       "PriceCap, Price, Qty, Amt, ServType, RefKPType, RefCheckNo, Remark, DelMark) VALUES "
                       "('2026/11/30', ?, ?, ?, ?, ?, ?, '', ?, 1, ?, '', ?, 'B-1', ?, '')",
                       {order, QStringLiteral("19:%1:00").arg(k, 2, 10, QChar('0')), i * 2 + k, i % 20,
                        deduct ? QStringLiteral("折抵%1").arg(i) : QStringLiteral("菜品%1").arg(i),
                        deduct ? "IA" : "N", price, price, deduct ? "" : "K1",
                        deduct ? QStringLiteral("備註%1").arg(k) : QString()});
    }
    db.commit();
}

// An order remark of chars characters as people type them.
QString longRemark(int chars)
{
    static const QStringList pieces = {QStringLiteral("生日聚會12位 "), QStringLiteral("靠窗/少冰, "),
                                       QStringLiteral("👨‍👩‍👧"), QStringLiteral("訂位 02-2345-6789 "),
                                       QStringLiteral("party-room ")};
    QString remark;
    for (int i = 0; remark.size() < chars; ++i)
        remark += pieces[i % pieces.size()];
    return remark.left(chars);
}

// invoice: the invoice bill of 300 summed rows with remarks on (a look-up per row).
// remarkChars: the page bill of 8 summed rows whose order remark, printed on the
// bill, holds that many characters.
void runBill(benchmark::State &state, bool pg, bool invoice = false, int remarkChars = 0)
{
    if (pg && qEnvironmentVariableIsEmpty("QV_TEST_PGHOST")) {
        state.SkipWithError("no PostgreSQL test cluster (QV_TEST_PGHOST)");
        return;
    }
    qvbench::TempProgram prog;
    const QTemporaryDir &dir = prog.dir;
    SaveSetting("QV3", "WS", "chkCountItem", "Y");
    if (invoice)
        SaveSetting("QV3", "KP", "chkCheckPrintRemark", "Y");
    if (remarkChars > 0)
        SaveSetting("QV3", "KP", "chkCheckPrintHRemark", "Y");
    if (!openBenchDb(pg, dir)) {
        state.SkipWithError("no database");
        return;
    }
    fillBill(remarkChars > 0 ? 8 : invoice ? 300 : 400);
    if (remarkChars > 0)
        gADO.gcnHQ.execute(QStringLiteral("UPDATE ORDERH SET Remark = ? WHERE CheckNo = 'B-1'"), {longRemark(remarkChars)});
    resetShopOptions();
    gShop.gvSumOrderItems = "Y";
    PrinterCatalog::setOverride(PrinterSet {{"Bench Bill"}, "Bench Bill", {}});
    int pages = 0;
    PrintDoc::setPrintSink([&](const PrintDoc &doc, const QString &, int, int) {
        pages = doc.pageCount();
        return true;
    });
    frmTM88II &w = frmTM88II::instance();
    w.vsp.setMetrics(TextMetrics::fixed());
    for (auto _ : state) {
        const QVariant ok = invoice ? w.PrintCheckS1INV("Bench Bill", "B-1", false)
                                    : w.PrintCheckS1("Bench Bill", "B-1", false);
        if (!ok.toBool())
            state.SkipWithError("bill failed");
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = qvbench::peakRssMb();
    frmTM88II::unload();
    PrintDoc::setPrintSink({});
    PrinterCatalog::setOverride(std::nullopt);
    dropBenchDb(pg);
    resetShopOptions();
}

} // namespace

static void BM_PageBillLongRemark_SQLite(benchmark::State &state) { runBill(state, false, false, int(state.range(0))); }
BENCHMARK(BM_PageBillLongRemark_SQLite)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);
static void BM_PageBill400SummedRows_SQLite(benchmark::State &state) { runBill(state, false); }
static void BM_PageBill400SummedRows_PG(benchmark::State &state) { runBill(state, true); }
BENCHMARK(BM_PageBill400SummedRows_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageBill400SummedRows_PG)->Unit(benchmark::kMillisecond);
static void BM_InvoiceBill300SummedRowsWithRemarks_SQLite(benchmark::State &state) { runBill(state, false, true); }
BENCHMARK(BM_InvoiceBill300SummedRowsWithRemarks_SQLite)->Unit(benchmark::kMillisecond);
