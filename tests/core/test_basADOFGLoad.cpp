// Grid loaders on the shared connection.
#include "DbFixture.h"

#include "core/basADOFG.h"
#include "core/basADOFGLoad.h"
#include "support/ScriptedPrompt.h"

using namespace qv;
using qvtest::Backend;
using qvtest::HQTest;

class GridLoad : public HQTest {
protected:
    void SetUp() override
    {
        HQTest::SetUp();
        // HQTest skips when its backend is not available; returning here keeps the table setup off
        // a missing connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        gADO.gcnHQ.execute(QStringLiteral("CREATE TABLE t3 (Code varchar(10), Dscp varchar(20), Amt integer)"));
        // Row 2 has a NULL description and row 3 a doubled quote, so the tests can check how the
        // loaders render each.
        gADO.gcnHQ.execute(QStringLiteral("INSERT INTO t3 VALUES ('1', '信用卡', 10), ('2', NULL, 20), ('3', 'O''Neil', 30)"));
    }
};

TEST_P(GridLoad, FGLoadAppendsBelowTheFixedRowsAndCountsTheHeader)
{
    FlexGrid fg(1, 2);
    fg.setTextMatrix(0, 0, "代碼");
    int count = -1;
    ASSERT_TRUE(FGLoad(fg, "SELECT Code, Dscp, Amt FROM t3 ORDER BY Code", &count));
    // The count includes the heading row, so three records give 4. The grid grows from two columns
    // to the three fields.
    EXPECT_EQ(count, 4);
    ASSERT_EQ(fg.rows(), 4);
    EXPECT_EQ(fg.cols(), 3);
    EXPECT_EQ(fg.textMatrix(0, 0), QStringLiteral("代碼")); // the heading keeps its caption
    EXPECT_EQ(fg.textMatrix(1, 1), QStringLiteral("信用卡"));
    // A NULL field comes into the grid as empty text.
    EXPECT_EQ(fg.textMatrix(2, 1), "");
    EXPECT_EQ(fg.textMatrix(3, 2), "30");
    EXPECT_EQ(fg.rowData(3).toInt(), 9);
    // After a load, the first data row is current and redrawing is back on.
    EXPECT_EQ(fg.row(), 1);
    EXPECT_TRUE(fg.redraw());

    count = -1;
    EXPECT_FALSE(FGLoad(fg, "SELECT Code FROM t3 WHERE Code = 'none'", &count));
    // An empty result returns false, leaves only the heading row and leaves the count as it was.
    EXPECT_EQ(fg.rows(), 1);
    EXPECT_EQ(count, -1);
}

TEST_P(GridLoad, FGLoadReportsARejectedStatementWithItsText)
{
    qvtest::ScriptedPrompt prompt;
    FlexGrid fg(3, 2);
    EXPECT_FALSE(FGLoad(fg, "SELECT nothing FROM nowhere"));
    ASSERT_EQ(prompt.messages().size(), 1);
    // The message carries the procedure name and the statement text, and redrawing is restored
    // even on failure.
    EXPECT_TRUE(prompt.messages()[0].text.contains("處理程序: (FGLoad\r\npvSQL:SELECT nothing FROM nowhere)"));
    EXPECT_TRUE(fg.redraw());
}

TEST_P(GridLoad, FGLoadRSTWritesTheFieldNamesAndKeepsTheGridOnAnEmptySet)
{
    FlexGrid fg(5, 1);
    Recordset rs = gADO.gcnHQ.query("SELECT Code, Dscp FROM t3 ORDER BY Code");
    int count = -1;
    // Here the count is the three records with no heading added. The grid's five rows are replaced
    // by a heading plus three rows.
    ASSERT_TRUE(FGLoadRST(fg, rs, &count));
    EXPECT_EQ(count, 3);
    ASSERT_EQ(fg.rows(), 4);
    // Field names are compared in lower case because the two backends don't report them in the
    // same case.
    EXPECT_EQ(fg.textMatrix(0, 0).toLower(), "code");
    EXPECT_EQ(fg.textMatrix(0, 1).toLower(), "dscp");
    EXPECT_EQ(fg.colDataType(0), 202);
    EXPECT_EQ(fg.textMatrix(3, 1), "O'Neil");
    EXPECT_TRUE(rs.eof());

    Recordset empty = gADO.gcnHQ.query("SELECT Code FROM t3 WHERE 1 = 0");
    // An empty set and a Recordset that was never opened both return false and leave the earlier
    // load in place.
    EXPECT_FALSE(FGLoadRST(fg, empty, &count));
    EXPECT_EQ(fg.rows(), 4);
    Recordset closed;
    EXPECT_FALSE(FGLoadRST(fg, closed));
    EXPECT_EQ(fg.rows(), 4);
}

TEST_P(GridLoad, LoadedTextColumnsGoToCsvAsTheyStand)
{
    FlexGrid fg(1, 1);
    Recordset rs = gADO.gcnHQ.query("SELECT Code, Dscp FROM t3 WHERE Code = '3'");
    ASSERT_TRUE(FGLoadRST(fg, rs));
    ASSERT_TRUE(SaveFG2CSV(fg, dir->file("out.csv")));
    // A loaded text column has type 202, so SaveFG2CSV writes it unquoted, with its apostrophe
    // single.
    EXPECT_EQ(Big5::decode(dir->readBytes("out.csv")).toLower(), "code,dscp\r\n3,o'neil\r\n");
}

TEST_P(GridLoad, FGLoadRowPutsTheRecordsInPlaceOfTheCurrentRow)
{
    FlexGrid fg(4, 3);
    for (int r = 1; r < 4; ++r)
        fg.setTextMatrix(r, 0, QStringLiteral("r%1").arg(r));
    fg.setRow(2);
    int count = 0;
    // Row 2 (r2) is replaced by the two records, which pushes r3 down to row 4 and makes the last
    // inserted row current.
    ASSERT_TRUE(FGLoadRow(fg, "SELECT Code, Dscp, Amt FROM t3 WHERE Amt >= 20 ORDER BY Code", &count));
    EXPECT_EQ(count, 2);
    ASSERT_EQ(fg.rows(), 5);
    EXPECT_EQ(fg.textMatrix(1, 0), "r1");
    EXPECT_EQ(fg.textMatrix(2, 0), "2");
    EXPECT_EQ(fg.textMatrix(3, 0), "3");
    EXPECT_EQ(fg.textMatrix(4, 0), "r3");
    EXPECT_EQ(fg.row(), 3);
    EXPECT_FALSE(FGLoadRow(fg, "SELECT Code FROM t3 WHERE 1 = 0"));
    EXPECT_EQ(fg.rows(), 5);
}

TEST_P(GridLoad, ThePickListLoaderKeepsOneHeadingRowAndItsColumns)
{
    FlexGrid fg(6, 2, 2);
    int count = 0;
    // The grid keeps its two columns even though the query has three fields, and the count is
    // three records plus one heading row.
    ASSERT_TRUE(FGLoad_NoRedraw(fg, "SELECT Code, Dscp, Amt FROM t3 ORDER BY Code", &count));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(fg.cols(), 2);
    EXPECT_EQ(fg.textMatrix(fg.rows() - 1, 1), "O'Neil");
    EXPECT_FALSE(FGLoad_NoRedraw(fg, "SELECT Code FROM t3 WHERE 1 = 0"));
}

// Every GridLoad test runs once on each backend, SQLite and PG.
INSTANTIATE_TEST_SUITE_P(Backends, GridLoad, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);
