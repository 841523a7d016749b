// The shared database: first start (schema and demo month), reading rows
// forward by field name, and drawing document numbers.
#include "core/basADODB.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qv;

namespace {

// SQLite parameters for a file named name inside dir.
DbParams sqliteIn(const QTemporaryDir &dir, const QString &name)
{
    DbParams p;
    p.kind = DbKind::SQLite;
    p.file = dir.filePath(name);
    return p;
}

} // namespace

static void BM_FirstStartWithDemoMonth(benchmark::State &state)
{
    int n = 0;
    // Each iteration takes a fresh temporary folder and a file name numbered by n, so each run
    // builds the database from nothing.
    for (auto _ : state) {
        QTemporaryDir dir;
        Database db;
        db.open(sqliteIn(dir, QStringLiteral("hq%1.db").arg(n++)));
        InitHQDatabase(db, true);
    }
}
BENCHMARK(BM_FirstStartWithDemoMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ReadOrderItemsByName(benchmark::State &state)
{
    QTemporaryDir dir;
    Database db;
    db.open(sqliteIn(dir, QStringLiteral("hq.db")));
    // Built once, outside the loop, with the same true argument as the first-start bench, so only
    // the reading is timed.
    InitHQDatabase(db, true);
    qint64 rows = 0;
    for (auto _ : state) {
        Recordset rs = db.query(QStringLiteral("SELECT * FROM ORDERI"));
        while (!rs.eof()) {
            // Both fields are looked up by name on each row, so the lookup cost is part of the
            // time.
            benchmark::DoNotOptimize(rs.text(QStringLiteral("ItemName")));
            benchmark::DoNotOptimize(rs.text(QStringLiteral("amt")));
            rs.moveNext();
            ++rows;
        }
    }
    // rows adds up over all iterations, matching the total that items per second is worked out
    // from.
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_ReadOrderItemsByName)->Unit(benchmark::kMillisecond);

static void BM_DrawNumberSQLiteTable(benchmark::State &state)
{
    QTemporaryDir dir;
    Database db;
    db.open(sqliteIn(dir, QStringLiteral("no.db")));
    // Called with false, unlike the two benches above.
    InitHQDatabase(db, false);
    // The journal mode is set once before the loop, so each drawn number is timed under WAL.
    db.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    for (auto _ : state) {
        qint64 no = 0;
        QString text;
        // Each iteration draws one number; no and text are filled in by the call.
        drawNumber(db, NoMechanism::Table, QStringLiteral("O"), QStringLiteral("A"), no, text);
        benchmark::DoNotOptimize(no);
    }
}
BENCHMARK(BM_DrawNumberSQLiteTable);
