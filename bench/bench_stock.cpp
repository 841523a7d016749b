// One store's stock query on a large menu: four replies matched to their items,
// the stock and ratio of every item, and the ratio order.
#include "main/ProdOnLine.h"
#include "platform/FlexGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace qv;

namespace {

std::unique_ptr<FlexGrid> menu(int n)
{
    auto g = std::make_unique<FlexGrid>(1, 10, 1, 0);
    g->setFormatString(QStringLiteral("類別|品項名稱|昨存|生產|生產客訂|銷售|客戶提貨|現存|SF|SortKey"));
    for (int i = 0; i < n; ++i)
        g->appendRow({QString::number(i % 9), QStringLiteral("品項%1").arg(i), QString::number(i % 37), {}, {}, {}, {},
                      {}, {}, QString::number(i)});
    return g;
}

std::unique_ptr<FlexGrid> replyOf(int n, int salt)
{
    auto g = std::make_unique<FlexGrid>(0, 2, 0, 0);
    for (int i = 0; i < n; i += 2)
        g->appendRow({QStringLiteral("品項%1").arg(i), QString::number((i * salt) % 23)});
    return g;
}

} // namespace

static void BM_StockQueryFigures(benchmark::State &state)
{
    const int n = int(state.range(0));
    const auto sales = replyOf(n, 7), produced = replyOf(n, 3);
    std::unique_ptr<FlexGrid> g;
    for (auto _ : state) {
        state.PauseTiming();
        g = menu(n); // the grid of the round before goes here, untimed
        state.ResumeTiming();
        const auto rows = ProdOnLine::firstRows(*g);
        ProdOnLine::applyReply(*g, rows, *sales, ProdOnLine::ColSales);
        ProdOnLine::applyReply(*g, rows, *produced, ProdOnLine::ColProduced);
        ProdOnLine::computeStock(*g);
        ProdOnLine::sortByRatio(*g);
        benchmark::DoNotOptimize(g->textMatrix(1, 8));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StockQueryFigures)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

