/*
 * Checks how a login-wait text becomes tenths of a second, and how report cells put separators
 * into their full-width forms.
 */
#include "main/LoginWait.h"
#include "preview/ReportCells.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(LoginWait, TheBoxTextGivesTenthsOfASecond)
{
    const struct {
        const char *text;
        int tenths;
    } cases[] = {
        {"7", 70}, {"2.55", 26}, {"2.3", 23}, {"0.3", 3}, {"3秒", 30}, {" 12 ", 120}, {".5", 5},
        {"0", 70}, {"", 70}, {"abc", 70}, {"-2", 70}, {"0.0", 70}, {"0.01", 1},
    };
    // "2.55" rounds to 26; leading digits are read ("3秒" gives 30); a positive value below a tenth
    // still gives 1; zero, negative or unreadable text gives 70.
    for (const auto &c : cases)
        EXPECT_EQ(LoginWaitTenths(QString::fromUtf8(c.text)), c.tenths) << c.text;
}

TEST(ReportCells, SeparatorsInACellPrintInTheirFullWidthForm)
{
    EXPECT_EQ(ReportCell(QStringLiteral("a|b;c#d")), QStringLiteral("a｜b；c＃d"));
    EXPECT_EQ(ReportCell(QStringLiteral("台北")), QStringLiteral("台北"));
    // Cells are joined by "|" after escaping, so an empty last cell leaves a trailing separator.
    EXPECT_EQ(JoinReportCells({QStringLiteral("1"), QStringLiteral("x|y"), QString()}), QStringLiteral("1|x｜y|"));
    EXPECT_EQ(JoinReportCells({QStringLiteral("a"), QStringLiteral("b")}, u'#'), QStringLiteral("a#b"));
}
