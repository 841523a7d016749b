// The triplicate detail list over a month of 15,000 invoices of one station
// (300 pages of 50 lines), on SQLite from the call to the shown preview;
// without order lines and with them (each invoice looks up its tax-free part).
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

// The same month with its bills' order lines, six a bill and a tax-free one on
// every fifth, so that each invoice's tax-free look-up finds lines to sum.
struct DataWithItems : Data {
    DataWithItems()
    {
        Database &db = gADO.gcnHQ;
        db.begin(true);
        for (int i = 0; i < kInvoices; ++i) {
            const QString day = QStringLiteral("2026/11/%1").arg(1 + i * 30 / kInvoices, 2, 10, QLatin1Char('0'));
            for (int k = 0; k < 6; ++k)
                db.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (?, ?, ?, ?)"),
                           {day, QStringLiteral("C%1").arg(i),
                            k == 0 && i % 5 == 0 ? QStringLiteral("NT") : QStringLiteral("FD"), 10 + k});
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

static void BM_PrintINVDetailList3_Month15kWithItems(benchmark::State &state)
{
    static DataWithItems data;
    fmQV0214 &w = fmQV0214::instance();
    qvbench::runPreviewReport(state, [&] { return w.PrintINVDetailList3(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30")); });
}
BENCHMARK(BM_PrintINVDetailList3_Month15kWithItems)->Unit(benchmark::kMillisecond)->Iterations(3);
