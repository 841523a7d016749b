// The pick lists (frmSelect, frmPickF2, frmCode) and their loader, on the demo
// database: picks, cancels, marks, the CSV save and the failure paths.
#include "core/DbFixture.h"
#include "dialogs/fmMenuDisp.h"
#include "dialogs/fmStoreDisp.h"
#include "dialogs/frmCode.h"
#include "dialogs/frmPickF2.h"
#include "dialogs/frmSelect.h"
#include "core/Globals.h"
#include "core/basADODB.h"
#include "platform/Big5.h"
#include "platform/FlexGridView.h"
#include "support/DialogDriver.h"
#include "support/LayoutCheck.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace qv;
using qvtest::Backend;
using qvtest::DialogDriver;

namespace {

// Finds the FlexGridView child with the given object name and returns its grid, so checks read
// cell text and marks from the grid's model and not from pixels; fgCode is the default because
// frmSelect, frmPickF2 and frmCode all name their list that way here.
FlexGrid &grid(QWidget *d, const char *name = "fgCode") { return DialogDriver::find<FlexGridView>(d, name)->grid(); }
// isVisible is false for a widget that is hidden or has a hidden ancestor, so while the dialog is
// up this reports whether the dialog hid that control itself.
bool shown(QWidget *d, const char *name) { return DialogDriver::find(d, name)->isVisible(); }

// The background a cell shows: its own colour or the grid's.
QColor shownBack(const FlexGrid &g, int r, int c)
{
    // An invalid colour means the cell has none of its own, so the grid-wide backColor is what
    // shows; comparing the resolved colour lets a check pass whether marking painted the cell or
    // the grid.
    const QColor own = g.cellBackColor(r, c);
    return own.isValid() ? own : g.backColor();
}

// Grid rows go through gridModel()->modelRow before indexing the view's model, because the
// numbering used by the tests and the model's own numbering are kept apart; the point is the
// centre of that cell's rectangle.
void doubleClickCell(QWidget *d, const char *name, int row, int col)
{
    auto *view = DialogDriver::find<FlexGridView>(d, name);
    const QModelIndex i = view->model()->index(view->gridModel()->modelRow(row), col);
    const QPoint p = view->visualRect(i).center();
    // The single click first makes the row current, as a user's first click would, so the
    // double-click that follows acts on the row the test means.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

// Runs every test with the demo database loaded; the pick lists reached through instance() are
// shared between tests, so SetUp clears frmSelect's pick values or one test's pick would still be
// there in the next.
class PickLists : public qvtest::HQTest {
protected:
    bool withDemo() const override { return true; }
    void SetUp() override
    {
        HQTest::SetUp();
        // When the base set-up skipped the test, no body runs, so the shared window is left alone.
        if (IsSkipped())
            return;
        frmSelect::instance().PickCode.clear();
        frmSelect::instance().PickDscp.clear();
    }
    // Three columns of one menu type in ItemNo order; the tests count grid rows from this order,
    // with row 1 the first dish, and type 99 gives no rows at all.
    Recordset menuOfType(int type)
    {
        return gADO.gcnHQ.query(QStringLiteral("SELECT ItemCode, ItemName, Price1 FROM MENUITEM WHERE TypeNo = %1 ORDER BY ItemNo").arg(type));
    }
    // Answers file dialogs from a script and collects every message box, so a test can prove that
    // no error was reported by finding messages() empty.
    qvtest::ScriptedPrompt prompts;
};

// --- frmSelect -------------------------------------------------------------------

TEST_P(PickLists, SelectPicksTheCurrentRowWithOKUnderTheGivenHeadsAndCaption)
{
    Recordset rs = menuOfType(1);
    DialogDriver drv;
    // A script is queued before the blocking call: the driver runs it once the modal list opens,
    // and PickRST only returns after the script's last step closes the window.
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "選擇菜式");
            const FlexGrid &g = grid(d);
            // Nine rows are the heading row plus eight dishes; ASSERT stops this check early so
            // the textMatrix reads below cannot index a row that is not there.
            ASSERT_EQ(g.rows(), 9);   // heading + the 8 dishes of the first type
            EXPECT_EQ(g.textMatrix(0, 0), "代碼");
            EXPECT_EQ(g.textMatrix(0, 1), "菜名");
            EXPECT_EQ(g.textMatrix(1, 1), "宮保雞丁");
            EXPECT_TRUE(shown(d, "cmdOK"));
            EXPECT_TRUE(shown(d, "cmdSave"));
            EXPECT_FALSE(shown(d, "chkSelectAll"));
        })
        .clickCell("fgCode", 3, 1)
        .click("cmdOK");
    // Heads are one string split on '|'; the pick takes PickCode from column 0 and PickDscp from
    // column 1 of the current row, here row 3, the third dish.
    EXPECT_TRUE(frmSelect::instance().PickRST(rs, "代碼|菜名|價格", "選擇菜式"));
    EXPECT_EQ(frmSelect::instance().PickCode, "103");
    EXPECT_EQ(frmSelect::instance().PickDscp, "蒼蠅頭");
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_P(PickLists, SelectWithoutHeadsShowsFieldNamesUnderTheDefaultCaption)
{
    Recordset rs = menuOfType(4);
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "輔助輸入視窗");
            // field names as the database reports them (PostgreSQL folds them to lower case)
            EXPECT_EQ(grid(d).textMatrix(0, 0).toLower(), "itemcode");
            EXPECT_EQ(grid(d).textMatrix(0, 2).toLower(), "price1");
        })
        .click("cmdCancel");
    // Cancel returns false and leaves both pick values empty.
    EXPECT_FALSE(frmSelect::instance().PickRST(rs));
    EXPECT_EQ(frmSelect::instance().PickCode, "");
    EXPECT_EQ(frmSelect::instance().PickDscp, "");
}

TEST_P(PickLists, SelectWithAnEmptyRowSetReturnsFalseWithoutShowing)
{
    Recordset rs = menuOfType(99);
    // A driver with nothing queued counts every dialog that opens, so done() being 0 proves that
    // an empty row set returns before anything is shown.
    DialogDriver drv;   // no script: a window shown would fail the test
    EXPECT_FALSE(frmSelect::instance().PickRST(rs, "代碼|菜名"));
    EXPECT_FALSE(frmSelect::instance().isVisible());
    EXPECT_EQ(drv.done(), 0);
}

TEST_P(PickLists, SelectOKWithoutADataRowAsksForOneAndStaysOpen)
{
    Recordset rs = menuOfType(2);
    DialogDriver drv;
    // Row 0 is the heading, so OK finds no data row; the confirmation box that opens over the list
    // is answered by the second queued script, and control comes back here with the list still
    // open.
    drv.next()
        .check([](QWidget *d) { grid(d).setRow(0); })
        .click("cmdOK")   // the confirmation box below answers; the list stays
        .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
        .click("cmdCancel");
    // Scripts are taken in the order dialogs open, so this one serves the frmSure box that appears
    // while the first script waits.
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->objectName(), "frmSure");
            EXPECT_EQ(d->windowTitle(), "");
            EXPECT_EQ(DialogDriver::find<QLabel>(d, "elaMsg")->text(), "請選擇一筆資料, 或按[取消]");
            EXPECT_FALSE(shown(d, "cmdCancel"));
        })
        .click("cmdOK");
    // The message shown also lands in gADO.gvMsg, and done() counts both the list and the box.
    EXPECT_FALSE(frmSelect::instance().PickRST(rs));
    EXPECT_EQ(gADO.gvMsg, "請選擇一筆資料, 或按[取消]");
    EXPECT_EQ(drv.done(), 2);
}

TEST_P(PickLists, SelectEnterSpaceAndDoubleClickAcceptAsOKDoes)
{
    // Each way of accepting works on row 2 of type 3 and must give the same pick; the name in how
    // is streamed into each failure so the case that broke is named.
    struct Case {
        const char *how;
        std::function<void(qvtest::DialogScript &)> accept;
    } cases[] = {
        {"OK", [](qvtest::DialogScript &s) { s.clickCell("fgCode", 2, 0).click("cmdOK"); }},
        {"Enter", [](qvtest::DialogScript &s) { s.clickCell("fgCode", 2, 0).key("fgCode", Qt::Key_Return); }},
        {"Space", [](qvtest::DialogScript &s) { s.clickCell("fgCode", 2, 0).key("fgCode", Qt::Key_Space); }},
        {"double click", [](qvtest::DialogScript &s) { s.check([](QWidget *d) { doubleClickCell(d, "fgCode", 2, 0); }); }},
    };
    for (const auto &c : cases) {
        // A new row set and driver for each case, so every pass opens the list from the same
        // state.
        Recordset rs = menuOfType(3);
        DialogDriver drv;
        c.accept(drv.next());
        EXPECT_TRUE(frmSelect::instance().PickRST(rs)) << c.how;
        EXPECT_EQ(frmSelect::instance().PickCode, "302") << c.how;
        EXPECT_EQ(frmSelect::instance().PickDscp, "牛肉麵") << c.how;
    }
}

TEST_P(PickLists, SelectEscKeepsTheDescriptionTheCloseBoxCancels)
{
    // Pick values are seeded so the test can tell which of them each way out clears.
    frmSelect &w = frmSelect::instance();
    w.PickCode = "old";
    w.PickDscp = "before";
    {
        Recordset rs = menuOfType(5);
        DialogDriver drv;
        drv.next().clickCell("fgCode", 1, 0).key("fgCode", Qt::Key_Escape);
        // Esc clears PickCode but keeps the earlier PickDscp, while the close box in the next
        // block clears PickCode too.
        EXPECT_FALSE(w.PickRST(rs));
        EXPECT_EQ(w.PickCode, "");
        EXPECT_EQ(w.PickDscp, "before");
    }
    {
        Recordset rs = menuOfType(5);
        DialogDriver drv;
        drv.next().clickCell("fgCode", 1, 0).closeBox();
        EXPECT_FALSE(w.PickRST(rs));
        EXPECT_EQ(w.PickCode, "");
    }
}

TEST_P(PickLists, SelectClosedByItsCloseBoxStartsAgainFromTheDesign)
{
    // A private window, not the shared one, so unloading it by its close box cannot affect the
    // other tests.
    frmSelect w;
    Recordset rs = menuOfType(1);
    DialogDriver drv;
    drv.next().closeBox();
    // The fourth argument true hides OK, as the next test shows; the close box unloads the window.
    EXPECT_FALSE(w.PickRST2(rs, "代碼|菜名", "選擇菜式", true));
    // a button, caption or box a caller changed and the kept list do not outlive the unload
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "代碼輸入輔助視窗");
            EXPECT_TRUE(shown(d, "cmdOK"));
            EXPECT_FALSE(shown(d, "chkSelectAll"));
            const FlexGrid &g = grid(d);
            // After the unload PickList shows the grid as designed, 55 rows by 3 columns with
            // empty cells and the design heading, and OK is visible again, so nothing set by the
            // last call survives.
            EXPECT_EQ(g.rows(), 55);
            EXPECT_EQ(g.cols(), 3);
            EXPECT_EQ(g.textMatrix(1, 1), "");
            EXPECT_EQ(g.textMatrix(0, 1), "代碼說明");
        })
        .click("cmdCancel");
    EXPECT_FALSE(w.PickList());
}

TEST_P(PickLists, SelectSingleButtonHidesOKButADoubleClickStillAccepts)
{
    Recordset rs = menuOfType(1);
    DialogDriver drv;
    // With OK hidden a double click on the last of the eight dishes still accepts.
    drv.next()
        .check([](QWidget *d) { EXPECT_FALSE(shown(d, "cmdOK")); })
        .check([](QWidget *d) { doubleClickCell(d, "fgCode", 8, 1); });
    EXPECT_TRUE(frmSelect::instance().PickRST(rs, {}, {}, true));
    EXPECT_EQ(frmSelect::instance().PickDscp, "糖醋里肌");
    // the next plain call shows OK again
    Recordset rs2 = menuOfType(1);
    // A plain call without the flag shows OK again, so hiding it lasts for one call only.
    drv.next().check([](QWidget *d) { EXPECT_TRUE(shown(d, "cmdOK")); }).click("cmdCancel");
    EXPECT_FALSE(frmSelect::instance().PickRST(rs2));
}

TEST_P(PickLists, SelectAllMarksAndTheSelectAllBoxUnmarks)
{
    {
        Recordset rs = menuOfType(2);
        DialogDriver drv;
        drv.next()
            .check([](QWidget *d) {
                const FlexGrid &g = grid(d);
                // PickRST_ALL marks all four data rows and never the heading row 0.
                ASSERT_EQ(g.rows(), 5);
                for (int r = 1; r < g.rows(); ++r)
                    EXPECT_TRUE(g.isSelected(r)) << r;
                EXPECT_FALSE(g.isSelected(0));
            })
            .click("cmdCancel");
        EXPECT_FALSE(frmSelect::instance().PickRST_ALL(rs));
    }
    Recordset rs = menuOfType(2);
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            // PickRST2 offers the select-all box and opens with no row marked, even though the
            // previous call marked them all.
            ASSERT_TRUE(shown(d, "chkSelectAll"));
            const FlexGrid &g = grid(d);
            for (int r = 1; r < g.rows(); ++r)
                EXPECT_FALSE(g.isSelected(r)) << r;
        })
        .click("chkSelectAll")
        .check([](QWidget *d) {
            const FlexGrid &g = grid(d);
            for (int r = 1; r < g.rows(); ++r) {
                EXPECT_TRUE(g.isSelected(r)) << r;
                // A marked row is painted with backColorSel, and unmarking paints it back to
                // backColor; shownBack accepts either a cell colour or the grid colour.
                EXPECT_EQ(shownBack(g, r, 1), g.backColorSel()) << r;
            }
        })
        .click("chkSelectAll")
        .check([](QWidget *d) {
            const FlexGrid &g = grid(d);
            for (int r = 1; r < g.rows(); ++r) {
                EXPECT_FALSE(g.isSelected(r)) << r;
                EXPECT_EQ(shownBack(g, r, 1), g.backColor()) << r;
            }
        })
        .clickCell("fgCode", 4, 1)
        .click("cmdOK");
    // Clicking row 4 and OK still picks a single row while the box is offered.
    EXPECT_TRUE(frmSelect::instance().PickRST2(rs));
    EXPECT_EQ(frmSelect::instance().PickDscp, "人蔘雞湯");
    // the box stays offered while the window stays loaded; a click marks as the list does
    EXPECT_TRUE(frmSelect::instance().fgCode().isSelected(4));
}

TEST_P(PickLists, SelectAllServesListsLongerThanASixteenBitCounter)
{
    // A recursive query builds 33000 rows on both backends, more than 32767, the highest value a
    // signed sixteen-bit counter can hold.
    Recordset rs = gADO.gcnHQ.query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 33000) "
                                    "SELECT i, 'x' FROM n");
    DialogDriver drv;
    drv.next()
        .click("chkSelectAll")
        .check([](QWidget *d) {
            const FlexGrid &g = grid(d);
            // 33001 rows are the heading plus 33000 data rows; the last row being marked and
            // painted shows that select-all reached the end of the list.
            ASSERT_EQ(g.rows(), 33001);
            EXPECT_EQ(g.selectedRows(), 33000);
            EXPECT_EQ(shownBack(g, 33000, 0), g.backColorSel());
        })
        .click("cmdCancel");
    EXPECT_FALSE(frmSelect::instance().PickRST2(rs));
    // An empty message list shows that marking that many rows raised no error box.
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_P(PickLists, SelectSaveWritesTheWholeListWithItsHeadingInTheProposedFile)
{
    Recordset rs = gADO.gcnHQ.query("SELECT Code, Dscp FROM xxCODE WHERE CodeType = 'PayType' ORDER BY Code");
    // The prompt returns this path, whatever name the dialog proposed, and the list is written
    // there.
    const QString target = dir->file("付款方式.csv");
    prompts.answerText(target);
    DialogDriver drv;
    // The file is written when Save is clicked, so the list's own Cancel afterwards does not undo
    // it.
    drv.next().click("cmdSave").click("cmdCancel");
    EXPECT_FALSE(frmSelect::instance().PickRST(rs, "代碼|說明"));
    ASSERT_EQ(prompts.asked.size(), 1);
    const PromptRequest &r = prompts.asked[0];
    EXPECT_EQ(r.kind, PromptRequest::SaveFile);
    // The proposed name sits in a DAT folder beside the test folder, its path cleaned of the ..
    // step.
    EXPECT_EQ(r.value, QDir::cleanPath(dir->path() + "/../DAT") + "/查詢明細.CSV");
    EXPECT_TRUE(r.filter.contains("*.csv"));
    // The file holds the heading from the given heads and then every row, with fields joined by
    // commas and lines ended by CRLF, as the bytes Big5::encode gives.
    EXPECT_EQ(dir->readBytes("付款方式.csv"),
              Big5::encode("代碼,說明\r\n1,信用卡\r\n2,簽帳\r\n3,公司招待\r\n4,其它\r\n"));
}

TEST_P(PickLists, SelectSaveReplacesAnOldFileAndACancelledDialogWritesNothing)
{
    dir->writeBytes("list.csv", "old contents\r\n");
    Recordset rs = gADO.gcnHQ.query("SELECT Code, Dscp FROM xxCODE WHERE CodeType = 'Shift' ORDER BY Code");
    // An empty answer counts as a cancelled dialog and writes nothing; the check between the two
    // clicks proves that the old file is still whole.
    prompts.answerText("");                        // cancelled
    prompts.answerText(dir->file("list.csv"));     // then saved over the old file
    DialogDriver drv;
    drv.next()
        .click("cmdSave")
        .check([this](QWidget *) { EXPECT_EQ(dir->readBytes("list.csv"), "old contents\r\n"); })
        .click("cmdSave")
        .click("cmdCancel");
    EXPECT_FALSE(frmSelect::instance().PickRST(rs));
    // Without heads the heading is the field names, which PostgreSQL reports in lower case.
    const QString head = isPg() ? "code,dscp" : "Code,Dscp";
    // The second save replaces the old contents entirely and does not append to them.
    EXPECT_EQ(dir->readBytes("list.csv"), Big5::encode(head + "\r\n1,早班\r\n2,晚班\r\n"));
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_P(PickLists, APrivateSelectWindowServesAsAPlainResultWindow)
{
    // As the item lines of one dish are shown: own caption, heads, rows, no OK.
    frmSelect w;
    // The window is used as a plain display: the test sets its caption, rows and heading itself
    // and never asks for a pick.
    FlexGrid &g = w.fgCode();
    EXPECT_EQ(w.windowTitle(), "代碼輸入輔助視窗");
    w.setWindowTitle("單品明細查詢");
    g.setRows(1);
    // The first line added brings the grid to three columns; setRows(1) then drops that line
    // again, and the heading comes from the format string.
    w.AddLine("序號\t項目名稱\t數量");
    g.setRows(1);   // the heading goes in as the format string below
    g.setFormatString("序號|項目名稱|數量");
    Recordset rs = gADO.gcnHQ.query("SELECT ItemNo, ItemName, Price1 FROM MENUITEM WHERE TypeNo = 5 ORDER BY ItemNo");
    while (!rs.eof()) {
        w.AddLine(rs.text(0) + "\t" + rs.text(1) + "\t" + rs.text(2));
        rs.moveNext();
    }
    // Four rows are the heading plus the three items of type 5.
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.cols(), 3);
    w.cmdOK()->hide();
    prompts.answerText(dir->file("detail.csv"));
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "單品明細查詢");
            EXPECT_FALSE(shown(d, "cmdOK"));
        })
        .click("cmdSave")
        .click("cmdCancel");
    // showModal opens the window without a pick, and Save writes the heading and rows put there
    // above.
    w.showModal();
    EXPECT_EQ(dir->readBytes("detail.csv"), Big5::encode("序號,項目名稱,數量\r\n1,芒果冰,120\r\n2,紅豆湯圓,70\r\n3,杏仁豆腐,60\r\n"));
}

TEST_P(PickLists, SelectPickListShowsWhatTheGridHoldsUnderDefaultHeads)
{
    frmSelect w;
    // The grid is cut to its heading row before AddLine, so the two lines become rows 1 and 2.
    w.fgCode().setRows(1);
    w.AddLine("A\t甲");
    w.AddLine("B\t乙");
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(grid(d).textMatrix(0, 0), "代碼");
            EXPECT_EQ(grid(d).textMatrix(0, 1), "代碼說明");
        })
        .clickCell("fgCode", 2, 0)
        .click("cmdOK");
    // Without heads PickList shows its default heading and picks columns 0 and 1 of the current
    // row.
    EXPECT_TRUE(w.PickList());
    EXPECT_EQ(w.PickCode, "B");
    EXPECT_EQ(w.PickDscp, "乙");
    drv.next().check([](QWidget *d) { EXPECT_EQ(grid(d).textMatrix(0, 1), "名稱"); }).click("cmdCancel");
    // Given heads replace the default heading for this call.
    EXPECT_FALSE(w.PickList("代號|名稱"));
}

// --- frmPickF2 -------------------------------------------------------------------

TEST_P(PickLists, PickF2ClickPicksFromTheCallersListAtTheBottomRight)
{
    frmPickF2 &w = frmPickF2::instance();
    FlexGrid &g = w.fgCode();
    // The caller fills frmPickF2's grid before PickList, which shows those rows as they are.
    g.setRows(1);
    g.addItem(u"1\tEPSON TM-88II");
    g.addItem(u"2\t辦公室雷射印表機");
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "代碼輸入輔助視窗");
            EXPECT_EQ(grid(d).textMatrix(0, 0), "序");
            EXPECT_EQ(grid(d).textMatrix(0, 1), "印表機");
            const QRect screen = d->screen()->availableGeometry();
            // The window's centre lies right of and below the centre of the available screen area,
            // so it opens toward the bottom right.
            EXPECT_GT(d->frameGeometry().center().x(), screen.center().x());
            EXPECT_GT(d->frameGeometry().center().y(), screen.center().y());
        })
        .clickCell("fgCode", 2, 0);
    EXPECT_TRUE(w.PickList("序", "印表機"));
    EXPECT_EQ(w.PickCode, "2");
    EXPECT_EQ(w.PickDscp, "辦公室雷射印表機");
}

TEST_P(PickLists, PickF2CancelEscAndTheCloseBoxPickNothing)
{
    frmPickF2 &w = frmPickF2::instance();
    FlexGrid &g = w.fgCode();
    g.setRows(1);
    g.addItem(u"1\tA");
    // Each pass leaves by a different way, Cancel, Esc or the close box, and every one must leave
    // both pick values empty.
    for (int how = 0; how < 3; ++how) {
        DialogDriver drv;
        auto &s = drv.next();
        if (how == 0)
            s.click("cmdCancel");
        else if (how == 1)
            s.key("fgCode", Qt::Key_Escape);
        else
            s.closeBox();
        EXPECT_FALSE(w.PickList()) << how;
        EXPECT_EQ(w.PickCode, "") << how;
        EXPECT_EQ(w.PickDscp, "") << how;
    }
}

TEST_P(PickLists, PickF2WithAnEmptyRowSetOpensOverTheOldRows)
{
    frmPickF2 &w = frmPickF2::instance();
    FlexGrid &g = w.fgCode();
    g.setRows(1);
    g.addItem(u"K9\t舊資料");
    w.PickDscp = "kept";
    // No rows match this type; unlike frmSelect, PickRST still opens, over the rows already in the
    // grid and under its default heads.
    Recordset rs = gADO.gcnHQ.query("SELECT Code, Dscp FROM xxCODE WHERE CodeType = 'none'");
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            const FlexGrid &g = grid(d);
            EXPECT_EQ(g.textMatrix(0, 0), "代碼");
            EXPECT_EQ(g.textMatrix(0, 1), "說明");
            EXPECT_EQ(g.textMatrix(1, 1), "舊資料");
        })
        .click("cmdCancel");
    EXPECT_FALSE(w.PickRST(rs));
    EXPECT_EQ(w.PickCode, "");
    // Cancelling clears PickCode but keeps the PickDscp set before the call.
    EXPECT_EQ(w.PickDscp, "kept");

    Recordset cards = gADO.gcnHQ.query("SELECT Code, Dscp FROM xxCODE WHERE CodeType = 'CardType' ORDER BY Code");
    // The same driver queues a second script for the second call; a single click on row 2 picks
    // the second card type.
    drv.next().clickCell("fgCode", 2, 0);
    EXPECT_TRUE(w.PickRST(cards, "卡別"));
    EXPECT_EQ(w.PickCode, "M");
    EXPECT_EQ(w.PickDscp, "0.025 MasterCard");
}

TEST_P(PickLists, PickF2ShowPickWritesTheTextBoxesAndLeavesThePickValues)
{
    frmPickF2 &w = frmPickF2::instance();
    w.PickCode = "p";
    w.PickDscp = "d";
    QLineEdit code, name;
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(grid(d).textMatrix(0, 0), "廚別");
            EXPECT_EQ(grid(d).textMatrix(0, 1), "名稱");
            // Four rows are the heading plus the three kitchen types loaded by ShowPick from the
            // statement.
            EXPECT_EQ(grid(d).rows(), 4);
        })
        .clickCell("fgCode", 2, 1);
    EXPECT_TRUE(w.ShowPick("SELECT Code, Dscp FROM xxCODE WHERE CodeType = 'KPTYPE' ORDER BY Code", &code, &name, "廚別", "名稱"));
    // ShowPick writes the pick into the two line edits and leaves PickCode and PickDscp as they
    // were; a click in column 1 picks the whole row.
    EXPECT_EQ(code.text(), "K1");
    EXPECT_EQ(name.text(), "熱炒區");
    EXPECT_EQ(w.PickCode, "p");
    EXPECT_EQ(w.PickDscp, "d");
}

TEST_P(PickLists, PickF2ShowPickWithAFaultyStatementReportsItAndStillOpens)
{
    QLineEdit code;
    code.setText("keep");
    DialogDriver drv;
    // After the failed load the grid holds only its heading row, and the list still opens.
    drv.next().check([](QWidget *d) { EXPECT_EQ(grid(d).rows(), 1); }).click("cmdCancel");
    const QString sql = "SELECT Code FROM no_such_table";
    EXPECT_FALSE(frmPickF2::instance().ShowPick(sql, &code));
    EXPECT_EQ(code.text(), "keep");
    ASSERT_EQ(prompts.messages().size(), 1);
    // One error box is raised, and its text names the loader and the failing statement.
    EXPECT_TRUE(errText().contains("處理程序: (FGLoad_NoRedraw\r\npvSQL:" + sql + ")")) << errText().toStdString();
    // Redraw is on again after the failed load, so the grid is not left unable to repaint.
    EXPECT_TRUE(frmPickF2::instance().fgCode().redraw());
}

// --- frmCode ------------------------------------------------------------------------

TEST_P(PickLists, CodeWithoutRecordsShowsNothingAndLeavesTheTargets)
{
    QLineEdit code, name;
    code.setText("c");
    name.setText("n");
    DialogDriver drv;
    // frmCode returns false without opening a window when the statement gives no rows, and both
    // targets keep their text.
    EXPECT_FALSE(frmCode::instance().ShowPick("SELECT Code, Dscp FROM xxCODE WHERE CodeType = 'none'", &code, &name));
    EXPECT_EQ(code.text(), "c");
    EXPECT_EQ(name.text(), "n");
    EXPECT_EQ(drv.done(), 0);
}

TEST_P(PickLists, CodeClickAndEnterWriteBothTargetsEscWritesNothing)
{
    frmCode &w = frmCode::instance();
    const QString sql = "SELECT UserID, UserName FROM id_user WHERE GrpID = '02' ORDER BY UserID";
    QLineEdit code, name;
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "代碼輸入輔助視窗");
            EXPECT_EQ(grid(d).textMatrix(0, 0), "代號");
        })
        .clickCell("fgCode", 3, 0);
    // A click picks row 3, writing fvCode and both targets.
    EXPECT_TRUE(w.ShowPick(sql, &code, &name, "代號", "姓名"));
    EXPECT_EQ(w.fvCode, "B003");
    EXPECT_EQ(code.text(), "B003");
    EXPECT_EQ(name.text(), "李俊傑");

    drv.next().clickCell("fgCode", 1, 0).key("fgCode", Qt::Key_Return);
    // Called with one target, Enter on row 1 writes only the code; the name edit keeps the
    // previous pick.
    EXPECT_TRUE(w.ShowPick(sql, &code));
    EXPECT_EQ(code.text(), "B001");
    EXPECT_EQ(name.text(), "李俊傑");   // no second target: left as it was
}

TEST_P(PickLists, CodeEscShowsButWritesNothing)
{
    QLineEdit code;
    code.setText("x");
    DialogDriver drv;
    drv.next().key("fgCode", Qt::Key_Escape);
    // ShowPick returns true because the list opened, even though Esc picked nothing; fvCode is
    // empty and the target keeps its text.
    EXPECT_TRUE(frmCode::instance().ShowPick("SELECT Code, Dscp FROM xxCODE WHERE CodeType = 'Shift'", &code));
    EXPECT_EQ(code.text(), "x");
    EXPECT_EQ(frmCode::instance().fvCode, "");
}

// --- headings ---------------------------------------------------------------------------

// The headings of the shown list that do not fit their columns, at the fonts the
// list draws with; with rows, its cells that do not fit either.
QStringList headingFaults(QWidget *d, const char *name, bool rows = false)
{
    // gridFaults reports every heading or cell whose text does not fit its column; only faults
    // starting with "heading" are kept unless rows asks for cells too.
    QStringList out;
    for (const QString &f : qvtest::gridFaults(*DialogDriver::find<FlexGridView>(d, name)))
        if (f.startsWith("heading") || rows)
            out << f;
    return out;
}

TEST_P(PickLists, EveryHeadingShowsWholeOverShortRows)
{
    // A store picker shows its names whole too: 台北信義店 and 台中公益店 told apart.
    struct Pick {
        const char *name;
        const char *grid;
        std::function<void()> open;
        // Set for the store lists, whose cell text must also fit whole.
        bool wholeRows = false;
    };
    QLineEdit code, name;
    // Each entry opens one picker with short values under long heads, which is the case where a
    // heading is most likely to be cut.
    const std::vector<Pick> picks{
        // The printer list of 帳單發票差異檢查表(2D): short printer names under a long heading.
        {"frmPickF2 PickList 印表機名稱", "fgCode",
         [] {
             frmPickF2 &w = frmPickF2::instance();
             w.fgCode().setRows(1);
             w.fgCode().addItem(u"0\tPDF");
             w.fgCode().addItem(u"1\tP1");
             w.PickList(QString(), QStringLiteral("印表機名稱"));
         }},
        {"frmPickF2 PickRST", "fgCode",
         [] {
             Recordset rs = gADO.gcnHQ.query("SELECT Code, Code FROM xxCODE WHERE CodeType = 'CardType' ORDER BY Code");
             frmPickF2::instance().PickRST(rs, QStringLiteral("信用卡別代碼"), QStringLiteral("信用卡別名稱"));
         }},
        {"frmPickF2 ShowPick", "fgCode",
         [&] {
             frmPickF2::instance().ShowPick("SELECT Code, Code FROM xxCODE WHERE CodeType = 'KPTYPE' ORDER BY Code", &code,
                                            &name, QStringLiteral("廚房別代碼"), QStringLiteral("廚房別名稱"));
         }},
        {"frmCode ShowPick", "fgCode",
         [&] {
             frmCode::instance().ShowPick("SELECT UserID, UserID FROM id_user WHERE GrpID = '02' ORDER BY UserID", &code,
                                          &name, QStringLiteral("操作人員代號"), QStringLiteral("操作人員姓名"));
         }},
        {"frmSelect PickRST", "fgCode",
         [] {
             Recordset rs = gADO.gcnHQ.query("SELECT Code, Code FROM xxCODE WHERE CodeType = 'KPTYPE' ORDER BY Code");
             frmSelect::instance().PickRST(rs, QStringLiteral("轉檔字軌|發票張數"), QStringLiteral("請選擇"), false);
         }},
        {"frmSelect PickList", "fgCode",
         [] {
             frmSelect w;
             w.fgCode().setRows(1);
             w.AddLine("A\t1");
             w.PickList(QStringLiteral("營業日期|發票號碼"));
         }},
        {"fmStoreDisp SelectZone", "fgList",
         [] {
             fmStoreDisp w;
             QString zone;
             w.SelectZone(zone);
         },
         true},
        {"fmStoreDisp SelectStoreTree", "fgList",
         [] {
             // SelectStoreTree reads the global group ID, so it is set for the call and restored
             // afterwards, keeping other tests unaffected.
             const QString group = gBase.gsGrpID;
             gBase.gsGrpID = "02";
             fmStoreDisp w;
             w.SelectStoreTree();
             gBase.gsGrpID = group;
         },
         true},
        // The store list of 新增人員到各分店: names only, under one short heading.
        {"fmStoreDisp SelectStore 店名", "fgList",
         [] {
             fmStoreDisp w;
             FlexGrid &g = w.fgList();
             g.setRows(1);
             g.setCols(1);
             g.setFixedRows(1);
             g.setFormatString(QStringLiteral("店名"));
             for (const char *name : {"台北信義店", "台中公益店", "高雄夢時代店"})
                 g.appendRow({QString::fromUtf8(name)});
             w.SelectStore();
         },
         true},
        {"fmMenuDisp SelectOneItem", "fgList",
         [] {
             fmMenuDisp w;
             w.SelectOneItem();
         }},
    };
    for (const Pick &p : picks) {
        SCOPED_TRACE(p.name);
        DialogDriver drv;
        // The placeholder stays in the list when a picker never opens, so a picker that never
        // showed fails the comparison too.
        QStringList faults{"<not shown>"};
        // Faults are measured while the dialog is up, and the close box then ends it without a
        // pick.
        drv.next().check([&](QWidget *d) { faults = headingFaults(d, p.grid, p.wholeRows); }).closeBox();
        p.open();
        EXPECT_EQ(faults, QStringList()) << faults.join(u'\n').toStdString();
    }
}

// --- the loader -----------------------------------------------------------------------

TEST_P(PickLists, TheLoaderKeepsOneHeadingRowAndThreeColumnsAndTagsTheRows)
{
    // The grid starts with its heading text in row 0, so the test can check that loading keeps
    // that row.
    FlexGrid g(55, 3, 2, 0);
    g.setTextMatrix(0, 0, "代碼");
    int count = 0;
    EXPECT_TRUE(frmPickF2::instance().FGLoad_NoRedraw(
        g, "SELECT Code, Dscp, Remark, FileDate FROM xxCODE WHERE CodeType = 'Shift' ORDER BY Code", &count));
    // count receives 3, the same as rows() after the load: the heading row plus the two shift
    // codes.
    EXPECT_EQ(count, 3);
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(g.cols(), 3);
    EXPECT_EQ(g.textMatrix(0, 0), "代碼");
    // The query returns four fields but the grid keeps its three columns, so the fourth is dropped
    // and the empty third field still gives a trailing separator.
    EXPECT_EQ(g.rowText(2, u'|'), "2|晚班|");
    // Each loaded data row carries row data 9.
    EXPECT_EQ(g.rowData(1).toInt(), 9);
    EXPECT_EQ(g.rowData(2).toInt(), 9);
    EXPECT_TRUE(g.redraw());

    count = -1;
    // A statement with no rows returns false, leaves count at -1, and cuts the grid to its heading
    // row without raising a message.
    EXPECT_FALSE(frmCode::instance().FGLoad_NoRedraw(g, "SELECT Code FROM xxCODE WHERE 1 = 0", &count));
    EXPECT_EQ(count, -1);
    EXPECT_EQ(g.rows(), 1);
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// Every TEST_P above runs once on SQLite and once on PostgreSQL, and backendParamName names each
// instance.
INSTANTIATE_TEST_SUITE_P(Backends, PickLists, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);

// --- highlight ---------------------------------------------------------------------

// The colour painted near the top-left corner of a cell (clear of its text).
QColor paintedAt(FlexGridView *view, int gridRow, int col)
{
    const QRect r = view->visualRect(view->model()->index(view->gridModel()->modelRow(gridRow), col));
    // The viewport is grabbed as an image and read two pixels inside the cell's top-left corner,
    // clear of the text in the cell.
    return view->viewport()->grab().toImage().pixelColor(r.topLeft() + QPoint(2, 2));
}

TEST(PickListHighlight, TheCurrentRowStandsOutOnlyWhileTheListHasTheFocus)
{
    // Plain tests without the fixture create their own folder and prompt so the dialog opens under
    // the same test support as the fixture gives.
    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompts;
    FlexGrid &g = frmPickF2::instance().fgCode();
    g.setRows(1);
    g.addItem(u"A\t早班");
    g.addItem(u"B\t晚班");
    DialogDriver drv;
    drv.next()
        .focus("fgCode")
        .check([](QWidget *d) {
            auto *v = DialogDriver::find<FlexGridView>(d, "fgCode");
            // The current row is set directly while the grid holds focus; row 2 is then painted
            // differently from row 1, which shows the plain background.
            v->grid().setCurrent(2, 0);
            EXPECT_NE(paintedAt(v, 2, 1), v->grid().backColor());
            EXPECT_EQ(paintedAt(v, 1, 1), v->grid().backColor());
        })
        .focus("cmdCancel")
        .check([](QWidget *d) {
            auto *v = DialogDriver::find<FlexGridView>(d, "fgCode");
            // Moving focus away leaves row 2 current, yet it is now painted with the plain
            // background.
            ASSERT_EQ(v->grid().row(), 2);
            EXPECT_EQ(paintedAt(v, 2, 1), v->grid().backColor());
        })
        .click("cmdCancel");
    EXPECT_FALSE(frmPickF2::instance().PickList());
}

TEST(PickListHighlight, MarkedRowsShowTheirMarkOnlyWhileTheListHasTheFocus)
{
    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompts;
    frmSelect &sel = frmSelect::instance();
    sel.fgCode().setRows(1);
    sel.AddLine("A\t早班");
    sel.AddLine("B\t晚班");
    DialogDriver drv;
    drv.next()
        .focus("fgCode")
        .check([](QWidget *d) {
            auto *v = DialogDriver::find<FlexGridView>(d, "fgCode");
            // A marked row is painted with backColorSel while the list has focus.
            v->grid().setIsSelected(1, true);
            EXPECT_EQ(paintedAt(v, 1, 1), v->grid().backColorSel());
            EXPECT_EQ(paintedAt(v, 2, 1), v->grid().backColor());
        })
        .focus("cmdCancel")
        .check([](QWidget *d) {
            auto *v = DialogDriver::find<FlexGridView>(d, "fgCode");
            EXPECT_TRUE(v->grid().isSelected(1));
            // With focus on Cancel the row stays marked but is painted with the plain background.
            EXPECT_EQ(paintedAt(v, 1, 1), v->grid().backColor());
        })
        .click("cmdCancel");
    EXPECT_FALSE(sel.PickList());
}

} // namespace
