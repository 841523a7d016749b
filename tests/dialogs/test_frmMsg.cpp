// The timed message window: closes itself after its ticks, on a key or a
// click; ShowGo returns at once and takes no input before its first tick.
#include "dialogs/frmMsg.h"

#include "core/AppError.h"
#include "core/Globals.h"
#include "platform/Big5.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Fixture that shortens the window's tick to 10 ms, so a three-tick wait takes tens of
// milliseconds. TearDown closes any window still loaded, drains pending events so the close
// completes, and then passes 0 to setTickInterval.
class TimedMessage : public ::testing::Test {
protected:
    void SetUp() override { frmMsg::setTickInterval(10); }
    void TearDown() override
    {
        if (frmMsg::isLoaded())
            frmMsg::instance().close();
        QApplication::processEvents();
        frmMsg::setTickInterval(0);
    }
    // Runs fn once the modal window is up.
    static void whenShown(std::function<void(frmMsg &)> fn)
    {
        // SHOWMSG blocks in a modal loop, so the test body cannot reach the window while it
        // stands. This 1 ms timer runs inside that loop, waits until the singleton is loaded and
        // visible, then stops, schedules its own deletion and calls fn exactly once.
        auto *t = new QTimer;
        t->setInterval(1);
        QObject::connect(t, &QTimer::timeout, [t, fn] {
            if (frmMsg::isLoaded() && frmMsg::instance().isVisible()) {
                t->stop();
                t->deleteLater();
                fn(frmMsg::instance());
            }
        });
        t->start();
    }
    // Each test gets its own folder and scripted prompt; the last test reads QV71SQ.ERR back from
    // this folder.
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
};

} // namespace

// An empty QVariant gives 3, a string is trimmed before it is parsed, and fractions round half to
// even, so 2.5 gives 2 and 3.5 gives 4. Negative values pass through unchanged. Non-numeric text
// and 40000, which is above the 16-bit signed limit of 32767, both throw AppError.
TEST(frmMsgSeconds, WholeSixteenBitNumbers)
{
    EXPECT_EQ(msgSeconds(QVariant()), 3);
    EXPECT_EQ(msgSeconds(5), 5);
    EXPECT_EQ(msgSeconds(QStringLiteral(" 2 ")), 2);
    EXPECT_EQ(msgSeconds(2.5), 2);   // half to even
    EXPECT_EQ(msgSeconds(3.5), 4);
    EXPECT_EQ(msgSeconds(-1), -1);
    EXPECT_THROW(msgSeconds(QStringLiteral("abc")), AppError);
    EXPECT_THROW(msgSeconds(40000), AppError);
}

TEST_F(TimedMessage, ShowMsgClosesAfterItsTicksAndReturns)
{
    // gsCustName is the text expected in lblCustName, and the \r\n ending is expected to reach the
    // text box as a single \n.
    gBase.gsCustName = QStringLiteral("示範餐飲");
    int ticksWhenDone = -1;
    QString shownText, title;
    whenShown([&](frmMsg &m) {
        shownText = m.findChild<QPlainTextEdit *>("txtMsg")->toPlainText();
        title = m.findChild<QLabel *>("lblCustName")->text();
    });
    // The QPointer goes null if the window object is destroyed on unload, so fiTicks is read only
    // while it still points at something; with the default of 3 seconds the window ends after 3
    // ticks.
    QPointer<frmMsg> win(&frmMsg::instance());
    win->SHOWMSG(QStringLiteral("連線失敗. 請檢查INI檔設定..\r\n"));
    if (win)
        ticksWhenDone = win->fiTicks();
    EXPECT_EQ(ticksWhenDone, 3);
    EXPECT_EQ(shownText, QStringLiteral("連線失敗. 請檢查INI檔設定..\n"));
    EXPECT_EQ(title, QStringLiteral("示範餐飲"));
    EXPECT_FALSE(frmMsg::isLoaded()); // unloaded; the next use loads afresh
}

TEST_F(TimedMessage, ZeroOneOrNegativeSecondsCloseOnTheFirstTick)
{
    // Each of 0, 1 and -5 ends on tick 1. The processEvents call lets the close finish before the
    // next round takes the singleton again.
    for (int s : {0, 1, -5}) {
        QPointer<frmMsg> win(&frmMsg::instance());
        win->SHOWMSG("x", s);
        ASSERT_TRUE(win);
        EXPECT_EQ(win->fiTicks(), 1) << s;
        QApplication::processEvents();
    }
}

TEST_F(TimedMessage, AKeyCloseAtOnce)
{
    // A 60-second tick means no tick arrives during the test, so only the key can close the
    // window; fiTicks of 0 confirms that no tick came.
    frmMsg::setTickInterval(60000);
    whenShown([](frmMsg &m) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(&m, &k);
    });
    QPointer<frmMsg> win(&frmMsg::instance());
    win->SHOWMSG("x", 100);
    ASSERT_TRUE(win);
    EXPECT_EQ(win->fiTicks(), 0);
    EXPECT_FALSE(frmMsg::isLoaded());
}

TEST_F(TimedMessage, AClickOnTheTextClosesAtOnce)
{
    frmMsg::setTickInterval(60000);
    whenShown([](frmMsg &m) {
        // The press goes to the viewport, which is the widget that receives mouse events inside a
        // QPlainTextEdit.
        QWidget *vp = m.findChild<QPlainTextEdit *>("txtMsg")->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), vp->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
    });
    QPointer<frmMsg> win(&frmMsg::instance());
    win->SHOWMSG("x", 100);
    EXPECT_FALSE(frmMsg::isLoaded());
}

TEST_F(TimedMessage, ShowGoReturnsAtOnceAndIgnoresInputUntilItsFirstTick)
{
    // The long interval keeps the first tick away, so the window stays disabled, and ShowGo has
    // already returned while the window is visible and on top.
    frmMsg::setTickInterval(60000);
    frmMsg &m = frmMsg::instance();
    m.ShowGo(QStringLiteral("已送出"), 2);
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(m.isEnabled());
    EXPECT_TRUE(m.windowFlags() & Qt::WindowStaysOnTopHint);
    QKeyEvent k(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&m, &k); // a disabled window takes no keys
    EXPECT_TRUE(frmMsg::isLoaded());
    EXPECT_TRUE(m.isVisible());
}

TEST_F(TimedMessage, ShowGoClosesOnItsLastTick)
{
    QPointer<frmMsg> win(&frmMsg::instance());
    win->ShowGo("x", 2);
    QElapsedTimer guard;
    guard.start();
    // Waits in 50 ms event waits for the 10 ms ticks to close the window; the 10-second bound ends
    // the loop if the window never closes.
    while (frmMsg::isLoaded() && guard.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(frmMsg::isLoaded());
}

TEST_F(TimedMessage, ShowMsgOverAShowGoWindowCountsFromZero)
{
    // ShowGo is left pending under a 60-second tick, and the interval then drops to 10 ms so
    // SHOWMSG finishes quickly. A fiTicks of 2 for 2 seconds shows the count starts again for the
    // new message.
    frmMsg::setTickInterval(60000);
    frmMsg &m = frmMsg::instance();
    m.ShowGo("first", 5);
    frmMsg::setTickInterval(10);
    QString seen;
    whenShown([&](frmMsg &w) { seen = w.findChild<QPlainTextEdit *>("txtMsg")->toPlainText(); });
    QPointer<frmMsg> win(&m);
    win->SHOWMSG("second", 2);
    ASSERT_TRUE(win);
    EXPECT_EQ(seen, "second");
    EXPECT_EQ(win->fiTicks(), 2);
}

TEST_F(TimedMessage, SecondsThatAreNoNumberAreReported)
{
    QPointer<frmMsg> win(&frmMsg::instance());
    // Bad seconds are logged to QV71SQ.ERR under the routine's name instead of reaching the
    // caller. 70000 for ShowGo is out of the 16-bit range and is logged the same way.
    win->SHOWMSG("x", QStringLiteral("abc"));
    EXPECT_NE(Big5::decode(dir.readBytes("QV71SQ.ERR")).indexOf("frmMsg_ShowMsg"), -1);
    if (frmMsg::isLoaded())
        EXPECT_FALSE(frmMsg::instance().isVisible());
    frmMsg::instance().ShowGo("y", 70000);
    EXPECT_NE(Big5::decode(dir.readBytes("QV71SQ.ERR")).indexOf("frmMsg_ShowGo"), -1);
}
