// The exports of a report preview: CSV, a new workbook and rows appended to a
// template copy, read back cell by cell.
#include "support/DialogDriver.h"
#include "support/SheetText.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include "core/basADODB.h"

#include "platform/Big5.h"
#include "platform/FlexGrid.h"
#include "platform/ProgramInfo.h"
#include "preview/ReportExport.h"
#include "preview/frmPrint.h"
#include "preview/frmVSPBlank.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

#include <gtest/gtest.h>

using namespace qv;
using qvtest::ScriptedPrompt;
using qvtest::TestFolder;
using qvtest::readSheet;
using qvtest::zipEntry;

namespace {

// Appends each list to g as one row, in order.
void fill(FlexGrid &g, const QList<QStringList> &rows)
{
    for (const QStringList &r : rows)
        g.appendRow(r);
}

// Writes a workbook with one sheet, REPORT, holding two bold text cells in A1 and A2, with columns
// A to C at width 18. The append tests expect these rows above the new ones, and the column widths
// produce the cols element they check for.
void makeTemplate(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "REPORT");
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    worksheet_set_column(ws, 0, 2, 18, nullptr);
    worksheet_write_string(ws, 0, 0, "月營收金額報表", bold);
    worksheet_write_string(ws, 1, 0, "營業日期", bold);
    workbook_close(wb);
}

} // namespace

TEST(ReportExport, ColumnNames)
{
    struct Case { int col; const char *name; };
    // Names are zero-based and bijective base 26: 25 is Z, 26 wraps to AA, 701 = 26 + 26 * 26 - 1
    // is ZZ, and 702 starts the three-letter names.
    const Case cases[] = {{0, "A"}, {1, "B"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const Case &c : cases)
        EXPECT_EQ(ReportExport::columnName(c.col), QLatin1String(c.name)) << c.col;
}

TEST(ReportExport, NewWorkbookHoldsTheHeaderRowAndTrimmedCells)
{
    TestFolder folder;
    FlexGrid g(0, 3, 0, 0);
    // Cells with spaces at the ends, an empty cell, a comma, non-ASCII text and XML special
    // characters.
    fill(g, {{QStringLiteral(" O'Neil "), QString(), QStringLiteral("1,234")}, {QStringLiteral("台北"), QStringLiteral("b"), QStringLiteral("<&>")}});
    const QString path = folder.file(QStringLiteral("out.xlsx"));
    // An existing file with other content at the target must be replaced.
    folder.writeBytes(QStringLiteral("out.xlsx"), "old");
    ASSERT_TRUE(ReportExport::saveNewWorkbook(g, path));
    const QList<QStringList> rows = readSheet(path);
    ASSERT_EQ(rows.size(), 3);
    // The header row names each column F plus its zero-based index, above the data rows.
    EXPECT_EQ(rows[0], (QStringList{"F0", "F1", "F2"}));
    // Leading and trailing spaces are trimmed; 1,234 stays text.
    EXPECT_EQ(rows[1], (QStringList{"O'Neil", "", "1,234"}));
    EXPECT_EQ(rows[2], (QStringList{"台北", "b", "<&>"}));
    // No file with the .~tmp suffix may remain beside the output once the save succeeds.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".~tmp")));
}

TEST(ReportExport, HundredColumnsWithoutRowsGiveTheHeaderRowOnly)
{
    TestFolder folder;
    FlexGrid g(0, 100, 0, 0);
    const QString path = folder.file(QStringLiteral("empty.xlsx"));
    // 100 columns and no rows still give the single header row, F0 to F99.
    ASSERT_TRUE(ReportExport::saveNewWorkbook(g, path));
    const QList<QStringList> rows = readSheet(path);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].size(), 100);
    EXPECT_EQ(rows[0].last(), QStringLiteral("F99"));
}

TEST(ReportExport, TemplateCopyGetsTheRowsBelowItsContent)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("copy.xlsx"));
    makeTemplate(path);
    // The styles part is read before the append so the test can show that the template's
    // formatting is kept byte for byte.
    const QByteArray stylesBefore = zipEntry(path, "xl/styles.xml");
    FlexGrid g(0, 3, 0, 0);
    fill(g, {{QStringLiteral("05/01(三)"), QStringLiteral("12"), QStringLiteral(" 1000 ")}, {QStringLiteral("05/02(四)"), QString(), QStringLiteral("a&b")}});
    ASSERT_TRUE(ReportExport::appendToWorkbook(g, path));
    const QList<QStringList> rows = readSheet(path);
    // Two template rows plus two appended rows: new rows start right below the last row that has
    // content.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{"月營收金額報表"}));
    EXPECT_EQ(rows[1], (QStringList{"營業日期"}));
    // Trimming applies here too: " 1000 " becomes 1000.
    EXPECT_EQ(rows[2], (QStringList{"05/01(三)", "12", "1000"}));
    EXPECT_EQ(rows[3], (QStringList{"05/02(四)", "", "a&b"}));
    EXPECT_EQ(zipEntry(path, "xl/styles.xml"), stylesBefore);
    EXPECT_TRUE(zipEntry(path, "xl/worksheets/sheet1.xml").contains("<cols>")); // column widths kept
}

TEST(ReportExport, AWorkbookWithoutTheSheetIsLeftAlone)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("other.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    workbook_add_worksheet(wb, "Sheet1");
    workbook_close(wb);
    // The bytes before the call, to show that the failed append leaves the file untouched.
    const QByteArray before = folder.readBytes(QStringLiteral("other.xlsx"));
    FlexGrid g(0, 2, 0, 0);
    fill(g, {{QStringLiteral("a"), QStringLiteral("b")}});
    QString error;
    // Without a REPORT sheet the append fails and fills in the error text.
    EXPECT_FALSE(ReportExport::appendToWorkbook(g, path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(folder.readBytes(QStringLiteral("other.xlsx")), before);
    folder.writeBytes(QStringLiteral("junk.xlsx"), "not a zip");
    // A file that is not a zip archive fails as well.
    EXPECT_FALSE(ReportExport::appendToWorkbook(g, folder.file(QStringLiteral("junk.xlsx"))));
}

TEST(ReportExport, CsvIsBig5WithCommas)
{
    TestFolder folder;
    FlexGrid g(0, 3, 0, 0);
    fill(g, {{QStringLiteral("店別 : 台北"), QString(), QString()}, {QStringLiteral("05/01"), QStringLiteral("1,000"), QStringLiteral("x")}});
    ASSERT_TRUE(ReportExport::saveCsv(g, folder.file(QStringLiteral("r.csv"))));
    // The CSV is Big5 with CR LF line ends. A cell holding a comma is quoted, and empty cells
    // still get their separators.
    EXPECT_EQ(Big5::decode(folder.readBytes(QStringLiteral("r.csv"))),
              QStringLiteral("店別 : 台北,,\r\n05/01,\"1,000\",x\r\n"));
}

// ---- the window's buttons ------------------------------------------------------------------

class ExportButtons : public ::testing::Test {
protected:
    // Each test gets a fresh folder, plus a prompt that gives scripted answers and records what
    // was asked and shown.
    TestFolder folder;
    ScriptedPrompt prompt;
};

TEST_F(ExportButtons, CsvButtonProposesTheTitleAndSavesWhereChosen)
{
    frmPrint w;
    w.ResetPage(2);
    // The line "a#b;" becomes the row a, b, as the CSV below shows.
    w.AddFGLine(QStringLiteral("a#b;"));
    const QString path = folder.file(QStringLiteral("saved"));
    prompt.answerText(path);
    w.cmdSaveDoc_Click();
    ASSERT_EQ(prompt.asked.size(), 1);
    // The name offered is the report title; with fvHeader empty it is the default text shown here.
    EXPECT_EQ(prompt.asked[0].value, QStringLiteral("QV71SQ報表輸出"));
    EXPECT_EQ(folder.readBytes(QStringLiteral("saved")), QByteArray("a,b\r\n")); // no extension added

    w.fvHeader = QStringLiteral("月營收金額報表");
    prompt.clear();
    // No answer is scripted after clear, so the prompt returns nothing, as on a cancel, and no
    // message follows.
    w.cmdSaveDoc_Click(); // cancelled
    EXPECT_EQ(prompt.asked[0].value, QStringLiteral("月營收金額報表"));
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(ExportButtons, XlsButtonUsesTheTemplateWhenThereIsOne)
{
    frmPrint w;
    w.ResetPage(2);
    w.AddFGLine(QStringLiteral("a#b;"));
    prompt.answerText(folder.file(QStringLiteral("new.xlsx")));
    w.cmdSaveXLS_Click();
    // With no template present, the new workbook gets the header row F0, F1.
    EXPECT_EQ(readSheet(folder.file(QStringLiteral("new.xlsx"))), (QList<QStringList>{{"F0", "F1"}, {"a", "b"}}));

    // A Report.xlsx in the program's folder makes the button copy it and append the rows below its
    // content.
    const QString templ = ProgramInfo::folder() + QStringLiteral("/Report.xlsx");
    makeTemplate(templ);
    QFile tf(templ);
    ASSERT_TRUE(tf.open(QIODevice::ReadOnly));
    const QByteArray original = tf.readAll();
    tf.close();
    prompt.answerText(folder.file(QStringLiteral("fromTemplate.xlsx")));
    w.cmdSaveXLS_Click();
    EXPECT_EQ(readSheet(folder.file(QStringLiteral("fromTemplate.xlsx"))),
              (QList<QStringList>{{"月營收金額報表"}, {"營業日期"}, {"a", "b"}}));

    prompt.answerText(templ); // the template itself is never the target
    qvtest::DialogDriver drv;
    drv.next().click(QStringLiteral("cmdOK"));
    // Picking the template itself as the output is refused. A confirmation box, answered with OK,
    // shows the open error, and the template keeps its bytes.
    w.cmdSaveXLS_Click();
    EXPECT_EQ(drv.done(), 1);
    EXPECT_TRUE(prompt.messages().isEmpty());
    // The error goes through that box, not through the prompt's messages, and its text is left in
    // gADO.gvMsg.
    EXPECT_EQ(gADO.gvMsg, QStringLiteral("無法開啟輸出檔:") + templ);
    ASSERT_TRUE(tf.open(QIODevice::ReadOnly));
    EXPECT_EQ(tf.readAll(), original);
}

TEST_F(ExportButtons, SaveCsvWritesIntoAnExistingFolderOnly)
{
    frmVSPBlank w;
    w.ResetPage(2);
    w.AddFGLine(QStringLiteral("a|b;"));
    w.fvHeader = QStringLiteral("發票明細");
    // The file is named after fvHeader plus .CSV, inside the given folder.
    w.SaveCSV(folder.path());
    EXPECT_EQ(folder.readBytes(QStringLiteral("發票明細.CSV")), QByteArray("a,b\r\n"));
    // A trailing slash on the folder is accepted, and an explicit name takes the place of the
    // header.
    w.SaveCSV(folder.path() + QStringLiteral("/"), QStringLiteral("second"));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("second.CSV"))));
    w.SaveCSV(folder.file(QStringLiteral("no/such")), QStringLiteral("x"));
    w.fvHeader.clear();
    w.SaveCSV(folder.path());
    // Neither the missing folder nor the empty header wrote a file, so only the two earlier CSVs
    // exist, and no message was shown.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.CSV")}).size(), 2);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// An output that cannot be opened is told in the confirmation box; a failure while
// the workbook is written is an error report under the writing procedure's name.
TEST_F(ExportButtons, WorkbookFailuresAreToldByKind)
{
    frmPrint w;
    w.ResetPage(2);
    w.AddFGLine(QStringLiteral("a#b;"));

    // No such folder: the output cannot be opened.
    const QString nowhere = folder.file(QStringLiteral("no/such/out.xlsx"));
    qvtest::DialogDriver drv;
    drv.next()
        .check([&](QWidget *d) {
            // The box has no title, shows the message in elaMsg, and hides Cancel, so OK is the
            // only way out.
            EXPECT_EQ(d->windowTitle(), QString());
            EXPECT_EQ(qvtest::DialogDriver::find<QLabel>(d, QStringLiteral("elaMsg"))->text(),
                      QStringLiteral("無法開啟輸出檔:") + nowhere);
            EXPECT_FALSE(qvtest::DialogDriver::find(d, QStringLiteral("cmdCancel"))->isVisible());
        })
        .click(QStringLiteral("cmdOK"));
    // Save2XLS takes the grid and the output path directly, with no prompt.
    w.Save2XLS(w.fgList(), nowhere);
    EXPECT_EQ(drv.done(), 1);
    EXPECT_EQ(gADO.gvMsg, QStringLiteral("無法開啟輸出檔:") + nowhere);
    EXPECT_TRUE(prompt.messages().isEmpty());

    // A cell longer than a workbook cell can hold is refused: the real error, the old file kept.
    FlexGrid g(0, 2, 0, 0);
    // 40000 characters exceed a workbook cell's limit of 32767, so the cell at column B, row 2
    // (below the header row), is refused.
    g.appendRow({QStringLiteral("ok"), QString(40000, u'x')});
    folder.writeBytes(QStringLiteral("keep.xlsx"), "old");
    w.Save2XLS(g, folder.file(QStringLiteral("keep.xlsx")));
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("處理程序: (frmPrint_Save2XLS)")))
        << prompt.messages()[0].text.toStdString();
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("儲存格 B2 無法寫入")));
    // The failed write leaves the existing file with its old bytes.
    EXPECT_EQ(folder.readBytes(QStringLiteral("keep.xlsx")), QByteArray("old"));

    // A template copy without the sheet REPORT.
    prompt.clear();
    const QString other = folder.file(QStringLiteral("other.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(other).constData());
    workbook_add_worksheet(wb, "Sheet1");
    workbook_close(wb);
    // A copy without REPORT is reported under its own procedure name.
    w.Save2SampleXLS(w.fgList(), other);
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("處理程序: (frmPrint_Save2SampleXLS)")));
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("沒有 REPORT 工作表")));
    // The count stays at 1: neither workbook error opened a confirmation box.
    EXPECT_EQ(drv.done(), 1);
}

TEST_F(ExportButtons, XlsButtonReportsATemplateWithoutTheSheet)
{
    frmVSPBlank w;
    w.ResetPage(2);
    w.AddFGLine(QStringLiteral("a|b;"));
    const QString templ = ProgramInfo::folder() + QStringLiteral("/Report.xlsx");
    lxw_workbook *wb = workbook_new(QFile::encodeName(templ).constData());
    workbook_add_worksheet(wb, "Sheet1");
    workbook_close(wb);
    const QString path = folder.file(QStringLiteral("out.xlsx"));
    prompt.answerText(path);
    // The template lacks REPORT, so the click ends in an error report, with no output file and no
    // temporary file.
    w.cmdSaveXLS_Click();
    // The template is removed right after the click, before any ASSERT can end the test, so that
    // later tests do not find it.
    QFile::remove(templ);
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("處理程序: (frmVSPBlank_Save2SampleXLS)")));
    EXPECT_TRUE(prompt.messages()[0].text.contains(QStringLiteral("沒有 REPORT 工作表")));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".~tmp")));
}
