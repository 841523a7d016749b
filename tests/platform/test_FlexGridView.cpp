/*
 * Drives a shown FlexGridView over a FlexGrid and checks that each side follows the other. The
 * model mirrors the grid's rows below the heading, heading clicks sort, typing searches, list-box
 * clicks toggle marks, and drawing off holds the view until it comes back on. ViewFixture fills a
 * four-row grid and shows a view of it; cellCentre maps a grid row to a click point through the
 * model's modelRow. HiddenColumns checks that no path (item roles, accessibility, clipboard,
 * type-ahead search or editing) gives out a hidden column's text, while the grid still holds it.
 */
#include "platform/FlexGridView.h"
#include "support/AccessibleTexts.h"
#include "support/LayoutCheck.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

struct ViewFixture : ::testing::Test {
    FlexGrid grid;
    std::unique_ptr<FlexGridView> view;

    // The view is made after the grid is filled, and qWait lets it handle its first show before a
    // test clicks or types.
    void SetUp() override
    {
        grid.setName("fgCode");
        grid.setFormatString("代碼|說明");
        for (const char *line : {"30\tcherry", "4\tapple", "200\tbanana", "12\tapricot"})
            grid.addItem(QString::fromUtf8(line));
        view = std::make_unique<FlexGridView>(&grid);
        view->resize(400, 300);
        view->show();
        QTest::qWait(1);
    }

    // Grid rows pass through modelRow because model rows leave out the heading; a click at the
    // centre of the cell's rect lands on that cell.
    QPoint cellCentre(int gridRow, int col)
    {
        const QModelIndex i = view->gridModel()->index(view->gridModel()->modelRow(gridRow), col);
        return view->visualRect(i).center();
    }
};

} // namespace

TEST_F(ViewFixture, ShowsTheHeadingAndTheRows)
{
    EXPECT_EQ(view->objectName(), "fgCode");
    // Four data rows make four model rows; the heading is served as headerData, not as a row.
    EXPECT_EQ(view->model()->rowCount(), 4);
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("說明"));
    // Model row 1 is grid row 2, the second item.
    EXPECT_EQ(view->model()->index(1, 1).data().toString(), "apple");
    // Hiding a grid column hides the view's column with no call on the view.
    grid.setColHidden(0, true);
    EXPECT_TRUE(view->isColumnHidden(0));
    grid.addItem(u"5\tdate");
    EXPECT_EQ(view->model()->rowCount(), 5);
    // One row leaves only the heading, so the model has no rows.
    grid.setRows(1);
    EXPECT_EQ(view->model()->rowCount(), 0);
}

TEST_F(ViewFixture, AHeadingClickSortsAndASecondClickReverses)
{
    grid.setHeaderClickSort(true);
    // A click five pixels into the first column's header section.
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    // Sorted by number ascending: 4, 12, 30, 200.
    EXPECT_EQ(grid.textMatrix(1, 0), "4");
    EXPECT_EQ(grid.textMatrix(4, 0), "200");
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    // A second click on the same column reverses the order.
    EXPECT_EQ(grid.textMatrix(1, 0), "200");
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("代碼"));

    // Without the setting a click sorts nothing.
    grid.setHeaderClickSort(false);
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(grid.textMatrix(1, 0), "200");
}

TEST_F(ViewFixture, TypingMovesToTheFirstRowThatBeginsWithTheTypedText)
{
    grid.setAutoSearch(true);
    // Typed letters match the current column's texts (column 1): ap finds apple at row 2, and apr
    // moves on to apricot at row 4.
    grid.setCurrent(1, 1);
    view->setFocus();
    QTest::keyClicks(view.get(), "ap");
    EXPECT_EQ(grid.row(), 2);
    // The view row is the grid row minus the one heading row.
    EXPECT_EQ(view->currentIndex().row(), 1);
    QTest::keyClicks(view.get(), "r");
    EXPECT_EQ(grid.row(), 4);
    EXPECT_EQ(view->searchText(), "apr");

    // After the pause the typed text is forgotten.
    view->setSearchTimeout(0);
    QTest::qWait(5);
    QTest::keyClicks(view.get(), "b");
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(view->searchText(), "b");
}

TEST_F(ViewFixture, ListBoxClicksToggleTheRowMark)
{
    grid.setSelectionMode(FlexGrid::SelectionListBox);
    QList<QPair<int, int>> clicks;
    // Collects every cellClicked as a grid row and column.
    QObject::connect(view.get(), &FlexGridView::cellClicked, [&](int r, int c) { clicks.append({r, c}); });
    // Clicking grid rows 2 then 3 marks both, and the current row follows the last click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(3, 0));
    EXPECT_EQ(grid.selectedRowList(), (QList<int>{2, 3}));
    EXPECT_EQ(grid.row(), 3);
    // A second click on row 2 takes its mark away.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(2, 0));
    EXPECT_EQ(grid.selectedRowList(), QList<int>{3});
    // All three clicks are reported, in grid rows.
    EXPECT_EQ(clicks.size(), 3);
    EXPECT_EQ(clicks[0], qMakePair(2, 1));
    // A marked row's cells are painted in the grid's selection colour.
    EXPECT_EQ(view->model()->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), grid.backColorSel());
}

TEST_F(ViewFixture, CurrentRowFollowsBothWaysAndTheHeadingClearsIt)
{
    grid.setSelectionMode(FlexGrid::SelectionByRow);
    // Grid row 3 is view row 2.
    grid.setRow(3);
    EXPECT_EQ(view->currentIndex().row(), 2);
    // Setting the view's current cell moves the grid: view row 0 is grid row 1.
    view->setCurrentIndex(view->model()->index(0, 1));
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.col(), 1);
    // Row 0 is the heading; making it current leaves the view with nothing selected.
    grid.setRow(0);
    EXPECT_FALSE(view->selectionModel()->hasSelection());
}

TEST_F(ViewFixture, DrawingOffHoldsTheViewUntilItIsBackOn)
{
    grid.setRedraw(false);
    // Turning drawing off stops the view's updates as well.
    EXPECT_FALSE(view->updatesEnabled());
    for (int i = 0; i < 50; ++i)
        grid.addItem(u"x\ty");
    // Three rows leave two data rows, fewer than the model last reported.
    grid.setRows(3);
    EXPECT_EQ(view->model()->rowCount(), 4); // still what it was told
    EXPECT_FALSE(view->model()->index(3, 0).data().isValid()); // and safe to read
    grid.setRedraw(true);
    EXPECT_TRUE(view->updatesEnabled());
    // Drawing back on brings the view up to the grid's two rows.
    EXPECT_EQ(view->model()->rowCount(), 2);
}

TEST_F(ViewFixture, FoldedOutlineRowsAreHidden)
{
    // Folding node row 1 hides the rows after it in the view (view rows 1 and 3 checked), while
    // the node itself stays visible.
    grid.setIsSubtotal(1, true);
    grid.setIsCollapsed(1, true);
    EXPECT_FALSE(view->isRowHidden(0));
    EXPECT_TRUE(view->isRowHidden(1));
    EXPECT_TRUE(view->isRowHidden(3));
    // Opening every node shows them again.
    grid.outline(-1);
    EXPECT_FALSE(view->isRowHidden(1));
}

TEST(FlexGridViewOwn, AViewWithoutAGridHasItsOwn)
{
    // Built with no grid, the view makes its own, reached through grid().
    FlexGridView v;
    v.grid().setFormatString("a|b|c");
    v.grid().setEditable(true);
    v.grid().addItem(u"1\t2\t3");
    EXPECT_EQ(v.model()->columnCount(), 3);
    EXPECT_TRUE(v.model()->flags(v.model()->index(0, 0)) & Qt::ItemIsEditable);
    // An edit through the model lands in the grid one row down, past the heading.
    v.model()->setData(v.model()->index(0, 2), "z");
    EXPECT_EQ(v.grid().textMatrix(1, 2), "z");
}

TEST_F(ViewFixture, AKeyDownReceiverCanTakeTheKey)
{
    grid.setAutoSearch(true);
    grid.setCurrent(1, 1);
    int enters = 0;
    // The receiver accepts Return and Space; an accepted key is not handled further by the view.
    QObject::connect(view.get(), &FlexGridView::keyDown, [&](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Space) {
            ++enters;
            e->accept();
        }
    });
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(view->searchText(), ""); // the space never reached the search
    // The minimum is in twips; the view's default row height is at least that many pixels.
    grid.setRowHeightMin(400);
    EXPECT_GE(view->verticalHeader()->defaultSectionSize(), int(400 / FlexGrid::twipsPerPixel()));
}

TEST(FlexGridViewOwn, AGridDestroyedBeforeItsViewLeavesAnEmptyView)
{
    // As in a window whose grid member goes before its child widgets.
    auto grid = std::make_unique<FlexGrid>(3, 2, 1);
    // The view holds a grid it does not own.
    FlexGridView v(grid.get());
    v.show();
    // With the grid gone, the view reports no grid and no rows, and later keys and events are
    // handled with no grid to read.
    grid.reset();
    EXPECT_FALSE(v.hasGrid());
    EXPECT_EQ(v.model()->rowCount(), 0);
    QTest::keyClicks(&v, "ab");
    QApplication::processEvents();
}

// A grid without a font of its own is drawn in its view's font, so it measures
// (autoSize, default widths) in that font; a font the program gives it stays.
TEST(FlexGridView, AGridWithoutAFontOfItsOwnMeasuresInTheViewsFont)
{
    QWidget form;
    // The grid has no font of its own, so it takes the form's 16-point font through the view.
    form.setFont(QFont(QStringLiteral("Noto Sans CJK TC"), 16));
    // A null grid makes the view build its own, and the form becomes its parent, whose font it
    // inherits.
    FlexGridView v(nullptr, &form);
    FlexGrid &g = v.grid();
    g.setCols(3);
    g.setRows(3);
    g.setFormatString(QStringLiteral("單價|數量|金額"));
    g.setTextMatrix(1, 0, QStringLiteral("380"));
    g.setTextMatrix(1, 2, QStringLiteral("1,234,567"));
    g.setTextMatrix(2, 1, QStringLiteral("99.5"));
    g.autoSize(0, 2);
    EXPECT_EQ(qvtest::gridFaults(v), QStringList());
    // Raising the form's font to 24 reaches the grid, and autoSize measures again in it.
    form.setFont(QFont(QStringLiteral("Noto Sans CJK TC"), 24));
    g.autoSize(0, 2);
    EXPECT_EQ(g.font().pointSize(), 24);
    EXPECT_EQ(qvtest::gridFaults(v), QStringList());

    const QFont own(QStringLiteral("DejaVu Sans"), 8);
    // Once the grid has its own font, later changes to the form's font leave it as set.
    g.setFont(own);
    form.setFont(QFont(QStringLiteral("Noto Sans CJK TC"), 12));
    EXPECT_EQ(g.font(), own);
}

// --- What a hidden column holds ------------------------------------------------------

namespace {

// A store list: name, address, password and a figure; every address and password
// its own, so a text that holds one can only have come from that cell.
struct HiddenColumns : ::testing::Test {
    FlexGrid grid;
    std::unique_ptr<FlexGridView> view;
    static constexpr int kRows = 4, kCols = 4;

    static QString cellText(int row, int col)
    {
        switch (col) {
        case 0: return QStringLiteral("分店%1號").arg(row);
        case 1: return QStringLiteral("10.7.%1.%2").arg(row).arg(40 + row);
        case 2: return QStringLiteral("Zq%1x%2").arg(row).arg(90 + row);
        default: return QStringLiteral("%1").arg(1000 * row + 7);
        }
    }

    void SetUp() override
    {
        grid.setFormatString("店名|IP|密碼|金額");
        for (int r = 1; r <= kRows; ++r) {
            QStringList line;
            for (int c = 0; c < kCols; ++c)
                line << cellText(r, c);
            // appendRow adds the four texts as one data row.
            grid.appendRow(line);
        }
        view = std::make_unique<FlexGridView>(&grid);
        view->resize(500, 300);
        view->show();
        QTest::qWait(1);
    }

    // Every text a reader of the view can get: the accessibility interface, and
    // each text role of the view's model for every cell.
    QStringList everyReading() const
    {
        // readAccessible's texts come first, then every listed role of every model cell; empty
        // texts are kept, and holding() skips them.
        QStringList out = qvtest::readAccessible(view.get()).texts;
        const QAbstractItemModel *m = view->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole), int(Qt::StatusTipRole),
                                 int(Qt::WhatsThisRole), int(Qt::AccessibleTextRole),
                                 int(Qt::AccessibleDescriptionRole)})
                    out << m->index(r, c).data(role).toString();
        return out;
    }
    // Returns the non-empty texts that contain needle; an empty result means no reader saw it.
    static QStringList holding(const QStringList &texts, const QString &needle)
    {
        QStringList out;
        for (const QString &t : texts)
            if (!t.isEmpty() && t.contains(needle))
                out << t;
        return out;
    }
};

} // namespace

// Each column hidden in turn, under every selection mode: no reader gets a
// hidden cell's text, every shown cell still reads, and the hidden one reads
// again once shown.
TEST_F(HiddenColumns, AHiddenColumnGivesNoReaderItsText)
{
    for (const FlexGrid::SelectionMode mode : {FlexGrid::SelectionFree, FlexGrid::SelectionByRow,
                                               FlexGrid::SelectionByColumn, FlexGrid::SelectionListBox}) {
        // The whole data block is selected under each mode, so the readings also cover the
        // selection's paths.
        grid.setSelectionMode(mode);
        grid.select(1, 0, kRows, kCols - 1);
        for (int hidden = 0; hidden < kCols; ++hidden) {
            SCOPED_TRACE(testing::Message() << "selection mode " << int(mode) << ", column " << hidden << " hidden");
            grid.setColHidden(hidden, true);
            const QStringList read = everyReading();
            // At least the shown cells, four rows of three columns, are offered as accessible
            // cells.
            EXPECT_GE(qvtest::readAccessible(view.get()).cells, kRows * (kCols - 1));
            for (int r = 1; r <= kRows; ++r)
                for (int c = 0; c < kCols; ++c) {
                    if (c == hidden)
                        EXPECT_EQ(holding(read, cellText(r, c)), QStringList()) << "row " << r;
                    else
                        EXPECT_FALSE(holding(read, cellText(r, c)).isEmpty()) << "row " << r << " column " << c;
                }
            // Once shown again, every text of that column reads before the next column is hidden.
            grid.setColHidden(hidden, false);
            const QStringList shown = qvtest::readAccessible(view.get()).texts;
            for (int r = 1; r <= kRows; ++r)
                EXPECT_FALSE(holding(shown, cellText(r, hidden)).isEmpty()) << "row " << r << " shown again";
        }
    }
    // The grid itself keeps every text for the program.
    EXPECT_EQ(grid.textMatrix(2, 2), cellText(2, 2));
}

// The current cell set by the program on a hidden column: copy gives nothing of
// it, typing does not search it (the row would move to the match), and it is
// not edited unseen.
TEST_F(HiddenColumns, AHiddenCurrentCellIsNotCopiedSearchedOrEdited)
{
    // Columns 1 and 2 are hidden, yet the program can still make them current.
    grid.setColHidden(1, true);
    grid.setColHidden(2, true);
    grid.setAutoSearch(true);
    grid.setEditable(true);
    view->setFocus();
    for (int c : {1, 2}) {
        SCOPED_TRACE(c);
        // The program puts the current cell on the hidden column, and the view follows it.
        grid.setCurrent(1, c);
        ASSERT_EQ(view->currentIndex().column(), c);
        // The clipboard is preset, so any text copy writes there replaces it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        for (int r = 1; r <= kRows; ++r)
            EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(cellText(r, c)));

        // The last row's text typed (after a pause, so the search starts afresh):
        // the current row stays where it was.
        view->setSearchTimeout(0);
        QTest::qWait(2);
        const QString typed = cellText(kRows, c);
        QTest::keyClicks(view.get(), typed.left(1));
        // A long timeout keeps the rest of the typed text in the same search.
        view->setSearchTimeout(60000);
        QTest::keyClicks(view.get(), typed.mid(1));
        // The row stays at 1 although row kRows holds exactly the typed text.
        EXPECT_EQ(grid.row(), 1);

        const QModelIndex i = view->currentIndex();
        // The hidden current cell is neither flagged editable nor taken by setData, and its text
        // is unchanged.
        EXPECT_FALSE(view->model()->flags(i) & Qt::ItemIsEditable);
        EXPECT_FALSE(view->model()->setData(i, QStringLiteral("typed"), Qt::EditRole));
        EXPECT_EQ(grid.textMatrix(1, c), cellText(1, c));
    }
    // A shown column still copies.
    grid.setCurrent(2, 0);
    // Column 0 is shown, so copy puts its cell text on the clipboard.
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), cellText(2, 0));
}
