// The triplicate detail list over a month of 15,000 invoices of one station
// (300 pages of 50 lines), on SQLite from the call to the shown preview.
#include "BenchUtil.h"

#include "core/Globals.h"
#include "core/basADODB.h"
#include "invoice/fmQV0214.h"
#include "platform/ProgramInfo.h"
#include "platform/UserSettings.h"
#include "preview/frmVSPBlank.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qv;

namespace {

constexpr int kInvoices = 15000;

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
    int pages = 0;
    for (auto _ : state) {
        frmVSPBlank *p = w.PrintINVDetailList3(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"));
        if (!p) {
            state.SkipWithError("report failed");
            break;
        }
        pages = p->vsp().pageCount();
        delete p;
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintINVDetailList3_Month15k)->Unit(benchmark::kMillisecond)->Iterations(3);
