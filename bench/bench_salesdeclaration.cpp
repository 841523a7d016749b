// The monthly sales declaration file of a busy month: 100,000 invoices on
// SQLite, a fifth of the bills with non-taxable items, from the first
// statement to the renamed file. Peak memory is reported beside the smaller
// run so that growth with the invoice count shows.
#include "BenchUtil.h"

#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/basBaseSql.h"
#include "invoice/SalesDeclaration.h"
#include "platform/ProgramInfo.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qv;
using namespace qv::inv;

namespace {

// Answers every question of the declaration without a person: yes to each message box, the set
// path to the save dialog, the first track offered, and "32" from the keypad.
class QuietAsker : public DeclarationAsker {
public:
    // Where saveFile sends the declaration; it must be set before run is called.
    QString path;
    int msgBox(const QString &, int) override { return vbYes; }
    QString inputBox(const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &) override { return path; }
    void sureOK(const QString &, const QString &) override {}
    bool pickTrack(const QList<QPair<QString, int>> &t, QString &track) override
    {
        track = t.first().first;
        return true;
    }
    bool numKeypad(const QString &, QString &text) override
    {
        text = QStringLiteral("32");
        return true;
    }
    void status(const QString &, int) override {}
    void setBusy(bool) override {}
};

// Writes n November invoices in one transaction, plus the tax number parameters and one NT menu
// item. For example, i = 35 gives day 6 (1 + 35 % 30), InvNo AB00000035, CheckNo C35 and amount
// 135. Because 35 % 7 == 0 it gets the buyer number. It is not deleted, since only every 50th
// invoice is marked X. Because it is a fifth, it gets an NT ORDERI row of 65 (30 + 35 % 200).
void fillMonth(int n)
{
    Database &db = gADO.gcnHQ;
    db.begin();
    db.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('TaxNo', '12345678')"));
    // InvTaxNo is cleared first so that it holds only the value inserted next.
    db.execute(QStringLiteral("DELETE FROM xxPARAM WHERE ParamID = 'InvTaxNo'"));
    db.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('InvTaxNo', '331245678')"));
    db.execute(QStringLiteral("INSERT INTO MENUITEM (TypeNo, ItemNo, ItemCode, ItemName, ItemType) VALUES (99, 1, 'NT1', 'Gift', 'NT')"));
    for (int i = 0; i < n; ++i) {
        const QString day = QDate(2026, 11, 1 + i % 30).toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 00:00:00");
        const QString check = QStringLiteral("C%1").arg(i);
        db.execute(QStringLiteral("INSERT INTO INVOICE (OPDate, InvDate, InvMonth, InvNo, BNo, CheckNo, InvAmt, DelMark) "
                                  "VALUES (?, ?, '11', ?, ?, ?, ?, ?)"),
                   {day, day, QStringLiteral("AB%1").arg(i, 8, 10, QLatin1Char('0')),
                    i % 7 ? QString() : QStringLiteral("12345678"), check, 100 + i % 900,
                    i % 50 ? QString() : QStringLiteral("X")});
        if (i % 5 == 0)
            db.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (?, ?, 'NT', ?)"),
                       {day, check, 30 + i % 200});
    }
    db.commit();
}

// Points the program, log and error files at a fresh temporary directory and silences prompts. It
// then opens a new SQLite HQ file, fills it, and times the month file for the whole of November.
void BM_MonthDeclarationFile(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    ProgramInfo::setOverride(dir.path(), QStringLiteral("QV71SQ"));
    gBase.gsLogFile = dir.filePath(QStringLiteral("QV71SQ.LOG"));
    gBase.gsErrFile = dir.filePath(QStringLiteral("QV71SQ.ERR"));
    qvbench::NoPrompt quiet;
    Prompt::setHandler(&quiet);
    DbParams p;
    p.kind = DbKind::SQLite;
    p.file = dir.filePath(QStringLiteral("hq.db"));
    // If the database does not open, the run is reported as skipped, with nothing filled or timed.
    if (!OpenHQWith(p, true, false)) {
        state.SkipWithError("no database");
        return;
    }
    fillMonth(n);
    QuietAsker ask;
    ask.path = dir.filePath(QStringLiteral("12345678.txt"));
    // Only this loop is timed; the fill above is not.
    for (auto _ : state) {
        MonthDeclarationFile m(ask);
        if (!m.run(QDate(2026, 11, 1), QDate(2026, 11, 30), {}))
            state.SkipWithError("no file");
    }
    state.counters["invoices"] = n;
    state.counters["peak_rss_mb"] = qvbench::peakRssMb();
    // Closes the database and undoes the handler and directory override, so later benchmarks in
    // the same process do not see this run's settings.
    CloseHQ();
    Prompt::setHandler(nullptr);
    ProgramInfo::setOverride({}, {});
}
// Each invoice count runs once and is reported in seconds.
BENCHMARK(BM_MonthDeclarationFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
