// The daily report with entertainment tax over a day of 3,000 invoices (one
// bill lookup each), and the department store's list over a month of 20,000
// invoices (two bill-line lookups each), on SQLite from the first statement to
// the ended document.
#include "BenchFixtures.h"

#include "core/Globals.h"
#include "core/basADODB.h"
#include "invoice/InvStationStatements.h"
#include "preview/frmPrint.h"
#include "preview/frmVSPBlank.h"

#include <benchmark/benchmark.h>

using namespace qv;

namespace {

constexpr int kDayInvoices = 3000;
constexpr int kMonthInvoices = 20000;

struct Data : qvbench::SqliteHq {
    Data() : SqliteHq(QStringLiteral("2026/12/01"))
    {
        Database &db = gADO.gcnHQ;
        db.begin(true);
        const QString insertInv = QStringLiteral(
            "INSERT INTO INVOICE (OPDate, InvDate, InvNo, BNo, CheckNo, InvAmt, Remark, UserID, POSID, DelMark, FileDate, "
            "StoreID, SCharge) VALUES (?, ?, ?, ?, ?, ?, ?, 'U01', 'WS01', ?, ?, 'S01', 0)");
        // The month: 20,000 invoices over 30 days, each bill with three lines, one of them a discount.
        for (int i = 0; i < kMonthInvoices; ++i) {
            const QString day = QStringLiteral("2026/11/%1").arg(1 + i * 30 / kMonthInvoices, 2, 10, QLatin1Char('0'));
            const QString check = QStringLiteral("S01-%1").arg(i, 7, 10, QLatin1Char('0'));
            db.execute(insertInv, {day, day, QStringLiteral("AB%1").arg(i + 1, 8, 10, QLatin1Char('0')),
                                   i % 4 == 0 ? QStringLiteral("24536806") : QString(), check, 50 + i % 1000,
                                   QString(), i % 50 == 0 ? QStringLiteral("X") : QString(),
                                   day + QStringLiteral(" 12:00:00")});
            for (int k = 0; k < 3; ++k)
                db.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Price, Amt, RefKPType) "
                                          "VALUES (?, ?, 'FD', ?, ?, '')"),
                           {day, check, k == 2 ? -10 : 100, k == 2 ? -10 : 100});
        }
        // The day: 3,000 invoices of 2026/12/01 on two stations, each with its bill.
        for (int i = 0; i < kDayInvoices; ++i) {
            const QString day = QStringLiteral("2026/12/01");
            const QString check = QStringLiteral("D01-%1").arg(i, 7, 10, QLatin1Char('0'));
            db.execute(insertInv, {day, day, QStringLiteral("CD%1").arg(i + 1, 8, 10, QLatin1Char('0')), QString(),
                                   check, 1075, i % 7 == 0 ? QStringLiteral("C/N:1234") : QString(),
                                   i % 40 == 0 ? QStringLiteral("X") : QString(), day + QStringLiteral(" 12:00:00")});
            db.execute(QStringLiteral("INSERT INTO OCHECK (OPDate, CheckNo, PayType, CustNo, CheckAmt) VALUES (?, ?, ?, ?, 1075)"),
                       {day, check, i % 3 == 0 ? QStringLiteral("1") : QStringLiteral("2"), QStringLiteral("4321")});
        }
        // A valid invoice carries an empty void mark, as the stores write it.
        db.execute(QStringLiteral("UPDATE INVOICE SET DelMark = '' WHERE DelMark IS NULL"));
        db.execute(QStringLiteral("UPDATE INVOICE SET POSID = 'WS02' WHERE InvNo >= 'CD00002000' AND InvNo < 'CE'"));
        db.commit();
    }
};

Data &data()
{
    static Data d;
    return d;
}

} // namespace

static void BM_EntertainmentDayReport_Day3000(benchmark::State &state)
{
    data();
    int pages = 0;
    for (auto _ : state) {
        frmPrint w;
        inv::InvEntDayReport(gADO.gcnHQ, w.vsp()).build(QStringLiteral("2026/12/01"), true);
        pages = w.vsp().pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_EntertainmentDayReport_Day3000)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_StoreList_Month20k(benchmark::State &state)
{
    data();
    int pages = 0;
    for (auto _ : state) {
        frmVSPBlank w;
        w.ResetPage(11);
        inv::StoreListInputs in{QDate(2026, 11, 1), QDate(2026, 11, 30), QStringLiteral("WS01"), QStringLiteral("T1")};
        inv::InvStoreList(gADO.gcnHQ, w.vsp(), [&w](const QString &l) { w.AddFGLine(l); }).build(in);
        pages = w.vsp().pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_StoreList_Month20k)->Unit(benchmark::kMillisecond)->Iterations(3);
