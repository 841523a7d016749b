// Zone and store selection on the demo head office: the zone list, marking
// stores in the caller's list, and the store tree under the store rights,
// which lists no store when the rights cannot be read.
#include "core/DbFixture.h"
#include "dialogs/PickListKit.h"
#include "dialogs/fmStoreDisp.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "platform/FlexGridView.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"

#include <QCheckBox>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::Backend;
using qvtest::DialogDriver;

namespace {

// Finds the grid behind the dialog's fgList view.
FlexGrid &list(QWidget *d) { return DialogDriver::find<FlexGridView>(d, "fgList")->grid(); }

// A cell without its own colour returns an invalid QColor and is painted in the grid's back
// colour. The tests compare against that effective colour.
QColor shownBack(const FlexGrid &g, int r, int c)
{
    const QColor own = g.cellBackColor(r, c);
    return own.isValid() ? own : g.backColor();
}

// The data rows of a grid as "col0/col1" texts.
QStringList rowsOf(const FlexGrid &g)
{
    // Row 0 is the header and is skipped. Zone rows in the tree have an empty second column, so
    // they read as "01/".
    QStringList out;
    for (int r = 1; r < g.rows(); ++r)
        out << (g.cols() > 1 ? g.textMatrix(r, 0) + "/" + g.textMatrix(r, 1) : g.textMatrix(r, 0));
    return out;
}

// The fixture runs with the demo head-office data, on every backend that INSTANTIATE_TEST_SUITE_P
// lists.
class StoreDisp : public qvtest::HQTest {
protected:
    bool withDemo() const override { return true; }
    // The operators' copy list: "店名|IP|PWD", one row per store of the store table.
    void fillStoreList(fmStoreDisp &w)
    {
        // Plays the caller: the window's grid is filled before SelectStore, which shows it as
        // given.
        FlexGrid &g = w.fgList();
        g.setRows(1);
        g.setFormatString("店名|IP|PWD");
        // IP and PWD are hidden, but SelectStore later takes StoreID from column 1.
        g.setColHidden(1, true);
        g.setColHidden(2, true);
        // Ordering by zone, then list number, fixes the row numbers the tests click: eight stores
        // below the header, nine rows in all.
        Recordset rs = gADO.gcnHQ.query("SELECT StoreID, IPAddr, Remark FROM store ORDER BY zoneno, listno");
        while (!rs.eof()) {
            g.addItem(rs.text(0) + "\t" + rs.text(1) + "\t" + rs.text(2));
            rs.moveNext();
        }
        // No current row, so an OK pressed before any click has nothing to act on.
        g.setRow(-1);
    }
    QList<int> marked(fmStoreDisp &w) { return w.markedRows(); }
    qvtest::ScriptedPrompt prompts;
};

// --- zones ----------------------------------------------------------------------------

TEST_P(StoreDisp, ZonesAreListedOnceEachWithoutTheClosedZoneAndOnePicks)
{
    fmStoreDisp w;
    QString zone = "before";
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            // Three zones, each listed once. The select-all box is hidden in zone mode.
            EXPECT_EQ(rowsOf(list(d)), (QStringList{"01", "02", "03"}));
            EXPECT_FALSE(DialogDriver::find(d, "chkSelectStoreAll")->isVisible());
        })
        .clickCell("fgList", 2, 0)
        .click("cmdOK");
    // Clicking row 2 makes "02" current. OK writes it both into the reference and into ZoneNo.
    EXPECT_TRUE(w.SelectZone(zone));
    EXPECT_EQ(zone, "02");
    EXPECT_EQ(w.ZoneNo, "02");
    // unloaded: the next use starts from an empty list
    EXPECT_EQ(w.fgList().rows(), 1);
}

TEST_P(StoreDisp, ZoneCancelCloseBoxAndOKWithoutAZoneGiveFalse)
{
    fmStoreDisp w;
    QString zone = "kept";
    DialogDriver drv;
    drv.next().clickCell("fgList", 1, 0).click("cmdCancel");
    // Cancel, the close box and an OK with no current zone each return false and leave the
    // caller's string as "kept".
    EXPECT_FALSE(w.SelectZone(zone));
    drv.next().clickCell("fgList", 1, 0).closeBox();
    EXPECT_FALSE(w.SelectZone(zone));
    drv.next()
        .click("cmdOK")   // no zone current: OK does nothing
        .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
        .click("cmdCancel");
    EXPECT_FALSE(w.SelectZone(zone));
    EXPECT_EQ(zone, "kept");
}

TEST_P(StoreDisp, AFailingZoneStatementIsReportedOnceAndGivesFalse)
{
    // Renaming the store table makes the zone statement fail.
    gADO.gcnHQ.execute("ALTER TABLE store RENAME TO store_old");
    fmStoreDisp w;
    QString zone = "kept";
    DialogDriver drv;
    // The failure comes back before any window is shown, so the driver ran none of its scripts.
    // There is one message, and the error text names SelectZone.
    EXPECT_FALSE(w.SelectZone(zone));
    EXPECT_EQ(zone, "kept");
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(errText().contains("處理程序: (SelectZone)"));
    EXPECT_EQ(drv.done(), 0);
}

// --- the caller's store list ------------------------------------------------------------

TEST_P(StoreDisp, ClicksMarkStoresInTheCallersListAndOKKeepsTheMarks)
{
    fmStoreDisp w;
    // Eight stores plus the header give the nine rows the check expects.
    fillStoreList(w);
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(list(d).rows(), 9);
            EXPECT_TRUE(DialogDriver::find(d, "chkSelectStoreAll")->isVisible());
        })
        .clickCell("fgList", 2, 0)
        .clickCell("fgList", 5, 0)
        .clickCell("fgList", 7, 0)
        .clickCell("fgList", 7, 0)   // twice: unmarked again, in the grid's own colour
        .check([](QWidget *d) {
            const FlexGrid &g = list(d);
            EXPECT_EQ(shownBack(g, 2, 0), picklist::markedColor());
            EXPECT_EQ(shownBack(g, 5, 0), picklist::markedColor());
            EXPECT_EQ(shownBack(g, 7, 0), g.backColor());
            EXPECT_FALSE(g.isSelected(7));
        })
        .click("cmdOK");
    EXPECT_TRUE(w.SelectStore());
    // Marks are reported in row order, and row 7, clicked twice, is not among them.
    EXPECT_EQ(marked(w), (QList<int>{2, 5}));
    EXPECT_EQ(w.fgList().textMatrix(2, 0), "台北南京店");
    // the row last clicked: its name and address
    EXPECT_EQ(w.ZoneNo, w.fgList().textMatrix(7, 0));
    EXPECT_EQ(w.StoreID, "127.0.0.1");
    // markedRows agrees with the grid's own list of selected rows.
    EXPECT_EQ(w.markedRows(), w.fgList().selectedRowList());
}

TEST_P(StoreDisp, OKWithNoStoreMarkedGivesFalse)
{
    fmStoreDisp w;
    fillStoreList(w);
    DialogDriver drv;
    // Row 3 is current but unmarked after two clicks, so OK ends the dialog and SelectStore gives
    // false.
    drv.next().clickCell("fgList", 3, 0).clickCell("fgList", 3, 0).click("cmdOK");
    EXPECT_FALSE(w.SelectStore());
    EXPECT_TRUE(marked(w).isEmpty());
}

TEST_P(StoreDisp, TheSelectAllBoxMarksEveryStoreAndClearingItUnmarksClickedOnesToo)
{
    fmStoreDisp w;
    fillStoreList(w);
    DialogDriver drv;
    drv.next()
        .click("cmdOK")   // nothing current, box not ticked: nothing happens
        .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
        .clickCell("fgList", 1, 0)
        .click("chkSelectStoreAll")
        .click("chkSelectStoreAll")
        .check([](QWidget *d) {
            // Ticking and then clearing the box unmarks every row, including row 1, which was
            // marked by a click before the box was touched.
            const FlexGrid &g = list(d);
            for (int r = 1; r < g.rows(); ++r) {
                EXPECT_FALSE(g.isSelected(r)) << r;
                EXPECT_EQ(shownBack(g, r, 0), g.backColor()) << r;
            }
            g.rows();
        })
        .click("chkSelectStoreAll")
        .check([](QWidget *d) { list(d).setRow(-1); })
        .click("cmdOK");
    // With the box ticked again, OK is accepted even though setRow(-1) left no row current, and
    // all eight stores are marked.
    EXPECT_TRUE(w.SelectStore());
    EXPECT_EQ(marked(w).size(), 8);
}

TEST_P(StoreDisp, CancelAndTheCloseBoxGiveFalseAndLeaveTheMarks)
{
    // Cancel returns false but keeps the mark on row 4.
    fmStoreDisp w;
    fillStoreList(w);
    DialogDriver drv;
    drv.next().clickCell("fgList", 4, 0).click("cmdCancel");
    EXPECT_FALSE(w.SelectStore());
    EXPECT_EQ(marked(w), QList<int>{4});
    // the list is neither cleared nor reloaded by the next call
    drv.next().clickCell("fgList", 6, 0).closeBox();
    EXPECT_FALSE(w.SelectStore());
    // The second call adds row 6 to row 4, since the grid is neither cleared nor refilled between
    // calls.
    EXPECT_EQ(marked(w), (QList<int>{4, 6}));
    EXPECT_EQ(w.fgList().rows(), 9);
}

// --- the store tree under the rights ------------------------------------------------------

TEST_P(StoreDisp, TheTreeHidesTheStoresAGroupMayNotSee)
{
    // Each case gives a group and the tree rows expected for it, as "zone/store" texts with a bare
    // "zone/" for each zone row.
    struct Case {
        const char *group;
        QStringList stores;
    } cases[] = {
        // 04 (kitchen) sees neither 高雄夢時代店 nor 新北板橋店; 台南安平店 has no rights rows
        {"04", {"01/", "01/台北信義店", "01/台北南京店", "02/", "02/台中公益店", "02/台中逢甲店", "03/", "03/台南安平店"}},
        {"02", {"01/", "01/台北信義店", "01/台北南京店", "01/新北板橋店", "02/", "02/台中公益店", "03/", "03/高雄夢時代店",
                "03/台南安平店"}},
    };
    for (const auto &c : cases) {
        gBase.gsGrpID = c.group;
        fmStoreDisp w;
        DialogDriver drv;
        drv.next()
            .check([&](QWidget *d) {
                EXPECT_EQ(rowsOf(list(d)), c.stores) << c.group;
                // Row 1 is a zone row, drawn as a subtotal with row data "X"; the store below it
                // carries "I".
                EXPECT_TRUE(list(d).isSubtotal(1));
                EXPECT_EQ(list(d).rowData(1).toString(), "X");
                EXPECT_EQ(list(d).rowData(2).toString(), "I");
            })
            .click("cmdCancel");
        EXPECT_FALSE(w.SelectStoreTree());
    }
    // Neither group brings up a message.
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_P(StoreDisp, TheTreeMarksStoresButNotZonesAndTheGroupComesFromTheOperator)
{
    // With the group id empty, the window takes the group of the user in gsUserID.
    gBase.gsGrpID = "";
    gBase.gsUserID = "D001";   // group 04
    fmStoreDisp w;
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) { EXPECT_FALSE(rowsOf(list(d)).contains("01/新北板橋店")); })
        .clickCell("fgList", 1, 0)   // a zone folds, and gets no mark
        .check([](QWidget *d) {
            EXPECT_TRUE(list(d).isCollapsed(1));
            EXPECT_FALSE(list(d).isSelected(1));
        })
        .click("cmdOK")              // OK on a zone does nothing
        .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
        .clickCell("fgList", 1, 0)
        .clickCell("fgList", 3, 0)
        .click("cmdOK");
    // The second click on row 1 opens the zone again, so row 3 is the second store of zone 01.
    // StoreID takes the store's name and ZoneNo takes its zone.
    EXPECT_TRUE(w.SelectStoreTree());
    EXPECT_EQ(w.markedRows(), QList<int>{3});
    EXPECT_EQ(w.StoreID, "台北南京店");
    EXPECT_EQ(w.ZoneNo, "01");
}

TEST_P(StoreDisp, WithoutTheRightsTableNoStoreIsListedAndTheMessageSaysWhy)
{
    gBase.gsGrpID = "01";
    // Without StoreRight the tree has only its header row, and the one message names the missing
    // table.
    gADO.gcnHQ.execute("DROP TABLE StoreRight");
    fmStoreDisp w;
    DialogDriver drv;
    drv.next().check([](QWidget *d) { EXPECT_EQ(list(d).rows(), 1); }).click("cmdCancel");
    EXPECT_FALSE(w.SelectStoreTree());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains("StoreRight"));
}

TEST_P(StoreDisp, AFailingRightsLookupOrAnUnknownGroupListsNoStore)
{
    // a rights table without its flag column: the lookup fails
    gBase.gsGrpID = "01";
    // The rebuilt table has no CFlag column, so the rights statement fails. The error text names
    // StoreDisp.
    gADO.gcnHQ.execute("DROP TABLE StoreRight");
    gADO.gcnHQ.execute("CREATE TABLE StoreRight (StoreID varchar(40), APID varchar(10), GrpID varchar(10))");
    gADO.gcnHQ.execute("INSERT INTO StoreRight VALUES ('台北信義店', 'QV71', '01')");
    {
        fmStoreDisp w;
        DialogDriver drv;
        drv.next().check([](QWidget *d) { EXPECT_EQ(list(d).rows(), 1); }).click("cmdCancel");
        EXPECT_FALSE(w.SelectStoreTree());
        EXPECT_EQ(prompts.messages().size(), 1);
        EXPECT_TRUE(errText().contains("處理程序: (StoreDisp)"));
    }
    // A user unknown to the data gives no group. A second message names that user, and the tree
    // again lists nothing.
    gBase.gsGrpID = "";
    gBase.gsUserID = "NOBODY";
    {
        fmStoreDisp w;
        DialogDriver drv;
        drv.next().check([](QWidget *d) { EXPECT_EQ(list(d).rows(), 1); }).click("cmdCancel");
        EXPECT_FALSE(w.SelectStoreTree());
        ASSERT_EQ(prompts.messages().size(), 2);
        EXPECT_TRUE(prompts.messages()[1].text.contains("NOBODY"));
    }
}

TEST_P(StoreDisp, NamesWithApostrophesGoIntoTheStatementsQuoted)
{
    gBase.gsGrpID = "01";
    // Both the store name and the zone number hold an apostrophe, doubled here inside the SQL
    // literals. The window's own statements must run without a message and show the names
    // undoubled.
    gADO.gcnHQ.execute("INSERT INTO store (StoreID, StoreNo, ZoneNo, ListNo) VALUES ('Joe''s 店', 'S09', '0''4', 1)");
    gADO.gcnHQ.execute("INSERT INTO StoreRight (StoreID, APID, GrpID, CFlag) VALUES ('Joe''s 店', 'QV71', '01', 'N')");
    fmStoreDisp w;
    DialogDriver drv;
    drv.next().check([](QWidget *d) { EXPECT_TRUE(rowsOf(list(d)).contains("0'4/Joe's 店")); }).click("cmdCancel");
    w.SelectStoreTree();
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// Every StoreDisp test runs once on SQLite and once on PostgreSQL; backendParamName names each
// instance.
INSTANTIATE_TEST_SUITE_P(Backends, StoreDisp, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);

} // namespace
