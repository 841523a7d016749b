// The triplicate detail list over a month of 15,000 invoices of one station
// (300 pages of 50 lines), on SQLite from the call to the shown preview.
#include "BenchFixtures.h"

#include "core/Globals.h"
#include "core/basADODB.h"
#include "invoice/fmQV0214.h"
#include "preview/frmVSPBlank.h"

#include <benchmark/benchmark.h>

using namespace qv;

namespace {

constexpr int kInvoices = 15000;

struct Data : qvbench::SqliteHq {
    Data() : SqliteHq(QStringLiteral("2026/12/01"))
    {
        Database &db = gADO.gcnHQ;
        db.begin(true);
        for (int i = 0; i < kInvoices; ++i) {
            const QString day = QStringLiteral("2026/11/%1").arg(1 + i * 30 / kInvoices, 2, 10, QLatin1Char('0'));
            db.execute(QStringLiteral("INSERT INTO INVOICE (OPDate, InvDate, InvNo, BNo, CheckNo, InvAmt, Remark, UserID,"
                                      " POSID, DelMark, FileDate, StoreID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S01')"),
                       {day, day, QStringLiteral("AB%1").arg(i + 1, 8, 10, QLatin1Char('0')),
                        i % 4 == 0 ? QStringLiteral("24536806") : QString(), QStringLiteral("C%1").arg(i), 50 + i % 1000,
                        i % 3 == 0 ? QStringLiteral("C/12345678") : QString(), QStringLiteral("U01"),
                        QStringLiteral("01"), i % 50 == 0 ? QStringLiteral("X") : QString(),
                        day + QStringLiteral(" 12:00:00")});
        }
        db.commit();
    }
};

} // namespace

static void BM_PrintINVDetailList3_Month15k(benchmark::State &state)
{
    static Data data;
    fmQV0214 &w = fmQV0214::instance();
    qvbench::runPreviewReport(state, [&] { return w.PrintINVDetailList3(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30")); });
}
BENCHMARK(BM_PrintINVDetailList3_Month15k)->Unit(benchmark::kMillisecond)->Iterations(3);
