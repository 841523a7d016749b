// The report preview windows: mirror grid, page stamping, paging, zoom, printing.
#include "support/LayoutCheck.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include "core/Globals.h"
#include "platform/PrintView.h"
#include "platform/PrinterCatalog.h"
#include "preview/fm0301Blank.h"
#include "preview/frmPrint.h"
#include "preview/frmVSP7.h"
#include "preview/frmVSPBlank.h"
#include "preview/SampleReport.h"

#include <QPushButton>
#include <memory>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv;
using qv::test::expectGolden;
using qvtest::ScriptedPrompt;
using qvtest::TestFolder;

namespace {

// Fixture for every preview test. SetUp fixes the clock and the company name, installs a catalog
// of three printer names with a default, and installs a print sink that records each job as
// "device:from-to" rather than printing it. TearDown removes the sink, the chooser and the catalog
// override; these are set through static calls and would otherwise carry into later tests.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed clock keeps the stamped print time, and so the golden dumps, identical from run
        // to run.
        TestFolder::fixClock(QDateTime(QDate(2024, 5, 6), QTime(14, 30, 0)));
        gBase.gsCustName = QStringLiteral("範例餐飲股份有限公司");
        PrinterSet set;
        set.names = {QStringLiteral("HP LaserJet"), QStringLiteral("P3"), QStringLiteral("TM-T88II")};
        set.defaultName = QStringLiteral("HP LaserJet");
        PrinterCatalog::setOverride(set);
        // The sink returns true, so every job counts as printed. Tests check print behaviour only
        // by comparing the recorded jobs list.
        PrintDoc::setPrintSink([this](const PrintDoc &, const QString &device, int from, int to) {
            jobs << QStringLiteral("%1:%2-%3").arg(device).arg(from).arg(to);
            return true;
        });
    }
    void TearDown() override
    {
        PrintDoc::setPrintSink({});
        PrintDoc::setPrinterChooser({});
        PrinterCatalog::setOverride(std::nullopt);
    }
    // Builds a document of exactly n pages with one paragraph each. newPage is called only between
    // pages, so n = 3 gives pages 1 to 3 with no empty trailing page. The stamps later tests look
    // for are present once endDoc has run.
    static void pages(PreviewWindow &w, int n)
    {
        w.vsp().startDoc();
        for (int i = 1; i <= n; ++i) {
            if (i > 1)
                w.vsp().newPage();
            w.vsp().paragraph(QStringLiteral("第%1頁").arg(i));
        }
        w.vsp().endDoc();
    }
    // Looks buttons up by object name. The result is nullptr when the window has no such button,
    // and FormPreviewStampsTheFrameWithoutLogo relies on that.
    static QPushButton *button(QWidget &w, const char *name) { return w.findChild<QPushButton *>(QLatin1String(name)); }

    TestFolder folder;
    // Answers message boxes as scripted and records each message, so error paths run without
    // blocking.
    ScriptedPrompt prompt;
    QStringList jobs;
};

// Reads every column of one grid row and drops trailing empty cells, so expectations list only
// filled cells. Five columns holding a, b, c and two blanks give {a, b, c}, and an all-empty row
// gives {}.
QStringList rowCells(FlexGrid &g, int row)
{
    QStringList cells;
    for (int c = 0; c < g.cols(); ++c)
        cells << g.textMatrix(row, c);
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

} // namespace

// AddFGLine returns an invalid QVariant and adds exactly one grid row per call, even for an empty
// line. The line is split by the document's table separators as set at the time of the call: with
// "#;" the '#' divides cells and ';' ends the row.
TEST_F(PreviewTest, AddFGLineMirrorsRowsWithTheCurrentSeparators)
{
    frmPrint w;
    // Five columns, so the seven-cell case keeps only its first five cells.
    w.ResetPage(5);
    struct Case { const char *seps, *line; QStringList cells; };
    const Case cases[] = {
        {"#;", "a#b#c;", {"a", "b", "c"}},
        {"#;", "a#b#c", {"a", "b", "c"}},
        {"#;", "", {}},
        {"#;", "only;", {"only"}},
        {"|;", "a|b;", {"a", "b"}},
        {"|;", "a#b;", {"a#b"}},
        {"#;", "1#2#3#4#5#6#7;", {"1", "2", "3", "4", "5"}}, // cells beyond the columns are not kept
    };
    int row = 0;
    for (const Case &c : cases) {
        // The separators change between cases. "a#b;" under "|;" therefore stays a single cell,
        // "a#b".
        w.vsp().setTableSeparators(QString::fromLatin1(c.seps));
        EXPECT_FALSE(w.AddFGLine(QString::fromUtf8(c.line)).isValid());
        ASSERT_EQ(w.fgList().rows(), row + 1) << c.line;
        EXPECT_EQ(rowCells(w.fgList(), row), c.cells) << c.line;
        ++row;
    }
}

// The save buttons appear only after ResetPage is given a column count. A bare ResetPage hides
// them again, resets the grid to 100 columns and no rows, and restores the default separators,
// font and text alignment.
TEST_F(PreviewTest, ResetPageShowsTheSaveButtonsOnlyWithAColumnCount)
{
    frmPrint w;
    EXPECT_TRUE(button(w, "cmdSaveDoc")->isHidden());
    w.ResetPage(15);
    EXPECT_FALSE(button(w, "cmdSaveDoc")->isHidden());
    EXPECT_FALSE(button(w, "cmdSaveXLS")->isHidden());
    EXPECT_EQ(w.fgList().cols(), 15);
    // A row is added first so the test can show that the later reset clears it.
    w.AddFGLine(QStringLiteral("x#y;"));
    w.ResetPage();
    EXPECT_TRUE(button(w, "cmdSaveDoc")->isHidden());
    EXPECT_TRUE(button(w, "cmdSaveXLS")->isHidden());
    EXPECT_EQ(w.fgList().cols(), 100);
    EXPECT_EQ(w.fgList().rows(), 0);
    EXPECT_EQ(w.vsp().tableSeparators(), QStringLiteral("#;"));
    EXPECT_EQ(w.vsp().font().name, QStringLiteral("標楷體"));
    EXPECT_EQ(w.vsp().textAlign(), 6);
}

// A three-column table with a heading and 110 data rows fills three pages. endDoc stamps the
// title, program id and an "n/total" page number on each page. The whole dump is then compared
// with the golden file.
TEST_F(PreviewTest, EndOfDocumentStampsHeaderFooterAndLogoOnEveryPage)
{
    frmPrint w;
    // Fixed metrics keep the page breaks and coordinates the same as those recorded in the golden
    // file.
    w.vsp().setMetrics(TextMetrics::fixed());
    w.ResetPage(3);
    w.fvHeader = QStringLiteral("月營收金額報表");
    w.fvProgID = QStringLiteral("QV71SQ");
    w.vsp().setTableSeparators(QStringLiteral("|;"));
    w.vsp().startDoc();
    w.vsp().setCurrentY(w.vsp().currentY() + 200);
    w.vsp().paragraph(QStringLiteral("店別 : 台北一店"));
    w.vsp().setTextAlign(7);
    const QString head = QStringLiteral("營業日期|客/單數|營業淨額");
    TableOptions opt;
    opt.headerShade = PrintDoc::bgrColor(0xFFFF);
    // An empty body draws only the heading row. Later calls use opt.append, so their rows join the
    // same table.
    w.vsp().addTable(QStringLiteral("^1050|^900|^1200;"), head, QString(), opt);
    opt.append = true;
    for (int i = 1; i <= 110; ++i)
        w.vsp().addTable(QStringLiteral("<1050|>900|>1200;"), head, QStringLiteral("D%1|%2|%3;").arg(i).arg(i).arg(i * 10), opt);
    w.vsp().endDoc();
    // With these metrics the heading plus 110 rows come to exactly three pages, and the middle one
    // must read 2/3.
    ASSERT_EQ(w.vsp().pageCount(), 3);
    EXPECT_TRUE(w.vsp().dumpPage(2).contains(QStringLiteral("\"頁次:2/3\"")));
    expectGolden(QStringLiteral("preview"), QStringLiteral("frmPrint_report"), w.vsp().dump());
}

// With no company name and a logo path that names a folder, stamping still works. It draws a 32x32
// picture in the logo box (800,500 to 1280,980), keeps the program-id label with an empty value,
// and writes no company text.
TEST_F(PreviewTest, StampingCopesWithMissingLogoEmptyProgramIdAndCompanyName)
{
    gBase.gsCustName.clear();
    gBase.gsLogoFile = folder.path(); // a folder, not a picture
    frmPrint w;
    w.vsp().setMetrics(TextMetrics::fixed());
    pages(w, 1);
    const QString page = w.vsp().dumpPage(1);
    EXPECT_TRUE(page.contains(QStringLiteral("PICTURE 800,500 -> 1280,980 image=32x32"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("\"程式編號:\""))) << page.toStdString();
    EXPECT_EQ(page.count(QStringLiteral("範例")), 0);
}

// The logo is drawn at its stored resolution. At 96 dpi one pixel is 1440/96 = 15 twips, so 64x32
// pixels become 960x480 twips: 800 + 960 = 1760 and 500 + 480 = 980. Checking page 2 shows that
// the logo goes on every page, not only the first.
TEST_F(PreviewTest, ALogoFileIsDrawnAtItsOwnSize)
{
    QImage logo(64, 32, QImage::Format_RGB32);
    logo.fill(Qt::green);
    logo.setDotsPerMeterX(3780); // 96 dpi
    logo.setDotsPerMeterY(3780);
    ASSERT_TRUE(logo.save(folder.file(QStringLiteral("logo.png"))));
    gBase.gsLogoFile = folder.file(QStringLiteral("logo.png"));
    frmPrint w;
    w.vsp().setMetrics(TextMetrics::fixed());
    pages(w, 2);
    EXPECT_TRUE(w.vsp().dumpPage(2).contains(QStringLiteral("PICTURE 800,500 -> 1760,980 image=64x32")));
}

// A document with no pages gets no stamps. Its setup-printer button never calls the chooser and
// queues no job.
TEST_F(PreviewTest, AnEmptyDocumentGetsNoStampsAndNoPrinterDialog)
{
    frmPrint w;
    bool asked = false;
    PrintDoc::setPrinterChooser([&](const QStringList &, const QString &) {
        asked = true;
        return QStringLiteral("HP LaserJet");
    });
    w.vsp().startDoc();
    w.vsp().endDoc();
    EXPECT_EQ(w.vsp().pageCount(), 0);
    w.cmdSetupPrinter_Click();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(jobs.isEmpty());
}

// Paging is clamped at both ends: Previous on page 1 and Next on the last page leave the page
// unchanged. The First button is clicked through the mouse so that its signal connection is tested
// too.
TEST_F(PreviewTest, PagingStaysWithinTheDocument)
{
    frmPrint w;
    w.vsp().setMetrics(TextMetrics::fixed());
    pages(w, 3);
    PrintView *v = w.view();
    EXPECT_EQ(v->page(), 1);
    w.cmdPrevious_Click();
    EXPECT_EQ(v->page(), 1);
    w.cmdNext_Click();
    EXPECT_EQ(v->page(), 2);
    w.cmdLast_Click();
    EXPECT_EQ(v->page(), 3);
    w.cmdNext_Click();
    EXPECT_EQ(v->page(), 3);
    QTest::mouseClick(button(w, "cmdFirst"), Qt::LeftButton);
    EXPECT_EQ(v->page(), 1);
}

// The window opens in zoom mode 3 at 80%. Calling vsFrame_Click, or clicking the view's viewport,
// toggles between modes 3 and 0.
TEST_F(PreviewTest, ClickingThePreviewTogglesTheZoom)
{
    frmPrint w;
    EXPECT_EQ(w.view()->zoomMode(), 3);
    EXPECT_EQ(w.view()->zoom(), 80);
    w.vsFrame_Click();
    EXPECT_EQ(w.view()->zoomMode(), 0);
    QTest::mouseClick(w.view()->viewport(), Qt::LeftButton);
    EXPECT_EQ(w.view()->zoomMode(), 3);
}

// Print sends pages 1 to 3 to the default printer. Print Page sends only the page shown, here 2
// after one Next. Setup Printer prints all pages on the printer the chooser returns. An empty
// choice counts as cancel and records no job. No message appears, and Print stays enabled
// afterwards.
TEST_F(PreviewTest, PrintsAllPagesThePageShownOrOnAChosenPrinter)
{
    frmPrint w;
    w.vsp().setMetrics(TextMetrics::fixed());
    pages(w, 3);
    QTest::mouseClick(button(w, "cmdPrint"), Qt::LeftButton);
    w.cmdNext_Click();
    w.cmdPrintPage_Click();
    PrintDoc::setPrinterChooser([](const QStringList &, const QString &) { return QStringLiteral("TM-T88II"); });
    w.cmdSetupPrinter_Click();
    PrintDoc::setPrinterChooser([](const QStringList &, const QString &) { return QString(); });
    w.cmdSetupPrinter_Click(); // cancelled
    EXPECT_EQ(jobs, (QStringList{"HP LaserJet:1-3", "HP LaserJet:2-2", "TM-T88II:1-3"}));
    EXPECT_TRUE(prompt.messages().isEmpty());
    EXPECT_TRUE(button(w, "cmdPrint")->isEnabled());
}

// With no sink and an empty printer catalog, printing fails. The failure is shown as exactly one
// message that names the cmdPrint_Click handler.
TEST_F(PreviewTest, APrintFailureIsReported)
{
    PrintDoc::setPrintSink({});
    PrinterCatalog::setOverride(PrinterSet{}); // no printer at all
    frmPrint w;
    pages(w, 1);
    // The prompt is scripted to answer OK so the error box returns at once.
    prompt.answerButton(vbOK);
    w.cmdPrint_Click();
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("cmdPrint_Click")));
}

// PrintTXT turns landscape only for the exact string "Landscape"; lower case or a null QVariant
// stays portrait. Every case also shows the window at 45% zoom with a 9-point font and a left
// margin of 1200, prints each line, and stamps 1/1.
TEST_F(PreviewTest, PrintTXTTakesLandscapeOnlyWhenSpelledExactly)
{
    struct Case { QVariant paper; PageOrientation expect; };
    const Case cases[] = {{QStringLiteral("Landscape"), PageOrientation::Landscape},
                          {QStringLiteral("landscape"), PageOrientation::Portrait},
                          {QVariant(), PageOrientation::Portrait}};
    for (const Case &c : cases) {
        // A fresh window per case, so one case's orientation cannot carry into the next.
        frmPrint w;
        w.vsp().setMetrics(TextMetrics::fixed());
        w.PrintTXT(QStringLiteral("第一行\r\n第二行"), c.paper);
        EXPECT_EQ(w.vsp().orientation(), c.expect) << c.paper.toString().toStdString();
        EXPECT_EQ(w.view()->zoom(), 45);
        EXPECT_TRUE(w.vsp().dumpPage(1).startsWith(QStringLiteral("PAGE 1/1\n  FONT 標楷體 9\n")));
        EXPECT_EQ(w.vsp().marginLeft(), 1200);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.vsp().dumpPage(1).contains(QStringLiteral("\"第二行\"")));
        EXPECT_TRUE(w.vsp().dumpPage(1).contains(QStringLiteral("頁次:1/1")));
    }
}

// CheckSysPrinter shows exactly one warning when the device is P3 and none for the other two
// catalog names.
TEST_F(PreviewTest, CheckSysPrinterWarnsOnReceiptPrinterNames)
{
    struct Case { const char *device; bool warn; };
    const Case cases[] = {{"P3", true}, {"HP LaserJet", false}, {"TM-T88II", false}};
    for (const Case &c : cases) {
        // Cleared per case so that the message count belongs to one device only.
        prompt.clear();
        frmPrint w;
        // setDevice must succeed, since all three names are in the fixture's catalog.
        ASSERT_TRUE(w.vsp().setDevice(QString::fromLatin1(c.device)));
        w.CheckSysPrinter();
        ASSERT_EQ(prompt.messages().size(), c.warn ? 1 : 0) << c.device;
        if (c.warn)
            EXPECT_EQ(prompt.messages()[0].text, QStringLiteral("系統預設印表機好像設錯了\r\nP3:不是A4印表機"));
    }
}

// IsPrinterInstalled matches names exactly. A different case, a trailing blank, an empty string or
// a null QVariant all give false.
TEST_F(PreviewTest, IsPrinterInstalledComparesNamesExactly)
{
    frmVSPBlank w;
    struct Case { QVariant name; bool expect; };
    const Case cases[] = {{QStringLiteral("TM-T88II"), true},   {QStringLiteral("tm-t88ii"), false},
                          {QStringLiteral("TM-T88II "), false}, {QString(), false},
                          {QVariant(), false},                  {QStringLiteral("P3"), true}};
    for (const Case &c : cases)
        EXPECT_EQ(w.IsPrinterInstalled(c.name), c.expect) << c.name.toString().toStdString();
}

// The blank preview resets to bar separators and its own font, and stamps no overlay, page number
// or picture. After PrintTXT it keeps the 80% zoom set when it loads but switches to the text
// font.
TEST_F(PreviewTest, BlankPreviewStampsNothingAndMirrorsWithBars)
{
    frmVSPBlank w;
    w.vsp().setMetrics(TextMetrics::fixed());
    w.ResetPage();
    EXPECT_TRUE(button(w, "cmdSaveDoc")->isHidden());
    EXPECT_EQ(w.vsp().tableSeparators(), QStringLiteral("|;"));
    EXPECT_EQ(w.vsp().font().name, QStringLiteral("細明體"));
    w.AddFGLine(QStringLiteral("a|b;"));
    // Changing the separators between two lines shows that each AddFGLine splits by the separators
    // current at its call.
    w.vsp().setTableSeparators(QStringLiteral("#;"));
    w.AddFGLine(QStringLiteral("c#d;"));
    EXPECT_EQ(rowCells(w.fgList(), 0), (QStringList{"a", "b"}));
    EXPECT_EQ(rowCells(w.fgList(), 1), (QStringList{"c", "d"}));
    w.fvHeader = QStringLiteral("標題");
    pages(w, 2);
    const QString dump = w.vsp().dump();
    EXPECT_FALSE(dump.contains(QStringLiteral("OVERLAY")));
    EXPECT_FALSE(dump.contains(QStringLiteral("頁次")));
    EXPECT_FALSE(dump.contains(QStringLiteral("PICTURE")));
    w.PrintTXT(QStringLiteral("text"));
    EXPECT_EQ(w.view()->zoom(), 80); // the load step's zoom stays
    EXPECT_EQ(w.vsp().font().name, QStringLiteral("標楷體"));
}

// The form preview stamps the page number and program id but draws no logo. It has no save button
// at all, so the lookup returns nullptr.
TEST_F(PreviewTest, FormPreviewStampsTheFrameWithoutLogo)
{
    fm0301Blank w;
    w.vsp().setMetrics(TextMetrics::fixed());
    w.fvHeader = QStringLiteral("表單");
    w.fvProgID = QStringLiteral("QV0301");
    pages(w, 2);
    const QString dump = w.vsp().dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"頁次:2/2\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\"程式編號:QV0301\"")));
    EXPECT_FALSE(dump.contains(QStringLiteral("PICTURE")));
    EXPECT_EQ(button(w, "cmdSaveDoc"), nullptr);
}

// The text preview puts exactly one item on or below the bottom margin of each page: the page
// number. Its right edge sits on the right margin.
TEST_F(PreviewTest, TextPreviewNumbersItsPagesAtTheBottomRight)
{
    frmVSP7 w;
    w.vsp().setMetrics(TextMetrics::fixed());
    w.fvHeader = QStringLiteral("文字報表");
    pages(w, 3);
    // Any item whose y is at or past pageHeight minus marginBottom counts as below the body.
    const int bottom = w.vsp().pageHeight() - w.vsp().marginBottom();
    for (int n = 1; n <= 3; ++n) {
        const PrintPage &p = w.vsp().pages()[size_t(n - 1)];
        int below = 0;
        for (const PrintItem &it : p.items)
            if (it.y >= bottom) {
                ++below;
                EXPECT_EQ(it.text, QStringLiteral("頁次:%1/3").arg(n));
                // Right-aligned: the item's x plus its width equals the page width minus the right
                // margin.
                EXPECT_EQ(it.x + it.w, w.vsp().pageWidth() - w.vsp().marginRight());
            }
        EXPECT_EQ(below, 1) << "page " << n;
    }
    expectGolden(QStringLiteral("preview"), QStringLiteral("frmVSP7_pages"), w.vsp().dumpPage(1));
}

// PrintFile reads a Big5 file, shows it in landscape on one page and makes the window visible. A
// missing file leaves the window hidden and gives one message naming PrintFile.
TEST_F(PreviewTest, PrintFileShowsTheFileOrReportsIt)
{
    folder.writeBig5(QStringLiteral("a.txt"), QStringLiteral("第一行\r\n第二行"));
    frmVSPBlank w;
    w.vsp().setMetrics(TextMetrics::fixed());
    w.PrintFile(folder.file(QStringLiteral("a.txt")), QStringLiteral("Landscape"));
    EXPECT_EQ(w.vsp().orientation(), PageOrientation::Landscape);
    EXPECT_EQ(w.vsp().pageCount(), 1);
    EXPECT_TRUE(w.isVisible());

    frmVSPBlank missing;
    prompt.answerButton(vbOK);
    missing.PrintFile(folder.file(QStringLiteral("none.txt")));
    EXPECT_FALSE(missing.isVisible());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("PrintFile")));
}

// Escape hides the window but keeps both its pages and its grid rows.
TEST_F(PreviewTest, ExitHidesTheWindowAndKeepsTheDocument)
{
    frmPrint w;
    w.vsp().setMetrics(TextMetrics::fixed());
    w.ResetPage(2);
    w.AddFGLine(QStringLiteral("a#b;"));
    pages(w, 1);
    w.Show();
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.vsp().pageCount(), 1);
    EXPECT_EQ(w.fgList().rows(), 1);
}

// The sample report with 62 days fills two pages and 64 grid rows. Row 2 holds the first day. The
// last page carries the total, page 2/2 and the repeated heading, and the save button is shown.
TEST_F(PreviewTest, SampleReportPagesAndMirrorsItsRows)
{
    frmPrint w;
    w.vsp().setMetrics(TextMetrics::fixed());
    BuildSampleReport(w, 62);
    EXPECT_EQ(w.vsp().pageCount(), 2);
    EXPECT_EQ(w.fgList().rows(), 64); // store line, heading, 62 days
    EXPECT_EQ(w.fgList().textMatrix(2, 0), QStringLiteral("05/01(三)"));
    EXPECT_FALSE(button(w, "cmdSaveDoc")->isHidden());
    const QString last = w.vsp().dumpPage(2);
    EXPECT_TRUE(last.contains(QStringLiteral("\"合計\"")));
    EXPECT_TRUE(last.contains(QStringLiteral("\"頁次:2/2\"")));
    EXPECT_TRUE(last.contains(QStringLiteral("\"營業日期\""))); // heading repeated
}

// The page heads the report windows stamp (reports, forms, the text
// preview), on wide and narrow paper, with short and long company names: the
// company name, the title and the print time never stand over one another (on
// narrow paper the title, or the text preview's company name, moves left clear
// of the print time; a name still too long takes a smaller size).
TEST_F(PreviewTest, PageHeadsStayApartOnEveryPaper)
{
    const QString names[] = {QStringLiteral("範例餐飲股份有限公司"), QStringLiteral("好味"),
                             QStringLiteral("範例國際餐飲連鎖股份有限公司台北分公司")};
    const QString titles[] = {QStringLiteral("月營收金額報表"), QStringLiteral("當日營收統計"), QStringLiteral("表單")};
    const struct {
        QPageSize paper;
        PageOrientation o;
    } papers[] = {{QPageSize(QPageSize::A4), PageOrientation::Portrait}, {QPageSize(QPageSize::A4), PageOrientation::Landscape},
                  {QPageSize(QPageSize::Letter), PageOrientation::Portrait}, {QPageSize(QPageSize::B5), PageOrientation::Portrait},
                  {QPageSize(QPageSize::A5), PageOrientation::Portrait}, {QPageSize(QPageSize::A5), PageOrientation::Landscape}};
    // 3 window kinds × 3 names × 3 titles × 6 papers × 2 metrics = 324 cases. Each case makes a
    // fresh window after setting the company name.
    for (const int kind : {0, 1, 2}) {
        for (const QString &name : names) {
            for (const QString &title : titles) {
                for (const auto &p : papers) {
                    for (const auto &metrics : {TextMetrics::fixed(), TextMetrics::fonts()}) {
                        gBase.gsCustName = name;
                        std::unique_ptr<PreviewWindow> w;
                        if (kind == 0)
                            w = std::make_unique<frmPrint>();
                        else if (kind == 1)
                            w = std::make_unique<fm0301Blank>();
                        else
                            w = std::make_unique<frmVSP7>();
                        w->vsp().setMetrics(metrics);
                        w->vsp().setPaperSize(p.paper);
                        w->vsp().setOrientation(p.o);
                        w->fvHeader = title;
                        w->fvProgID = QStringLiteral("QV71SQ");
                        pages(*w, 1);
                        // The check starts from none() and turns on only the paper flag.
                        // layoutFaults must return an empty list, and a failure message names
                        // every parameter of the case.
                        qvtest::LayoutOptions o = qvtest::LayoutOptions::none();
                        o.paper = true;
                        EXPECT_EQ(qvtest::layoutFaults(w->vsp(), o), QStringList())
                            << kind << " " << name.toStdString() << " " << title.toStdString() << " "
                            << p.paper.name().toStdString() << (p.o == PageOrientation::Landscape ? " landscape " : " ")
                            << metrics->name().toStdString();
                    }
                }
            }
        }
    }
}
