// The cash-register invoice detail list over a month of 20,000 invoices on
// SQLite, from the button to the shown preview (every invoice runs its check,
// item and sibling lookups), and the peak memory.
#include "BenchFixtures.h"

#include "core/Globals.h"
#include "core/basADODB.h"
#include "invoice/fmQV0214.h"
#include "preview/frmVSPBlank.h"

#include <benchmark/benchmark.h>

using namespace qv;

namespace {

constexpr int kInvoices = 20000;

// Fills gADO.gcnHQ with November 2026 inside one transaction; every row is tied to its invoice
// through the six-digit check number, so the report's per-invoice lookups all find data.
struct Month : qvbench::SqliteHq {
    Month() : SqliteHq(QStringLiteral("2026/12/01"))
    {
        Database &db = gADO.gcnHQ;
        db.begin(true);
        for (int i = 0; i < kInvoices; ++i) {
            // i % 30 cycles the day: i = 0 gives 2026/11/01, i = 29 gives 2026/11/30, i = 30 wraps
            // to 01. Days 1 to 20 get 667 invoices and days 21 to 30 get 666.
            const QString day = QStringLiteral("2026/11/%1").arg(1 + i % 30, 2, 10, QLatin1Char('0'));
            const QString check = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
            // The first test wins, so i = 51 (a multiple of both 3 and 17) gets C/12345678, while
            // i = 17 gets 複式付款.
            const QString remark = i % 3 == 0 ? QStringLiteral("C/12345678") : i % 17 == 0 ? QStringLiteral("複式付款") : QString();
            db.execute(QStringLiteral("INSERT INTO INVOICE (OPDate, InvDate, InvNo, BNo, CheckNo, InvAmt, Remark, UserID,"
                                      " POSID, DelMark, FileDate, StoreID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S01')"),
                       {day, day, QStringLiteral("AB%1").arg(10000000 + i), i % 25 == 0 ? QStringLiteral("24536806") : QString(),
                        check, 100 + i % 900, remark, QStringLiteral("U01"), i % 2 ? QStringLiteral("01") : QStringLiteral("02"),
                        i % 50 == 0 ? QStringLiteral("X") : QString(), day + QStringLiteral(" 12:00:00")});
            // Each invoice has one 'I' line with the same amount as InvAmt, in the range 100 to
            // 999.
            db.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (?, ?, 'I', ?)"),
                       {day, check, 100 + i % 900});
            // Every seventh invoice also gets an NT line of 40, and every eleventh gets an IA line
            // of -20. Invoice 0 gets both.
            if (i % 7 == 0)
                db.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (?, ?, 'NT', 40)"),
                           {day, check});
            if (i % 11 == 0)
                db.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (?, ?, 'IA', -20)"),
                           {day, check});
            // Only the multiples of 17 get an OCHECK row. These are the same invoices that carry
            // 複式付款, except where the C/ remark took precedence.
            if (i % 17 == 0)
                db.execute(QStringLiteral("INSERT INTO OCHECK (OPDate, CheckNo, PayType, PayAmt1, CheckAmt) VALUES (?, ?, 'X', 50, ?)"),
                           {day, check, 100 + i % 900});
        }
        db.commit();
    }
};

// The static local is built on the first call only, so the 20,000 inserts happen once per process,
// before runPreviewReport is called.
Month &month()
{
    static Month m;
    return m;
}

} // namespace

static void BM_PrintINVDetail_Month20k(benchmark::State &state)
{
    month();
    fmQV0214 &w = fmQV0214::instance();
    qvbench::runPreviewReport(state, [&] { return w.PrintINVDetail(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30")); });
    state.counters["peak_MB"] = qvbench::peakRssMb();
}
// A single iteration, because the month is large and peak_MB is read once after it.
BENCHMARK(BM_PrintINVDetail_Month20k)->Unit(benchmark::kMillisecond)->Iterations(1);
