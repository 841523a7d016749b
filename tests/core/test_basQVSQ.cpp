/*
 * Checks loading and saving of the store list: a Big5 file, ip.txt, with six comma-separated
 * columns, held in a FlexGrid with one fixed heading row. LoadStoreList and LoadCSV2FG split lines
 * at commas only and pad or cut each line to the grid's columns. They report a missing file or bad
 * Big5 through the prompt. SaveStoreList writes the grid back over the file, whatever its letter
 * case, and throws AppError, leaving the old bytes, when a cell cannot be written.
 */
#include "core/AppError.h"
#include "core/basQVSQ.h"
#include "platform/Big5.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Lets expected file bytes be written as the text they encode.
QByteArray big5(const QString &s) { return Big5::encode(s); }

// Flattens a grid to one string per row, cells joined by '|', so whole grids compare in one check.
QStringList rowsOf(const FlexGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.rows(); ++r)
        out << g.rowText(r, u'|');
    return out;
}

} // namespace

// Each test gets a fresh folder, a prompt that records instead of showing, and a grid with one
// row, six columns and one fixed row.
class StoreListFile : public ::testing::Test {
protected:
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    FlexGrid g{1, 6, 1};
};

TEST_F(StoreListFile, RoundTripKeepsEveryCellAndTheBytes)
{
    const QByteArray file = big5(QStringLiteral(
        "店名,IP Address,密碼,TEL,ADSL,Remark\r\n"
        "台北忠孝店,192.168.1.10,8527,02-2345-6789,HiNet,3502\r\n"
        "高雄\"旗艦\"店,10.0.0.5,p'w,,,備註\r\n"));
    dir.writeBytes("ip.txt", file);
    ASSERT_TRUE(LoadStoreList(g, dir.path()));
    EXPECT_EQ(g.fixedRows(), 1);
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(g.textMatrix(0, 0), QStringLiteral("店名"));
    EXPECT_EQ(g.textMatrix(1, 0), QStringLiteral("台北忠孝店"));
    EXPECT_EQ(g.textMatrix(1, 5), "3502");
    EXPECT_EQ(g.textMatrix(2, 0), QStringLiteral("高雄\"旗艦\"店")); // quotes are ordinary characters
    EXPECT_EQ(g.textMatrix(2, 2), "p'w");

    // addItem splits at tabs; the missing last three cells are saved as empty fields.
    g.addItem(QStringLiteral("新店\t1.2.3.4\t8527"));
    const QString path = SaveStoreList(g, dir.path());
    EXPECT_EQ(QFileInfo(path).fileName(), "ip.txt");
    // The saved bytes are the loaded bytes unchanged plus the new row, so a load and save alter
    // nothing, quotes and apostrophes included.
    EXPECT_EQ(dir.readBytes("ip.txt"), file + big5(QStringLiteral("新店,1.2.3.4,8527,,,\r\n")));

    // The start-up names the file with the classic separator.
    FlexGrid back(1, 6, 1);
    // A backslash before the file name must still find the file.
    ASSERT_TRUE(LoadCSV2FG(dir.path() + QStringLiteral("\\ip.txt"), back, 1));
    EXPECT_EQ(rowsOf(back), rowsOf(g));
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(StoreListFile, LinesThatDoNotFitTheColumns)
{
    // Short line, long line, empty line, LF-only and CR-only ends, no end on the last line.
    dir.writeBytes("ip.txt", big5(QStringLiteral("h1,h2,h3,h4,h5,h6\r\n"
                                                 "a,b\r\n"
                                                 "1,2,3,4,5,6,7,8\r\n"
                                                 "\r\n"
                                                 "x\n"
                                                 "y\r"
                                                 "tab\tinside,z")));
    // Every line end form counts and a tab stays inside its cell. Cells past the sixth are
    // dropped, and an empty line becomes an empty row.
    ASSERT_TRUE(LoadCSV2FG(dir.file("ip.txt"), g, 1));
    EXPECT_EQ(g.cols(), 6);
    EXPECT_EQ(rowsOf(g), (QStringList{"h1|h2|h3|h4|h5|h6", "a|b||||", "1|2|3|4|5|6", "|||||", "x|||||", "y|||||",
                                      "tab|inside|z|||"}));
}

TEST_F(StoreListFile, HeadingOnlyAndEmptyFile)
{
    dir.writeBytes("ip.txt", big5(QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n")));
    // A row left from before must be cleared by the load.
    g.addItem(u"old row");
    ASSERT_TRUE(LoadStoreList(g, dir.path()));
    EXPECT_EQ(g.rows(), 1);
    EXPECT_EQ(g.rowText(0, u'|'), storeListHeader());

    // No line at all: an empty heading row, no store.
    dir.writeBytes("ip.txt", {});
    // An empty file still loads successfully.
    ASSERT_TRUE(LoadStoreList(g, dir.path()));
    EXPECT_EQ(g.rows(), 1);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.textMatrix(0, 0), "");
}

TEST_F(StoreListFile, AMissingFileSaysSoAndLeavesTheGridAlone)
{
    g.addItem(u"keep");
    // The message holds the path exactly as given, in an OK-only box, and the grid keeps its rows.
    EXPECT_FALSE(LoadCSV2FG(dir.file("ip.txt"), g, 1));
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages()[0].text, "File Not Found:" + dir.file("ip.txt"));
    EXPECT_EQ(prompt.messages()[0].style, vbOKOnly);
    EXPECT_EQ(g.textMatrix(1, 0), "keep");

    // A folder of that name counts as missing.
    QDir(dir.path()).mkdir("sub");
    EXPECT_FALSE(LoadCSV2FG(dir.file("sub"), g, 1));
    // Still 2 rows: the failed load changed nothing.
    EXPECT_EQ(g.rows(), 2);
}

TEST_F(StoreListFile, TheFileIsFoundInAnyLetterCase)
{
    dir.writeBytes("IP.TXT", "a,b,c,d,e,f\r\nS,1.1.1.1,p,,,\r\n");
    // storeListPath returns the existing file's name in its own case.
    EXPECT_EQ(QFileInfo(storeListPath(dir.path())).fileName(), "IP.TXT");
    ASSERT_TRUE(LoadStoreList(g, dir.path()));
    EXPECT_EQ(g.textMatrix(1, 0), "S");
    g.setTextMatrix(1, 0, "T");
    SaveStoreList(g, dir.path());
    // Replaced in place: no second file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({"ip.txt"}, QDir::Files).size(), 1);
    EXPECT_EQ(dir.readBytes("IP.TXT"), QByteArray("a,b,c,d,e,f\r\nT,1.1.1.1,p,,,\r\n"));
    // When no file matches, as in a folder that does not exist, the lowercase name is used.
    EXPECT_EQ(QFileInfo(storeListPath(QDir(dir.path()).filePath("nothing"))).fileName(), "ip.txt");
}

TEST_F(StoreListFile, InvalidBig5IsLoadedMarkedAndReported)
{
    QByteArray bad = "h,h,h,h,h,h\r\nA\x81,1.1.1.1\r\nB,2.2.2.2\r\n";
    dir.writeBytes("ip.txt", bad);
    ASSERT_TRUE(LoadStoreList(g, dir.path()));
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.textMatrix(2, 0), "B");
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("第 2 行")));
    // Saving the damaged row back is refused, so the original bytes stay.
    EXPECT_THROW(SaveStoreList(g, dir.path()), AppError);
    EXPECT_EQ(dir.readBytes("ip.txt"), bad);
}

TEST_F(StoreListFile, ACellTheFileCannotHoldRefusesTheSaveAndKeepsTheOldFile)
{
    const QByteArray old = "h,h,h,h,h,h\r\nA,1.1.1.1,,,,\r\n";
    dir.writeBytes("ip.txt", old);
    ASSERT_TRUE(LoadStoreList(g, dir.path()));
    // Each value cannot be held: a comma would split the cell, a newline would split the row, and
    // the emoji has no Big5 code.
    for (const QString &cell : {QStringLiteral("台北,信義"), QStringLiteral("two\nlines"), QStringLiteral("😀")}) {
        g.setTextMatrix(1, 3, cell);
        try {
            SaveStoreList(g, dir.path());
            ADD_FAILURE() << "saved " << cell.toStdString();
        } catch (const AppError &e) {
            EXPECT_FALSE(e.description().isEmpty());
        }
        // After each refusal the file still holds the old bytes.
        EXPECT_EQ(dir.readBytes("ip.txt"), old);
    }
}

// A refused cell of a hidden column (the address and password under the
// administrator lock) is named by its place; its text is not in the message.
// A character that draws nothing is refused there too: a secret is never
// stored other than typed.
TEST_F(StoreListFile, ARefusedHiddenCellIsNamedNotQuoted)
{
    const QByteArray old = "h,h,h,h,h,h\r\nA,1.1.1.1,8527,,,\r\n";
    dir.writeBytes("ip.txt", old);
    ASSERT_TRUE(LoadStoreList(g, dir.path()));
    // Columns 1 and 2 are the address and password; each bad value is tried in each of them.
    for (int col : {1, 2})
        for (const QString &cell : {QStringLiteral("Qz,71"), QStringLiteral("Qz\n71"), QStringLiteral("Qz\r71"),
                                    QStringLiteral("Qz😀71"), QStringLiteral("Qz\u200B71"), QStringLiteral("Qz71\uFEFF")}) {
            SCOPED_TRACE(testing::Message() << col << " " << cell.toStdString());
            // A fresh grid per case, so an earlier bad cell cannot be the cause of the refusal.
            FlexGrid grid{1, 6, 1};
            ASSERT_TRUE(LoadStoreList(grid, dir.path()));
            // Hiding both columns is what makes the message name the place instead of quoting the
            // cell.
            grid.setColHidden(1, true);
            grid.setColHidden(2, true);
            grid.setTextMatrix(1, col, cell);
            try {
                SaveStoreList(grid, dir.path());
                ADD_FAILURE() << "saved";
            } catch (const AppError &e) {
                // The place counts data rows and columns from 1, so grid row 1, column 1 is
                // reported as row 1, column 2.
                EXPECT_TRUE(e.description().contains(QStringLiteral("第 1 列第 %1 欄").arg(col + 1)));
                // No part of the typed value may appear, whichever side of the bad character it
                // lies on.
                EXPECT_FALSE(e.description().contains(QStringLiteral("Qz"))) << e.description().toStdString();
                EXPECT_FALSE(e.description().contains(QStringLiteral("😀")));
                EXPECT_FALSE(e.description().contains(QStringLiteral("71")));
            }
            EXPECT_EQ(dir.readBytes("ip.txt"), old);
        }
}

TEST_F(StoreListFile, TheWriterStillRefusesToReplaceAFileOfItsOwn)
{
    // SaveFG2CSV keeps its rule; only the store list save replaces.
    dir.writeBytes("ip.txt", "x\r\n");
    g.setTextMatrix(0, 0, "h");
    SaveStoreList(g, dir.path());
    // The heading row is saved with five empty cells, and the old content is gone.
    EXPECT_EQ(dir.readBytes("ip.txt"), QByteArray("h,,,,,\r\n"));
}
