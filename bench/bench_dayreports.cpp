// The daily revenue report of a busy day: 20,000 checks in the checks grid,
// from the print click until the preview's first page is drawn (the report is
// laid out whole before the preview shows). Also the monthly report of 31 days.
#include "BenchUtil.h"

#include "main/ChecksReports.h"
#include "platform/FlexGrid.h"
#include "preview/frmPrint.h"

#include <QElapsedTimer>
#include <QImage>

#include <benchmark/benchmark.h>

using namespace qv;

namespace {

void fillChecks(FlexGrid &g, int n)
{
    g.setRows(1);
    g.setFixedRows(1);
    g.setCols(21);
    QList<QStringList> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        QStringList r(21);
        r[1] = QStringLiteral("2026/11/03");
        r[3] = QStringLiteral("2611030%1").arg(i, 5, 10, QLatin1Char('0'));
        r[4] = QStringLiteral("%1:%2:00").arg(11 + i % 10, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        r[5] = QString::number(1 + i % 6);
        r[6] = QString::number(300 + i % 900);
        r[7] = QString::number(30 + i % 90);
        r[8] = QStringLiteral("0");
        r[9] = i % 13 ? QStringLiteral("0") : QStringLiteral("50");
        r[10] = QString::number(330 + i % 990);
        r[11] = i % 3 ? QStringLiteral("0") : r[10];
        r[12] = i % 3 ? QString::number(1 + i % 4) : QString();
        rows << r;
    }
    g.appendRows(rows);
}

void BM_DailyReport_ClickToFirstPage(benchmark::State &state)
{
    qvbench::NoPrompt quiet;
    Prompt::setHandler(&quiet);
    FlexGrid g;
    fillChecks(g, int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        frmPrint w;
        ChecksPage::buildDailyReport(w, g, QStringLiteral("2026/11/03"), QStringLiteral("21:00:00"), {});
        w.Show(0);
        QImage first = w.vsp().pageImage(1, 96);
        benchmark::DoNotOptimize(first.bits());
        pages = w.vsp().pageCount();
        w.hide();
    }
    state.counters["pages"] = pages;
    state.counters["peak_rss_MB"] = qvbench::peakRssMb();
    Prompt::setHandler(nullptr);
}

} // namespace

BENCHMARK(BM_DailyReport_ClickToFirstPage)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
