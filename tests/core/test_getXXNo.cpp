// Document numbers: the three mechanisms, their text forms, failures, and two
// callers drawing from one series at the same time.
#include "DbFixture.h"

#include "core/basADODB.h"
#include "support/ScriptedPrompt.h"

#include <QSet>
#include <QThread>

#include <atomic>

using namespace qv;
using qvtest::Backend;
using qvtest::HQTest;

// noText writes the key, a dash and three zero-padded digits while the number is below 1000, and
// from 1000 on writes the key and the whole number with no dash: 7 gives "A-007", 999 "A-999",
// 1000 "A1000", 10000 "A10000".
TEST(NoText, KeyDashThreeDigitsUpTo999ThenFourOrMoreDigits)
{
    const struct { qint64 no; const char *text; } cases[] = {
        {1, "A-001"}, {7, "A-007"}, {999, "A-999"}, {1000, "A1000"}, {9999, "A9999"}, {10000, "A10000"}, {123456, "A123456"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(noText("A", c.no), QString::fromLatin1(c.text)) << c.no;
}

// Only the kind of the shared database picks the mechanism: SQL Server uses the stored procedure,
// PostgreSQL the function, SQLite the xxNO table.
TEST(NoMechanism, FollowsTheKindOfTheSharedDatabase)
{
    EXPECT_EQ(noMechanismFor(DbKind::SqlServer), NoMechanism::Procedure);
    EXPECT_EQ(noMechanismFor(DbKind::PostgreSQL), NoMechanism::Function);
    EXPECT_EQ(noMechanismFor(DbKind::SQLite), NoMechanism::Table);
}

class Numbering : public HQTest {};

// A series with no xxNO row is created on its first draw: it hands out 1 and stores NoNext 2, and
// both stamps of the new row hold the same moment.
TEST_P(Numbering, TheTableFormStartsASeriesAtOneAndAdvancesIt)
{
    qint64 no = -1;
    QString text = "<t>";
    ASSERT_TRUE(getNoMDB("O", "A", no, &text));
    EXPECT_EQ(no, 1);
    EXPECT_EQ(text, "A-001");
    Recordset rs = gADO.gcnHQ.query("SELECT * FROM xxNO WHERE NoCode = 'O' AND NoBy = 'A'");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text("NoNext"), "2");
    EXPECT_EQ(rs.text("FileDate"), "2026/11/30 12:34:56");
    EXPECT_EQ(rs.text("UpdDate"), "2026/11/30 12:34:56");
    rs.close();
    ASSERT_TRUE(getNoMDB("O", "A", no, &text));
    EXPECT_EQ(no, 2);
    // another key is another series
    ASSERT_TRUE(getNoMDB("O", "B", no));
    EXPECT_EQ(no, 1);
}

TEST_P(Numbering, TheTableFormCrossesFromThreeToFourDigits)
{
    // Seeding NoNext at 999 makes the next two draws cross the width rule: 999 is "K-999" and 1000
    // is "K1000".
    gADO.gcnHQ.execute("INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('O', 'K', 999)");
    const struct { qint64 no; const char *text; } steps[] = {{999, "K-999"}, {1000, "K1000"}};
    for (const auto &s : steps) {
        qint64 no = 0;
        QString text;
        ASSERT_TRUE(getNoMDB("O", "K", no, &text));
        EXPECT_EQ(no, s.no);
        EXPECT_EQ(text, QString::fromLatin1(s.text));
    }
    // Jumping the stored counter to 10000 shows five digits also go without a dash.
    gADO.gcnHQ.execute("UPDATE xxNO SET NoNext = 10000 WHERE NoBy = 'K'");
    qint64 no = 0;
    QString text;
    ASSERT_TRUE(getNoMDB("O", "K", no, &text));
    EXPECT_EQ(text, "K10000");
}

TEST_P(Numbering, AKeyWithBlanksIsOneSeries)
{
    qint64 a = 0, b = 0;
    QString text;
    // The series lookup ignores the blanks, so " A " and "A" share one row and draw 1 then 2,
    // while the text keeps the key exactly as passed.
    ASSERT_TRUE(getNoMDB("O", " A ", a, &text));
    EXPECT_EQ(text, " A -001"); // the text keeps the key as passed
    ASSERT_TRUE(getNoMDB("O", "A", b, &text));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(text, "A-002");
    EXPECT_EQ(scalar("SELECT count(*) FROM xxNO WHERE NoBy = 'A'"), "1");
}

TEST_P(Numbering, GetXXNoUsesTheMechanismOfTheSharedDatabase)
{
    // A Jet store's dialect must not steer numbering on the shared database.
    gBase.gsDBNow = "now()";
    gBase.gsDateQuote = "#";
    qint64 no = 0;
    QString text;
    ASSERT_TRUE(getXXNo("O", "P1", no, text));
    EXPECT_EQ(no, 1);
    EXPECT_EQ(text, "P1-001");
    ASSERT_TRUE(getXXNo("O", "P1", no, text));
    EXPECT_EQ(no, 2);
    EXPECT_EQ(text, "P1-002");
    EXPECT_EQ(scalar("SELECT NoNext FROM xxNO WHERE NoBy = 'P1'"), "3");
}

TEST_P(Numbering, AFailureLeavesTheResultsAloneAndWritesAnAuditRow)
{
    qvtest::ScriptedPrompt prompt;
    // Each backend loses the piece its own mechanism needs: the function on PostgreSQL, the table
    // on SQLite.
    gADO.gcnHQ.execute(isPg() ? "DROP FUNCTION getnonext(text, text)" : "DROP TABLE xxNO");
    gADO.gvMsg = "<before>";
    // These marker values show that a failed draw writes nothing into the caller's outputs.
    qint64 no = 77;
    QString text = "<t>";
    EXPECT_FALSE(getXXNo("O", "A", no, text));
    EXPECT_EQ(no, 77);
    EXPECT_EQ(text, "<t>");
    // The error text names the routine that failed, which differs by mechanism.
    EXPECT_TRUE(errText().contains(isPg() ? "處理程序: (basADODB_getXXNo)" : "處理程序: (getNoMDB)"));
    // A table of the program's that is gone is said once for the action;
    // a missing function is the statement's own failure, logged only.
    ASSERT_EQ(prompt.messages().size(), isPg() ? 0 : 1);
    if (!isPg())
        EXPECT_TRUE(prompt.messages().last().text.contains(QStringLiteral("缺少本程式的資料表: xxNO")))
            << prompt.messages().last().text.toStdString();
    // On PostgreSQL the failure is logged only: gvMsg keeps its earlier value and no audit row is
    // written.
    if (isPg()) {
        // The function form's database error goes to the error log only.
        EXPECT_EQ(gADO.gvMsg, "<before>");
        EXPECT_EQ(scalar("SELECT count(*) FROM xxAPLOG"), "0");
        return;
    }
    // On SQLite the failure sets gvMsg to a message carrying NoCode and NoBy and writes the same
    // message to xxAPLOG under program QV71SQ and action getNoMDB.
    EXPECT_EQ(gADO.gvMsg, QStringLiteral("編號程序錯誤-NoCode:O/NoBy:A"));
    Recordset rs = gADO.gcnHQ.query("SELECT * FROM xxAPLOG");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text("ProgID"), "QV71SQ");
    EXPECT_EQ(rs.text("ActionID"), "getNoMDB");
    EXPECT_EQ(rs.text("LogMsg"), QStringLiteral("編號程序錯誤-NoCode:O/NoBy:A"));
}

TEST_P(Numbering, TheProcedureFormNeedsAServerThatHasOne)
{
    QString text = "<t>";
    qint64 no = 5;
    // SQLite has no stored procedure, so getNoNext fails, leaves text and number as they were, and
    // names itself in the error text.
    if (!isPg()) {
        EXPECT_FALSE(getNoNext("O", "A", text, &no));
        EXPECT_EQ(text, "<t>");
        EXPECT_EQ(no, 5);
        EXPECT_TRUE(errText().contains("處理程序: (getNoNext)"));
        return;
    }
    ASSERT_TRUE(getNoNext("O", "A", text, &no));
    EXPECT_EQ(no, 1);
    EXPECT_EQ(text, "A-001");
    // The number pointer is optional, and the text alone still advances the series to "A-002".
    ASSERT_TRUE(getNoNext("O", "A", text));
    EXPECT_EQ(text, "A-002");
}

INSTANTIATE_TEST_SUITE_P(Backends, Numbering, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);

class PgNumbering : public HQTest {};

TEST_P(PgNumbering, TheFunctionFormHandsOutNumbersAndItsText)
{
    qint64 no = 0;
    QString text;
    ASSERT_TRUE(getXXNo("O", "A", no, text));
    EXPECT_EQ(no, 1);
    EXPECT_EQ(text, "A-001");
    // Setting NoNext in xxNO steers the function's next answer, so the function keeps its counter
    // in the same table as the table form.
    gADO.gcnHQ.execute("UPDATE xxNO SET NoNext = 1000 WHERE NoBy = 'A'");
    ASSERT_TRUE(getXXNo("O", "A", no, text));
    EXPECT_EQ(no, 1000);
    EXPECT_EQ(text, "A1000");
}

TEST_P(PgNumbering, AFunctionRowWithoutANumberGivesZero)
{
    // A function row whose columns are NULL still counts as success and reads as 0 and empty text.
    gADO.gcnHQ.execute("CREATE OR REPLACE FUNCTION getnonext(pnocode text, pnoby text) "
                       "RETURNS TABLE(pnonext integer, pnonextstr varchar) LANGUAGE sql AS $$ SELECT NULL::integer, NULL::varchar $$");
    qint64 no = 9;
    QString text = "<t>";
    ASSERT_TRUE(getXXNo("O", "A", no, text));
    EXPECT_EQ(no, 0);
    EXPECT_EQ(text, "");
}

TEST_P(PgNumbering, AFunctionWithoutARowIsAFailure)
{
    // A function that returns no row is a failure: outputs stay put and an audit row records
    // getNo_PGSQL, yet errText stays empty because the database raised no error.
    gADO.gcnHQ.execute("CREATE OR REPLACE FUNCTION getnonext(pnocode text, pnoby text) "
                       "RETURNS TABLE(pnonext integer, pnonextstr varchar) LANGUAGE sql AS $$ SELECT 1, 'x' WHERE false $$");
    qint64 no = 9;
    QString text = "<t>";
    EXPECT_FALSE(getXXNo("O", "A", no, text));
    EXPECT_EQ(no, 9);
    EXPECT_EQ(scalar("SELECT ActionID FROM xxAPLOG"), "getNo_PGSQL");
    EXPECT_EQ(errText(), ""); // no row is not an error of the database
}

INSTANTIATE_TEST_SUITE_P(Backends, PgNumbering, ::testing::Values(Backend::PG), qvtest::backendParamName);

// --- Two callers at once ---------------------------------------------------------

namespace {

// Each thread opens its own connection and draws `count` numbers.
class Drawer : public QThread {
public:
    // The parameters are copied so that run opens a connection of its own inside the thread, and
    // numbers and errors are read by the test only after wait returns.
    Drawer(const DbParams &p, NoMechanism how, int count) : m_params(p), m_how(how), m_count(count) {}
    QList<qint64> numbers;
    QStringList errors;

protected:
    void run() override
    {
        Database cn;
        if (!cn.open(m_params)) {
            errors << cn.lastError();
            return;
        }
        for (int i = 0; i < m_count; ++i) {
            qint64 no = 0;
            QString text;
            // Each draw catches its own DbError, so one failure is recorded and the remaining
            // draws still run.
            try {
                if (drawNumber(cn, m_how, QStringLiteral("O"), QStringLiteral("RACE"), no, text))
                    numbers << no;
                else
                    errors << QStringLiteral("no number");
            } catch (const DbError &e) {
                errors << e.message();
            }
        }
    }

private:
    DbParams m_params;
    NoMechanism m_how;
    int m_count;
};

} // namespace

class ConcurrentNumbering : public HQTest {
protected:
    // Both threads are started before either is waited on, so their draws overlap on the one
    // series O/RACE.
    void drawTogether(NoMechanism how, int each)
    {
        Drawer a(db->params(), how, each), b(db->params(), how, each);
        a.start();
        b.start();
        ASSERT_TRUE(a.wait());
        ASSERT_TRUE(b.wait());
        EXPECT_TRUE(a.errors.isEmpty()) << a.errors.value(0).toStdString();
        EXPECT_TRUE(b.errors.isEmpty()) << b.errors.value(0).toStdString();
        ASSERT_EQ(a.numbers.size(), each);
        ASSERT_EQ(b.numbers.size(), each);
        QSet<qint64> all;
        for (qint64 n : a.numbers + b.numbers)
            all.insert(n);
        // Any number handed out twice makes the set smaller than 2 * each.
        EXPECT_EQ(all.size(), 2 * each) << "a number was handed out twice";
        // With each at 1000 the two lists must cover exactly 1 to 2000 with no gap, and xxNO must
        // be left holding NoNext 2001.
        for (qint64 n = 1; n <= 2 * each; ++n)
            ASSERT_TRUE(all.contains(n)) << "gap at " << n;
        // each caller sees its own numbers rising
        for (const QList<qint64> *l : {&a.numbers, &b.numbers})
            for (int i = 1; i < l->size(); ++i)
                ASSERT_LT(l->at(i - 1), l->at(i));
        EXPECT_EQ(scalar("SELECT NoNext FROM xxNO WHERE NoBy = 'RACE'"), QString::number(2 * each + 1));
    }
};

TEST_P(ConcurrentNumbering, TwoConnectionsDrawingAThousandEachNeverShareANumber)
{
    if (isPg()) {
        drawTogether(NoMechanism::Function, 1000);
    } else {
        // WAL journaling lets one SQLite connection read while the other writes, so the two
        // drawers contend on the row instead of failing at once on a locked file.
        gADO.gcnHQ.execute("PRAGMA journal_mode = WAL");
        drawTogether(NoMechanism::Table, 1000);
    }
}

TEST_P(ConcurrentNumbering, TheTableFormUnderItsLockAlsoNeverSharesANumber)
{
    if (!isPg())
        GTEST_SKIP() << "covered by the first case on SQLite";
    // On PostgreSQL the table form is raced as well, apart from the function form that the first
    // case uses there.
    drawTogether(NoMechanism::Table, 1000);
}

TEST_P(ConcurrentNumbering, TheProcedureFormNeverSharesANumber)
{
    if (!isPg())
        GTEST_SKIP() << "SQLite has no stored procedures";
    drawTogether(NoMechanism::Procedure, 1000);
}

INSTANTIATE_TEST_SUITE_P(Backends, ConcurrentNumbering, ::testing::Values(Backend::SQLite, Backend::PG),
                         qvtest::backendParamName);
