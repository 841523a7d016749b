/*
 * Checks FlexGrid on its own, without a view. Format strings set captions, alignments and the
 * column count; addItem and setTextMatrix fill cells; sorting, marks, outlining and search work on
 * the rows below the fixed heading rows. setRedraw batches listener notices, and saveGrid writes
 * Big5 comma or tab text but refuses the whole file when any cell has no Big5 form. Each test
 * builds its own grid, so no state passes between tests. Recorder counts notices and column()
 * reads one column's data rows.
 */
#include "platform/Big5.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "support/TestFolder.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Counts what a view would be told.
struct Recorder : FlexGridListener {
    // Each counter goes up once per notice of its kind, so a test compares them before and after a
    // batch to see how many notices one change sent.
    int resets = 0, inserts = 0, removes = 0, cells = 0, layouts = 0;
    void gridReset() override { ++resets; }
    void gridRowsInserted() override { ++inserts; }
    void gridRowsRemoved() override { ++removes; }
    // The four arguments are ignored; only the number of cell notices matters here.
    void gridCellsChanged(int, int, int, int) override { ++cells; }
    void gridLayoutChanged() override { ++layouts; }
};

// Starts at fixedRows() so heading captions never enter a comparison: with one fixed row and three
// added items it returns three texts.
QStringList column(const FlexGrid &g, int c)
{
    QStringList out;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        out << g.textMatrix(r, c);
    return out;
}

} // namespace

TEST(FlexGridFormat, CaptionsAlignmentAndColumnCount)
{
    // A leading ^, < or > in a caption gives centre, left or right alignment, and no mark gives
    // AlignGeneral; the mark is stripped from the caption.
    struct Case {
        QString fmt;
        QStringList captions;
        QList<FlexGrid::Align> aligns;
    };
    const QList<Case> cases = {
        {"店名|IP Address|密碼|TEL|ADSL|Remark", {"店名", "IP Address", "密碼", "TEL", "ADSL", "Remark"},
         {FlexGrid::AlignGeneral, FlexGrid::AlignGeneral, FlexGrid::AlignGeneral, FlexGrid::AlignGeneral,
          FlexGrid::AlignGeneral, FlexGrid::AlignGeneral}},
        {"^代碼|<說明|>金額", {"代碼", "說明", "金額"},
         {FlexGrid::AlignCenter, FlexGrid::AlignLeft, FlexGrid::AlignRight}},
        // A trailing "|" makes one more, untitled column.
        {"No|Menu類別|品項名稱|", {"No", "Menu類別", "品項名稱", ""},
         {FlexGrid::AlignGeneral, FlexGrid::AlignGeneral, FlexGrid::AlignGeneral, FlexGrid::AlignGeneral}},
    };
    for (const Case &k : cases) {
        FlexGrid g;
        g.setFormatString(k.fmt);
        SCOPED_TRACE(k.fmt.toStdString());
        // ASSERT rather than EXPECT because the loop below indexes captions and aligns by cols(),
        // so a wrong count would read past the lists.
        ASSERT_EQ(g.cols(), k.captions.size());
        // A format string alone makes just the heading row, which is fixed.
        EXPECT_EQ(g.rows(), 1);
        EXPECT_EQ(g.fixedRows(), 1);
        for (int c = 0; c < g.cols(); ++c) {
            EXPECT_EQ(g.textMatrix(0, c), k.captions[c]);
            EXPECT_EQ(g.colAlignment(c), k.aligns[c]);
            // The mark sets the data column and its heading to the same alignment.
            EXPECT_EQ(g.fixedAlignment(c), k.aligns[c]);
        }
    }
}

TEST(FlexGridFormat, NarrowingKeepsRowsAndDropsCellsBeyondTheColumns)
{
    // One row, three columns, one fixed row, as rows() and fixedRows() read back in these tests.
    FlexGrid g(1, 3, 1);
    g.addItem(u"a\tb\tc");
    // A two-column format on a three-column grid keeps the data row but cuts it to two cells, so
    // rowText gives a, tab, b.
    g.setFormatString("x|y");
    ASSERT_EQ(g.rows(), 2);
    EXPECT_EQ(g.rowText(1), "a\tb");
    // Widening again does not bring back c: cut cells are gone, not hidden.
    g.setCols(3);
    EXPECT_EQ(g.textMatrix(1, 2), "");
}

TEST(FlexGridCells, AddItemFillsFromTheLeftAndDropsExtraPieces)
{
    FlexGrid g(1, 3, 1);
    // Five pieces into three columns keep 1, 2, 3; a trailing tab gives a plus empty cells; an
    // empty line gives an all-empty row; the second argument inserts at that row, so mid lands at
    // row 1 and pushes the others down.
    g.addItem(u"1\t2\t3\t4\t5");
    g.addItem(u"a\t");
    g.addItem(u"");
    g.addItem(u"mid", 1);
    ASSERT_EQ(g.rows(), 5);
    // rowText joins every column, so missing cells show as empty pieces between tabs.
    EXPECT_EQ(g.rowText(1), "mid\t\t");
    EXPECT_EQ(g.rowText(2), "1\t2\t3");
    EXPECT_EQ(g.rowText(3), "a\t\t");
    EXPECT_EQ(g.rowText(4), "\t\t");
    // Removing row 1 shifts the rest up, so the old row 2 (1, 2, 3) becomes row 1.
    g.removeItem(1);
    EXPECT_EQ(g.textMatrix(1, 0), "1");
    EXPECT_EQ(g.rows(), 4);
}

TEST(FlexGridCells, SetTextMatrixAnywhereInARowKeepsTheOtherCells)
{
    FlexGrid g(2, 4, 1);
    // Cells can be written in any column order; writing an empty text clears only that cell.
    g.setTextMatrix(1, 2, "c");
    g.setTextMatrix(1, 0, "aa");
    g.setTextMatrix(1, 3, "ddd");
    g.setTextMatrix(1, 2, "");
    g.setTextMatrix(1, 1, "分店");
    // The second rowText argument picks the joining character.
    EXPECT_EQ(g.rowText(1, u'|'), "aa|分店||ddd");
    // Writes outside rows() or cols() are ignored: the grid does not grow, and reading such a cell
    // gives an empty text.
    g.setTextMatrix(5, 0, "outside");
    g.setTextMatrix(1, 9, "outside");
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.textMatrix(5, 0), "");
}

TEST(FlexGridCells, ClipSeparatorsChangeHowAddItemSplits)
{
    FlexGrid g(0, 3, 0);
    // addItem splits on the separator set at the time of the call, so the first row stays split on
    // # after the change.
    g.setClipSeparators("#;");
    g.addItem(u"a#b#c");
    g.setClipSeparators("|;");
    g.addItem(u"x|y");
    EXPECT_EQ(g.rowText(0, u','), "a,b,c");
    // x|y fills two of three columns, leaving a trailing empty piece.
    EXPECT_EQ(g.rowText(1, u','), "x,y,");
}

TEST(FlexGridCells, NumericValueIsTheNumberTheTextStartsWith)
{
    // numericValue reads the number at the start after spaces: 45.5abc gives 45.5, 1,500 stops at
    // the comma and gives 1, and a text with no leading number gives 0; exponents and a bare
    // leading point are read.
    const QList<QPair<QString, double>> cases = {
        {"123", 123}, {"  45.5abc", 45.5}, {"1,500", 1}, {"-7", -7}, {"abc", 0}, {"", 0}, {"1e3", 1000}, {".5", 0.5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(FlexGrid::numericValue(c.first), c.second) << c.first.toStdString();
    FlexGrid g(4, 2, 1);
    g.setTextMatrix(1, 1, "10");
    g.setTextMatrix(2, 1, "20x");
    g.setTextMatrix(3, 1, "x");
    // sum adds numericValue over the block: 10 + 20 + 0 = 30.
    EXPECT_DOUBLE_EQ(g.sum(1, 1, 3, 1), 30);
    // Corners may come in either order: rows 3 back to 2 add 0 and 20.
    EXPECT_DOUBLE_EQ(g.sum(3, 1, 2, 1), 20);
}

TEST(FlexGridShape, RowsAndFixedRows)
{
    FlexGrid g(1, 2, 1);
    // setRows grows with empty rows and shrinks by dropping rows from the end.
    g.setRows(5);
    EXPECT_EQ(g.rows(), 5);
    g.setTextMatrix(4, 1, "x");
    g.setRows(2);
    // Shrinking to 2 and growing back to 5 gives fresh empty rows, so the x written at row 4 does
    // not return.
    g.setRows(5);
    EXPECT_EQ(g.textMatrix(4, 1), "");
    // With no rows left, fixedRows drops to 0 as well.
    g.setRows(0);
    EXPECT_EQ(g.fixedRows(), 0);
    g.setFixedRows(1); // grows to hold its heading
    EXPECT_EQ(g.rows(), 1);
}

TEST(FlexGridColumns, HiddenWidthAlignmentAndType)
{
    FlexGrid g;
    g.setFormatString("類別|品項名稱|昨存|生產|生產客訂|銷售|客戶提貨|現存|SF|SortKey");
    // Column 9 is the last of the ten captions.
    g.setColHidden(9, true);
    g.setColWidth(1, 2040);
    g.setColDataType(2, 8);
    EXPECT_TRUE(g.colHidden(9));
    EXPECT_FALSE(g.colHidden(8));
    EXPECT_EQ(g.colWidth(1), 2040);
    // A column whose width was never set reports -1.
    EXPECT_EQ(g.colWidth(0), -1);
    EXPECT_EQ(g.colDataType(2), 8);
    g.addItem(u"1\t很長很長的品項名稱");
    // autoSize over columns 0 to 1 fits each to its texts, so the long item name makes column 1
    // wider than column 0.
    g.autoSize(0, 1);
    EXPECT_GT(g.colWidth(1), g.colWidth(0));
}

TEST(FlexGridRows, RowDataColoursAndMarksTravelWithTheirRowInASort)
{
    FlexGrid g;
    g.setFormatString("名稱|數量");
    // ListBox mode gives each row its own mark, which the sort has to carry along.
    g.setSelectionMode(FlexGrid::SelectionListBox);
    g.addItem(u"b\t2");
    g.addItem(u"a\t10");
    g.addItem(u"c\t1");
    // Row 2 holds a and 10; its data, mark and colour are set so the sort can show they move with
    // it.
    g.setRowData(2, 9);
    g.setIsSelected(2, true);
    // fromBgr reads blue from the high byte, so 0xFFFF80 becomes red 0x80, green 0xFF, blue 0xFF,
    // as the check below spells out.
    g.setCellBackColor(2, 0, 2, 1, FlexGrid::fromBgr(0xFFFF80));
    // Descending by number gives 10, 2, 1, so a's row moves from row 2 to row 1 and b, c follow.
    g.sort(1, FlexGrid::SortNumericDescending);
    EXPECT_EQ(column(g, 0), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(g.rowData(1).toInt(), 9);
    EXPECT_TRUE(g.isSelected(1));
    EXPECT_EQ(g.cellBackColor(1, 1), QColor(0x80, 0xFF, 0xFF));
    // Row 2 is now b's, which never had a colour; an unset colour is an invalid QColor.
    EXPECT_FALSE(g.cellBackColor(2, 1).isValid());
    EXPECT_EQ(g.textMatrix(0, 0), "名稱"); // the heading stays
}

TEST(FlexGridSort, KindsAndStability)
{
    struct Case {
        FlexGrid::Sort how;
        QStringList expected;
    };
    // Numbers, letters in both cases, an empty text and 2x, which starts with a number but is not
    // one.
    const QStringList data = {"10", "9", "b", "B", "a", "9.5", "", "2x"};
    // Numeric sorts count texts without a leading number as 0 and 2x as 2, and tied rows keep the
    // order they were added in both directions (b, B, a, empty). The generic sort puts whole
    // numbers first in numeric order, then the rest as text. String sorts compare by character
    // code, so 10 precedes 2x and B precedes a; the case-blind ones keep b before B as added.
    const QList<Case> cases = {
        {FlexGrid::SortNumericAscending, {"b", "B", "a", "", "2x", "9", "9.5", "10"}},
        {FlexGrid::SortNumericDescending, {"10", "9.5", "9", "2x", "b", "B", "a", ""}},
        {FlexGrid::SortGenericAscending, {"9", "9.5", "10", "", "2x", "a", "b", "B"}},
        {FlexGrid::SortStringAscending, {"", "10", "2x", "9", "9.5", "B", "a", "b"}},
        {FlexGrid::SortStringNoCaseAscending, {"", "10", "2x", "9", "9.5", "a", "b", "B"}},
        {FlexGrid::SortStringNoCaseDescending, {"b", "B", "a", "9.5", "9", "2x", "10", ""}},
    };
    for (const Case &k : cases) {
        // A fresh grid per case, so every sort starts from the added order.
        FlexGrid g(1, 1, 1);
        for (const QString &d : data)
            g.addItem(d);
        g.sort(0, k.how);
        EXPECT_EQ(column(g, 0), k.expected) << int(k.how);
    }
}

TEST(FlexGridSort, ARowRangeOnly)
{
    FlexGrid g(1, 1, 1);
    for (const char *s : {"5", "4", "3", "2", "1"})
        g.addItem(QString::fromLatin1(s));
    // Only rows 2 to 4 (4, 3, 2) are sorted; rows 1 and 5 stay put.
    g.sort(0, FlexGrid::SortNumericAscending, 2, 4);
    EXPECT_EQ(column(g, 0), (QStringList{"5", "2", "3", "4", "1"}));
}

TEST(FlexGridSelection, ListBoxMarksAndSelectedRows)
{
    FlexGrid g(1, 2, 1);
    g.setSelectionMode(FlexGrid::SelectionListBox);
    for (int i = 0; i < 5; ++i)
        g.addItem(QString::number(i));
    // Marks set out of order still come back in row order from selectedRow.
    g.setIsSelected(4, true);
    g.setIsSelected(2, true);
    EXPECT_EQ(g.selectedRows(), 2);
    EXPECT_EQ(g.selectedRow(0), 2);
    EXPECT_EQ(g.selectedRow(1), 4);
    // An index past the number of marked rows gives -1.
    EXPECT_EQ(g.selectedRow(2), -1);
    g.setIsSelected(2, false);
    EXPECT_EQ(g.selectedRowList(), QList<int>{4});
    // Marking a block marks every row of it.
    g.select(1, 0, 5, 1);
    // Rows 1 to 5 are all five data rows; the heading row 0 takes no mark.
    EXPECT_EQ(g.selectedRows(), 5);
    EXPECT_FALSE(g.isSelected(0));
}

TEST(FlexGridSelection, OtherModesSelectTheBlockFromTheCurrentCell)
{
    FlexGrid g(6, 2, 1);
    // In this mode the selection is the block spanned from the current cell, not per-row marks.
    g.setSelectionMode(FlexGrid::SelectionByRow);
    // Before any current row is set, no rows count as selected.
    EXPECT_EQ(g.selectedRows(), 0);
    g.setRow(3);
    EXPECT_EQ(g.selectedRowList(), QList<int>{3});
    // The first pair becomes the current cell and the second the block's other corner, so rows 2
    // to 4 are selected and the current row is 4.
    g.select(4, 0, 2, 1);
    EXPECT_EQ(g.selectedRowList(), (QList<int>{2, 3, 4}));
    EXPECT_EQ(g.row(), 4);
    // A row past the end is clamped to the last row, 5.
    g.setRow(99);
    EXPECT_EQ(g.row(), 5);
}

TEST(FlexGridOutline, NodesFoldTheirChildren)
{
    // zone 01 (node) with two stores, zone 02 (node) with one, zone 03 (node) empty
    FlexGrid g(1, 2, 1);
    // Rows 1, 4 and 6 become the zone nodes; the others are their children.
    const QStringList rows = {"01\t", "01\tA", "01\tB", "02\t", "02\tC", "03\t"};
    for (const QString &r : rows)
        g.addItem(r);
    for (int r : {1, 4, 6})
        g.setIsSubtotal(r, true);
    // Builds the shown mask twice, from rowShown per row and from shownRows at once, checks both
    // agree and returns it as 1s and 0s from row 0.
    auto shown = [&] {
        QString s;
        for (int r = 0; r < g.rows(); ++r)
            s += g.rowShown(r) ? '1' : '0';
        std::vector<char> all = g.shownRows();
        QString t;
        for (char c : all)
            t += c ? '1' : '0';
        EXPECT_EQ(s, t); // one-row and all-row answers agree
        return s;
    };
    EXPECT_EQ(shown(), "1111111");
    // outline(0) folds every level-0 node: children 2, 3 and 5 hide while the nodes stay shown,
    // giving 1100101.
    g.outline(0);
    EXPECT_EQ(shown(), "1100101");
    // toggleNode opens node 4 alone, showing its child row 5.
    g.toggleNode(4);
    EXPECT_EQ(shown(), "1100111");
    g.outline(-1);
    EXPECT_EQ(shown(), "1111111");

    // A level-1 node inside a level-0 node: folding the outer hides both.
    g.setRowOutlineLevel(2, 1);
    // Row 2 becomes a level-1 node under row 1; folding it hides row 3, its child.
    g.setIsSubtotal(2, true);
    g.setIsCollapsed(2, true);
    EXPECT_EQ(shown(), "1110111");
    // Folding row 1 also hides row 2, the inner node, together with its child.
    g.setIsCollapsed(1, true);
    EXPECT_EQ(shown(), "1100111");
    g.outline(1); // level 0 open, level 1 folded
    EXPECT_EQ(shown(), "1110111");
    // A hidden row stays hidden whatever its node's state: row 5 goes although node 4 is open.
    g.setRowHidden(5, true);
    EXPECT_EQ(shown(), "1110101");
}

TEST(FlexGridSearch, FindRowFromAStartRow)
{
    FlexGrid g(1, 2, 1);
    for (const char *s : {"Apple", "apricot", "Banana", "apple pie"})
        g.addItem(QString::fromLatin1(s));
    // A case-blind prefix match from the start row: ap finds Apple at row 1, or apricot when
    // starting at 2; with the fourth argument true, case counts and Apple is passed over.
    EXPECT_EQ(g.findRow("ap", 1, 0), 1);
    EXPECT_EQ(g.findRow("ap", 2, 0), 2);
    EXPECT_EQ(g.findRow("ap", 1, 0, true), 2);
    EXPECT_EQ(g.findRow("apple", 1, 0, false, true), 1);
    EXPECT_EQ(g.findRow("zz", 1, 0), -1);
    // A column outside the grid finds nothing.
    EXPECT_EQ(g.findRow("a", 1, 7), -1);
}

TEST(FlexGridRedraw, OffBatchesEveryChangeIntoOneReset)
{
    FlexGrid g(1, 3, 1);
    Recorder rec;
    g.addListener(&rec);
    g.addItem(u"a");
    g.setTextMatrix(1, 1, "b");
    // With drawing on, each change sends its own notice: one insert, one cell change.
    EXPECT_EQ(rec.inserts, 1);
    EXPECT_EQ(rec.cells, 1);

    // While drawing is off, the 100 appends, the cell write and the hidden column send nothing.
    g.setRedraw(false);
    for (int i = 0; i < 100; ++i)
        g.addItem(u"x\ty");
    g.setTextMatrix(2, 2, "z");
    g.setColHidden(1, true);
    EXPECT_EQ(rec.inserts, 1);
    EXPECT_EQ(rec.resets, 0);
    // Switching drawing back on sends a single reset for all of it, with no insert or layout
    // notice.
    g.setRedraw(true);
    EXPECT_EQ(rec.resets, 1);
    EXPECT_EQ(rec.inserts, 1);
    EXPECT_EQ(rec.layouts, 0);

    // A bulk append is one insert, and switching drawing on with nothing changed is quiet.
    g.appendRows({{"1", "2", "3", "4"}, {"5"}});
    // Both rows arrive under one insert notice, and the four-piece row is cut to the three
    // columns.
    EXPECT_EQ(rec.inserts, 2);
    EXPECT_EQ(g.rowText(g.rows() - 2, u','), "1,2,3");
    // Nothing changed while drawing was off, so no reset follows.
    g.setRedraw(false);
    g.setRedraw(true);
    EXPECT_EQ(rec.resets, 1);
    // rec is destroyed before g, so it is taken off the grid's listeners first.
    g.removeListener(&rec);
}

TEST(FlexGridClear, EmptiesTextsAndColoursButKeepsTheShape)
{
    FlexGrid g;
    g.setFormatString("a|b");
    g.addItem(u"1\t2");
    g.setCellBackColor(1, 0, Qt::red);
    // With true, the data cells and their colours are emptied while the heading texts and the row
    // count stay.
    g.clear(true);
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.textMatrix(0, 0), "a");
    EXPECT_EQ(g.textMatrix(1, 1), "");
    EXPECT_FALSE(g.cellBackColor(1, 0).isValid());
    // Without the argument the heading texts are emptied too.
    g.clear();
    EXPECT_EQ(g.textMatrix(0, 0), "");
}

TEST(FlexGridSave, CommaTextQuotesOnlyWhatNeedsItInBig5)
{
    qvtest::TestFolder dir;
    FlexGrid g;
    g.setFormatString("店名|金額|備註");
    // 1,500 holds a comma and the note holds quotes, so both get quoted with inner quotes doubled;
    // the apostrophe in O'Neil needs no quotes, and the empty cell stays empty.
    g.addItem(u"台北店\t1,500\t說 \"好\"");
    g.addItem(u"O'Neil\t\tline\nbreak");
    // The defaults give commas, the heading line, CRLF row ends and Big5 bytes.
    ASSERT_TRUE(g.saveGrid(dir.file("out.csv")));
    EXPECT_EQ(dir.readBytes("out.csv"),
              Big5::encode(QStringLiteral("店名,金額,備註\r\n台北店,\"1,500\",\"說 \"\"好\"\"\"\r\nO'Neil,,\"line\nbreak\"\r\n")));

    // Tab-separated with false leaves out the heading line; a comma then needs no quotes, but a
    // quote or a line break still does.
    ASSERT_TRUE(g.saveGrid(dir.file("out.txt"), u'\t', false));
    EXPECT_EQ(dir.readBytes("out.txt"),
              Big5::encode(QStringLiteral("台北店\t1,500\t\"說 \"\"好\"\"\"\r\nO'Neil\t\t\"line\nbreak\"\r\n")));
}

TEST(FlexGridSave, DelimitedTextFromARowQuotesAsTheSave)
{
    FlexGrid g;
    g.setFormatString("店名|備註");
    g.addItem(u"台北店\t說, \"好\"");
    g.addItem(u"台中店\t");
    // Rows from the given one on, in the save's form, each ended by CRLF; the empty last cell
    // leaves a trailing comma.
    EXPECT_EQ(g.delimitedText(1), QStringLiteral("台北店,\"說, \"\"好\"\"\"\r\n台中店,\r\n"));
    // From row 0 the heading line comes first.
    EXPECT_EQ(g.delimitedText(0).section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("店名,備註"));
}

TEST(FlexGridEdit, HooksDecideWhichCellsAndWhatTextTheyTake)
{
    FlexGrid g(3, 3, 1, 0);
    // A new grid is not editable, so editCell refuses even a data cell.
    EXPECT_FALSE(g.editCell(1, 1, "x")); // not editable
    g.setEditable(true);
    // The fixed heading row is refused even once editing is on.
    EXPECT_FALSE(g.canEditCell(0, 1)); // heading row
    EXPECT_TRUE(g.editCell(1, 1, "x"));
    // The first hook decides whether a cell may be edited; the second may rewrite the text through
    // its reference, or refuse by returning false, which leaves the cell unchanged.
    g.setEditHooks([](int, int col) { return col != 0; },
                   [](int, int col, QString &text) {
                       if (col == 2 && text == "no")
                           return false;
                       text = text.toUpper();
                       return true;
                   });
    EXPECT_FALSE(g.canEditCell(1, 0));
    EXPECT_FALSE(g.editCell(1, 0, "a"));
    EXPECT_FALSE(g.editCell(1, 2, "no"));
    EXPECT_EQ(g.textMatrix(1, 2), "");
    EXPECT_TRUE(g.editCell(2, 2, "yes"));
    EXPECT_EQ(g.textMatrix(2, 2), "YES");
    // The view's model goes through the same hooks.
    FlexGridModel model(&g);
    // Model row 0 is grid row 1 because the heading is not a model row, and the first hook bars
    // column 0.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("no"), Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("ok"), Qt::EditRole));
    // Text set through the model went through the upper-casing hook.
    EXPECT_EQ(g.textMatrix(1, 1), "OK");
}

TEST(FlexGridSave, ACharacterWithoutBig5FormFailsAndKeepsTheOldFile)
{
    qvtest::TestFolder dir;
    // The old bytes are checked afterwards to show that a failed save writes nothing.
    dir.writeBytes("out.csv", "old\r\n");
    FlexGrid g(1, 1, 1);
    g.addItem(QStringLiteral("😀"));
    QString why;
    // The fourth argument receives the reason text.
    EXPECT_FALSE(g.saveGrid(dir.file("out.csv"), u',', true, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("U+1F600"))); // named by its code: a box on screen says nothing
    EXPECT_EQ(dir.readBytes("out.csv"), QByteArray("old\r\n"));
    // A folder in the way fails too, with the reason.
    EXPECT_FALSE(g.saveGrid(dir.path(), u',', true, &why));
    EXPECT_FALSE(why.isEmpty());
}

// Each cell a file cannot carry is named as the user finds it: the row by its
// bill or invoice number under the nearest heading that has one (a report's
// list starts under title lines and again on each page), else by its place; the
// column by its heading. The refused cells come back with the message.
TEST(FlexGridSave, CellsWithoutBig5FormAreNamedByRowKeyAndHeading)
{
    // Each case gives the grid's lines, how many of them are fixed rows, and the place texts the
    // reason must hold, one for each refused cell.
    struct Case {
        const char *name;
        int fixedRows;
        QStringList lines; // cells parted by '|'
        QStringList places;
    } cases[] = {
        {"heading row", 1, {"營業日期|帳單號碼|備註說明", "11/03|A001|ok", "11/03|A002|蛋糕🎂"},
         {"帳單號碼 A002, 備註說明: U+1F382"}},
        {"report under titles, two pages", 0,
         {"收銀機統一發票明細表", "頁次: 1", "發票號碼|帳單號| 備註 ", "AB00000001|C1|🎂", "頁次: 2", "發票號碼|帳單號| 備註 ",
          "AB00000051|C51|ok😀"},
         {"發票號碼 AB00000001, 備註: U+1F382", "發票號碼 AB00000051, 備註: U+1F600"}},
        {"no key column", 1, {"營業日期|備註", "11/01|ok", "11/02|🎂"}, {"第 2 列, 備註: U+1F382"}},
        {"an empty key", 1, {"發票號碼|備註", "|🎂"}, {"第 1 列, 備註: U+1F382"}},
        {"no heading at all", 0, {"a|b", "c|d", "e|🎂"}, {"第 3 列, 第 2 欄: U+1F382"}},
        {"in the heading", 1, {"帳單號碼|備註🎂", "A1|x"}, {"標題列, 第 2 欄: U+1F382"}},
        // Grids headed by the database's fields: the number's field, in any case, named in words.
        {"bills by field", 1, {"OPDate|CheckNo|Remark", "2026/11/03|A001|ok", "2026/11/03|A002|蛋糕🎂"},
         {"帳單號碼 A002, Remark: U+1F382"}},
        {"invoices by field, the invoice number first", 1, {"INVNO|checkno|remark", "AB00000001|C1|𠀀"},
         {"發票號碼 AB00000001, remark: U+20000"}},
        {"bills by field, lower case", 1, {"checkno|CustNo|Remark", "C7|Café|x"}, {"帳單號碼 C7, CustNo: U+00E9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::TestFolder dir;
        dir.writeBytes("out.csv", "old\r\n");
        FlexGrid g(0, 3, 0);
        // Splitting on | lets each line fill the columns from a single string.
        g.setClipSeparators(QStringLiteral("|\r"));
        for (const QString &l : c.lines)
            g.addItem(l);
        // Fixed rows are set after the lines are in, so the first lines become headings.
        g.setFixedRows(c.fixedRows);
        QString why;
        QList<qv::Big5Miss> refused;
        // The sixth argument receives each refused cell; its count must match the places.
        EXPECT_FALSE(g.saveGrid(dir.file("out.csv"), u',', true, &why, {}, &refused));
        EXPECT_EQ(dir.readBytes("out.csv"), QByteArray("old\r\n"));
        EXPECT_EQ(refused.size(), c.places.size());
        // Each place appears in the reason after two spaces.
        for (const QString &p : c.places)
            EXPECT_TRUE(why.contains(QStringLiteral("  ") + p)) << p.toStdString() << " in " << why.toStdString();
        // The reason opens with a fixed lead and the file's path in native separators.
        EXPECT_TRUE(why.startsWith(QStringLiteral("檔案沒有寫入: ") + QDir::toNativeSeparators(dir.file("out.csv"))))
            << why.toStdString();
    }
}

// Zero-width spaces and joiners, the byte-order mark and a variation selector
// stop nothing: the file leaves them out, the grid keeps them.
TEST(FlexGridSave, CharactersThatDrawNothingAreLeftOutOfTheFile)
{
    qvtest::TestFolder dir;
    FlexGrid g(0, 2, 0);
    g.setClipSeparators(QStringLiteral("|\r"));
    g.addItem(QStringLiteral("帳單號碼|備註"));
    // A zero-width space, a byte-order mark, a zero-width joiner and a variation selector sit
    // inside the two cells.
    g.addItem(QStringLiteral("A\u200B1|\uFEFF生日\u200D蛋糕\uFE0F"));
    g.setFixedRows(1);
    ASSERT_TRUE(g.saveGrid(dir.file("out.csv")));
    // They are dropped from the bytes rather than refused, so the save succeeds.
    EXPECT_EQ(dir.readBytes("out.csv"), qv::Big5::encode(QStringLiteral("帳單號碼,備註\r\nA1,生日蛋糕\r\n")));
    // The grid keeps what it holds.
    EXPECT_EQ(g.textMatrix(1, 0), QStringLiteral("A\u200B1"));
}
