// Layout speed of the print control: a 1,000-page report of 50,000 table rows,
// appended one row per call as the report builders do, with the heading row
// repeated on every page. Reports the time until page 1 is complete (what a
// preview could show first), the whole document, and the peak resident memory.
// Then the wrap of one long text, in a table cell and as a paragraph, at 4,000
// and 32,000 characters: eight times the text should take about eight times
// the time.
#include "BenchUtil.h"
#include "platform/PrintDoc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace qv;
using qvbench::peakRssMb;

namespace {

struct Timing {
    double firstPage = 0, whole = 0;
    int pages = 0;
};

Timing buildReport(PrintDoc &d, int rows)
{
    QElapsedTimer t;
    Timing out;
    QObject::connect(&d, &PrintDoc::pageFinished, &d, [&](int page) {
        if (page == 1)
            out.firstPage = t.nsecsElapsed() / 1e9;
    });
    t.start();
    d.setMarginTop(1200);
    d.setMarginBottom(1000);
    d.setFontName(QStringLiteral("標楷體"));
    d.setFontSize(10);
    d.setLineSpacing(120);
    d.setTableSeparators(QStringLiteral("|;"));
    d.startDoc();
    d.setTextAlign(7);
    const QString head = QStringLiteral("營業日期|客/單數|營業淨額|POS收支合計|現金金額|信用卡|簽帳|公司招待|其它金額|備註");
    const QString fmt = QStringLiteral("<1050|>900|>1200|>1300|>1100|>1100|>1000|>800|>1000|<800;");
    TableOptions opt;
    opt.headerShade = PrintDoc::bgrColor(0xFFFF);
    d.addTable(QStringLiteral("^1050|^900|^1200|^1300|^1100|^1100|^1000|^800|^1000|^800;"), head, QString(), opt);
    opt.append = true;
    for (int i = 0; i < rows; ++i) {
        const QString row = QStringLiteral("05/%1(三)|%2|%3|%4|%5|%6|%7|0|0|備註;")
                                .arg(i % 31 + 1, 2, 10, QLatin1Char('0'))
                                .arg(i % 97)
                                .arg(12345 + i)
                                .arg(13000 + i)
                                .arg(8000 + i)
                                .arg(4000 + i)
                                .arg(i % 1000);
        d.addTable(fmt, head, row, opt);
    }
    d.endDoc();
    out.whole = t.nsecsElapsed() / 1e9;
    out.pages = d.pageCount();
    return out;
}

void runLayout(benchmark::State &state, bool fixed)
{
    Timing last, first;
    bool cold = true;
    for (auto _ : state) {
        PrintDoc d;
        if (fixed)
            d.setMetrics(TextMetrics::fixed());
        last = buildReport(d, int(state.range(0)));
        if (cold)
            first = last;
        cold = false;
        benchmark::DoNotOptimize(d.pageCount());
    }
    // The first run also loads the fonts and fills the width caches.
    state.counters["cold_first_page_s"] = first.firstPage;
    state.counters["cold_whole_doc_s"] = first.whole;
    state.counters["pages"] = last.pages;
    state.counters["first_page_s"] = last.firstPage;
    state.counters["whole_doc_s"] = last.whole;
    state.counters["peak_rss_MB"] = peakRssMb();
}

void BM_Layout_FontMetrics(benchmark::State &state) { runLayout(state, false); }
void BM_Layout_FixedMetrics(benchmark::State &state) { runLayout(state, true); }

void BM_RenderPage(benchmark::State &state)
{
    PrintDoc d;
    buildReport(d, 500);
    int page = 1;
    for (auto _ : state) {
        QImage img = d.pageImage(page, double(state.range(0)));
        benchmark::DoNotOptimize(img.bits());
        page = page % d.pageCount() + 1;
    }
}

// A remark as long as chars characters, as people type them: Chinese, Latin
// words, figures, blanks, separators and a joined emoji now and then.
QString longRemark(int chars)
{
    static const QStringList pieces = {
        QStringLiteral("老饕私房紅燒獅子頭"), QStringLiteral(" party of 12, "), QStringLiteral("2026/11/30 "),
        QStringLiteral("少冰少糖/"), QStringLiteral("👨‍👩‍👧"), QStringLiteral("訂位 02-2345-6789 "),
        QStringLiteral("❤️"), QStringLiteral("靠窗座位-"), QStringLiteral("1,250元 "),
    };
    QString t;
    for (int i = 0; t.size() < chars; ++i)
        t += pieces[i % pieces.size()];
    return t.left(chars);
}

// The long text in a table cell beside its caption, or as a paragraph.
void wrapLongText(benchmark::State &state, bool cell)
{
    const QString text = longRemark(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        PrintDoc d;
        d.setMetrics(TextMetrics::fixed());
        d.startDoc();
        if (cell)
            d.addTable(QStringLiteral("<1500|<6000;"), QString(), QStringLiteral("備註|") + text + u';');
        else
            d.paragraph(text);
        d.endDoc();
        pages = d.pageCount();
    }
    state.counters["pages"] = pages;
}

void BM_WrapTableCell(benchmark::State &state) { wrapLongText(state, true); }
void BM_WrapParagraph(benchmark::State &state) { wrapLongText(state, false); }

} // namespace

BENCHMARK(BM_WrapTableCell)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrapParagraph)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layout_FontMetrics)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Layout_FixedMetrics)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenderPage)->Arg(96)->Arg(200)->Unit(benchmark::kMillisecond);
