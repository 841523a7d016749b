/*
 * Tests SaveFG2CSV, which writes a FlexGrid to a Big5 CSV file, and DispElaMsg, which shows a
 * message on a status panel and beeps. The fixture gives each test a scratch folder, a
 * ScriptedPrompt that records message boxes and beeps instead of showing them, and an empty grid.
 * The CSV tests check how each cell is written, by column type and by heading. They also check
 * that an existing file or an empty grid gives no file, and that a failed write leaves no file and
 * exactly one message.
 */
#include "core/basADOFG.h"
#include "platform/Big5.h"
#include "support/CardCases.h"
#include "support/FileText.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A panel that keeps every value it was given.
struct RecordingPanel : StatusPanel {
    // Holds the last caption set; the DispElaMsg tests read their result from here.
    QString text;
    int flood = 0;
    // Keeps every percentage in order, so a test can see the bar go to 100 and then back to 0, not
    // just the final value.
    QList<int> floods;
    QString caption() const override { return text; }
    void setCaption(const QString &t) override { text = t; }
    int floodPercent() const override { return flood; }
    void setFloodPercent(int p) override { flood = p; floods << p; }
};

// Builds the expected bytes of a Big5 file from UTF-8 literals, so a comparison is byte for byte.
QByteArray big5(const char *utf8) { return Big5::encode(QString::fromUtf8(utf8)); }

} // namespace

class SaveFG2CSVTest : public ::testing::Test {
protected:
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    FlexGrid g;
};

TEST_F(SaveFG2CSVTest, WritesHeadingAndRowsAsTheyStandInBig5)
{
    g.setFormatString("^店名|金額|備註");
    g.addItem(u"台北店\t1,500\t\"引號\"");
    g.addItem(u"\t\t");
    ASSERT_TRUE(SaveFG2CSV(g, dir.file("a.csv")));
    // The heading line lacks the format string's leading ^. Cells are joined by commas with no
    // quoting or escaping, so "1,500" becomes two fields and the quotes stay as typed. Every line,
    // the last one included, ends in CRLF, and the row of two tabs gives ",,".
    EXPECT_EQ(dir.readBytes("a.csv"), big5("店名,金額,備註\r\n台北店,1,500,\"引號\"\r\n,,\r\n"));
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(SaveFG2CSVTest, TextColumnsGoOutAsSqlLiteralsAndOthersUnchanged)
{
    g.setFormatString("Code|Name|Date|Note");
    g.setColDataType(1, 8);
    g.setColDataType(2, 7);
    g.setColDataType(3, 202); // some other type code: untyped for the writer
    g.addItem(u"1\t  O'Neil  \t2024/05/01\t  O'Neil  ");
    g.addItem(u"2\t\t\t");
    // Column 0 gets its type after the rows are added and still takes effect, so types are read
    // when the file is written. Types 8 and 30 are trimmed, have single quotes doubled and are
    // wrapped in quotes: "  O'Neil  " gives 'O''Neil' and an empty cell gives ''. Types 7 and 202
    // go out unchanged, spaces kept.
    g.setColDataType(0, 30);
    ASSERT_TRUE(SaveFG2CSV(g, dir.file("b.csv")));
    EXPECT_EQ(dir.readBytes("b.csv"),
              QByteArray("Code,Name,Date,Note\r\n'1','O''Neil',2024/05/01,  O'Neil  \r\n'2','',,\r\n"));

    // Type 31 is checked the same way on a one-column grid with an empty heading, so the file
    // starts with an empty line and " x " comes out as 'x'.
    for (int type : {31})
    {
        FlexGrid h(1, 1, 1);
        h.setColDataType(0, type);
        h.addItem(u" x ");
        ASSERT_TRUE(SaveFG2CSV(h, dir.file("c.csv")));
        EXPECT_EQ(dir.readBytes("c.csv"), QByteArray("\r\n'x'\r\n"));
    }
}

// What a user typed (a remark, a customer number) goes to a file through the
// card mask, by its column's heading; every other column as it stands.
TEST_F(SaveFG2CSVTest, CardsInColumnsOfTypedTextAreMasked)
{
    for (const QString &heading : {QStringLiteral("備註"), QStringLiteral("備註說明"), QStringLiteral("客戶編號"),
                                   QStringLiteral("Remark"), QStringLiteral("CustNo")})
        EXPECT_TRUE(HoldsTypedText(heading)) << heading.toStdString();
    for (const QString &heading : {QStringLiteral("發票號碼"), QStringLiteral("客戶統編"), QString()})
        EXPECT_FALSE(HoldsTypedText(heading)) << heading.toStdString();

    // Row i puts card i in the remark column and card n-1-i in the customer-number column, which
    // is also type 8, so masking must work both with and without SQL quoting. The 16-digit value
    // sits in a column whose heading is not typed text, so it must come through whole.
    const QList<qvtest::WrittenCard> cards = qvtest::writtenCards(false);
    g.setFormatString("序號|備註|發票號碼|客戶編號");
    g.setColDataType(3, 8);
    for (qsizetype i = 0; i < cards.size(); ++i)
        g.appendRows({{QString::number(i), cards[i].text, QStringLiteral("4311222233334444"),
                       cards[cards.size() - 1 - i].text}});
    ASSERT_TRUE(SaveFG2CSV(g, dir.file("d.csv")));
    const QStringList lines = Big5::decode(dir.readBytes("d.csv")).split(QStringLiteral("\r\n"));
    // One line per card, one for the heading, and an empty last element after the final CRLF: n
    // cards give n + 2.
    ASSERT_EQ(lines.size(), cards.size() + 2);
    EXPECT_EQ(lines[0], QStringLiteral("序號,備註,發票號碼,客戶編號"));
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const QString &line = lines[i + 1];
        EXPECT_FALSE(qvtest::showsCardDigits(line, cards[i].digits)) << line.toStdString();
        EXPECT_FALSE(qvtest::showsCardDigits(line, cards[cards.size() - 1 - i].digits)) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral(",4311222233334444,"))) << line.toStdString(); // no column of typed text
    }
    // Row 1 holds card 0; masking happens only on the way to the file.
    EXPECT_EQ(g.textMatrix(1, 1), cards[0].text); // the grid keeps what it holds
}

TEST_F(SaveFG2CSVTest, RNoInTheFirstHeadingCellLeavesColumnZeroOut)
{
    g.setFormatString("RNo|A|B");
    g.addItem(u"1\ta\tb");
    ASSERT_TRUE(SaveFG2CSV(g, dir.file("r.csv")));
    // An exact "RNo" heading drops column 0 from the heading and from every row. The lower-case
    // "rno" does not, so the match is case-sensitive.
    EXPECT_EQ(dir.readBytes("r.csv"), QByteArray("A,B\r\na,b\r\n"));

    FlexGrid h;
    h.setFormatString("rno|A");
    h.addItem(u"1\ta");
    ASSERT_TRUE(SaveFG2CSV(h, dir.file("r2.csv")));
    EXPECT_EQ(dir.readBytes("r2.csv"), QByteArray("rno,A\r\n1,a\r\n"));
}

TEST_F(SaveFG2CSVTest, OnlyRowZeroIsAHeadingWhateverTheFixedRows)
{
    FlexGrid h(3, 1, 2);
    h.setColDataType(0, 8);
    h.setTextMatrix(0, 0, "H");
    h.setTextMatrix(1, 0, "F");
    h.setTextMatrix(2, 0, "D");
    ASSERT_TRUE(SaveFG2CSV(h, dir.file("f.csv")));
    // Rows 1 and 2 are written as data, quoted for type 8, even though the grid was built with
    // more than one leading row. Only row 0 is written as a heading, unquoted.
    EXPECT_EQ(dir.readBytes("f.csv"), QByteArray("H\r\n'F'\r\n'D'\r\n"));
}

TEST_F(SaveFG2CSVTest, AnExistingFileIsNeverTouched)
{
    dir.writeBytes("a.csv", "old");
    g.setFormatString("A");
    // The writer returns false rather than overwrite, leaves the old bytes in place and shows one
    // OK-only message.
    EXPECT_FALSE(SaveFG2CSV(g, dir.file("a.csv")));
    EXPECT_EQ(dir.readBytes("a.csv"), QByteArray("old"));
    ASSERT_EQ(prompt.messages().size(), 1); // its text is the "FileExist" message (a database test)
    EXPECT_EQ(prompt.messages()[0].style, vbOKOnly);
}

TEST_F(SaveFG2CSVTest, AGridWithoutRowsWritesNothing)
{
    FlexGrid empty;
    // No rows means no file, no message and a false result.
    EXPECT_FALSE(SaveFG2CSV(empty, dir.file("e.csv")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("e.csv")));
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(SaveFG2CSVTest, AFailedWriteIsReportedAndLeavesNoPartFile)
{
    g.setFormatString("A");
    g.addItem(u"fine");
    g.addItem(QStringLiteral("emoji 😀"));
    // The emoji has no Big5 form, so the second data row cannot be encoded, and the whole file is
    // dropped, not just that row.
    EXPECT_FALSE(SaveFG2CSV(g, dir.file("x.csv")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("x.csv")));
    ASSERT_EQ(prompt.messages().size(), 1);
    // Said in the user's words, the character by its code; the log keeps the procedure.
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("第 2 列, A: U+1F600")));
    // The error log in the scratch folder names the procedure, while the user's message gives only
    // the row, column and code.
    EXPECT_TRUE(Big5::decode(dir.readBytes("QV71SQ.ERR")).contains("SaveFG2CSV"));

    // A missing folder fails the same way.
    prompt.clear();
    FlexGrid ok(1, 1, 1);
    // A path under folders that don't exist also fails with exactly one message.
    EXPECT_FALSE(SaveFG2CSV(ok, dir.file("no/such/folder/x.csv")));
    EXPECT_EQ(prompt.messages().size(), 1);
}

// Every character that draws nothing, in the typed-text cells and the others:
// the file is the one written without them. An emoji is said once, naming the
// file, the bill, the column and the code, and no file is left.
TEST_F(SaveFG2CSVTest, CharactersThatDrawNothingAreLeftOutAndOthersNamed)
{
    // There are eight runs of invisible characters. Row k weaves run 2k into its item column and
    // run 2k+1 into its remark column, so the four rows use each run once.
    const QList<QList<char32_t>> runs = qvtest::invisibleRuns(8);
    auto fill = [&](FlexGrid &grid, bool woven) {
        grid.setFormatString("帳單號碼|品名|備註");
        for (int k = 0; k < 4; ++k) {
            auto t = [&](const QString &s, int run) { return woven ? qvtest::woven(s, runs[run]) : s; };
            grid.addItem(QStringLiteral("A%1\t").arg(k) + t(QStringLiteral("牛肉麵"), 2 * k) + u'\t'
                         + t(QStringLiteral("生日蛋糕 靠窗"), 2 * k + 1));
        }
    };
    FlexGrid plain, woven;
    fill(plain, false);
    fill(woven, true);
    ASSERT_TRUE(SaveFG2CSV(plain, dir.file("plain.csv")));
    ASSERT_TRUE(SaveFG2CSV(woven, dir.file("woven.csv")));
    // Byte-for-byte equality with the plain file shows every woven character was removed and
    // nothing else changed, in both the typed-text column and the other one.
    EXPECT_EQ(dir.readBytes("woven.csv"), dir.readBytes("plain.csv"));
    EXPECT_TRUE(prompt.messages().isEmpty());

    // Rows 1 to 4 hold bills A0 to A3, so row 3 is bill A2. Both emoji go into its remark column,
    // column 2.
    woven.setTextMatrix(3, 2, QStringLiteral("生日蛋糕🎂 靠窗😀"));
    EXPECT_FALSE(SaveFG2CSV(woven, dir.file("emoji.csv")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("emoji.csv")));
    ASSERT_EQ(prompt.messages().size(), 1);
    // A single refusal names the native path, the bill with its column heading, and both code
    // points together.
    qvtest::expectRefusalNames(prompt.messages()[0].text, QDir::toNativeSeparators(dir.file("emoji.csv")),
                               {QStringLiteral("帳單號碼 A2, 備註")}, {QStringLiteral("U+1F382 U+1F600")});
}

TEST(DispElaMsg, ShowsTheMessageWithAFullBarThenEmptiesTheBar)
{
    qvtest::ScriptedPrompt prompt;
    struct Case {
        int beeps;
        int expected;
    };
    // A negative count gives no beeps and any other count beeps that many times. The bar always
    // shows 100 and then ends at 0.
    for (Case c : {Case{2, 2}, Case{0, 0}, Case{-1, 0}, Case{3, 3}}) {
        RecordingPanel panel;
        prompt.clear();
        DispElaMsg(&panel, QStringLiteral("查詢完成"), c.beeps);
        EXPECT_EQ(panel.text, QStringLiteral("查詢完成"));
        EXPECT_EQ(panel.floods, (QList<int>{100, 0}));
        EXPECT_EQ(prompt.beeps(), c.expected);
        EXPECT_TRUE(prompt.messages().isEmpty());
    }
    prompt.clear();
    RecordingPanel panel;
    // When the count is left out, it beeps twice.
    DispElaMsg(&panel, "x"); // two beeps unless told
    EXPECT_EQ(prompt.beeps(), 2);
}

TEST(DispElaMsg, WithoutAPanelOnlyBeeps)
{
    qvtest::ScriptedPrompt prompt;
    // A null panel is accepted: nothing is shown, but the beep still sounds.
    DispElaMsg(nullptr, "x", 1);
    EXPECT_EQ(prompt.beeps(), 1);
}

TEST(DispElaMsg, TheWidgetPanelShowsCaptionAndBar)
{
    qvtest::ScriptedPrompt prompt;
    ElasticPanel panel;
    panel.setObjectName("elaMsg");
    DispElaMsg(&panel, QStringLiteral("必需為數字"), 0);
    EXPECT_EQ(panel.caption(), QStringLiteral("必需為數字"));
    // The widget panel keeps the caption, and its bar reads 0 after the call, as with the
    // recording panel.
    EXPECT_EQ(panel.floodPercent(), 0);
}
