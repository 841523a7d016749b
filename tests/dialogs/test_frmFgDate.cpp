// The date picker: month layout, picking, month steps and the ways of leaving.
#include "dialogs/frmFgDate.h"
#include "platform/Clock.h"
#include "platform/FlexGridView.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::DialogDriver;

namespace {

// Helpers that reach the calendar grid, one of its cells, and a label's text.
FlexGridView *cal(QWidget *d) { return DialogDriver::find<FlexGridView>(d, "fgCal"); }
QString cell(QWidget *d, int r, int c) { return cal(d)->grid().textMatrix(r, c); }
QString label(QWidget *d, const char *name) { return DialogDriver::find<QLabel>(d, name)->text(); }

class DatePicker : public ::testing::Test {
protected:
    // Every test starts from a fixed clock, whose day is the one shown when no date is passed.
    // TearDown hands Clock::setFixed a null QDateTime.
    void SetUp() override { qvtest::TestFolder::fixClock(QDateTime(QDate(2024, 5, 20), QTime(10, 0))); }
    void TearDown() override { Clock::setFixed(QDateTime()); }

    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompts;
};

// The month under test: its first weekday as a column, its length, and the week rows that share
// the grid's height.
struct MonthCase {
    int year, month;
    int firstCol;   // Sunday 0 ... Saturday 6
    int days;
    int weekRows;   // rows sharing the grid's height
};

// Names a case by year and month only.
void PrintTo(const MonthCase &c, std::ostream *os) { *os << c.year << "/" << c.month; }

class MonthLayout : public DatePicker, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(MonthLayout, DaysStandUnderTheirWeekdays)
{
    const MonthCase c = GetParam();
    const QDate first(c.year, c.month, 1);
    // dayOfWeek gives 7 for Sunday, so % 7 puts Sunday in column 0 and Monday in 1.
    ASSERT_EQ(first.dayOfWeek() % 7, c.firstCol);   // the table itself is right
    ASSERT_EQ(first.daysInMonth(), c.days);
    // Every case has at least 28 days, so the picker always opens on the 15th.
    const QDate shownDay(c.year, c.month, std::min(15, c.days));

    DialogDriver drv;
    drv.next().check([&](QWidget *d) {
        const FlexGrid &g = cal(d)->grid();
        EXPECT_EQ(g.rows(), 7);
        EXPECT_EQ(g.cols(), 7);
        const QStringList heads = {"週日", "週一", "週二", "週三", "週四", "週五", "週六"};
        for (int col = 0; col < 7; ++col)
            EXPECT_EQ(g.textMatrix(0, col), heads[col]);
        // Every cell, day by day, and empty before day 1 and after the last day.
        for (int r = 1; r <= 6; ++r)
            for (int col = 0; col < 7; ++col) {
                // The day shown at row r, column col. With firstCol 3, row 1 column 3 gives 1 and
                // row 2 column 0 gives 5.
                const int n = (r - 1) * 7 + col - c.firstCol + 1;
                const QString expected = n >= 1 && n <= c.days ? QString::number(n) : QString();
                EXPECT_EQ(g.textMatrix(r, col), expected) << "row " << r << " col " << col;
            }
        EXPECT_EQ(label(d, "Label1"), QStringLiteral("%1年%2月").arg(c.year).arg(c.month));
        EXPECT_EQ(label(d, "lblDate"), shownDay.toString("yyyy/MM/dd"));
        // Rows share the height below the heading; a five-row month leaves row 6 below sight.
        FlexGridView *v = cal(d);
        // The grid's height below the heading is shared evenly. For example, a 300-pixel body
        // gives 60 per row in a five-row month and 50 in a six-row month.
        const int body = v->height() - v->horizontalHeader()->height();
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(v->rowHeight(r), body / c.weekRows) << "row " << r + 1;
        // Only a six-row month needs room for all of row 6. Otherwise row 6 gets only what
        // rounding leaves over.
        const int below6 = v->viewport()->height() - v->rowViewportPosition(5);   // room left for row 6
        if (c.weekRows == 6)
            EXPECT_GE(below6, v->rowHeight(5));
        else
            EXPECT_EQ(below6, body % 5);   // no more than the rounding remainder
        // The shown day is the current cell.
        const int n = shownDay.day() + c.firstCol - 1;
        EXPECT_EQ(g.row(), n / 7 + 1);
        EXPECT_EQ(g.col(), n % 7);
    }).click("cmdExit");
    // Leaving through cmdExit picks nothing.
    EXPECT_FALSE(frmFgDate::instance().PickDate(shownDay));
}

// A month needs six rows when firstCol plus its length passes 35, as with 5 + 31 = 36.
INSTANTIATE_TEST_SUITE_P(Months, MonthLayout,
    ::testing::Values(
        MonthCase{2024, 9, 0, 30, 5},    // begins on a Sunday
        MonthCase{2024, 1, 1, 31, 5},    // Monday
        MonthCase{2024, 10, 2, 31, 5},   // Tuesday
        MonthCase{2024, 5, 3, 31, 5},    // Wednesday
        MonthCase{2024, 2, 4, 29, 5},    // Thursday, leap February
        MonthCase{2024, 3, 5, 31, 6},    // Friday, 31 days reach row 6
        MonthCase{2024, 6, 6, 30, 6},    // Saturday
        MonthCase{2026, 8, 6, 31, 6},    // 31 days from a Saturday
        MonthCase{2015, 2, 0, 28, 5},    // four full weeks, drawn with five rows
        MonthCase{2032, 2, 0, 29, 5},    // leap February from a Sunday: the 29th alone in row 5
        MonthCase{2023, 2, 3, 28, 5}),   // February of a common year
    [](const auto &info) { return std::to_string(info.param.year) + "_" + std::to_string(info.param.month); });

TEST_F(DatePicker, ClickingADayPicksIt)
{
    // Clearing DATEPICKED first makes the pick visible.
    frmFgDate::instance().DATEPICKED = QDate();
    DialogDriver drv;
    // May 2024 begins on a Wednesday: the 5th is the Sunday of row 2.
    drv.next().clickCell("fgCal", 2, 0);
    // A click on a day picks it and ends the dialog at once, with true.
    EXPECT_TRUE(frmFgDate::instance().PickDate(QDate(2024, 5, 20)));
    EXPECT_EQ(frmFgDate::instance().DATEPICKED, QDate(2024, 5, 5));
    EXPECT_EQ(frmFgDate::instance().findChild<QLabel *>("lblDate")->text(), "2024/05/05");
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(DatePicker, EmptyCellsAndTheHeadingDoNothing)
{
    // Clicks on empty cells and on the heading neither pick nor close, and DATEPICKED keeps its
    // old value.
    frmFgDate::instance().DATEPICKED = QDate(2020, 1, 1);
    DialogDriver drv;
    drv.next()
        .clickCell("fgCal", 1, 0)   // before May 1st
        .clickCell("fgCal", 5, 6)   // after May 31st
        .check([](QWidget *d) {
            QHeaderView *h = cal(d)->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(h->sectionViewportPosition(3) + 10, h->height() / 2));
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(label(d, "lblDate"), "2024/05/20");
        })
        .click("cmdExit");
    EXPECT_FALSE(frmFgDate::instance().PickDate(QDate(2024, 5, 20)));
    EXPECT_EQ(frmFgDate::instance().DATEPICKED, QDate(2020, 1, 1));
}

TEST_F(DatePicker, LeavingPicksNothing)
{
    frmFgDate::instance().DATEPICKED = QDate(2020, 1, 1);
    DialogDriver drv;
    drv.next().clickCell("fgCal", 2, 0);                        // a pick first
    drv.next().click("cmdExit");
    drv.next().key("fgCal", Qt::Key_Escape);
    drv.next().closeBox();
    // The first call picks the 5th. CmdExit, Esc in the grid and the close box then each give
    // false and leave that pick in DATEPICKED.
    EXPECT_TRUE(frmFgDate::instance().PickDate("2024/05/01"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(frmFgDate::instance().PickDate("2024/05/01")) << i;
    EXPECT_EQ(frmFgDate::instance().DATEPICKED, QDate(2024, 5, 5));
}

TEST_F(DatePicker, StepsKeepTheDayOrTakeTheMonthsLast)
{
    // Each click keeps the day if the new month has it, otherwise it takes the month's last day. A
    // 31st stepped into a leap February becomes the 29th and stays the 29th when stepped back.
    struct Case {
        QDate from;
        const char *clicks;   // "n" next, "p" previous
        QDate to;
    } cases[] = {
        {QDate(2024, 1, 31), "n", QDate(2024, 2, 29)},
        {QDate(2024, 1, 31), "np", QDate(2024, 1, 29)},
        {QDate(2023, 1, 31), "np", QDate(2023, 1, 28)},
        {QDate(2024, 3, 31), "p", QDate(2024, 2, 29)},
        {QDate(2024, 12, 15), "n", QDate(2025, 1, 15)},
        {QDate(2024, 1, 15), "p", QDate(2023, 12, 15)},
    };
    for (const Case &c : cases) {
        DialogDriver drv;
        qvtest::DialogScript &s = drv.next();
        // Builds the chain of month clicks one letter at a time.
        for (const char *k = c.clicks; *k; ++k)
            s.click(*k == 'n' ? "imgNext" : "imgPrev");
        s.check([&](QWidget *d) {
            EXPECT_EQ(label(d, "lblDate"), c.to.toString("yyyy/MM/dd")) << c.clicks;
            EXPECT_EQ(label(d, "Label1"), QStringLiteral("%1年%2月").arg(c.to.year()).arg(c.to.month()));
            const FlexGrid &g = cal(d)->grid();
            // The grid's current cell is the day shown in lblDate.
            EXPECT_EQ(g.text(), QString::number(c.to.day()));   // highlighted
        }).click("cmdExit");
        EXPECT_FALSE(frmFgDate::instance().PickDate(c.from));
    }
}

TEST_F(DatePicker, WithoutADateItOpensOnTheMonthLastShown)
{
    DialogDriver drv;
    // The first call steps two months ahead and leaves. The second, given no date, reopens on that
    // later month and picks its first day. The third, given text that is no date, opens on today's
    // month.
    drv.next().click("imgNext").click("imgNext").click("cmdExit");
    drv.next().check([](QWidget *d) { EXPECT_EQ(label(d, "Label1"), "2024年7月"); })
        .clickCell("fgCal", 1, 1);   // July 2024 begins on a Monday
    drv.next().check([](QWidget *d) { EXPECT_EQ(label(d, "Label1"), "2024年5月"); }).click("cmdExit");
    EXPECT_FALSE(frmFgDate::instance().PickDate(QDate(2024, 5, 10)));
    EXPECT_TRUE(frmFgDate::instance().PickDate());
    EXPECT_EQ(frmFgDate::instance().DATEPICKED, QDate(2024, 7, 1));
    // A value that is no date opens on today's month.
    EXPECT_FALSE(frmFgDate::instance().PickDate("next week"));
}

TEST_F(DatePicker, AfterTheCloseBoxTheNextUseStartsFromToday)
{
    DialogDriver drv;
    // The first call steps ahead three months and closes through the frame. The call without a
    // date then opens on today's month and day, not on the last month shown.
    drv.next().click("imgNext").click("imgNext").click("imgNext").closeBox();
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(label(d, "Label1"), "2024年5月");
        EXPECT_EQ(label(d, "lblDate"), "2024/05/20");
    }).click("cmdExit");
    EXPECT_FALSE(frmFgDate::instance().PickDate(QDate(2024, 1, 10)));
    EXPECT_FALSE(frmFgDate::instance().PickDate());
}

TEST_F(DatePicker, StartingValuesThatReadAsDates)
{
    // Each starting value and the month the calendar opens on. Values that are no real day, empty,
    // or a bare number fall back to today's month.
    struct Case {
        QVariant value;
        const char *month;   // the month the calendar opens on
    } cases[] = {
        {QDateTime(QDate(2023, 11, 5), QTime(23, 59)), "2023年11月"},
        {"2023/12/05", "2023年12月"},
        {"2022-3-5 13:45:00", "2022年3月"},
        {" 2024/02/29 ", "2024年2月"},
        {"2023/02/29", "2024年5月"},   // no such day: today's month
        {"", "2024年5月"},
        {45000, "2024年5月"},
    };
    for (const Case &c : cases) {
        DialogDriver drv;
        drv.next().check([&](QWidget *d) { EXPECT_EQ(label(d, "Label1"), QString::fromUtf8(c.month)) << c.month; })
            .click("cmdExit");
        EXPECT_FALSE(frmFgDate::instance().PickDate(c.value));
    }
}

} // namespace
