// The confirmation box: button layouts and answers, the list from lines and
// from records, window heights, and the ways of leaving.
#include "dialogs/frmSure.h"
#include "platform/Database.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramEnd.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace qv;
using qvtest::DialogDriver;

namespace {

// Converts twips to pixels at 15 twips per pixel, rounding to the nearest: 5400 twips (5910 - 510)
// becomes (5400 + 7) / 15 = 360, and 10 twips becomes 1.
constexpr int px(int twips) { return (twips + 7) / 15; }

// Lookup helpers that find a child by object name in the dialog handed to a check step. list
// returns the FlexGrid behind the fgList view.
QPushButton *button(QWidget *d, const char *name) { return DialogDriver::find<QPushButton>(d, name); }
bool shown(QWidget *d, const char *name) { return DialogDriver::find(d, name)->isVisible(); }
QString message(QWidget *d) { return DialogDriver::find<QLabel>(d, "elaMsg")->text(); }
FlexGrid &list(QWidget *d) { return DialogDriver::find<FlexGridView>(d, "fgList")->grid(); }

// frmSure is a singleton whose list survives between calls, so every test empties it first. unload
// answers one question with the close box, so the next SHOWMSG finds a freshly built window with
// its buttons at their first positions.
class SureBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts from a loaded window with an empty list.
        frmSure::instance().fgList().setRows(0);
        frmSure::instance().fgList().setCols(0);
    }
    // A fresh window, as after the close box unloaded it.
    static void unload()
    {
        DialogDriver drv;
        drv.next().closeBox();
        frmSure::instance().SHOWMSG("unload");
    }

    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompts;
};

TEST_F(SureBox, DefaultsAskWithOKAndCancelUnderEqualGaps)
{
    // Each drv.next() script is used by the next dialog that opens, in order: here the first
    // SHOWMSG clicks OK and the second clicks Cancel. The gaps to the left of OK, between OK and
    // Cancel, and to the right of Cancel inside the elaSure strip may differ by 1 px from
    // rounding. The window height is px(5400) = 360.
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "訊息視窗");
            EXPECT_EQ(message(d), "確定要刪除嗎?");
            EXPECT_EQ(button(d, "cmdOK")->text(), "確定");
            EXPECT_EQ(button(d, "cmdCancel")->text(), "取消");
            EXPECT_TRUE(shown(d, "cmdCancel"));
            EXPECT_FALSE(shown(d, "cmdOption"));
            EXPECT_FALSE(shown(d, "elaList"));
            EXPECT_TRUE(shown(d, "ela1"));
            const QRect ok = button(d, "cmdOK")->geometry(), cancel = button(d, "cmdCancel")->geometry();
            const int strip = DialogDriver::find(d, "elaSure")->width();
            const int left = ok.x(), middle = cancel.x() - ok.right() - 1, right = strip - cancel.right() - 1;
            EXPECT_LE(std::abs(left - middle), 1);
            EXPECT_LE(std::abs(middle - right), 1);
            EXPECT_EQ(d->height(), px(5910 - 510));
        })
        .click("cmdOK");
    drv.next().click("cmdCancel");
    EXPECT_TRUE(frmSure::instance().SHOWMSG("確定要刪除嗎?"));
    EXPECT_FALSE(frmSure::instance().BUTTONOPTION);
    EXPECT_FALSE(frmSure::instance().SHOWMSG("確定要刪除嗎?"));
    EXPECT_FALSE(frmSure::instance().BUTTONOPTION);
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// Return style N, in either case, drops Cancel. OK's left and right margins within the strip may
// then differ by at most one pixel.
TEST_F(SureBox, ReturnNShowsOneCentredOK)
{
    for (const char *ret : {"N", "n"}) {
        DialogDriver drv;
        drv.next().check([ret](QWidget *d) {
            EXPECT_FALSE(shown(d, "cmdCancel")) << ret;
            const QRect ok = button(d, "cmdOK")->geometry();
            const int strip = DialogDriver::find(d, "elaSure")->width();
            EXPECT_LE(std::abs(ok.x() - (strip - ok.right() - 1)), 1) << ret;
        }).click("cmdOK");
        EXPECT_TRUE(frmSure::instance().SHOWMSG("已存檔", "存檔", ret));
    }
}

TEST_F(SureBox, OptionButtonStandsFirstAndIsToldApart)
{
    // With an option label the three buttons sit at fixed twip offsets. For example, OK is
    // expected at 10 + 801 + 960 = 1771 twips, which px turns into 118.
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "列印");
            EXPECT_EQ(button(d, "cmdOption")->text(), "預覽");
            EXPECT_EQ(button(d, "cmdOK")->text(), "是");
            EXPECT_EQ(button(d, "cmdCancel")->text(), "不要");
            const int option = button(d, "cmdOption")->x(), ok = button(d, "cmdOK")->x(),
                      cancel = button(d, "cmdCancel")->x();
            EXPECT_EQ(option, px(10));
            EXPECT_EQ(ok, px(10 + 801 + 960));
            EXPECT_EQ(cancel, px(10 + 2 * 801 + 960 + 1440));
        })
        .click("cmdOption");
    drv.next().click("cmdOK");
    // The option button returns true, just as OK does. Only BUTTONOPTION tells the two apart, and
    // the next answer, an OK click, clears it again.
    EXPECT_TRUE(frmSure::instance().SHOWMSG("要列印嗎?", "列印", "Y", nullptr, "是", "不要", false, "預覽"));
    EXPECT_TRUE(frmSure::instance().BUTTONOPTION);
    EXPECT_TRUE(frmSure::instance().SHOWMSG("要列印嗎?", "列印", "Y", nullptr, "是", "不要", false, "預覽"));
    EXPECT_FALSE(frmSure::instance().BUTTONOPTION);
}

TEST_F(SureBox, OptionButtonKeepsItsPlaceInAnOKOnlyLayout)
{
    // After unload, an N layout puts the option button at 90 twips. A Y call then moves it to 10,
    // and a later N call does not move it back. In that N layout the option button still answers
    // true with BUTTONOPTION set.
    unload();
    DialogDriver drv;
    drv.next().check([](QWidget *d) { EXPECT_EQ(button(d, "cmdOption")->x(), px(90)); }).click("cmdOK");
    drv.next().click("cmdCancel");
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(button(d, "cmdOption")->x(), px(10));   // where the three-button layout left it
        EXPECT_FALSE(shown(d, "cmdCancel"));
    }).click("cmdOption");
    frmSure::instance().SHOWMSG("a", "t", "N", nullptr, "確定", "取消", false, "其他");
    frmSure::instance().SHOWMSG("b", "t", "Y", nullptr, "確定", "取消", false, "其他");
    EXPECT_TRUE(frmSure::instance().SHOWMSG("c", "t", "N", nullptr, "確定", "取消", false, "其他"));
    EXPECT_TRUE(frmSure::instance().BUTTONOPTION);
}

TEST_F(SureBox, LinesMakeAListWithAHeadingRow)
{
    // The operators' connection test: empty the grid, a line per store, one heading row.
    frmSure &f = frmSure::instance();
    // The first AddLine becomes the one fixed heading row, so three lines give a grid of 3 rows.
    // The model exposes 2 data rows, and the cells of the first line become the horizontal header
    // text.
    f.fgList().setRows(0);
    f.AddLine("分店\t位址\t結果");
    f.AddLine("S01\t127.0.0.1\t連線成功");
    f.AddLine("S02\t127.0.0.2\t連線失敗");
    f.SetList(0, 1, 12);
    DialogDriver drv;
    drv.next().check([](QWidget *d) {
        EXPECT_TRUE(shown(d, "elaList"));
        EXPECT_TRUE(shown(d, "ela1"));
        const FlexGrid &g = list(d);
        EXPECT_EQ(g.rows(), 3);
        EXPECT_EQ(g.cols(), 3);
        EXPECT_EQ(g.fixedRows(), 1);
        EXPECT_EQ(g.textMatrix(2, 2), "連線失敗");
        auto *v = DialogDriver::find<FlexGridView>(d, "fgList");
        EXPECT_EQ(v->model()->headerData(0, Qt::Horizontal).toString(), "分店");
        EXPECT_EQ(v->model()->rowCount(), 2);
        // The message panel leaves room for the list.
        EXPECT_LE(DialogDriver::find(d, "ela1")->geometry().bottom(), DialogDriver::find(d, "elaList")->y());
    }).click("cmdOK");
    // Shown again without emptying the grid: the same list.
    drv.next().check([](QWidget *d) {
        EXPECT_TRUE(shown(d, "elaList"));
        EXPECT_EQ(list(d).textMatrix(1, 0), "S01");
    }).click("cmdCancel");
    // The same list serves both calls: the first is answered with OK and returns true, the second
    // with Cancel and returns false.
    EXPECT_TRUE(f.SHOWMSG("以下分店將變更密碼", "變更密碼"));
    EXPECT_FALSE(f.SHOWMSG("再看一次"));
}

TEST_F(SureBox, LinesWithoutATabStayHiddenButKeepTheFullHeight)
{
    // Lines with no tab give a one-column grid. The list stays hidden, and the window keeps the
    // full height of px(5400) = 360 even though the short-size argument is true.
    frmSure &f = frmSure::instance();
    f.AddLine("只有一欄");
    f.AddLine("第二行");
    DialogDriver drv;
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(list(d).cols(), 1);
        EXPECT_EQ(list(d).rows(), 2);
        EXPECT_FALSE(shown(d, "elaList"));
        EXPECT_EQ(d->height(), px(5910 - 510));
    }).click("cmdOK");
    f.SHOWMSG("訊息", "訊息視窗", "N", nullptr, "確定", "取消", true);
}

TEST_F(SureBox, BlankMessageHidesTheMessagePanelOnly)
{
    // A message made only of spaces counts as blank: ela1 is hidden while the tab-separated list
    // still shows.
    frmSure &f = frmSure::instance();
    f.AddLine("a\tb");
    DialogDriver drv;
    drv.next().check([](QWidget *d) {
        EXPECT_FALSE(shown(d, "ela1"));
        EXPECT_TRUE(shown(d, "elaList"));
    }).click("cmdOK");
    f.SHOWMSG("   ");
}

class SureRecords : public SureBox {
protected:
    // Opens a SQLite file in the test folder and creates the store table. The ASSERT stops SetUp
    // with the driver's error text if the file cannot be opened.
    void SetUp() override
    {
        SureBox::SetUp();
        DbParams p;
        p.kind = DbKind::SQLite;
        p.file = folder.file("t.db");
        ASSERT_TRUE(db.open(p)) << db.lastError().toStdString();
        db.execute("CREATE TABLE store (StoreID text, IPAddr text, Remark text)");
    }
    Database db;
};

TEST_F(SureRecords, RecordsAreShownOneColumnPerRecord)
{
    // A recordset is shown transposed. Each field is a row with its name in the fixed first
    // column, and each record is a column, so 3 records of 2 fields give 2 rows by 4 columns. Data
    // columns are left-aligned, a NULL shows as an empty cell, and showing the recordset leaves it
    // at eof.
    db.execute("INSERT INTO store VALUES ('S01', '127.0.0.1', 'x'), ('S02', '127.0.0.2', NULL), ('S03', '127.0.0.3', 'z')");
    Recordset rs = db.query("SELECT StoreID, IPAddr FROM store ORDER BY StoreID");
    Recordset rs2 = db.query("SELECT StoreID, Remark FROM store ORDER BY StoreID");
    DialogDriver drv;
    drv.next().check([](QWidget *d) {
        const FlexGrid &g = list(d);
        EXPECT_EQ(g.rows(), 2);
        EXPECT_EQ(g.cols(), 4);
        EXPECT_EQ(g.fixedCols(), 1);
        EXPECT_EQ(g.textMatrix(0, 0), "StoreID");
        EXPECT_EQ(g.textMatrix(1, 0), "IPAddr");
        EXPECT_EQ(g.textMatrix(0, 1), "S01");
        EXPECT_EQ(g.textMatrix(1, 3), "127.0.0.3");
        EXPECT_EQ(g.colAlignment(2), FlexGrid::AlignLeft);
        EXPECT_TRUE(shown(d, "elaList"));
    }).click("cmdOK");
    drv.next().check([](QWidget *d) { EXPECT_EQ(list(d).textMatrix(1, 2), ""); }).click("cmdOK");   // Null
    EXPECT_TRUE(frmSure::instance().SHOWMSG("分店", "訊息視窗", "N", &rs));
    EXPECT_TRUE(rs.eof());
    EXPECT_TRUE(frmSure::instance().SHOWMSG("分店", "訊息視窗", "N", &rs2));
    EXPECT_FALSE(frmSure::instance().PickRST(&rs2));   // always false
}

TEST_F(SureRecords, NoRecordsLeaveTheListHidden)
{
    // An empty recordset leaves 0 rows and keeps the list hidden. The height follows the
    // short-size flag: px(3690) = 246 when true, px(5400) = 360 when false.
    for (bool shortSize : {true, false}) {
        Recordset rs = db.query("SELECT StoreID, IPAddr FROM store");
        DialogDriver drv;
        drv.next().check([shortSize](QWidget *d) {
            EXPECT_FALSE(shown(d, "elaList"));
            EXPECT_EQ(list(d).rows(), 0);
            EXPECT_EQ(d->height(), shortSize ? px(4200 - 510) : px(5910 - 510));
        }).click("cmdOK");
        frmSure::instance().SHOWMSG("沒有資料", "訊息視窗", "N", &rs, "確定", "取消", shortSize);
    }
}

TEST_F(SureBox, EscLeavesTheWindowOpenAndEnterPressesTheFocusedButton)
{
    // Escape does not close the window. Return and Space both press the focused button, so Return
    // on Cancel gives false and Space on OK gives true.
    DialogDriver drv;
    drv.next()
        .key("cmdOK", Qt::Key_Escape)
        .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
        .focus("cmdCancel").key("cmdCancel", Qt::Key_Return);
    drv.next().focus("cmdOK").key("cmdOK", Qt::Key_Space);
    EXPECT_FALSE(frmSure::instance().SHOWMSG("Esc?"));
    EXPECT_TRUE(frmSure::instance().SHOWMSG("Space?"));
}

TEST_F(SureBox, CloseBoxAnswersCancelAndUnloads)
{
    // The close box answers false, clears BUTTONOPTION and fvFormSize, and unloads the window. The
    // third call therefore gets a new window with no list, even though a line was added before the
    // first call.
    frmSure &f = frmSure::instance();
    f.AddLine("a\tb");
    DialogDriver drv;
    drv.next().click("cmdOption");                          // true, with BUTTONOPTION
    drv.next().closeBox();
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(list(d).rows(), 0);                      // loaded afresh: the list is gone
        EXPECT_FALSE(shown(d, "elaList"));
        EXPECT_EQ(message(d), "again");
    }).click("cmdOK");
    EXPECT_TRUE(f.SHOWMSG("first", "t", "Y", nullptr, "確定", "取消", false, "選項"));
    EXPECT_TRUE(f.BUTTONOPTION);
    EXPECT_FALSE(f.SHOWMSG("closed"));
    EXPECT_FALSE(f.BUTTONOPTION);
    EXPECT_EQ(f.fvFormSize.toString(), "");
    EXPECT_TRUE(f.SHOWMSG("again"));
}

// Only a button answers: the close box, or a signal while the question
// stands (or before it is put), leaves it unanswered, told apart from 取消,
// so a caller whose either answer writes does nothing. SHOWMSG still reads
// both as false.
TEST_F(SureBox, AQuestionClosedUnansweredIsToldApartFromCancel)
{
    // The destructor restores ProgramEnd even when a failed assertion leaves the test early, so an
    // end request raised here does not reach later tests.
    struct Reset {
        ~Reset() { ProgramEnd::resetForTests(); }
    } reset;
    using A = frmSure::Answer;
    struct Way {
        const char *name;
        std::function<void(qvtest::DialogScript &)> step;
        bool askedBefore;
        A answer;
    };
    // Each way queues one script step for one ASK call. The last way queues no step, so done() is
    // 0 for it and 1 for the others.
    const std::vector<Way> ways{
        {"OK", [](qvtest::DialogScript &s) { s.click("cmdOK"); }, false, A::OK},
        {"option", [](qvtest::DialogScript &s) { s.click("cmdOption"); }, false, A::Option},
        {"cancel", [](qvtest::DialogScript &s) { s.click("cmdCancel"); }, false, A::Cancel},
        {"close box", [](qvtest::DialogScript &s) { s.closeBox(); }, false, A::Closed},
        {"signal while it stands", [](qvtest::DialogScript &s) { s.check([](QWidget *) { ProgramEnd::request(); }); },
         false, A::Closed},
        {"signal before it is put", nullptr, true, A::Closed},
    };
    frmSure &f = frmSure::instance();
    for (const Way &w : ways) {
        SCOPED_TRACE(w.name);
        // The end request is cleared before each case, so a signal from one case cannot close the
        // next question.
        ProgramEnd::resetForTests();
        DialogDriver drv;
        if (w.askedBefore)
            ProgramEnd::request();
        else
            w.step(drv.next());
        EXPECT_EQ(f.ASK("要直接修改嗎?", "t", "Y", nullptr, "是", "不要", false, "選項"), w.answer);
        EXPECT_EQ(f.BUTTONOPTION, w.answer == A::Option);
        EXPECT_EQ(drv.done(), w.askedBefore ? 0 : 1);
        EXPECT_FALSE(f.isVisible());
    }
    // The bool form: OK and the option true, everything else false.
    ProgramEnd::resetForTests();
    DialogDriver drv;
    drv.next().closeBox();
    EXPECT_FALSE(f.SHOWMSG("closed"));
}

TEST_F(SureBox, ClearMsgFromEmptiesMessageAndList)
{
    frmSure &f = frmSure::instance();
    f.AddLine("h1\th2");
    f.AddLine("a\tb");
    f.SetList(1, 1, 16);
    // ClearMsgFrom sets the rows, columns, fixed rows and fixed columns back to 0 and empties the
    // message without prompting. The font is 12 points afterwards, although SetList was called
    // with 16.
    f.ClearMsgFrom();
    const FlexGrid &g = f.fgList();
    EXPECT_EQ(g.rows(), 0);
    EXPECT_EQ(g.cols(), 0);
    EXPECT_EQ(g.fixedRows(), 0);
    EXPECT_EQ(g.fixedCols(), 0);
    EXPECT_EQ(g.font().pointSizeF(), 12.0);
    EXPECT_EQ(f.findChild<QLabel *>("elaMsg")->text(), "");
    EXPECT_TRUE(prompts.asked.isEmpty());
}

} // namespace
