// The e-invoice log file: cleaning, selecting and writing InvELog rows of a
// period (200,000 rows by default) into the fixed-layout Big5 file.
#include "BenchFixtures.h"
#include "core/basADODB.h"
#include "invoice/InvELog.h"
#include "platform/Database.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qv;

namespace {

// A fresh HQ database on SQLite in dir, without demo data.
void openEmptyHq(Database &db, const QTemporaryDir &dir)
{
    db.open(qvbench::sqliteFile(dir.filePath(QStringLiteral("hq.db"))));
    InitHQDatabase(db, false);
}

} // namespace

static void BM_InvELogFile(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    Database db;
    openEmptyHq(db, dir);
    // The POS logs in time order, so the rows of a day lie together.
    db.begin();
    for (int i = 0; i < rows; ++i)
        db.execute(QStringLiteral("INSERT INTO InvELog (LogDate, CheckNo, InvNo, BNo, ListNo, LineText) VALUES (?,?,?,?,?,?)"),
                   {QStringLiteral("2024/03/%1 00:00:00").arg(1 + int(qint64(i) * 31 / rows), 2, 10, QLatin1Char('0')),
                    QStringLiteral("C%1").arg(i / 8), QStringLiteral("AB%1").arg(i / 8, 8, 10, QLatin1Char('0')),
                    i % 3 ? QString() : QStringLiteral("12345678"), 1 + i % 8,
                    QStringLiteral("品名 可樂 %1 x1 NT$35").arg(i)});
    db.commit();
    const inv::InvELogIds ids{QStringLiteral("A01"), QStringLiteral("00012")};
    const QString out = dir.filePath(QStringLiteral("eInvoice.A01"));
    const double before = qvbench::peakRssMb();
    for (auto _ : state)
        inv::InvELog::writeFile(db, ids, QStringLiteral("2024/03/01"), QStringLiteral("2024/03/31"), out);
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["file_MB"] = QFileInfo(out).size() / 1048576.0;
    state.counters["peak_rss_growth_MB"] = qvbench::peakRssMb() - before;
}
BENCHMARK(BM_InvELogFile)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The two cleaning statements alone, over the same table.
static void BM_InvELogClean(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    Database db;
    openEmptyHq(db, dir);
    db.begin();
    for (int i = 0; i < rows; ++i)
        db.execute(QStringLiteral("INSERT INTO InvELog (LogDate, LineText) VALUES ('2024/03/01', ?)"),
                   {QStringLiteral("品名 可樂 %1 x1 NT$35").arg(i)});
    db.commit();
    for (auto _ : state)
        for (const QString &sql : inv::InvELog::cleanStatements(db.kind()))
            db.execute(sql);
}
BENCHMARK(BM_InvELogClean)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);
