// The product query grid window: shown maximised over the caller's grid, the
// CSV file (name of the day the button is pressed, data rows only, Big5) and
// the status line.
#include "dialogs/fmQryProdNow.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/FlexGridView.h"
#include "platform/StatusPanel.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::DialogDriver;

namespace {

// The window from instance() and its grid outlive each test, so SetUp rebuilds them every time. It
// fixes the clock two seconds before a day boundary and cuts the grid back to its header row. It
// then adds two data rows, which gives the three rows the first test expects.
class ProdQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.fixClock(QDateTime(QDate(2026, 11, 30), QTime(23, 59, 58)));
        FlexGrid &g = fmQryProdNow::instance().fgList();
        g.setRows(1);
        g.setFormatString("類別|廚別|品項名稱|台北信義店|台中公益店");
        g.addItem(u"1\tK1\t宮保雞丁\t12\t8");
        // This item name holds a comma, so the CSV writer has to quote that field, as the save
        // test's expected bytes show.
        g.addItem(u"2\tK2\t酸辣湯, 大碗\t3\t0");
        // Clearing the status caption lets the cancel and failure tests show that they left it
        // untouched.
        fmQryProdNow::instance().elaMsg()->setCaption({});
    }
    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompts;
};

TEST_F(ProdQuery, ShowFormMaximisesAndFitsTheCallersGrid)
{
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_TRUE(d->windowState() & Qt::WindowMaximized);
            const FlexGrid &g = DialogDriver::find<FlexGridView>(d, "fgList")->grid();
            // One header row plus the two rows added in SetUp.
            EXPECT_EQ(g.rows(), 3);
            // A nonzero width for the name column shows that the grid's columns were fitted when
            // the window opened.
            EXPECT_GT(g.colWidth(2), 0);
        })
        .key("fgList", Qt::Key_Escape)   // Esc does not close the window
        .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
        .click("cmdCancel");
    fmQryProdNow::instance().ShowForm();
    EXPECT_FALSE(fmQryProdNow::instance().isVisible());
    EXPECT_EQ(fmQryProdNow::instance().fgList().rows(), 3);   // kept for the next show
}

TEST_F(ProdQuery, TheSelectedRowIsNeverHighlighted)
{
    // The colour painted near the top-left corner of a cell (clear of its text).
    const auto paintedAt = [](FlexGridView *v, int gridRow, int col) {
        // The grid row is mapped through gridModel()->modelRow before the view is asked for its
        // rectangle. The colour is then sampled from a fresh grab of the viewport, two pixels
        // inside the cell's corner, away from its text.
        const QRect r = v->visualRect(v->model()->index(v->gridModel()->modelRow(gridRow), col));
        return v->viewport()->grab().toImage().pixelColor(r.topLeft() + QPoint(2, 2));
    };
    DialogDriver drv;
    drv.next()
        .focus("fgList")
        .check([&](QWidget *d) {
            auto *v = DialogDriver::find<FlexGridView>(d, "fgList");
            // Making cell (2, 1) current selects row 2 and puts the focus frame in column 1, so
            // columns 0, 2 and 4 show the plain row colour.
            v->grid().setCurrent(2, 1);
            ASSERT_TRUE(v->hasFocus());
            ASSERT_TRUE(v->grid().isSelected(2));
            // The current cell keeps its focus frame; the rest of the row is plain.
            for (int c : {0, 2, 4})
                EXPECT_EQ(paintedAt(v, 2, c), QColor(192, 255, 192)) << c;
        })
        .click("cmdCancel");
    fmQryProdNow::instance().ShowForm();
}

TEST_F(ProdQuery, SaveWritesTheDataRowsAndShowsWhereOnTheStatusLine)
{
    // The save prompt is scripted to answer this path in the test folder.
    const QString target = folder.file("產銷.csv");
    prompts.answerText(target);
    DialogDriver drv;
    // SetUp left the clock just before midnight. This check moves it past midnight only after the
    // window is up, so the proposed name can only carry the later day if it is built when the
    // button is pressed.
    drv.next()
        .check([](QWidget *) { qvtest::TestFolder::fixClock(QDateTime(QDate(2026, 12, 1), QTime(0, 0, 1))); })
        .click("cmdSaveCSV")
        .click("cmdCancel");
    fmQryProdNow::instance().ShowForm();
    ASSERT_EQ(prompts.asked.size(), 3);   // the dialog, then two beeps
    const PromptRequest &r = prompts.asked[0];
    EXPECT_EQ(r.kind, PromptRequest::SaveFile);
    // the date of the moment the button was pressed, not of the query
    EXPECT_EQ(r.value, folder.path() + "/分店產銷查詢_20261201.CSV");
    EXPECT_EQ(prompts.beeps(), 2);
    // The header row is left out, lines end in CRLF and the bytes are Big5. The comma-holding name
    // is wrapped in double quotes.
    EXPECT_EQ(folder.readBytes("產銷.csv"), Big5::encode("1,K1,宮保雞丁,12,8\r\n2,K2,\"酸辣湯, 大碗\",3,0\r\n"));
    EXPECT_EQ(fmQryProdNow::instance().elaMsg()->caption(), "存入:" + target + " - EXCEL資料檔");
    // The clock stays fixed after the save, so the name proposed now is still the one offered by
    // the dialog.
    EXPECT_EQ(fmQryProdNow::proposedFileName(), "分店產銷查詢_20261201.CSV");
}

TEST_F(ProdQuery, ACancelledDialogWritesNothingAndSaysNothing)
{
    // Each pass answers once with an empty string and once with the bare proposed name. Both count
    // as no choice: only the dialog itself is recorded, with no beeps.
    for (const QString &answer : {QString(), fmQryProdNow::proposedFileName()}) {
        // Clearing the recorded prompts each pass keeps the size check per answer.
        prompts.clear();
        prompts.answerText(answer);
        DialogDriver drv;
        drv.next().click("cmdSaveCSV").click("cmdCancel");
        fmQryProdNow::instance().ShowForm();
        EXPECT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(fmQryProdNow::instance().elaMsg()->caption(), "");
        EXPECT_FALSE(QFile::exists(folder.file(fmQryProdNow::proposedFileName())));
    }
}

TEST_F(ProdQuery, ACellWithoutABig5FormFailsTheSaveAndKeepsTheOldFile)
{
    // A file with known bytes at the target shows that the failed save leaves it as it was.
    folder.writeBytes("old.csv", "old\r\n");
    // The emoji has no Big5 form, so encoding row 1 fails while the file is written.
    fmQryProdNow::instance().fgList().setTextMatrix(1, 2, QString::fromUtf8("宮保雞丁😀"));
    prompts.answerText(folder.file("old.csv"));
    DialogDriver drv;
    drv.next().click("cmdSaveCSV").click("cmdCancel");
    fmQryProdNow::instance().ShowForm();
    EXPECT_EQ(folder.readBytes("old.csv"), "old\r\n");
    ASSERT_EQ(prompts.messages().size(), 1);
    // The failure is logged to the error file, read back as Big5, under the handler's name; one
    // message box tells the operator.
    EXPECT_TRUE(Big5::decode(folder.readBytes("QV71SQ.ERR")).contains("fmQryProdNow_cmdSaveCSV_Click"));
    EXPECT_EQ(fmQryProdNow::instance().elaMsg()->caption(), "");
}

TEST_F(ProdQuery, TheCloseBoxEndsShowFormToo)
{
    DialogDriver drv;
    // Closing through the window frame ends ShowForm the same way cmdCancel does.
    drv.next().closeBox();
    fmQryProdNow::instance().ShowForm();
    EXPECT_FALSE(fmQryProdNow::instance().isVisible());
}

} // namespace
