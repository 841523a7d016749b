// The order-items window: header, amount sum and line count, set marking,
// labels for orders and bills, and leaving by the buttons or the close box.
#include "core/DbFixture.h"
#include "dialogs/fmOrderI.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "platform/FlexGridView.h"
#include "platform/StatusPanel.h"
#include "support/DialogDriver.h"
#include "support/LayoutCheck.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"

#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::Backend;
using qvtest::DialogDriver;

namespace {

const char *kOrderFields = "SELECT  OrderTime, ListNo, ItemName, PriceCap, Price , Qty, Amt, KPort, Remark, KPMark "
                           " , KSMark, ItemType, TypeNo, OrderUserID, POSID , RNo, ServType, DelMark, FileDate, UpdDate ";

QString label(QWidget *d, const char *name) { return DialogDriver::find<QLabel>(d, name)->text(); }
bool shown(QWidget *d, const char *name) { return DialogDriver::find(d, name)->isVisible(); }

// One line of the grid: time, no, name, ..., amount in column 6, type in column 11.
QString line(int no, const QString &name, const QString &amt, const QString &type)
{
    QStringList cells(20);
    cells[0] = "12:00";
    cells[1] = QString::number(no);
    cells[2] = name;
    cells[6] = amt;
    cells[11] = type;
    return cells.join('\t');
}

class OrderItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        gBase.gsToday = "2026/11/30";
        gBase.gsUserID = "A001";
        FlexGrid &g = fmOrderI::instance().fgOrder();
        g.setRows(1);
        for (int r = 0; r < g.rows(); ++r)
            g.setIsSelected(r, false);
    }
    void fill(const QList<QStringList> &lines)
    {
        FlexGrid &g = fmOrderI::instance().fgOrder();
        g.setRows(1);
        for (const QStringList &l : lines)
            g.addItem(line(l[0].toInt(), l[1], l[2], l[3]));
    }
    QList<int> marked() const
    {
        QList<int> out;
        const FlexGrid &g = fmOrderI::instance().fgOrder();
        for (int r = 1; r < g.rows(); ++r)
            if (g.isSelected(r))
                out << r;
        return out;
    }
    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompts;
};

TEST_F(OrderItems, TheGridHasItsTwentyHeadsOnceLoaded)
{
    const FlexGrid &g = fmOrderI::instance().fgOrder();
    EXPECT_EQ(g.cols(), 20);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.textMatrix(0, 1), "項");
    EXPECT_EQ(g.textMatrix(0, 6), "金額");
    EXPECT_EQ(g.textMatrix(0, 11), "");
    EXPECT_EQ(g.textMatrix(0, 19), "出菜時間");
    EXPECT_EQ(g.fixedAlignment(1), FlexGrid::AlignCenter);
    EXPECT_FALSE(g.colHidden(15));
}

TEST_F(OrderItems, ASetsMainItemIsMarkedWithTheLinesThatFollowIt)
{
    fill({{"1", "雙人套餐", "880", "S1"}, {"2", "酸辣湯", "0", "A1"}, {"3", "紅茶", "0", "T1"},
          {"4", "白飯", "15", "NT"}, {"5", "加蛋", "10", "A1"}});
    fmOrderI &w = fmOrderI::instance();
    w.fgOrder_Click(1);
    EXPECT_EQ(marked(), (QList<int>{1, 2, 3}));
    w.fgOrder_Click(1);
    EXPECT_EQ(marked(), QList<int>{});
    // a following line toggles alone, even under a marked main item
    w.fgOrder_Click(1);
    w.fgOrder_Click(2);
    EXPECT_EQ(marked(), (QList<int>{1, 3}));
    w.fgOrder_Click(5);
    EXPECT_EQ(marked(), (QList<int>{1, 3, 5}));
}

TEST_F(OrderItems, AMainItemOnTheLastLineIsMarkedAlone)
{
    fill({{"1", "白飯", "15", "NT"}, {"2", "四人套餐", "1680", "S1"}});
    fmOrderI::instance().fgOrder_Click(2);
    EXPECT_EQ(marked(), QList<int>{2});
}

TEST_F(OrderItems, ShowFormSumsTheAmountsCountsTheLinesAndMarksByClick)
{
    fill({{"1", "宮保雞丁", "120", "S1"}, {"2", "加辣", "80.5", "A1"}, {"3", "招待", "", "NT"}});
    fmOrderI &w = fmOrderI::instance();
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(DialogDriver::find<QLineEdit>(d, "txtOrderAmt")->text(), "200.5");
            EXPECT_EQ(fmOrderI::instance().elaMsg()->caption(), "點單總項次數: 3");
            EXPECT_EQ(label(d, "lblHead_2"), "營業日期:2026/11/29");
            EXPECT_EQ(label(d, "Label2"), "桌次:");
            EXPECT_TRUE(shown(d, "Label3"));
            EXPECT_TRUE(shown(d, "cmdCancel"));
            EXPECT_FALSE(shown(d, "cmdExit"));
            EXPECT_EQ(label(d, "lblStatus"), "A001");
            EXPECT_EQ(d->windowTitle(), "");
        })
        .clickCell("fgOrder", 1, 2)
        .check([this](QWidget *) { EXPECT_EQ(marked(), (QList<int>{1, 2})); })
        .click("cmdCancel");
    EXPECT_TRUE(w.ShowForm("T0001", "2026/11/29").toBool());
    EXPECT_EQ(gADO.gvMsg, "點單總項次數: 3");
    EXPECT_FALSE(w.isVisible());
}

TEST_F(OrderItems, ABillHidesTheSeatingLabelAndAnOrderShowsItAgain)
{
    fill({});
    fmOrderI &w = fmOrderI::instance();
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(label(d, "Label2"), "帳單號:");
            EXPECT_FALSE(shown(d, "Label3"));
            EXPECT_EQ(DialogDriver::find<QLineEdit>(d, "txtOrderAmt")->text(), "0");
            EXPECT_EQ(fmOrderI::instance().elaMsg()->caption(), "點單總項次數: 0");
        })
        .click("cmdCancel");
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(label(d, "Label2"), "桌次:");
            EXPECT_TRUE(shown(d, "Label3"));
        })
        .click("cmdCancel");
    EXPECT_TRUE(w.ShowForm("C001", "2026/11/30", true).toBool());
    EXPECT_TRUE(w.ShowForm("O001", "2026/11/30", false).toBool());
}

TEST_F(OrderItems, TheCloseBoxOnlyHidesTheWindowWithItsLinesAndMarks)
{
    fill({{"1", "白飯", "15", "NT"}, {"2", "蛋炒飯", "100", "NT"}});
    fmOrderI &w = fmOrderI::instance();
    w.fgOrder_Click(2);
    DialogDriver drv;
    drv.next().closeBox();
    drv.next()
        .check([this](QWidget *d) {
            EXPECT_EQ(DialogDriver::find<FlexGridView>(d, "fgOrder")->grid().rows(), 3);
            EXPECT_EQ(marked(), QList<int>{2});
        })
        .check([](QWidget *d) {
            // a click on the status panel clears it
            QWidget *ela = DialogDriver::find(d, "elaMsg");
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), ela->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(ela, &press);
            EXPECT_EQ(fmOrderI::instance().elaMsg()->caption(), "");
        })
        .click("cmdCancel");
    EXPECT_TRUE(w.ShowForm("", "2026/11/30").toBool());
    EXPECT_EQ(w.elaMsg()->caption(), "");
    EXPECT_TRUE(w.ShowForm("", "2026/11/30").toBool());
}

// Every figure of a line shows whole at the grid's font, the longest ones too.
TEST_F(OrderItems, EveryFigureOfTheLinesShowsWhole)
{
    FlexGrid &g = fmOrderI::instance().fgOrder();
    g.setRows(1);
    g.addItem(QStringList{"2026/11/30 12:00:00", "1", "宮保雞丁", "大", "380", "2", "760", "K1", "", "Y", "Y", "I", "1", "A001",
                          "01", "12", "", "", "2026/11/30 12:00:01", "2026/11/30 12:10:00"}
                  .join('\t'));
    g.addItem(QStringList{"2026/11/30 12:05:00", "99", "四人套餐", "例", "1234567", "99.5", "1234567.5", "K2", "不辣", "Y", "Y",
                          "S1", "12", "A001", "01", "1234567", "", "", "2026/11/30 12:05:01", "2026/11/30 12:15:00"}
                  .join('\t'));
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(qvtest::gridFaults(*DialogDriver::find<FlexGridView>(d, "fgOrder")), QStringList());
        })
        .click("cmdCancel");
    EXPECT_TRUE(fmOrderI::instance().ShowForm("T0001", "2026/11/30").toBool());
}

// An open order of the demo month, loaded as the seat map loads it.
class OrderItemsDemo : public qvtest::HQTest {
protected:
    bool withDemo() const override { return true; }
    qvtest::ScriptedPrompt prompts;
};

TEST_P(OrderItemsDemo, AnOpenOrderOfTheDemoMonthShowsItsLinesAndTotal)
{
    const QString order = scalar("SELECT min(OrderPID) FROM ORDERI WHERE OPDate IS NULL");
    ASSERT_NE(order, "<none>");
    FlexGrid &g = fmOrderI::instance().fgOrder();
    g.setRows(1);
    Recordset rs = gADO.gcnHQ.query(QString(kOrderFields) + " FROM ORDERI WHERE OPDate is NULL AND OrderPID = "
                                    + QuotStr(order) + " ORDER BY OrderTime , ListNo");
    while (!rs.eof()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cells << rs.text(i);
        g.addItem(cells.join('\t'));
        rs.moveNext();
    }
    const int lines = g.rows() - 1;
    ASSERT_GT(lines, 0);
    const double total = scalar("SELECT sum(Amt) FROM ORDERI WHERE OPDate IS NULL AND OrderPID = " + QuotStr(order)).toDouble();
    fmOrderI::instance().txtOrderPID()->setText(order);
    DialogDriver drv;
    drv.next()
        .check([&](QWidget *d) {
            EXPECT_EQ(DialogDriver::find<QLineEdit>(d, "txtOrderAmt")->text(), QString::number(total, 'g', 15));
            EXPECT_EQ(fmOrderI::instance().elaMsg()->caption(), "點單總項次數: " + QString::number(lines));
            EXPECT_EQ(DialogDriver::find<QLineEdit>(d, "txtOrderPID")->text(), order);
            EXPECT_EQ(qvtest::gridFaults(*DialogDriver::find<FlexGridView>(d, "fgOrder")), QStringList());
        })
        .click("cmdCancel");
    EXPECT_TRUE(fmOrderI::instance().ShowForm(order, "2026/11/30").toBool());
}

INSTANTIATE_TEST_SUITE_P(Backends, OrderItemsDemo, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);

} // namespace
