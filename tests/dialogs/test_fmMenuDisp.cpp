// Menu selection on the demo menu: the folded item tree, one item, one type,
// several items with marks and select-all, and the ways of leaving.
#include "core/DbFixture.h"
#include "dialogs/PickListKit.h"
#include "dialogs/fmMenuDisp.h"
#include "core/basADODB.h"
#include "platform/FlexGridView.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::Backend;
using qvtest::DialogDriver;

namespace {

FlexGrid &list(QWidget *d) { return DialogDriver::find<FlexGridView>(d, "fgList")->grid(); }

// Row of the tree holding a type (column 1 = its name) or an item (column 2 = its name).
int rowOf(const FlexGrid &g, const QString &name)
{
    for (int r = 1; r < g.rows(); ++r)
        if (g.textMatrix(r, g.isSubtotal(r) ? 1 : 2) == name)
            return r;
    return -1;
}

// Clicks the row of a name (a step of a script).
std::function<void(QWidget *)> clickRow(const QString &name)
{
    return [name](QWidget *d) {
        auto *view = DialogDriver::find<FlexGridView>(d, "fgList");
        const int r = rowOf(view->grid(), name);
        ASSERT_GT(r, 0) << name.toStdString();
        const QRect rect = view->visualRect(view->model()->index(view->gridModel()->modelRow(r), 0));
        ASSERT_TRUE(rect.isValid() && view->viewport()->rect().contains(rect.center())) << name.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    };
}

class MenuDisp : public qvtest::HQTest {
protected:
    bool withDemo() const override { return true; }
    qvtest::ScriptedPrompt prompts;
};

TEST_P(MenuDisp, TheTreeListsTypesAndItemsInOrderFoldedUnderTheirTypes)
{
    fmMenuDisp w;
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            const FlexGrid &g = list(d);
            EXPECT_EQ(d->windowTitle(), "Menu");
            EXPECT_EQ(g.textMatrix(0, 0), "No");
            EXPECT_EQ(g.textMatrix(0, 1), "Menu類別");
            EXPECT_EQ(g.textMatrix(0, 2), "品項名稱");
            ASSERT_EQ(g.rows(), 1 + 7 + 27);
            QStringList types;
            for (int r = 1; r < g.rows(); ++r) {
                if (g.isSubtotal(r)) {
                    types << g.textMatrix(r, 0) + g.textMatrix(r, 1);
                    EXPECT_EQ(g.rowData(r).toString(), "X");
                    EXPECT_TRUE(g.isCollapsed(r));
                } else {
                    EXPECT_EQ(g.rowData(r).toString(), "I");
                    EXPECT_FALSE(g.rowShown(r)) << r;
                }
            }
            EXPECT_EQ(types, (QStringList{"1熱炒", "2湯品", "3主食", "4飲料", "5甜點", "6套餐", "7季節限定"}));
            // an item row: type, item no, name, kitchen type, remark, code, picture
            const int set = rowOf(g, "雙人套餐");
            EXPECT_EQ(g.rowText(set, u'|'), "6|1|雙人套餐|K|兩菜一湯|601|set2.jpg");
            EXPECT_EQ(g.textMatrix(rowOf(g, "蛋炒飯") - 1, 1), "主食");
            EXPECT_FALSE(DialogDriver::find(d, "cmdAll")->isVisible());
        })
        .click("cmdCancel");
    EXPECT_FALSE(w.SelectOneItem());
}

TEST_P(MenuDisp, OneItemIsPickedByAClickAfterOpeningItsType)
{
    fmMenuDisp w;
    DialogDriver drv;
    drv.next().check(clickRow("主食")).check(clickRow("牛肉麵"));
    EXPECT_TRUE(w.SelectOneItem());
    EXPECT_EQ(w.TypeNo, "3");
    EXPECT_EQ(w.ItemName, "牛肉麵");
    EXPECT_EQ(w.ItemNo, "2");
    EXPECT_EQ(w.ItemCode, "302");
    EXPECT_EQ(w.KPtype, "K");
    EXPECT_EQ(w.tag(), "SelectOneItem");
    // the window stays loaded with its rows
    EXPECT_GT(w.fgList().rows(), 1);
}

TEST_P(MenuDisp, ATypeWithoutItemsOnlyFoldsAndOKOnATypeDoesNothing)
{
    fmMenuDisp w;
    DialogDriver drv;
    drv.next()
        .check(clickRow("季節限定"))
        .check([](QWidget *d) {
            const FlexGrid &g = list(d);
            const int r = rowOf(g, "季節限定");
            EXPECT_EQ(r, g.rows() - 1);
            EXPECT_FALSE(g.isCollapsed(r));
            EXPECT_FALSE(g.isSelected(r));
        })
        .click("cmdOK")
        .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
        .click("cmdCancel");
    EXPECT_FALSE(w.SelectOneItem());
}

TEST_P(MenuDisp, OKOnAnItemRowIsAPickOfThatItem)
{
    fmMenuDisp w;
    DialogDriver drv;
    drv.next()
        .click("cmdOK")   // nothing current: nothing happens
        .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
        .check(clickRow("飲料"))
        .check([](QWidget *d) { list(d).setRow(rowOf(list(d), "珍珠奶茶")); })   // by the keyboard
        .click("cmdOK");
    EXPECT_TRUE(w.SelectOneItem());
    EXPECT_EQ(w.TypeNo, "4");
    EXPECT_EQ(w.ItemName, "珍珠奶茶");
}

TEST_P(MenuDisp, SeveralItemsAreMarkedByClicksAndConfirmedByOK)
{
    fmMenuDisp w;
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) { EXPECT_TRUE(DialogDriver::find(d, "cmdAll")->isVisible()); })
        .check(clickRow("熱炒"))
        .check(clickRow("三杯雞"))
        .check(clickRow("蒼蠅頭"))
        .check(clickRow("麻婆豆腐"))
        .check(clickRow("蒼蠅頭"))   // twice: unmarked again
        .check([](QWidget *d) {
            const FlexGrid &g = list(d);
            const int r = rowOf(g, "三杯雞"), twice = rowOf(g, "蒼蠅頭");
            EXPECT_EQ(g.cellBackColor(r, 0), picklist::markedColor());
            EXPECT_EQ(g.cellBackColor(twice, 0), g.backColor());
            EXPECT_FALSE(g.isSelected(twice));
            EXPECT_TRUE(d->isVisible());
        })
        .click("cmdOK");
    EXPECT_TRUE(w.SelectItem());
    QStringList names;
    for (int r : w.markedRows())
        names << w.fgList().textMatrix(r, 2);
    EXPECT_EQ(names, (QStringList{"三杯雞", "麻婆豆腐"}));
    EXPECT_EQ(w.ItemName, "蒼蠅頭");   // the row last clicked
    EXPECT_FALSE(w.findChild<QWidget *>("cmdAll")->isVisible());
}

TEST_P(MenuDisp, SeveralItemsWithoutAMarkCancelOrTheCloseBoxGiveFalse)
{
    fmMenuDisp w;
    DialogDriver drv;
    drv.next().check(clickRow("湯品")).check(clickRow("酸辣湯")).check(clickRow("酸辣湯")).click("cmdOK");
    EXPECT_FALSE(w.SelectItem());
    drv.next().check(clickRow("湯品")).check(clickRow("酸辣湯")).click("cmdCancel");
    EXPECT_FALSE(w.SelectItem());
    EXPECT_EQ(w.markedRows().size(), 1);   // the marks stay on the rows
    drv.next().check(clickRow("湯品")).check(clickRow("酸辣湯")).closeBox();
    EXPECT_FALSE(w.SelectItem());
}

TEST_P(MenuDisp, SelectAllMarksEveryItemEvenUnderFoldedTypes)
{
    fmMenuDisp w;
    DialogDriver drv;
    drv.next().click("cmdAll");
    EXPECT_TRUE(w.SelectItem());
    const FlexGrid &g = w.fgList();
    EXPECT_EQ(w.markedRows().size(), 27);
    for (int r = 1; r < g.rows(); ++r)
        EXPECT_EQ(g.isSelected(r), !g.isSubtotal(r)) << r;
}

TEST_P(MenuDisp, ATypeIsPickedFromTheTypeListAndTheWindowUnloads)
{
    fmMenuDisp w;
    QString no = "x", name = "y";
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            const FlexGrid &g = list(d);
            EXPECT_EQ(g.rows(), 8);
            EXPECT_EQ(g.cols(), 3);
            EXPECT_EQ(g.rowText(6, u'|'), "6|套餐|含飲料");
            EXPECT_FALSE(g.isSubtotal(1));
        })
        .clickCell("fgList", 5, 0);
    EXPECT_TRUE(w.SelectType(no, name));
    EXPECT_EQ(no, "5");
    EXPECT_EQ(name, "甜點");
    EXPECT_EQ(w.fgList().rows(), 1);
}

TEST_P(MenuDisp, TheTypeListNeedsAChoiceCancelAndTheCloseBoxGiveFalse)
{
    fmMenuDisp w;
    QString no = "x", name = "y";
    DialogDriver drv;
    drv.next()
        .click("cmdOK")
        .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
        .click("cmdCancel");
    EXPECT_FALSE(w.SelectType(no, name));
    drv.next().closeBox();
    EXPECT_FALSE(w.SelectType(no, name));
    EXPECT_EQ(no, "x");
    drv.next().check([](QWidget *d) { list(d).setRow(2); }).click("cmdOK");
    EXPECT_TRUE(w.SelectType(no, name));
    EXPECT_EQ(no, "2");
    EXPECT_EQ(name, "湯品");
}

TEST_P(MenuDisp, AFailingItemStatementIsReportedAndTheTreeSoFarIsShown)
{
    gADO.gcnHQ.execute("DROP TABLE MENUITEM");
    fmMenuDisp w;
    DialogDriver drv;
    drv.next().check([](QWidget *d) { EXPECT_EQ(list(d).rows(), 2); }).click("cmdCancel");
    EXPECT_FALSE(w.SelectOneItem());
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(errText().contains("處理程序: (ItemDisp)"));
}

INSTANTIATE_TEST_SUITE_P(Backends, MenuDisp, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);

} // namespace
