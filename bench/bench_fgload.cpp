// Loading 100,000 rows x 10 columns from SQLite into a grid (FGLoadRST) and
// writing the same grid as CSV (SaveFG2CSV): time and peak memory. Run one
// at a time (--benchmark_filter) for a clean peak-memory figure.
#include "BenchFixtures.h"
#include "core/basADOFG.h"
#include "core/basADOFGLoad.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qv;

namespace {

constexpr int kRows = 100000;

struct Source {
    QTemporaryDir dir;
    Database db;
    Source()
    {
        // The table gets ten mixed TEXT, INTEGER and REAL columns, filled under one begin and
        // commit.
        db.open(qvbench::sqliteFile(dir.filePath(QStringLiteral("big.db"))));
        db.execute(QStringLiteral("CREATE TABLE big (c0 TEXT, c1 TEXT, c2 INTEGER, c3 REAL, c4 TEXT, c5 TEXT, c6 INTEGER, c7 TEXT, c8 TEXT, c9 TEXT)"));
        db.begin(true);
        // c2 is i, c3 is i * 1.5, c4 cycles days 01 to 28 and c8 is unique for each row, so every
        // row differs.
        for (int i = 0; i < kRows; ++i)
            db.execute(QStringLiteral("INSERT INTO big VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("S%1").arg(i % 3), QStringLiteral("宮保雞丁%1").arg(i % 50), i, i * 1.5,
                        QStringLiteral("2026/11/%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), QStringLiteral("備註"),
                        i % 7, QStringLiteral("A001"), QStringLiteral("C%1").arg(i), QStringLiteral("01")});
        db.commit();
    }
};

Source &source()
{
    // Built on first use and shared by the three benches below, so the fill is never inside a
    // timed loop.
    static Source s;
    return s;
}

} // namespace

static void BM_FGLoadRST_100k(benchmark::State &state)
{
    Source &s = source();
    // The baseline is taken after the source is built; VmHWM never drops, so growth counts only
    // new highs reached by the loads.
    const double before = qvbench::peakRssMb();
    for (auto _ : state) {
        // A new grid and a new query each iteration, so each load starts from an empty grid.
        FlexGrid fg(1, 1);
        Recordset rs = s.db.query(QStringLiteral("SELECT * FROM big"));
        int n = 0;
        FGLoadRST(fg, rs, &n);
        benchmark::DoNotOptimize(n);
    }
    // This counter is the constant kRows, not the count written to n.
    state.counters["rows"] = kRows;
    state.counters["peak_rss_growth_MB"] = qvbench::peakRssMb() - before;
    state.counters["peak_rss_MB"] = qvbench::peakRssMb();
}
BENCHMARK(BM_FGLoadRST_100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The share of the database read alone: every cell as text, forward.
static void BM_ReadRowsOnly_100k(benchmark::State &state)
{
    Source &s = source();
    for (auto _ : state) {
        Recordset rs = s.db.query(QStringLiteral("SELECT * FROM big"));
        qint64 chars = 0;
        while (!rs.eof()) {
            // Every cell is read as text and the lengths summed, so the reads cannot be optimised
            // away.
            for (int i = 0; i < rs.fieldCount(); ++i)
                chars += rs.text(i).size();
            rs.moveNext();
        }
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_ReadRowsOnly_100k)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SaveFG2CSV_100k(benchmark::State &state)
{
    Source &s = source();
    FlexGrid fg(1, 1);
    // The grid is loaded once outside the loop, and the memory baseline is taken after it, so both
    // time and growth belong to the writer.
    Recordset rs = s.db.query(QStringLiteral("SELECT * FROM big"));
    FGLoadRST(fg, rs);
    const double before = qvbench::peakRssMb();
    const QString file = s.dir.filePath(QStringLiteral("big.csv"));
    for (auto _ : state) {
        // The file is removed first so each write makes it anew.
        QFile::remove(file);
        benchmark::DoNotOptimize(SaveFG2CSV(fg, file));
    }
    // The size of the file left by the last iteration.
    state.counters["bytes"] = double(QFile(file).size());
    state.counters["peak_rss_growth_MB"] = qvbench::peakRssMb() - before;
    state.counters["peak_rss_MB"] = qvbench::peakRssMb();
}
BENCHMARK(BM_SaveFG2CSV_100k)->Unit(benchmark::kMillisecond)->Iterations(3);
