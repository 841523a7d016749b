// Formatting and byte padding run once per report line and receipt field.
#include "core/basBase.h"

#include <benchmark/benchmark.h>

using namespace qv;

static void BM_FormatAmount(benchmark::State &state)
{
    double v = 1234567.891;
    for (auto _ : state)
        benchmark::DoNotOptimize(Format(v, QStringLiteral("#,##0.00")));
}
BENCHMARK(BM_FormatAmount);

static void BM_FormatDate(benchmark::State &state)
{
    const QDateTime t(QDate(2024, 5, 3), QTime(13, 5, 9));
    for (auto _ : state)
        benchmark::DoNotOptimize(Format(t, QStringLiteral("YYYY/MM/DD hh:mm:ss")));
}
BENCHMARK(BM_FormatDate);

static void BM_QuotDate(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QuotDate(QStringLiteral("2024/5/3")));
}
BENCHMARK(BM_QuotDate);

static void BM_PadRightBChinese(benchmark::State &state)
{
    const QString text = QStringLiteral("招牌牛肉麵(大)加辣");
    for (auto _ : state)
        benchmark::DoNotOptimize(PadRightB(text, 20));
}
BENCHMARK(BM_PadRightBChinese);

static void BM_PadRightBCut(benchmark::State &state)
{
    const QString text = QStringLiteral("招牌牛肉麵(大)加辣加蛋加麵");
    for (auto _ : state)
        benchmark::DoNotOptimize(PadRightB(text, 15));
}
BENCHMARK(BM_PadRightBCut);
