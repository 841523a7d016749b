// The monthly two-part invoice statement over a month of 20,000 invoices at 4
// stations, and the daily invoice report over a day of 2,000 invoices, each on
// SQLite from the call to the shown preview (every invoice runs its lookups).
#include "BenchFixtures.h"

#include "core/Globals.h"
#include "core/basADODB.h"
#include "invoice/fmQV0214.h"
#include "preview/frmVSPBlank.h"

#include <QDate>
#include <benchmark/benchmark.h>

using namespace qv;

namespace {

constexpr int kMonthInvoices = 20000;
constexpr int kDayInvoices = 2000;

struct Data : qvbench::SqliteHq {
    Data() : SqliteHq(QStringLiteral("2026/12/01"))
    {
        Database &db = gADO.gcnHQ;
        db.begin(true);
        // Holds one invoice serial per station. Serials carry on from the November month into the
        // 2026/12/05 day.
        int serial[4] = {0, 0, 0, 0};
        auto add = [&](int i, const QString &day) {
            // The station is i % 4. It picks the letter after A (B to E) and POSID 01 to 04. For
            // example, i = 5 gives station 1, prefix AC and POSID 02.
            const int s = i % 4;
            const QString check = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
            // A number skipped now and then splits the day's run.
            serial[s] += (i % 97 == 0) ? 2 : 1;
            // Worked example: i = 0 is a multiple of 97, so serial[0] goes from 0 to 2 and the
            // first invoice of station 01 is AB00000002.
            db.execute(QStringLiteral("INSERT INTO INVOICE (OPDate, InvDate, InvNo, BNo, CheckNo, InvAmt, Remark, UserID,"
                                      " POSID, DelMark, FileDate, StoreID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S01')"),
                       {day, day, QStringLiteral("A%1%2").arg(QChar(u'B' + s)).arg(serial[s], 8, 10, QLatin1Char('0')),
                        i % 25 == 0 ? QStringLiteral("24536806") : QString(), check, 100 + i % 900,
                        i % 3 == 0 ? QStringLiteral("C/12345678") : QString(), QStringLiteral("U01"),
                        QStringLiteral("0%1").arg(s + 1), i % 50 == 0 ? QStringLiteral("X") : QString(),
                        day + QStringLiteral(" 12:00:00")});
            // Every seventh invoice gets an NT line of 40, and every 17th gets an OCHECK row with
            // PayAmt1 50.
            if (i % 7 == 0)
                db.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (?, ?, 'NT', 40)"),
                           {day, check});
            if (i % 17 == 0)
                db.execute(QStringLiteral("INSERT INTO OCHECK (OPDate, CheckNo, PayType, PayAmt1, CheckAmt) VALUES (?, ?, 'X', 50, ?)"),
                           {day, check, 100 + i % 900});
        };
        int i = 0;
        // i * 30 / kMonthInvoices keeps each day's invoices contiguous. i = 666 falls on day 01, i
        // = 667 on day 02, and i = 19999 on day 30.
        for (; i < kMonthInvoices; ++i)
            add(i, QStringLiteral("2026/11/%1").arg(1 + i * 30 / kMonthInvoices, 2, 10, QLatin1Char('0')));
        // i is not reset, so the day's check numbers run from C020000 to C021999 and do not
        // collide with November's.
        for (int k = 0; k < kDayInvoices; ++k, ++i)
            add(i, QStringLiteral("2026/12/05"));
        db.commit();
    }
};

// Both benchmarks share this one data set, which is built on whichever benchmark calls it first.
Data &data()
{
    static Data d;
    return d;
}

} // namespace

static void BM_PrintMonthRPT_Month20k4Stations(benchmark::State &state)
{
    data();
    fmQV0214 &w = fmQV0214::instance();
    qvbench::runPreviewReport(state, [&] { return w.PrintMonthRPT(QDate(2026, 11, 1), QDate(2026, 11, 30)); });
}
BENCHMARK(BM_PrintMonthRPT_Month20k4Stations)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_PrintINVDetail2_Day2k(benchmark::State &state)
{
    data();
    fmQV0214 &w = fmQV0214::instance();
    // Only the 2,000 invoices added after November carry this date.
    qvbench::runPreviewReport(state, [&] { return w.PrintINVDetail2(QStringLiteral("2026/12/05")); });
}
BENCHMARK(BM_PrintINVDetail2_Day2k)->Unit(benchmark::kMillisecond)->Iterations(1);
