// The cash-register invoice detail list over a month of 20,000 invoices on
// SQLite, from the button to the shown preview (every invoice runs its check,
// item and sibling lookups), and the peak memory.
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

#include <sys/resource.h>

using namespace qv;

namespace {

constexpr int kInvoices = 20000;

double peakRssMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

struct Month {
    QTemporaryDir dir;
    qvbench::NoPrompt quiet;
    Month()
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
            const QString day = QStringLiteral("2026/11/%1").arg(1 + i % 30, 2, 10, QLatin1Char('0'));
            const QString check = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
            const QString remark = i % 3 == 0 ? QStringLiteral("C/12345678") : i % 17 == 0 ? QStringLiteral("複式付款") : QString();
            db.execute(QStringLiteral("INSERT INTO INVOICE (OPDate, InvDate, InvNo, BNo, CheckNo, InvAmt, Remark, UserID,"
                                      " POSID, DelMark, FileDate, StoreID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S01')"),
                       {day, day, QStringLiteral("AB%1").arg(10000000 + i), i % 25 == 0 ? QStringLiteral("24536806") : QString(),
                        check, 100 + i % 900, remark, QStringLiteral("U01"), i % 2 ? QStringLiteral("01") : QStringLiteral("02"),
                        i % 50 == 0 ? QStringLiteral("X") : QString(), day + QStringLiteral(" 12:00:00")});
            db.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (?, ?, 'I', ?)"),
                       {day, check, 100 + i % 900});
            if (i % 7 == 0)
                db.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (?, ?, 'NT', 40)"),
                           {day, check});
            if (i % 11 == 0)
                db.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (?, ?, 'IA', -20)"),
                           {day, check});
            if (i % 17 == 0)
                db.execute(QStringLiteral("INSERT INTO OCHECK (OPDate, CheckNo, PayType, PayAmt1, CheckAmt) VALUES (?, ?, 'X', 50, ?)"),
                           {day, check, 100 + i % 900});
        }
        db.commit();
    }
};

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
    int pages = 0;
    for (auto _ : state) {
        frmVSPBlank *p = w.PrintINVDetail(QStringLiteral("2026/11/01"), QStringLiteral("2026/11/30"));
        if (!p) {
            state.SkipWithError("report failed");
            break;
        }
        pages = p->vsp().pageCount();
        delete p;
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = peakRssMB();
}
BENCHMARK(BM_PrintINVDetail_Month20k)->Unit(benchmark::kMillisecond)->Iterations(1);
