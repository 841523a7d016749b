// The preview widget and the printer dialog of the print control.
#include "platform/PrintDoc.h"
#include "platform/PrintView.h"
#include "platform/PrinterCatalog.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv;

namespace {
// Fills d with three pages of one paragraph each ("1", "2", "3"), split by two newPage calls
// between startDoc and endDoc; the tests below rely on that count of three pages.
void threePages(PrintDoc &d)
{
    d.setMetrics(TextMetrics::fixed());
    d.startDoc();
    d.paragraph(QStringLiteral("1"));
    d.newPage();
    d.paragraph(QStringLiteral("2"));
    d.newPage();
    d.paragraph(QStringLiteral("3"));
    d.endDoc();
}
} // namespace

TEST(PrintView, KeepsTheShownPageWithinTheDocument)
{
    PrintDoc d;
    threePages(d);
    PrintView v;
    v.setDocument(&d);
    EXPECT_EQ(v.page(), 1);
    QSignalSpy changed(&v, &PrintView::pageChanged);
    struct Case { int set, expect; };
    // The cases run in order, each starting from the page the last one left: 2 and 3 are in range,
    // 4 and 99 clamp to the last page 3, and 0 and -5 clamp to the first page 1.
    const Case cases[] = {{2, 2}, {3, 3}, {4, 3}, {0, 1}, {-5, 1}, {99, 3}};
    for (const Case &c : cases) {
        v.setPage(c.set);
        EXPECT_EQ(v.page(), c.expect) << c.set;
    }
    // pageChanged fires only when the clamped page differs from the shown one: 4 after 3 stays 3,
    // and -5 after 0 stays 1, so six calls give four signals.
    EXPECT_EQ(changed.count(), 4); // 2, 3, 1, 3

    PrintDoc empty;
    PrintView e;
    e.setDocument(&empty);
    e.setPage(1);
    // A document with no pages reports page 0 whatever is asked, so 0 means nothing to show.
    EXPECT_EQ(e.page(), 0);
}

TEST(PrintView, FitsTheWholePageOrUsesTheZoomPercentage)
{
    PrintDoc d;
    threePages(d);
    PrintView v;
    v.resize(400, 600);
    v.setDocument(&d);
    v.show();
    // Mode 3 must fit the whole page: the scaled width and height must both lie within the
    // viewport, which is why the widget is sized and shown first.
    v.setZoomMode(3);
    const double fitted = v.scale();
    EXPECT_LE(fitted * d.pageWidth(), v.viewport()->width());
    EXPECT_LE(fitted * d.pageHeight(), v.viewport()->height());
    v.setZoomMode(0);
    v.setZoom(80);
    // In mode 0 the scale is logicalDpiX / 1440 times the zoom as a fraction: at 96 dpi and zoom
    // 80 that is 96 / 1440 * 0.8, about 0.0533.
    EXPECT_NEAR(v.scale(), v.logicalDpiX() / 1440.0 * 0.8, 1e-9);
    QSignalSpy clicked(&v, &PrintView::clicked);
    QTest::mouseClick(v.viewport(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    v.grab(); // paints without trouble
}

TEST(PrintDialog, PrintsOnTheChosenPrinterOrNothingWhenCancelled)
{
    PrinterSet set;
    set.names = {QStringLiteral("HP LaserJet"), QStringLiteral("TM-T88II")};
    set.defaultName = QStringLiteral("HP LaserJet");
    PrinterCatalog::setOverride(set);
    QStringList printed;
    // The sink replaces real printing, records each job as device:from-to and reports success by
    // returning true.
    PrintDoc::setPrintSink([&](const PrintDoc &, const QString &device, int from, int to) {
        printed << QStringLiteral("%1:%2-%3").arg(device).arg(from).arg(to);
        return true;
    });
    QString answer = QStringLiteral("TM-T88II");
    QStringList offered, current;
    // The chooser records the printers offered and the one preselected, and returns answer; an
    // empty answer is taken as a cancel.
    PrintDoc::setPrinterChooser([&](const QStringList &printers, const QString &now) {
        offered = printers;
        current << now;
        return answer;
    });
    PrintDoc d;
    threePages(d);
    // With no range given, the whole document, pages 1 to 3, is printed, and the chosen printer
    // becomes the document's device.
    EXPECT_TRUE(d.printWithDialog(nullptr));
    EXPECT_EQ(offered, set.names);
    EXPECT_EQ(d.device(), QStringLiteral("TM-T88II"));
    answer.clear();
    EXPECT_FALSE(d.printWithDialog(nullptr, 2, 2));
    EXPECT_EQ(printed, (QStringList{"TM-T88II:1-3"}));
    // The first preselection is the catalog default; the second is the document's device from the
    // first print.
    EXPECT_EQ(current, (QStringList{"HP LaserJet", "TM-T88II"}));
    // The hooks are static, so they are cleared so that later tests get the real chooser, printing
    // and catalog.
    PrintDoc::setPrinterChooser({});
    PrintDoc::setPrintSink({});
    PrinterCatalog::setOverride(std::nullopt);
}
