// Payment barcodes: composing a CS4 bill's two symbols, encoding them through
// libzint into a page, and drawing that page at printer resolution.
#include "BenchUtil.h"
#include "platform/PrintDoc.h"
#include "receipt/BarcodeComposer.h"
#include "receipt/PaymentBarcodePage.h"

#include <benchmark/benchmark.h>

using namespace qv;

namespace {

// Arguments for one CS4 bill, shared by the draw and render benches so both lay out the same page;
// the setting holds the CS4 prefix in front of the same number that BM_ComposeCs4 passes bare.
PaymentBarcodeArgs cs4Bill()
{
    PaymentBarcodeArgs a;
    a.fontSize = 25;
    a.setting = QStringLiteral("CS4-123456789");
    a.amount = 350;
    a.checkNo = QStringLiteral("261115-0042");
    a.today = QStringLiteral("2026/11/15");
    a.posId = QStringLiteral("POS01");
    return a;
}

// Only composing the symbol values is timed, with no document or image; DoNotOptimize keeps each
// result from being thrown away.
void BM_ComposeCs4(benchmark::State &state)
{
    const BarcodeValues v{QStringLiteral("123456789"), 350, QStringLiteral("261115-0042"), QStringLiteral("2026/11/15"),
                          QStringLiteral("POS01")};
    for (auto _ : state)
        benchmark::DoNotOptimize(BarcodeComposer::paymentScreen().compose(QStringLiteral("CS4"), v));
}
BENCHMARK(BM_ComposeCs4);

void BM_DrawCs4Page(benchmark::State &state)
{
    // The document is set up once, outside the loop, with fixed text metrics and landscape pages,
    // so only PaymentBarcodePage::draw is timed.
    PrintDoc doc;
    doc.setMetrics(TextMetrics::fixed());
    doc.setOrientation(PageOrientation::Landscape);
    const PaymentBarcodeArgs a = cs4Bill();
    for (auto _ : state)
        PaymentBarcodePage::draw(doc, a);
}
BENCHMARK(BM_DrawCs4Page);

void BM_RenderCs4Page300dpi(benchmark::State &state)
{
    PrintDoc doc;
    doc.setMetrics(TextMetrics::fixed());
    doc.setOrientation(PageOrientation::Landscape);
    // The page is drawn once before the loop, so only turning page 1 into an image at 300 dpi is
    // timed.
    PaymentBarcodePage::draw(doc, cs4Bill());
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.pageImage(1, 300));
}
BENCHMARK(BM_RenderCs4Page300dpi)->Unit(benchmark::kMillisecond);

} // namespace
