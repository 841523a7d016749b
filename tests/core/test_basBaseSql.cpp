/*
 * Checks the helpers in core/basBase.h that turn values into SQL literals and move dates between
 * stored, displayed and typed forms. Each test writes gBase fields (gsDateQuote, gsDateSep,
 * gsCalendar) before calling a helper, so every expected result depends on that global state. Most
 * tests end by asserting that no prompt was raised. Only the ROCDate8 error test expects message
 * boxes, a beep and an entry in QV71SQ.ERR.
 */
#include "core/basBase.h"
#include "platform/Big5.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Fresh settings and a prompt that records every message box.
class SqlText : public ::testing::Test {
protected:
    // Used to pin the clock for ROCDate8() with no argument and to read the error log file.
    qvtest::TestFolder dir;
    // Its asked list and messages() show whether a helper raised a message box.
    qvtest::ScriptedPrompt prompt;
};

// One input and its expected text, shared by the QuotStr, dateAddSep and CWeekDay tables.
struct Case {
    QVariant value;
    QString expected;
};

} // namespace

// The value is trimmed, each inner apostrophe is doubled, and the result is wrapped in single
// quotes. For example, " ' " trims to "'", doubles to "''" and wraps to "''''". Null and empty
// both give "''".
TEST_F(SqlText, QuotStrDoublesApostrophesAndTrimsBlanks)
{
    const Case cases[] = {
        {"O'Neil ", "'O''Neil'"},
        {"", "''"},
        {QVariant(), "''"},
        {"  a b  ", "'a b'"},
        {" ' ", "''''"},
        {"x' OR '1'='1", "'x'' OR ''1''=''1'"},
        {"\ttab", "'\ttab'"},
        {42, "'42'"},
        {12.5, "'12.5'"},
        {QStringLiteral("王 小明"), QStringLiteral("'王 小明'")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QuotStr(c.value), c.expected) << c.value.toString().toStdString();
        const QVariant v = QuotVar(c.value);
        // QuotVar must give the same text as QuotStr, held as a QString variant.
        EXPECT_EQ(v.typeId(), QMetaType::QString);
        EXPECT_EQ(v.toString(), c.expected);
    }
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(SqlText, QuotDateFollowsTheDateQuoteSetting)
{
    struct DateCase {
        QString quote;
        QVariant value;
        QString provider;
        QString expected;
    };
    // Keeps its time of day in the literal, while date-only inputs get 00:00:00.
    const QDateTime stamp(QDate(2024, 5, 3), QTime(13, 5, 9));
    // Provider "MSDAORA" forces the TO_DATE form whatever gsDateQuote holds, but only in that
    // exact case ("msdaora" does not). Any value that is not a valid date gives a bare NULL,
    // including Feb 30 and text with SQL appended.
    const DateCase cases[] = {
        {"'", "2024/5/3", {}, "'2024/05/03 00:00:00'"},
        {"#", "2024/5/3", {}, "#2024/05/03 00:00:00#"},
        {"'", stamp, {}, "'2024/05/03 13:05:09'"},
        {"'", QDate(2024, 5, 3), {}, "'2024/05/03 00:00:00'"},
        {"TO_DATE", "2024/5/3", {}, "TO_DATE('2024/05/03 00:00:00','YYYY/MM/DD HH24:MI:SS')"},
        {"'", "2024/5/3", "MSDAORA", "TO_DATE('2024/05/03 00:00:00','YYYY/MM/DD HH24:MI:SS')"},
        {"#", stamp, "MSDAORA", "TO_DATE('2024/05/03 13:05:09','YYYY/MM/DD HH24:MI:SS')"},
        {"'", "2024/5/3", "msdaora", "'2024/05/03 00:00:00'"},
        {"'", "abc", {}, "NULL"},
        {"'", "2024/02/30", {}, "NULL"},
        {"'", QVariant(), {}, "NULL"},
        {"TO_DATE", QVariant(), {}, "NULL"},
        {"'", "2024/5/3'; DROP TABLE x; --", {}, "NULL"},
    };
    for (const DateCase &c : cases) {
        // The quote style is global, so it is set again for every case.
        gBase.gsDateQuote = c.quote;
        EXPECT_EQ(QuotDate(c.value, c.provider), c.expected) << c.value.toString().toStdString();
    }
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(SqlText, DateAddSepInsertsTheSeparator)
{
    // Six or eight characters are split 2-2-2 or 4-2-2 with gsDateSep, and no digit check is made
    // ("abcdef" passes). Text already holding the separator is returned as is. Other lengths give
    // "".
    const Case slash[] = {
        {"240503", "24/05/03"},
        {"20240503", "2024/05/03"},
        {"2024/05/03", "2024/05/03"},
        {"24/5/3", "24/5/3"},
        {"2405031", ""},
        {"24053", ""},
        {"", ""},
        {QVariant(), ""},
        {"abcdef", "ab/cd/ef"},
    };
    for (const Case &c : slash)
        EXPECT_EQ(dateAddSep(c.value), c.expected) << c.value.toString().toStdString();
    // With "-" as separator, a slash-separated date is no longer recognised and gives "".
    gBase.gsDateSep = "-";
    EXPECT_EQ(dateAddSep("20240503"), "2024-05-03");
    EXPECT_EQ(dateAddSep("2024-05-03"), "2024-05-03");
    EXPECT_EQ(dateAddSep("2024/05/03"), "");
}

TEST_F(SqlText, DBDateDispShowsTheCalendarStyle)
{
    struct DispCase {
        QString calendar;
        QString sep;
        QVariant value;
        QString format;
        QString expected;
    };
    // The ROC year is the Gregorian year minus 1911: 2024 gives 113, and 2010 gives 99 with no
    // padding.
    const QDate may3(2024, 5, 3);
    // An empty format falls back to gsCalendar with gsDateSep in place of its separators. A given
    // format overrides the calendar style.
    const DispCase cases[] = {
        {"CC/MM/DD", "/", QDate(2010, 12, 31), {}, "99/12/31"},
        {"CC/MM/DD", "/", QDate(2011, 1, 1), {}, "100/01/01"},
        {"CC/MM/DD", "/", may3, {}, "113/05/03"},
        {"CC/MM/DD", "/", QDate(1999, 1, 2), {}, "88/01/02"},
        {"CC/MM/DD", "/", "2024/05/03 13:05:09", {}, "113/05/03"},
        {"CC/MM/DD", "-", may3, {}, "113-05-03"},
        {"YYYY/MM/DD", "/", "2024/5/3", {}, "2024/05/03"},
        {"YYYY/MM/DD", ".", may3, {}, "2024.05.03"},
        {"YYYY/MM/DD", "/", may3, "CCMMDD", "1130503"},
        {"YYYY/MM/DD", "/", QDate(2010, 12, 31), "CCMMDD", "991231"},
        {"YYYY/MM/DD", "-", may3, "YYYY/MM", "2024/05"},
        {"YYYY/MM/DD", "-", may3, "YYMMDD", "240503"},
        {"YYYY/MM/DD", "-", may3, "YY/MM/DD", "24-05-03"},
        {"YYYY/MM/DD", "/", may3, "CC/MM/DD", "113/05/03"},
        {"YY/MM/DD", "/", may3, {}, "24/05/03"},
        // Other styles are date patterns; "CC" is the ROC year
        {"YYYY-MM-DD", "/", may3, {}, "2024-05-03"},
        {"CC.MM.DD", "/", may3, {}, "113.05.03"},
        {"YYYY/MM/DD", "/", may3, "MM/DD", "05/03"},
        // No date, no text
        {"CC/MM/DD", "/", "abc", {}, ""},
        {"CC/MM/DD", "/", QVariant(), {}, ""},
        {"CC/MM/DD", "/", "2024/02/30", {}, ""},
    };
    for (const DispCase &c : cases) {
        // Both globals are reset per case, because each case names its own style and separator.
        gBase.gsCalendar = c.calendar;
        gBase.gsDateSep = c.sep;
        EXPECT_EQ(DBDateDisp(c.value, c.format), c.expected)
            << c.calendar.toStdString() << ' ' << c.value.toString().toStdString() << ' ' << c.format.toStdString();
    }
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(SqlText, DBDateSaveReadsTheCalendarStyle)
{
    struct SaveCase {
        QString calendar;
        QString input;
        QString expected;
    };
    // Under CC/MM/DD the year needs two or three digits and the month and day need two each; the
    // year is then shifted by 1911. For example, 112/02/29 is 2023/02/29, not a leap day, so it
    // gives "". Blanks are trimmed and a dash is read as a slash.
    const SaveCase cases[] = {
        {"CC/MM/DD", "99/12/31", "2010/12/31"},
        {"CC/MM/DD", "88/01/02", "1999/01/02"},
        {"CC/MM/DD", "01/01/01", "1912/01/01"},
        // Three-digit ROC years, from 2011 on
        {"CC/MM/DD", "100/01/01", "2011/01/01"},
        {"CC/MM/DD", "113/05/03", "2024/05/03"},
        {"CC/MM/DD", "113/02/29", "2024/02/29"},
        {"CC/MM/DD", "112/02/29", ""},
        {"CC/MM/DD", "99/02/30", ""},
        {"CC/MM/DD", "113/02/30", ""},
        {"CC/MM/DD", " 99/12/31 ", "2010/12/31"},
        {"CC/MM/DD", "99-12-31", "2010/12/31"},
        {"CC/MM/DD", "9/12/31", ""},
        {"CC/MM/DD", "ab/12/31", ""},
        {"CC/MM/DD", "1130/05/03", ""},
        {"CC/MM/DD", "113/5/3", ""},
        {"CC/MM/DD", "", ""},
        {"YYYY/MM/DD", "2024/05/03", "2024/05/03"},
        {"YYYY/MM/DD", "2024/5/3", ""},
        {"YYYY/MM/DD", "2024-05-03", "2024-05-03"},
        {"YYYY/MM/DD", "2024/02/30", ""},
        {"YYYY/MM/DD", " 2024/05/03", "2024/05/03"},
        {"YYYY/MM/DD", "abcdefghij", ""},
        {"YY/MM/DD", "24/05/03", "2024/05/03"},
        {"YY/MM/DD", "24/02/30", ""},
        {"YY/MM/DD", "", ""},
    };
    for (const SaveCase &c : cases) {
        gBase.gsCalendar = c.calendar;
        // Under YYYY/MM/DD a dashed date comes back unchanged, while YY/MM/DD puts 20 in front of
        // the year.
        EXPECT_EQ(DBDateSave(c.input), c.expected) << c.calendar.toStdString() << " '" << c.input.toStdString() << "'";
    }
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(SqlText, ROCDate8GivesTheShortRepublicDate)
{
    EXPECT_EQ(ROCDate8(QDate(1999, 1, 2)), "88/01/02");
    EXPECT_EQ(ROCDate8(QDate(2010, 12, 31)), "99/12/31");
    EXPECT_EQ(ROCDate8(QDate(2024, 5, 3)), "113/05/03");
    EXPECT_EQ(ROCDate8("2024/5/3 13:05"), "113/05/03");
    // Pins "now" so the no-argument form is predictable: 2011 minus 1911 gives 100.
    dir.fixClock(QDateTime(QDate(2011, 2, 3), QTime(23, 59)));
    EXPECT_EQ(ROCDate8(), "100/02/03");
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(SqlText, ROCDate8OfANonDateReportsTheError)
{
    // A non-date gives "" and reports error code 13 with the procedure name, in a message box, a
    // beep and the Big5-encoded log.
    EXPECT_EQ(ROCDate8("abc"), "");
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains("處理程序: (ROCDate8)"));
    EXPECT_TRUE(prompt.messages()[0].text.contains("執行錯誤, 代碼: 13"));
    EXPECT_EQ(prompt.beeps(), 1);
    EXPECT_TRUE(Big5::decode(dir.readBytes("QV71SQ.ERR")).contains("處理程序: (ROCDate8)"));
    // A null value is also reported, raising a second message.
    EXPECT_EQ(ROCDate8(QVariant()), "");
    EXPECT_EQ(prompt.messages().size(), 2);
}

TEST_F(SqlText, CWeekDayGivesTheChineseWeekday)
{
    // 2024-05-05 is a Sunday, so the run covers all seven days from 日 to 六.
    const Case cases[] = {
        {QDate(2024, 5, 5), "日"}, {QDate(2024, 5, 6), "一"}, {QDate(2024, 5, 7), "二"},
        {QDate(2024, 5, 8), "三"}, {QDate(2024, 5, 9), "四"}, {"2024/5/10", "五"},
        {"2024-05-11 10:00", "六"}, {"abc", ""}, {QVariant(), ""}, {"2024/02/30", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CWeekDay(c.value), c.expected) << c.value.toString().toStdString();
    EXPECT_TRUE(prompt.asked.isEmpty());
    // Unlike ROCDate8, an invalid date here leaves the error log empty.
    EXPECT_TRUE(dir.readBytes("QV71SQ.ERR").isEmpty());
}

TEST_F(SqlText, InputDateReadsRocYearsOnlyUnderTheRocCalendar)
{
    struct InCase {
        QString calendar;
        QString input;
        QString expected; // "" for no date
    };
    // ROC years are read only under the CC calendar, yet a full Gregorian date is still accepted
    // there. The YYYY style accepts an unpadded month and day after trimming.
    const InCase cases[] = {
        {"CC/MM/DD", "113/03/01", "2024/03/01"},
        {"CC/MM/DD", "99/12/31", "2010/12/31"},
        {"CC/MM/DD", "2024/03/01", "2024/03/01"}, // a full date still reads
        {"CC/MM/DD", "113/02/30", ""},
        {"YYYY/MM/DD", " 2024/3/5 ", "2024/03/05"},
        {"YYYY/MM/DD", "abc", ""},
    };
    for (const InCase &c : cases) {
        gBase.gsCalendar = c.calendar;
        const QDateTime d = InputDate(c.input);
        EXPECT_EQ(d.isValid() ? d.toString("yyyy/MM/dd") : QString(), c.expected)
            << c.calendar.toStdString() << ' ' << c.input.toStdString();
    }
}
