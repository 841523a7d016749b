/*
 * Pins Format, FormatAmt, Val, IsDate and ToDate to exact expected texts through parameterised
 * tables. Each row is a FormatCase, ValCase or DateCase, and every TEST_P body makes the same
 * single comparison, so a new case is one more row in the matching INSTANTIATE_TEST_SUITE_P list.
 * The date tables share kStamp, one fixed moment. The FormatAmt test writes the global amount
 * setting and clears it again before it ends.
 */
#include "core/Formats.h"
#include "core/Globals.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// value is a QVariant so one table can mix int, double, qlonglong, bool, text, dates, times and a
// null variant; an empty expected means the output must be empty.
struct FormatCase {
    QVariant value;
    QString pattern;
    QString expected;
};

// gtest finds this overload by argument-dependent lookup and uses it to name a failing row, for
// example 1234.5 with "#,##0".
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.value.toString().toStdString() << " with \"" << c.pattern.toStdString() << '"';
}

// 13:05:09 is after noon, so "h:mm AM/PM" must give "1:05 PM" while "hh" gives 13; month 5 and day
// 3 have one digit, so "MM/DD" must pad them to 05/03 and "m/d/yyyy" must not.
const QDateTime kStamp(QDate(2024, 5, 3), QTime(13, 5, 9));

} // namespace

class FormatNumbers : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumbers, GivesTheClassicText)
{
    EXPECT_EQ(Format(GetParam().value, GetParam().pattern), GetParam().expected);
}

// Some derived rows: "#,##0," scales by a thousand, so 1234567 becomes 1234.567 and rounds to
// 1,235. In "0;(0)" the second section serves negatives, so -5 prints as (5). 999.995 at two
// decimals carries into a new group, 1,000.00. true reads as -1.
INSTANTIATE_TEST_SUITE_P(Table, FormatNumbers, ::testing::Values(
    FormatCase{1234567, "#,##0", "1,234,567"},
    FormatCase{1234.5, "#,##0", "1,235"},
    FormatCase{-1234.5, "#,##0", "-1,235"},
    FormatCase{0, "#,##0", "0"},
    FormatCase{999, "#,##0", "999"},
    FormatCase{1000, "#,##0", "1,000"},
    FormatCase{1234.567, "#,##0.00", "1,234.57"},
    FormatCase{999.995, "#,##0.00", "1,000.00"},
    FormatCase{-0.005, "#,##0.00", "-0.01"},
    // Half away from zero on the decimal digits, not on the binary value
    FormatCase{2.675, "0.00", "2.68"},
    FormatCase{1.005, "0.00", "1.01"},
    FormatCase{0.5, "0", "1"},
    FormatCase{1.5, "0", "2"},
    FormatCase{2.5, "0", "3"},
    FormatCase{-2.5, "0", "-3"},
    FormatCase{-0.4, "0", "0"},
    FormatCase{3.14159, "0.00", "3.14"},
    FormatCase{0.000001, "0.00", "0.00"},
    FormatCase{5, "00", "05"},
    FormatCase{123, "00", "123"},
    FormatCase{5, "000", "005"},
    FormatCase{7, "0000", "0007"},
    FormatCase{12345, "0000", "12345"},
    FormatCase{42, "000000", "000042"},
    FormatCase{5, "0", "5"},
    FormatCase{113, "00", "113"},
    FormatCase{-12, "00", "-12"},
    FormatCase{5, "##", "5"},
    FormatCase{0, "##", ""},
    FormatCase{5, "0##", "005"},
    FormatCase{1.5, ".00", "1.50"},
    FormatCase{0.5, ".00", ".50"},
    FormatCase{1.2, "0.0#", "1.2"},
    FormatCase{1.25, "0.0#", "1.25"},
    FormatCase{0.5, "0%", "50%"},
    FormatCase{1234567, "#,##0,", "1,235"},
    FormatCase{-5, "0;(0)", "(5)"},
    FormatCase{0, "0;(0);\"zero\"", "zero"},
    FormatCase{5, "\"NT$\"#,##0", "NT$5"},
    FormatCase{5, "#,##0 元", "5 元"},
    FormatCase{QVariant(qlonglong(12345678901234567LL)), "#,##0", "12,345,678,901,234,567"},
    FormatCase{1e20, "#,##0", "100,000,000,000,000,000,000"},
    // Numeric text is a number; other text stays as it is
    FormatCase{"1,234.5", "#,##0", "1,235"},
    FormatCase{" -7 ", "0000", "-0007"},
    FormatCase{"abc", "#,##0", "abc"},
    FormatCase{"", "#,##0", ""},
    FormatCase{QVariant(), "#,##0", ""},
    FormatCase{true, "0", "-1"}));

class FormatDates : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDates, GivesTheClassicText)
{
    EXPECT_EQ(Format(GetParam().value, GetParam().pattern), GetParam().expected);
}

// Pattern letters are read without regard to case, and MM after an hour means minutes: "HH:MM:SS"
// gives 13:05:09 while "YYYY/MM/DD" gives month 05. An eight-digit run such as "20240503" and an
// hour of 25 are read as neither a date nor a time, so the text comes back as it was.
INSTANTIATE_TEST_SUITE_P(Table, FormatDates, ::testing::Values(
    FormatCase{kStamp, "YYYY/MM/DD", "2024/05/03"},
    FormatCase{kStamp, "yyyy/mm/dd", "2024/05/03"},
    FormatCase{kStamp, "YY/MM/DD", "24/05/03"},
    FormatCase{kStamp, "MM/DD", "05/03"},
    FormatCase{kStamp, "MMDD", "0503"},
    FormatCase{kStamp, "YYYYMM", "202405"},
    FormatCase{kStamp, "yymm", "2405"},
    FormatCase{kStamp, "YYYYMMDD", "20240503"},
    FormatCase{kStamp, "hh:mm:ss", "13:05:09"},
    FormatCase{kStamp, "HH:MM:SS", "13:05:09"},
    FormatCase{kStamp, "HH:mm", "13:05"},
    FormatCase{kStamp, "hhmm", "1305"},
    FormatCase{kStamp, "YYYY-MM-DD HH:MM:SS", "2024-05-03 13:05:09"},
    FormatCase{kStamp, "YYYY/MM/DD hh:mm:ss", "2024/05/03 13:05:09"},
    FormatCase{kStamp, "YYYY/MM/DD HH:mm:SS", "2024/05/03 13:05:09"},
    FormatCase{kStamp, "YYMMDD HH:mm", "240503 13:05"},
    FormatCase{kStamp, "MM/DD hh:mm", "05/03 13:05"},
    FormatCase{kStamp, "YYYYMMDD-HHMM", "20240503-1305"},
    FormatCase{kStamp, "YYYY-MM-DD HH:mm", "2024-05-03 13:05"},
    FormatCase{kStamp, "m/d/yyyy", "5/3/2024"},
    FormatCase{kStamp, "h:mm AM/PM", "1:05 PM"},
    FormatCase{kStamp, "q", "2"},
    FormatCase{kStamp, "**記錄時間 - YY/MM/DD, HH:MM:SS ", "**記錄時間 - 24/05/03, 13:05:09 "},
    FormatCase{QDate(2024, 5, 3), "YYYY/MM/DD HH:MM:SS", "2024/05/03 00:00:00"},
    FormatCase{QDate(2008, 12, 1), "MMDD", "1201"},
    // Text that reads as a date is formatted; other text stays as it is
    FormatCase{"2024/5/3", "YYYY/MM/DD", "2024/05/03"},
    FormatCase{"2024-05-03 13:05:09", "hhmm", "1305"},
    FormatCase{"abc", "YYYY/MM/DD", "abc"},
    FormatCase{"20240503", "YYYY/MM/DD", "20240503"},
    // A time of day alone (bill and ticket time marks) formats with a time pattern
    FormatCase{"12:34:56", "hhmm", "1234"},
    FormatCase{"20:55:57", "hh:mm", "20:55"},
    FormatCase{" 9:05 ", "hh:mm:ss", "09:05:00"},
    FormatCase{QTime(7, 8, 9), "HHMM", "0708"},
    FormatCase{"25:00:00", "hhmm", "25:00:00"},
    FormatCase{"12:34:56x", "hhmm", "12:34:56x"},
    FormatCase{QVariant(), "YYYY/MM/DD", ""}));

class FormatTexts : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTexts, GivesTheClassicText)
{
    EXPECT_EQ(Format(GetParam().value, GetParam().pattern), GetParam().expected);
}

// @ fills a right-aligned field: "1,280" is five characters in eight places, so three blanks lead,
// and a longer text is not cut. A leading ! moves the blanks to the right, > raises letters and &
// adds no blanks.
INSTANTIATE_TEST_SUITE_P(Table, FormatTexts, ::testing::Values(
    FormatCase{"1,280", "@@@@@@@@", "   1,280"},
    FormatCase{"-1,280", "@@@@@@@@", "  -1,280"},
    FormatCase{"123456789", "@@@@@@@@", "123456789"},
    FormatCase{1280, "@@@@@@", "  1280"},
    FormatCase{"ab", "!@@@@", "ab  "},
    FormatCase{"ab", "&&&&", "ab"},
    FormatCase{"Ab", ">@@", "AB"},
    FormatCase{"", "@@", "  "}));

// With no pattern, 0.1 + 0.2 must read 0.3 rather than its binary remainder, and 1e20 takes
// exponent form here although "#,##0" writes all of its digits.
TEST(FormatGeneral, AnEmptyPatternGivesTheGeneralText)
{
    EXPECT_EQ(Format(12.5), "12.5");
    EXPECT_EQ(Format(1280), "1280");
    EXPECT_EQ(Format(0.1 + 0.2), "0.3");
    EXPECT_EQ(Format(-3.0), "-3");
    EXPECT_EQ(Format(1e20), "1E+20");
    EXPECT_EQ(Format("abc"), "abc");
    EXPECT_EQ(Format(QDate(2024, 5, 3)), "2024/05/03");
    EXPECT_EQ(Format(kStamp), "2024/05/03 13:05:09");
    EXPECT_EQ(Format(true), "True");
    EXPECT_EQ(Format(QVariant()), "");
}

// With gsAmtFmt empty the amount comes out grouped with no decimals, so 1234567.4 gives 1,234,567;
// the setting is a global, so the clear() keeps later tests on the empty setting.
TEST(FormatAmt, UsesTheAmountSetting)
{
    qvtest::TestFolder dir;
    EXPECT_EQ(FormatAmt(1234567.4), "1,234,567");
    gBase.gsAmtFmt = "#,##0.00";
    EXPECT_EQ(FormatAmt(1234.5), "1,234.50");
    EXPECT_EQ(FormatAmt("abc"), "abc");
    gBase.gsAmtFmt.clear();
    EXPECT_EQ(FormatAmt(-1234), "-1,234");
}

struct ValCase {
    QVariant text;
    double expected;
};

class ValTable : public ::testing::TestWithParam<ValCase> {};

TEST_P(ValTable, ReadsTheLeadingNumber)
{
    EXPECT_DOUBLE_EQ(Val(GetParam().text), GetParam().expected);
}

// Val stops at the first character that cannot continue a number: "1,000" gives 1 because the
// comma ends it, yet blanks are skipped, so "1 000" gives 1000. D works as an exponent like E (2D3
// is 2000), &H and &O read hex and octal, and a doubled sign gives 0.
INSTANTIATE_TEST_SUITE_P(Table, ValTable, ::testing::Values(
    ValCase{"12abc", 12}, ValCase{" 3.5x", 3.5}, ValCase{"", 0}, ValCase{"abc", 0},
    ValCase{"&H1F", 31}, ValCase{"&hff", 255}, ValCase{"&O17", 15}, ValCase{"&H", 0},
    ValCase{"-1.5e2x", -150}, ValCase{"2D3", 2000}, ValCase{"1e", 1}, ValCase{".5", 0.5},
    ValCase{"1 000", 1000}, ValCase{" - 7", -7}, ValCase{"1,000", 1}, ValCase{"12/31", 12},
    ValCase{"99", 99}, ValCase{"+4", 4}, ValCase{"--4", 0},
    ValCase{QVariant(), 0}, ValCase{42, 42}, ValCase{2.5, 2.5}));

struct DateCase {
    QVariant value;
    QDateTime expected; // invalid: not a date
};

class DateTable : public ::testing::TestWithParam<DateCase> {};

// IsDate must be true exactly when ToDate gives a valid moment, and that moment must equal the
// expected one; an invalid QDateTime stands for not a date.
TEST_P(DateTable, ReadsOnlyWhatIsADate)
{
    EXPECT_EQ(IsDate(GetParam().value), GetParam().expected.isValid());
    EXPECT_EQ(ToDate(GetParam().value), GetParam().expected);
}

namespace {
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms));
}
} // namespace

// Accepted: a four-digit year with one separator kind out of /, - and ., an optional time, and the
// T form, whose fraction keeps milliseconds (.123456 becomes 123 ms). Rejected: impossible days
// such as 2023/02/29, mixed separators, two-digit or 0999 years, trailing text, a time alone, a
// plain number and a null date.
INSTANTIATE_TEST_SUITE_P(Table, DateTable, ::testing::Values(
    DateCase{"2024/5/3", at(2024, 5, 3)},
    DateCase{"2024/05/03", at(2024, 5, 3)},
    DateCase{"2024-05-03", at(2024, 5, 3)},
    DateCase{"2024.05.03", at(2024, 5, 3)},
    DateCase{"  2024/05/03  ", at(2024, 5, 3)},
    DateCase{"2024/05/03 13:05", at(2024, 5, 3, 13, 5)},
    DateCase{"2024/5/3 7:05:09", at(2024, 5, 3, 7, 5, 9)},
    DateCase{"2024-05-03T13:05:09.123456", at(2024, 5, 3, 13, 5, 9, 123)},
    DateCase{"2024/02/29", at(2024, 2, 29)},
    DateCase{QDate(2024, 5, 3), at(2024, 5, 3)},
    DateCase{at(2024, 5, 3, 1, 2, 3), at(2024, 5, 3, 1, 2, 3)},
    DateCase{"2024/02/30", QDateTime()},
    DateCase{"2023/02/29", QDateTime()},
    DateCase{"2024/13/01", QDateTime()},
    DateCase{"2024/05-03", QDateTime()},
    DateCase{"2024/05/03 25:00", QDateTime()},
    DateCase{"2024/05/03 12:60", QDateTime()},
    DateCase{"2024/5/3x", QDateTime()},
    DateCase{"24/05/03", QDateTime()},
    DateCase{"0999/05/03", QDateTime()},
    DateCase{"20240503", QDateTime()},
    DateCase{"13:05", QDateTime()},
    DateCase{"", QDateTime()},
    DateCase{"abc", QDateTime()},
    DateCase{QVariant(), QDateTime()},
    DateCase{45000, QDateTime()},
    DateCase{QDate(), QDateTime()}));
