// Formatting and byte padding run once per report line and receipt field.
#include "core/basBase.h"
#include "../tests/support/RealisticCards.h"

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

// The card mask on a typical remark, and on a chain of 4-digit groups of
// growing length: its readings and choices cost a constant per group.
static void BM_MaskCardTextRemark(benchmark::State &state)
{
    const QString text = QStringLiteral("訂位 0912 345 678 C/N:3709-0609-1155-9054 12/28 6期零利率");
    for (auto _ : state)
        benchmark::DoNotOptimize(MaskCardText(text));
}
BENCHMARK(BM_MaskCardTextRemark);

static void BM_MaskCardTextChain(benchmark::State &state)
{
    QString text;
    for (int i = 0; i < state.range(0); ++i)
        text += QString::number(1000 + (i * 7919) % 9000) + u' ';
    for (auto _ : state)
        benchmark::DoNotOptimize(MaskCardText(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MaskCardTextChain)->RangeMultiplier(8)->Range(64, 32768)->Complexity(benchmark::oN);

// The mask on realistic remarks (cards as issuers issue them beside the
// figures clerks write, cards typed with a slip, lines of figures): the time
// per remark, and as counters, in percent, what it hides and what it takes
// from the reader. Argument 1: one card in eight typed over a line break and
// one in twenty with blanks and dashes mixed; 2: the shapes where one reading
// is easily taken for another (three cards in a row, a phone in fours before
// cards, a count glued to a word after a card, a tax ID before one).
static void BM_MaskCardTextRealistic(benchmark::State &state)
{
    qvtest::realistic::MaskRates m;
    qvtest::realistic::Typing typing;
    if (state.range(0) == 1) {
        typing.lineBreaksPerMille = 125;
        typing.blankDashPerMille = 50;
    }
    int remarks = 0;
    const auto mask = [&](const QString &t) {
        ++remarks;
        return MaskCardText(t);
    };
    for (auto _ : state) {
        m = state.range(0) == 2 ? qvtest::realistic::measureCardMaskOnHardShapes(mask, 20000, 20261215)
                                : qvtest::realistic::measureCardMask(mask, 20000, 20261215, typing);
    }
    state.SetItemsProcessed(remarks);
    state.counters["fiveShown%"] = m.share(m.fiveShown, m.cards);
    state.counters["otherFour%"] = m.share(m.otherFour, m.cards);
    state.counters["ownFourHidden%"] = m.share(m.ownFourHidden, m.cards);
    state.counters["figureChanged%"] = m.share(m.figureChanged, m.cards);
    state.counters["lineMasked%"] = m.share(m.lineMasked, m.lines);
    state.counters["slipFiveShown%"] = m.share(m.slipFiveShown, m.slips);
}
BENCHMARK(BM_MaskCardTextRealistic)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
