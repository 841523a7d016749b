// The payment barcode screen: its page per kind, the cashier's answers and
// the drawing errors that keep it from showing.
#include "core/Globals.h"
#include "core/fdQV3.h"
#include "platform/PrintView.h"
#include "receipt/frmBarcodeScreen.h"
#include "support/DialogDriver.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv;
using qvtest::DialogDriver;

namespace {

// Fixture for the barcode screen, which is one shared window reached through instance(), so
// whatever one call leaves on it (its page, its answer flag) is still there when the next call
// starts.
class BarcodeScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        gBase.gsToday = QStringLiteral("2026/11/15");
        gShop.gsPOSID = QStringLiteral("POS01");
        // Fixed text metrics make the page dumps measure the same on every machine, so they can be
        // compared with the golden files.
        screen().vsp().setMetrics(TextMetrics::fixed());
    }
    // Shop options changed by a test are put back here, so they do not carry into the next test.
    void TearDown() override { resetShopOptions(); }

    static frmBarcodeScreen &screen() { return frmBarcodeScreen::instance(); }

    // Calls ShowBarcode expecting no window: a window that shows anyway is
    // hidden again and reported.
    bool showExpectingNoWindow(const QVariant &size, const QVariant &setting, const QVariant &amt,
                               const QVariant &checkNo = QVariant())
    {
        bool shown = false;
        // The zero-delay timer fires on the first pass of any event loop: inside ShowBarcode's own
        // loop if it opens the window, otherwise at the processEvents call below.
        QTimer::singleShot(0, [&] {
            if (screen().isVisible()) {
                shown = true;
                screen().hide();
            }
        });
        const bool result = screen().ShowBarcode(size, setting, amt, checkNo);
        // Running queued events before returning lets the timer fire while the captured `shown` is
        // still alive, and makes its value final before it is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(shown) << "the screen was shown";
        return result;
    }

    qvtest::TestFolder folder;
    // Records the messages the screen reports instead of showing them, so tests can count and read
    // them.
    qvtest::ScriptedPrompt prompts;
};

// One page to draw: golden file name, font size, the kind-and-data setting, amount and bill number
// (an empty QVariant passes no bill number).
struct PageCase {
    const char *golden;
    QVariant size;
    const char *setting;
    QVariant amount;
    QVariant checkNo;
};

TEST_F(BarcodeScreen, PagePerKindMatchesGolden)
{
    // One case per kind CS2 to CS6, one with an empty setting and one whose amount does not fit
    // its field.
    const QList<PageCase> cases = {
        {"barcode_CS6", 25, "CS6-12", 345, "P01-23"},
        {"barcode_CS5", 25, "CS5", 350, QVariant()},
        {"barcode_CS4", 25, "CS4-123456789", 350, "261115-0042"},
        {"barcode_CS3", 20, "CS3-12345", 980, "P01-2611-000123"},
        {"barcode_CS2", 25, "CS2-123456789", 350.5, "12345"},
        {"barcode_none", 25, "", 350, "261115-0042"},
        // An amount longer than its field: the notice stands where the symbol would.
        {"barcode_CS6_amount_too_long", 25, "CS6-12", 12345678, "P01-23"},
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.golden);
        DialogDriver drv;
        drv.next().click("cmdExit");
        // Leaving by the exit button answers false, yet the page is drawn first and stays on vsp
        // for the dump on the next line.
        EXPECT_FALSE(screen().ShowBarcode(c.size, QString::fromUtf8(c.setting), c.amount, c.checkNo));
        qv::test::expectGolden(QStringLiteral("receipt"), QString::fromUtf8(c.golden), screen().vsp().dump());
    }
    // No case reports an error: even the over-long amount is drawn as a notice.
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// The kind is matched case-sensitively: a lower-case kind draws no page, but the window still
// opens and Print still answers true.
TEST_F(BarcodeScreen, LowerCaseKindShowsAnEmptyPage)
{
    DialogDriver drv;
    drv.next()
        .check([](QWidget *) { EXPECT_EQ(screen().vsp().pageCount(), 0); })
        .click("cmdPrint");
    EXPECT_TRUE(screen().ShowBarcode(25, "cs4-123456789", 350, "261115-0042"));
}

TEST_F(BarcodeScreen, PrintAnswersTrueAndExitFalse)
{
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "報表預覽畫面");
            auto *view = DialogDriver::find<PrintView>(d, "vsp");
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->page(), 1);
            EXPECT_EQ(view->zoom(), 80);
            EXPECT_EQ(view->zoomMode(), 3);
            EXPECT_TRUE(screen().vsp().preview());
            EXPECT_EQ(screen().vsp().pageCount(), 1);
            EXPECT_FALSE(screen().fvPrintChosen); // every call starts without an answer
        })
        .click("cmdPrint");
    EXPECT_TRUE(screen().ShowBarcode(25, "CS4-123456789", 350, "261115-0042"));
    // The answer stays on the screen after the call returns.
    EXPECT_TRUE(screen().fvPrintChosen);

    // The next bill, left by the exit button, does not keep the earlier answer.
    drv.next().click("cmdExit");
    EXPECT_FALSE(screen().ShowBarcode(25, "CS5", 120));
    // done() counts the dialogs the driver handled: one per ShowBarcode call here.
    EXPECT_EQ(drv.done(), 2);
}

// Closing through the frame answers false, and the next call loads the window again with its
// title.
TEST_F(BarcodeScreen, FrameCloseAnswersFalseAndTheScreenLoadsAgain)
{
    DialogDriver drv;
    drv.next().closeBox();
    EXPECT_FALSE(screen().ShowBarcode(25, "CS5", 350));
    drv.next()
        .check([](QWidget *d) { EXPECT_EQ(d->windowTitle(), "報表預覽畫面"); })
        .click("cmdPrint");
    EXPECT_TRUE(screen().ShowBarcode(25, "CS5", 350));
}

// A true answer from the previous bill does not carry over: a frame close on the next call still
// gives false.
TEST_F(BarcodeScreen, PrintAfterAPrintedBillThenFrameCloseIsFalse)
{
    DialogDriver drv;
    drv.next().click("cmdPrint");
    EXPECT_TRUE(screen().ShowBarcode(25, "CS5", 350));
    drv.next().closeBox();
    EXPECT_FALSE(screen().ShowBarcode(25, "CS5", 350));
}

struct ErrorCase {
    const char *name;
    QVariant size;
    const char *setting;
    QVariant checkNo;
    const char *why; // part of the reported description
};

TEST_F(BarcodeScreen, DrawingErrorsAreReportedAndShowNothing)
{
    // Four ways drawing fails: no bill number, a font size that is not a number, data Code 39
    // cannot encode, and a bill number it cannot encode. The third message quotes the data padded
    // with zeros to nine characters.
    const QList<ErrorCase> cases = {
        {"missing bill number", 25, "CS4-123456789", QVariant(), "缺少帳單號碼"},
        {"font size not a number", "abc", "CS4-123456789", "261115-0042", "Type mismatch"},
        {"data Code 39 cannot carry", 25, "CS4-ab", "261115-0042", "0000000ab"},
        {"bill number Code 39 cannot carry", 25, "CS6-1", "單號-1", "K+"},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so the count of exactly one message belongs to that case.
        prompts.clear();
        EXPECT_FALSE(showExpectingNoWindow(c.size, QString::fromUtf8(c.setting), 350, c.checkNo));
        const auto msgs = prompts.messages();
        ASSERT_EQ(msgs.size(), 1);
        EXPECT_TRUE(msgs[0].text.contains("處理程序: (frmBarcodeScreen_ShowBarcode)")) << msgs[0].text.toStdString();
        EXPECT_TRUE(msgs[0].text.contains(QString::fromUtf8(c.why))) << msgs[0].text.toStdString();
        // The half-drawn page is discarded.
        EXPECT_EQ(screen().vsp().pageCount(), 0);
    }
    // The error log in the test folder names the failing procedure as well.
    EXPECT_TRUE(folder.readBytes("QV71SQ.ERR").contains("frmBarcodeScreen_ShowBarcode"));
}

// For an unknown kind the font size is never converted, so "abc" raises no error and the window
// shows as usual.
TEST_F(BarcodeScreen, FontSizeIsOnlyReadForAKnownKind)
{
    DialogDriver drv;
    drv.next().click("cmdExit");
    EXPECT_FALSE(screen().ShowBarcode("abc", "XX9-1", 350, "261115-0042"));
    EXPECT_EQ(drv.done(), 1);
    EXPECT_TRUE(prompts.messages().isEmpty());
}

} // namespace
