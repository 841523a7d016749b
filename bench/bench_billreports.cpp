// The bill-printer reports on SQLite: the bill and invoice difference list over
// a month of 10,000 bills (every tenth one disagreeing), and the day summary by
// table type over a day of 2,000 invoices.
#include "BenchUtil.h"

#include "core/Globals.h"
#include "core/basADODB.h"
#include "invoice/BillReports.h"
#include "invoice/BillRollReports.h"
#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "platform/ProgramInfo.h"
#include "platform/UserSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qv;

namespace {

// Each of the kBills rows goes into OCHECK, INVOICE and ORDERH alike, so the month holds 10,000
// checks, 10,000 invoices and 10,000 orders.
constexpr int kBills = 10000;
// Invoices are paired on one check each, so the 2,000 invoices make 1,000 checks.
constexpr int kDayInvoices = 2000;

// Built once for the process; it leaves the prompt handler, program-folder override and settings
// path pointed at its temporary folder for every bench after it.
struct Data {
    QTemporaryDir dir;
    qvbench::NoPrompt quiet;
    Data()
    {
        Prompt::setHandler(&quiet);
        QDir(dir.path()).mkpath(QStringLiteral("prog"));
        ProgramInfo::setOverride(dir.filePath(QStringLiteral("prog")), QStringLiteral("QV71SQ"));
        UserSettings::setFilePath(dir.filePath(QStringLiteral("settings.ini")));
        gBase.gsErrFile = dir.filePath(QStringLiteral("QV71SQ.ERR"));
        gBase.gsToday = QStringLiteral("2026/12/01");
        DbParams p;
        p.kind = DbKind::SQLite;
        p.file = dir.filePath(QStringLiteral("hq.db"));
        OpenHQWith(p, true, false);
        Database &db = gADO.gcnHQ;
        db.begin(true);
        // The table is emptied first so the 60 rows below are its only ones; types cycle through
        // K0 to K5, ten tables per type.
        db.execute(QStringLiteral("DELETE FROM TBLINFO"));
        for (int t = 0; t < 60; ++t)
            db.execute(QStringLiteral("INSERT INTO TBLINFO (TblNo, TblName, TblType) VALUES (?, ?, ?)"),
                       {t + 1, QStringLiteral("T%1").arg(t), QStringLiteral("K%1").arg(t % 6)});
        // A month of bills, one invoice each; every tenth invoice is short.
        for (int i = 0; i < kBills; ++i) {
            // i * 30 / kBills runs from 0 to 29, so bill 0 falls on day 01 and bill 9999 on day 30
            // (9999 * 30 / 10000 = 29), about 333 bills a day.
            const QString day = QStringLiteral("2026/11/%1").arg(1 + i * 30 / kBills, 2, 10, QLatin1Char('0'));
            const QString check = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
            // Amounts cycle from 100 to 999.
            const double amt = 100 + i % 900;
            db.execute(QStringLiteral("INSERT INTO OCHECK (OPDate, CheckDate, CheckNo, CheckAmt) VALUES (?, ?, ?, ?)"),
                       {day, day, check, amt});
            // When i is a multiple of 10 the invoice is one less than the check, so 1,000 of the
            // 10,000 bills disagree.
            db.execute(QStringLiteral("INSERT INTO INVOICE (OPDate, InvDate, InvNo, CheckNo, InvAmt, DelMark) "
                                      "VALUES (?, ?, ?, ?, ?, '')"),
                       {day, day, QStringLiteral("AB%1").arg(i + 1, 8, 10, QLatin1Char('0')), check,
                        i % 10 == 0 ? amt - 1 : amt});
            // Table names come from i % 60 and so match the T0 to T59 rows in TBLINFO.
            db.execute(QStringLiteral("INSERT INTO ORDERH (OPDate, CheckNo, OrderPID, TblName) VALUES (?, ?, ?, ?)"),
                       {day, check, QStringLiteral("P%1").arg(i), QStringLiteral("T%1").arg(i % 60)});
        }
        // One business day of 2,000 invoices on 1,000 bills.
        for (int i = 0; i < kDayInvoices; ++i) {
            const QString day = QStringLiteral("2026/12/05");
            // i / 2 pairs the invoices: i = 0 and i = 1 both go on D000000, i = 2 and 3 on
            // D000001.
            const QString check = QStringLiteral("D%1").arg(i / 2, 6, 10, QLatin1Char('0'));
            // Every 40th invoice (i = 0, 40, 80, ...) carries DelMark X, 50 of the 2,000.
            db.execute(QStringLiteral("INSERT INTO INVOICE (OPDate, InvDate, InvNo, CheckNo, InvAmt, DelMark) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                       {day, day, QStringLiteral("CD%1").arg(i + 1, 8, 10, QLatin1Char('0')), check, 50 + i % 700,
                        i % 40 == 0 ? QStringLiteral("X") : QStringLiteral("")});
            // Only even i writes an order, so each check gets exactly one ORDERH row; with even i
            // the table is always an even one (T0, T2, ... T58), whose types are only K0, K2 and
            // K4.
            if (i % 2 == 0)
                db.execute(QStringLiteral("INSERT INTO ORDERH (OPDate, CheckNo, OrderPID, TblName) VALUES (?, ?, ?, ?)"),
                           {day, check, QStringLiteral("Q%1").arg(i), QStringLiteral("T%1").arg(i % 60)});
        }
        // Every insert since begin is committed here in one go.
        db.commit();
    }
};

// The function-local static builds the data on the first call only; each bench calls it before its
// loop so the build is never timed.
Data &data()
{
    static Data d;
    return d;
}

} // namespace

static void BM_BillCheck_Month10kBills(benchmark::State &state)
{
    data();
    int pages = 0;
    for (auto _ : state) {
        PrintDoc doc;
        // Both the query and the layout are inside the loop; pages keeps the count from the last
        // iteration.
        const auto bills = inv::BillCheck::readBills(
            gADO.gcnHQ, inv::BillCheck::billSql(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"),
                                                QDate(2026, 11, 1), QDate(2026, 11, 30)));
        inv::BillCheck::draw(doc, gADO.gcnHQ, bills, QStringLiteral("信義店"), QStringLiteral("2026/11/01"),
                             QStringLiteral("2026/11/30"), [](const QString &) {});
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_BillCheck_Month10kBills)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_TableTypes_Day2000Invoices(benchmark::State &state)
{
    data();
    double typed = 0;
    for (auto _ : state) {
        PrintDoc doc;
        FlexGrid g;
        inv::TableTypes::draw(doc, gADO.gcnHQ, g, QStringLiteral("信義店"), QStringLiteral("2026/12/05"));
        typed = 0;
        for (int r = 0; r < g.rows(); ++r)
            typed += g.textMatrix(r, 1).toDouble();
    }
    state.counters["typed"] = typed;
}
BENCHMARK(BM_TableTypes_Day2000Invoices)->Unit(benchmark::kMillisecond)->Iterations(5);

// The monthly two-part detail: a month of 4 stations × 400 invoices a day,
// every 50th voided, a gap and a repeat a day on one station.
namespace {
struct MonthData {
    QTemporaryDir dir;
    qvbench::NoPrompt quiet;
    MonthData()
    {
        // data() runs first for the prompt handler, program folder and settings it sets;
        // OpenHQWith then opens month.db in this object's own folder.
        data(); // the same program folder and settings; this opens its own file
        DbParams p;
        p.kind = DbKind::SQLite;
        p.file = dir.filePath(QStringLiteral("month.db"));
        OpenHQWith(p, true, false);
        Database &db = gADO.gcnHQ;
        db.begin(true);
        // 30 days times 4 stations times 400 invoices make 48,000 rows.
        for (int day = 1; day <= 30; ++day) {
            const QString d = QStringLiteral("2026/09/%1").arg(day, 2, 10, QLatin1Char('0'));
            for (int pos = 0; pos < 4; ++pos) {
                // Stations take the letters MA to MD for their invoice numbers and WS01 to WS04 as
                // POSID.
                const QString track = QStringLiteral("M%1").arg(QChar(u'A' + pos));
                for (int i = 0; i < 400; ++i) {
                    // On station 0, i = 200 gets day * 1000 + 201 and i = 201 keeps it; on day 3,
                    // 3200 is missing and 3201 appears twice.
                    int n = day * 1000 + i;
                    if (pos == 0 && i == 200)
                        n += 1; // a gap
                    if (pos == 0 && i == 201)
                        n = day * 1000 + 201; // and the number after it twice
                    db.execute(QStringLiteral("INSERT INTO INVOICE (OPDate, InvDate, InvNo, POSID, InvAmt, DelMark) "
                                              "VALUES (?, ?, ?, ?, ?, ?)"),
                               {d, d, track + QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')),
                                QStringLiteral("WS%1").arg(pos + 1, 2, 10, QLatin1Char('0')), 50 + i % 700,
                                i % 50 == 0 ? QStringLiteral("X") : QStringLiteral("")});
                }
            }
        }
        db.commit();
    }
};
} // namespace

static void BM_MonthDetail_4Stations400ADay(benchmark::State &state)
{
    // Static so the month is built only on the first run of this bench, before its loop.
    static MonthData m;
    int pages = 0;
    for (auto _ : state) {
        PrintDoc doc;
        inv::MonthDetail::draw(doc, gADO.gcnHQ, inv::SellerHead{}, QDate(2026, 9, 1), QDate(2026, 9, 30));
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_MonthDetail_4Stations400ADay)->Unit(benchmark::kMillisecond)->Iterations(3);
