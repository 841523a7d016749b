// Filling a 100,000 x 10 grid and writing it as CSV: time and peak memory.
#include "BenchUtil.h"
#include "core/basADOFG.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using qvbench::peakRssMb;

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 10;

// Rows as a loader hands them over: short codes, amounts, a Chinese name.
QList<QStringList> sampleRows()
{
    // Reserving kRows up front keeps the list from growing step by step while 100,000 rows are
    // built.
    QList<QStringList> rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        QStringList cells;
        cells.reserve(kCols);
        // Ten cells per row to match kCols; cell 3 is r % 997 * 13, from 0 to 12,948, the column
        // the numeric sort uses.
        cells << QString::number(r + 1) << QStringLiteral("2024/05/01") << QStringLiteral("台北忠孝店")
              << QString::number(r % 997 * 13) << QStringLiteral("A%1").arg(r % 50)
              << QStringLiteral("牛肉麵") << QString::number(r % 7) << QStringLiteral("1,250")
              << QStringLiteral("N") << QStringLiteral("備註%1").arg(r % 11);
        rows << cells;
    }
    return rows;
}

void fill(qv::FlexGrid &g, const QList<QStringList> &rows)
{
    // Ten header names, one per column of the sample rows.
    g.setFormatString(QStringLiteral("RNo|日期|店名|金額|代碼|品名|數量|小計|作廢|備註"));
    // Drawing stays off for the whole append and is turned on again afterwards.
    g.setRedraw(false);
    g.appendRows(rows);
    g.setRedraw(true);
}

void BM_FillAppendRows(benchmark::State &state)
{
    // Rows are built once, outside the loop, so only filling the grid is timed.
    const QList<QStringList> rows = sampleRows();
    for (auto _ : state) {
        qv::FlexGrid g;
        fill(g, rows);
        benchmark::DoNotOptimize(g.rows());
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_FillAppendRows)->Unit(benchmark::kMillisecond);

// The row-text path: one tab-joined text per row, as the store replies arrive.
void BM_FillAddItem(benchmark::State &state)
{
    QStringList lines;
    // Lines are joined with tabs before the loop, so the joining is not timed.
    for (const QStringList &r : sampleRows())
        lines << r.join(u'\t');
    for (auto _ : state) {
        qv::FlexGrid g;
        g.setFormatString(QStringLiteral("RNo|日期|店名|金額|代碼|品名|數量|小計|作廢|備註"));
        g.setRedraw(false);
        // kRows + 1 leaves room for the header row as well as the 100,000 data rows.
        g.reserveRows(kRows + 1);
        for (const QString &l : lines)
            g.addItem(l);
        g.setRedraw(true);
        benchmark::DoNotOptimize(g.rows());
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_FillAddItem)->Unit(benchmark::kMillisecond);

// Cell by cell into rows made first, with drawing off.
void BM_FillTextMatrix(benchmark::State &state)
{
    const QList<QStringList> rows = sampleRows();
    for (auto _ : state) {
        qv::FlexGrid g;
        g.setFormatString(QStringLiteral("RNo|日期|店名|金額|代碼|品名|數量|小計|作廢|備註"));
        g.setRedraw(false);
        // Row 0 is the header, so data row r goes to grid row r + 1 and the grid needs kRows + 1
        // rows.
        g.setRows(kRows + 1);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                g.setTextMatrix(r + 1, c, rows[r][c]);
        g.setRedraw(true);
        benchmark::DoNotOptimize(g.rows());
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_FillTextMatrix)->Unit(benchmark::kMillisecond);

void BM_SaveFG2CSV(benchmark::State &state)
{
    QTemporaryDir dir;
    qv::FlexGrid g;
    fill(g, sampleRows());
    g.setColDataType(5, 8); // one quoted text column
    const QString file = QDir(dir.path()).filePath(QStringLiteral("big.csv"));
    for (auto _ : state) {
        QFile::remove(file);
        // SkipWithError does not leave the loop, so the remaining iterations still run.
        if (!qv::SaveFG2CSV(g, file))
            state.SkipWithError("SaveFG2CSV failed");
    }
    // 1,048,576 bytes to a MB.
    state.counters["file_MB"] = QFileInfo(file).size() / 1048576.0;
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_SaveFG2CSV)->Unit(benchmark::kMillisecond);

// Loading into a grid that is on screen: one reset, one layout pass.
void BM_FillShownGrid(benchmark::State &state)
{
    const QList<QStringList> rows = sampleRows();
    qv::FlexGrid g;
    qv::FlexGridView view(&g);
    view.resize(800, 600);
    view.show();
    // Events are handled once before the loop so the first show and layout are not in the timing.
    QApplication::processEvents();
    for (auto _ : state) {
        // Cutting back to the header row each iteration makes every fill start from the same empty
        // grid.
        g.setRows(1);
        fill(g, rows);
        // Events are handled inside the loop so the view's reset and layout are timed with the
        // fill.
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.model()->rowCount());
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_FillShownGrid)->Unit(benchmark::kMillisecond);

void BM_SortNumeric(benchmark::State &state)
{
    qv::FlexGrid g;
    fill(g, sampleRows());
    int k = 0;
    // k alternates descending and ascending on column 3, so each sort reverses the order left by
    // the one before instead of sorting rows already in order.
    for (auto _ : state)
        g.sort(3, (k++ % 2) ? qv::FlexGrid::SortNumericAscending : qv::FlexGrid::SortNumericDescending);
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_SortNumeric)->Unit(benchmark::kMillisecond);

} // namespace
