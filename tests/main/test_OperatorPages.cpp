// The operator page, the administrator lock, the connection-password change
// and the copy of an operator to stores: statements word for word, the stored
// password form, and the handlers against store services.
#include "StoreRoundFixture.h"

#include "core/StoreLink.h"
#include "core/basADODB.h"
#include "core/basSOCKET.h"
#include "core/basBase.h"
#include "main/LiveStatusPage.h"
#include "main/OperatorPages.h"
#include "main/PageLoaderSql.h"
#include "main/OperatorSql.h"
#include "main/PasswordJournal.h"
#include "main/StoreRound.h"
#include "invoice/fmQV0214.h"
#include "platform/Big5.h"
#include "platform/FlexGrid.h"
#include "platform/IniFile.h"
#include "platform/ProgramEnd.h"
#include "support/DialogDriver.h"
#include "support/FileText.h"
#include "support/LayoutCheck.h"
#include "support/QStringPrinter.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <csignal>
#include <deque>

using namespace qv;
using qvtest::DialogDriver;

// --- Statements and the stored password --------------------------------------------------------

TEST(OperatorSql, EveryStatementWordForWordUnderBothNows)
{
    for (const QString now : {QStringLiteral("getDate()"), QStringLiteral("now()")}) {
        SCOPED_TRACE(now.toStdString());
        const QString pw = EncryptToHex(QStringLiteral("1234"));
        ASSERT_EQ(pw, "600065006C006E00");
        EXPECT_EQ(OperatorSql::users(QStringLiteral(" 0'1 ")),
                  "SELECT RNo, GrpID , UserID , UserName , UserPwd From ID_User  Where Grpid = '0''1'   Order By UserID  ");
        EXPECT_EQ(OperatorSql::shortInsert("01", " A9 ", "王'五", now),
                  "Insert into id_user ( GrpID ,UserID ,UserName , FileDate ) values ( '01' ,'A9' ,'王''五' ," + now + " )");
        EXPECT_EQ(OperatorSql::fullInsert("01", "A9", "王五", "1234", now),
                  "Insert into id_user ( GrpID ,UserID ,UserName , UserPWD , FileDate ) values ( '01' ,'A9' ,'王五' ,'" + pw
                      + "' ," + now + " )");
        EXPECT_EQ(OperatorSql::fullInsert("01", "A9", "王五", "", now),
                  "Insert into id_user ( GrpID ,UserID ,UserName , UserPWD , FileDate ) values ( '01' ,'A9' ,'王五' ,'' ,"
                      + now + " )");
        EXPECT_EQ(OperatorSql::update("A9", "王五", "02", "1234", now, "17"),
                  "Update id_user set   UserID = 'A9' , UserName = '王五' , GrpID = '02' , UserPwd = '" + pw
                      + "' , UpdDate =  " + now + " Where RNO = 17");
        EXPECT_EQ(OperatorSql::remove("01", "A9"), "Delete from  id_user  Where GrpID = '01'   And UserID = 'A9'");
        EXPECT_EQ(OperatorSql::setPassword("", now, "01", "A9"),
                  "UPDATE id_user SET UserPwd = '' , PwdUpdDate = " + now + " Where GrpID = '01'   And UserID = 'A9'");
    }
    EXPECT_EQ(OperatorSql::updatePwdData("1234"), " UpdatePwd 1234");
}

TEST(OperatorSql, StoredPasswordsAndTheirReading)
{
    EXPECT_EQ(OperatorSql::UnCryptPassword(""), "");
    EXPECT_EQ(OperatorSql::UnCryptPassword("600065006C006E00"), "1234"); // written by this system and the old one
    EXPECT_EQ(OperatorSql::UnCryptPassword("6000650"), "12");             // 4k+3: "65" of the last three
    EXPECT_EQ(OperatorSql::UnCryptPassword("600065"), "12");              // 4k+2: the last two whole
    // 4k+1: the last digit alone; leading hex digits only, none gives 0.
    EXPECT_EQ(OperatorSql::UnCryptPassword("60006"), QString(QChar('1')) + QChar(0x06 ^ 'W'));
    EXPECT_EQ(OperatorSql::UnCryptPassword("6Z00zz00"), QString(QChar(0x06 ^ 'Q')) + QChar('W'));
    // Round trip, characters above 127 included (read whole when the text is whole groups).
    for (const QString p : {QStringLiteral("a"), QStringLiteral("0123456789"), QStringLiteral("密碼")})
        EXPECT_EQ(OperatorSql::UnCryptPassword(OperatorSql::storedPassword(p)), p);
    EXPECT_EQ(OperatorSql::storedPassword(""), "");
    EXPECT_EQ(OperatorSql::maskedPassword(""), "");
    EXPECT_EQ(OperatorSql::maskedPassword("1"), "******");
    EXPECT_EQ(OperatorSql::checkOperator("01", "A", "B", "0123456789"), "");
    EXPECT_EQ(OperatorSql::checkOperator("01", "A", "B", "01234567890"), "密碼長度不可超過10個字元");
    EXPECT_EQ(OperatorSql::checkOperator("", "", "", ""), "沒有設定組別");
    EXPECT_EQ(OperatorSql::checkOperator("01", "", "", ""), "沒有設定使用者代號");
    EXPECT_EQ(OperatorSql::checkOperator("01", "A", "", ""), "沒有設定使用者名稱");
}

namespace {

const char *kOperators = R"SQL(
INSERT INTO ID_GRP (GrpID, GrpName) VALUES ('01','店長'),('02','櫃台');
INSERT INTO id_user (GrpID, UserID, UserName, UserPwd) VALUES ('01','A001','陳志明','600065006C006E00'),('01','A002','林美玲','');
)SQL";

// Stores A, B and C; each keeps its password in a file.
class Operators : public qvtest::StoreRoundTest {
protected:
    void SetUp() override
    {
        StoreRoundTest::SetUp();
        schema = qvtest::sourceText("db/schema_sqlite.sql") + QString::fromUtf8(kOperators);
    }
    quint16 start(qvtest::StoreSimProcess &sim, const QString &name, QStringList extra = {})
    {
        const QString file = dir->file(name + QStringLiteral(".pwd"));
        const quint16 port = startStore(sim, schema,
                                        QStringList{"--password", "8527", "--password-file", file, "--tag", "S01",
                                                    "--log-secrets"}
                                            + extra);
        EXPECT_NE(port, 0);
        return port;
    }
    QString storePassword(const QString &name) const
    {
        QFile f(dir->file(name + QStringLiteral(".pwd")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QStringLiteral("?");
    }
    QString setting() const { return IniFile::read(dir->file("QV71SQ.INI"), "PARAM", "TCP_VNC_PWD"); }
    void openOn(const QStringList &ini, const QStringList &stores)
    {
        dir->writeIni(ini);
        writeStoreList(stores);
        open();
        prompt.clear();
    }
    QList<QByteArray> updpwds(const qvtest::StoreSimProcess &sim) const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : requestsOf(sim))
            if (r.mid(4, 6) == "UPDPWD")
                out << r;
        return out;
    }
    // Store A (application id QX99) picked, the administrator lock open, the operator page shown.
    void openOperatorsOfStoreA()
    {
        const quint16 a = start(simA, "A");
        openOn({"APID=QX99", QStringLiteral("TCP_VNC_PWD=%1").arg(Encrypt("8527"))},
               {QStringLiteral("A店,127.0.0.1,0000,,,%1").arg(a)});
        grid("fgIP").setRow(1);
        w->MgtSet("OPEN");
        ASSERT_TRUE(w->selectPage(fmQV71SQ::PageOperators));
    }
    OperatorPages &ops() const { return w->operators(); }
    QString panel() const { return w->elaMsg()->caption(); }
    static void typePwd(DialogDriver &drv, const QString &text)
    {
        drv.next().setText("txtDisp", text).click("cmdEnter");
    }

    QString schema;
    qvtest::StoreSimProcess simA, simB, simC;
};

} // namespace

// --- The operator page ------------------------------------------------------------------------

TEST_F(Operators, ListsGroupsAndOperatorsWithMaskedPasswordsAndSendsEachStatement)
{
    ASSERT_NO_FATAL_FAILURE(openOperatorsOfStoreA());
    FlexGrid &group = grid("fgGroup");
    FlexGrid &user = grid("fgUser");
    ASSERT_EQ(group.rows(), 3);
    EXPECT_EQ(group.row(), 0);
    group.setRow(1);
    ops().fgGroup_Click();
    ASSERT_EQ(user.rows(), 3);
    EXPECT_EQ(ops().fgUserTag(), "01");
    EXPECT_EQ(user.textMatrix(1, 4), "******");
    EXPECT_EQ(user.textMatrix(2, 4), "");
    EXPECT_TRUE(user.colHidden(0));
    EXPECT_EQ(ops().txtPassword->echoMode(), QLineEdit::Password);
    user.setRow(1);
    ops().fgUser_Click();
    EXPECT_EQ(ops().txtGrpID->text(), "01");
    EXPECT_EQ(ops().txtUserID->text(), "A001");
    EXPECT_EQ(ops().txtPassword->text(), "1234");

    // Change the operator from the edit boxes: the update, then the group listed again.
    ops().txtUserName->setText(QStringLiteral(" 陳大明 "));
    ops().cmdUpdateUser_Click();
    EXPECT_EQ(panel(), "成功修改作業人員");
    EXPECT_EQ(user.textMatrix(1, 3), "陳大明");
    EXPECT_EQ(user.textMatrix(1, 4), "******");

    // A full insert of a new operator.
    ops().txtUserID->setText("A003");
    ops().txtPassword->setText("");
    ops().cmdUPDID_User_Click();
    EXPECT_EQ(panel(), "成功新增作業人員");

    const QList<QByteArray> got = statementsOf(simA);
    const QList<QByteArray> want{
        qvtest::wire("QX99", "SELECT", "04", LoaderSql::operatorGroups()),
        qvtest::wire("QX99", "SELECT", "04", OperatorSql::users("01")),
        qvtest::wire("QX99", "SERVER", "04", OperatorSql::update("A001", "陳大明", "01", "1234", "getDate()", "1")),
        qvtest::wire("QX99", "SELECT", "04", OperatorSql::users("01")),
        qvtest::wire("QX99", "SERVER", "04", OperatorSql::fullInsert("01", "A003", "陳大明", "", "getDate()")),
    };
    EXPECT_EQ(got, want);
    // No password, plain or stored, on the status panel or in a message.
    for (const auto &m : prompt.messages())
        EXPECT_FALSE(m.text.contains("1234")) << m.text.toStdString();
}

TEST_F(Operators, ANewPasswordStaysWithTheRowSoARenameKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(openOperatorsOfStoreA());
    FlexGrid &user = grid("fgUser");
    grid("fgGroup").setRow(1);
    ops().fgGroup_Click();
    ASSERT_EQ(user.rows(), 3);
    // A002 had no password; 設定密碼 gives it one.
    user.setRow(2);
    DialogDriver drv;
    drv.next().setText("txtPWD", "5678").click("cmdOK");
    ops().cmdSetPassword_Click();
    ASSERT_EQ(panel(), "成功設定密碼");
    EXPECT_EQ(user.textMatrix(2, 4), "******");

    // Another row, then back to A002 and a rename: the new password goes along.
    user.setRow(1);
    ops().fgUser_Click();
    user.setRow(2);
    ops().fgUser_Click();
    EXPECT_EQ(ops().txtPassword->text(), "5678");
    ops().txtUserName->setText(QStringLiteral("林美華"));
    ops().cmdUpdateUser_Click();
    EXPECT_EQ(panel(), "成功修改作業人員");
    QByteArray update;
    for (const QByteArray &st : statementsOf(simA))
        if (st.contains("Update id_user set"))
            update = st;
    EXPECT_TRUE(update.contains("UserPwd = '" + OperatorSql::storedPassword("5678").toLatin1() + "'"))
        << update.constData();
}

TEST_F(Operators, AnUnnumberedRowIsNotUpdatedAndATimeOutEmptiesTheList)
{
    const quint16 a = start(simA, "A");
    openOn({"APID=QX99"}, {QStringLiteral("A店,127.0.0.1,8527,,,%1").arg(a)});
    grid("fgIP").setRow(1);
    w->MgtSet("OPEN");
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageOperators));
    FlexGrid &user = grid("fgUser");
    grid("fgGroup").setRow(1);
    ops().fgGroup_Click();
    ASSERT_EQ(user.rows(), 3);
    // A row the store has not numbered: refused, nothing sent.
    user.appendRow({"", "01", "A009", "新人", ""});
    user.setRow(3);
    const int sent = int(statementsOf(simA).size());
    ops().cmdUpdateUser_Click();
    EXPECT_EQ(panel(), "請選擇要修改的作業人員");
    EXPECT_EQ(statementsOf(simA).size(), sent);

    // The same store answering late (after the reply time-out): group 02 shows
    // no rows of group 01 under its tag.
    const quint16 slow = start(simB, "B", {"--delay-ms", "1500"});
    gTCP.giConnectTimeOut = 1;
    w->link().connectToStore("127.0.0.1", slow, "QX99", "8527");
    ASSERT_TRUE(w->link().waitForLogin(50));
    grid("fgGroup").setRow(2);
    ops().fgGroup_Click();
    EXPECT_EQ(user.rows(), 1);
    EXPECT_EQ(ops().fgUserTag(), "02");
}

// --- The administrator lock -------------------------------------------------------------------

TEST_F(Operators, TheLockOpensWithTheStoredPasswordOnlyAndAWrongOneEndsTheProgram)
{
    openOn({QStringLiteral("TCP_VNC_PWD=%1").arg(Encrypt("8527"))}, {"A店,127.0.0.1,8527,,,"});
    EXPECT_FALSE(w->adminOpen());
    EXPECT_FALSE(w->isPageAvailable(fmQV71SQ::PageOperators));
    EXPECT_FALSE(shown("cmdSetPWD"));
    DialogDriver drv;
    // Left with the right text typed: locked, no message.
    drv.next().setText("txtDisp", "8527").click("cmdExit");
    w->cmdSet_Click();
    EXPECT_FALSE(w->adminOpen());
    typePwd(drv, "8527");
    w->cmdSet_Click();
    EXPECT_TRUE(w->adminOpen());
    EXPECT_TRUE(w->isPageAvailable(fmQV71SQ::PageOperators));
    EXPECT_TRUE(shown("cmdSetPWD"));
    EXPECT_FALSE(grid("fgIP").colHidden(2));
    // Not while the window works with the stores.
    w->beginStoreWork();
    EXPECT_FALSE(find<QPushButton>("cmdSet")->isEnabled());
    w->cmdSet_Click(); // no keypad opens
    w->endStoreWork();
    EXPECT_TRUE(find<QPushButton>("cmdSet")->isEnabled());
    EXPECT_EQ(drv.done(), 2);
    // A trailing blank is a wrong password.
    typePwd(drv, "8527 ");
    drv.next().key("", Qt::Key_Escape); // "輸入密碼錯誤. 程式將強制結束!!"
    EXPECT_THROW(w->cmdSet_Click(), qvtest::ProgramEnded);
    EXPECT_EQ(drv.done(), 4);
}

// --- The connection-password change -----------------------------------------------------------

namespace {
class PasswordChange : public Operators {
protected:
    // Opens the window and waits, on the clock, for the one list the start
    // shows: its message and its rows from firstRow on ("store|status").
    void readTheStartList(QString &msg, QStringList &lines, int firstRow)
    {
        DialogDriver drv;
        drv.next()
            .check([&](QWidget *d) {
                msg = DialogDriver::find<QLabel>(d, "elaMsg")->text();
                const FlexGrid &g = DialogDriver::find<FlexGridView>(d, "fgList")->grid();
                for (int r = firstRow; r < g.rows(); ++r)
                    lines << g.textMatrix(r, 0) + '|' + g.textMatrix(r, 1);
            })
            .click("cmdOK");
        open();
        prompt.clear();
        EXPECT_TRUE(QTest::qWaitFor([&] { return drv.done() == 1; }, 30000));
    }
    QString log() const
    {
        QFile f(gBase.gsLogFile);
        return f.open(QIODevice::ReadOnly) ? Big5::decode(f.readAll()) : QString();
    }
    void openThree(const QStringList &faultB = {}, const QString &custName = QStringLiteral("示範"))
    {
        a = start(simA, "A");
        b = start(simB, "B", faultB);
        c = start(simC, "C");
        openOn({QStringLiteral("TCP_VNC_PWD=%1").arg(Encrypt("8527")), "CustName=" + custName},
               {QStringLiteral("A店,127.0.0.1,0000,,,%1").arg(a), QStringLiteral("B店,127.0.0.1,0000,,,%1").arg(b),
                QStringLiteral("C店,127.0.0.1,0000,,,%1").arg(c)});
        gBase.gsCustName = custName; // read at start-up by the base module
        w->MgtSet("OPEN");
        old = setting();
    }
    void enterTwice(DialogDriver &drv, const QString &first, const QString &second)
    {
        typePwd(drv, first);
        typePwd(drv, second);
    }
    // Each end a signal asks for counts one in wayOuts.
    static void countWayOuts()
    {
        wayOuts = 0;
        ProgramEnd::endOnSignals([] { ++wayOuts; });
    }
    static inline int wayOuts = 0;
    quint16 a = 0, b = 0, c = 0;
    QString old;
};
} // namespace

TEST_F(PasswordChange, EveryStoreTakesItThenTheSettingsAreWritten)
{
    openThree();
    DialogDriver drv;
    enterTwice(drv, "1357", "1357");
    drv.next().click("cmdOK"); // 是
    QStringList lines;
    drv.next()
        .check([&](QWidget *d) {
            const FlexGrid &g = DialogDriver::find<FlexGridView>(d, "fgList")->grid();
            for (int r = 0; r < g.rows(); ++r)
                lines << g.textMatrix(r, 0) + '|' + g.textMatrix(r, 1);
        })
        .click("cmdOK");
    EXPECT_THROW(ops().cmdSetPWD_Click(), qvtest::ProgramEnded);
    EXPECT_EQ(lines, (QStringList{"分店|連線狀態", "A店|變更密碼成功", "B店|變更密碼成功", "C店|變更密碼成功"}));
    EXPECT_EQ(DecryptFromIni(setting()), "1357");
    for (const char *s : {"A", "B", "C"})
        EXPECT_EQ(storePassword(s), "1357") << s;
    EXPECT_EQ(updpwds(simA), QList<QByteArray>{qvtest::wire("QV71", "UPDPWD", "00", " UpdatePwd 1357")});
}

TEST_F(PasswordChange, OneStoreRefusesTheOthersAreSetBackAndTheSettingsKeepTheOld)
{
    openThree({"--fault", "refuse-updpwd"});
    DialogDriver drv;
    enterTwice(drv, "1357", "1357");
    drv.next().click("cmdOK");
    QStringList lines;
    QString msg;
    drv.next()
        .check([&](QWidget *d) {
            msg = DialogDriver::find<QLabel>(d, "elaMsg")->text();
            const FlexGrid &g = DialogDriver::find<FlexGridView>(d, "fgList")->grid();
            for (int r = 1; r < g.rows(); ++r)
                lines << g.textMatrix(r, 1);
        })
        .click("cmdOK");
    EXPECT_THROW(ops().cmdSetPWD_Click(), qvtest::ProgramEnded);
    EXPECT_EQ(lines, (QStringList{"已還原", "不接受密碼變更", "已還原"}));
    // The store's refusal is said in the list, not in a box of its own that
    // would hold the change until answered.
    EXPECT_TRUE(prompt.messages().isEmpty()) << prompt.messages().value(0).text.toStdString();
    // Nothing changed: the result counts the stores set back, not two successes.
    EXPECT_EQ(msg, QStringLiteral("變更密碼結果：未變更\r\n已設回原密碼：2\r\n失敗：1\r\n"));
    EXPECT_EQ(setting(), old);
    for (const char *s : {"A", "B", "C"})
        EXPECT_EQ(storePassword(s), "8527") << s;
    const QList<QByteArray> there{qvtest::wire("QV71", "UPDPWD", "00", " UpdatePwd 1357"),
                                  qvtest::wire("QV71", "UPDPWD", "00", " UpdatePwd 8527")};
    EXPECT_EQ(updpwds(simA), there);
    EXPECT_EQ(updpwds(simC), there);
    EXPECT_EQ(updpwds(simB), QList<QByteArray>{there[0]});
}

TEST_F(PasswordChange, AStoreThatTakesItWithoutAnsweringIsSetBack)
{
    openThree({"--fault", "updpwd-no-reply"});
    DialogDriver drv;
    enterTwice(drv, "1357", "1357");
    drv.next().click("cmdOK");
    QStringList lines;
    QString msg;
    drv.next()
        .check([&](QWidget *d) {
            msg = DialogDriver::find<QLabel>(d, "elaMsg")->text();
            const FlexGrid &g = DialogDriver::find<FlexGridView>(d, "fgList")->grid();
            for (int r = 1; r < g.rows(); ++r)
                lines << g.textMatrix(r, 1);
        })
        .click("cmdOK");
    EXPECT_THROW(ops().cmdSetPWD_Click(), qvtest::ProgramEnded);
    // B took the new password and was set back, but answers no UPDPWD: it is
    // listed as not set back and named in the message.
    EXPECT_EQ(lines, (QStringList{"已還原", "還原失敗", "已還原"}));
    EXPECT_EQ(setting(), old);
    EXPECT_EQ(storePassword("B"), "8527");
    EXPECT_EQ(updpwds(simB).size(), 2);
    EXPECT_TRUE(msg.contains("下列分店未能設回原密碼：B店")) << msg.toStdString();
}

// The change is never cut between two stores, and nothing it must wait
// behind opens over it: while it runs, the close box of the main window and
// of the invoice window is refused on that window's status line (no box, no
// exit question), and the invoice window is set aside, so neither its 結束 nor
// a report can be pressed to open a box that would hold the change until
// answered. The change goes on to its end; the window is given back.
TEST_F(PasswordChange, TheWaysOutAreRefusedWithoutABoxWhileTheStoresChange)
{
    openThree({"--delay-ms", "300"});
    fmQV0214 &invoice = fmQV0214::instance();
    invoice.show();
    QPushButton *invoiceExit = invoice.findChild<QPushButton *>("cmdExit");
    QPushButton *report = invoice.findChild<QPushButton *>("cmdPrint");
    ASSERT_NE(invoiceExit, nullptr);
    ASSERT_NE(report, nullptr);
    prompt.clear();
    // Were the question asked, it would be answered No.
    prompt.answerButton(vbNo);
    prompt.answerButton(vbNo);
    struct Seen {
        bool tried = false, roundRan = false, invoiceSetAside = false, invoiceStays = false;
        QString mainSays, invoiceSays;
    } seen;
    DialogDriver drv;
    enterTwice(drv, "1357", "1357");
    drv.next()
        .check([&](QWidget *) {
            QTimer::singleShot(150, [&] {
                seen.tried = true;
                seen.roundRan = StoreRound::running(*w);
                seen.invoiceSetAside = !invoice.isEnabled();
                w->close();
                invoice.close();
                invoiceExit->click();
                report->click();
                seen.invoiceStays = invoice.isVisible();
            });
        })
        .click("cmdOK"); // 是
    QStringList lines;
    drv.next()
        .check([&](QWidget *d) {
            // Still said once the stores have answered.
            seen.mainSays = w->elaMsg()->caption();
            seen.invoiceSays = invoice.elaMsg->caption();
            const FlexGrid &g = DialogDriver::find<FlexGridView>(d, "fgList")->grid();
            for (int r = 1; r < g.rows(); ++r)
                lines << g.textMatrix(r, 1);
        })
        .click("cmdOK");
    EXPECT_THROW(ops().cmdSetPWD_Click(), qvtest::ProgramEnded);
    EXPECT_TRUE(seen.tried);
    EXPECT_TRUE(seen.roundRan);
    const QString refused = QStringLiteral("正在變更各分店的連線密碼, 完成後才能結束程式.");
    EXPECT_EQ(seen.mainSays, refused);
    EXPECT_EQ(seen.invoiceSays, refused);
    EXPECT_TRUE(seen.invoiceStays);
    EXPECT_TRUE(seen.invoiceSetAside);
    QStringList asked;
    for (const auto &m : prompt.messages())
        asked << m.text;
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_TRUE(invoice.isEnabled());
    EXPECT_EQ(lines, (QStringList{"變更密碼成功", "變更密碼成功", "變更密碼成功"}));
    EXPECT_EQ(DecryptFromIni(setting()), "1357");
    for (const char *s : {"A", "B", "C"})
        EXPECT_EQ(storePassword(s), "1357") << s;
    fmQV0214::dropInstance();
}

// SIGTERM while the stores change: the change goes on to its end (every
// store and the settings file take the new password), no question or list is
// shown any more, and the end is taken once the change is done.
TEST_F(PasswordChange, ASignalMeanwhileEndsTheProgramOnceTheChangeIsDone)
{
    openThree({"--delay-ms", "300"});
    countWayOuts();
    bool roundRan = false;
    DialogDriver drv;
    enterTwice(drv, "1357", "1357");
    drv.next()
        .check([&](QWidget *) {
            QTimer::singleShot(150, [&] {
                roundRan = StoreRound::running(*w);
                std::raise(SIGTERM);
            });
        })
        .click("cmdOK"); // 是; the list of results is never shown
    EXPECT_THROW(ops().cmdSetPWD_Click(), qvtest::ProgramEnded);
    QCoreApplication::processEvents();
    EXPECT_TRUE(roundRan);
    EXPECT_TRUE(ProgramEnd::requested());
    EXPECT_EQ(drv.done(), 3);
    EXPECT_EQ(wayOuts, 1);
    EXPECT_EQ(DecryptFromIni(setting()), "1357");
    for (const char *s : {"A", "B", "C"})
        EXPECT_EQ(storePassword(s), "1357") << s;
    ProgramEnd::endOnSignals(nullptr);
    ProgramEnd::resetForTests();
}

// The live-status page's automatic query does not start while the change
// runs, not even while the question after the test stands between its
// rounds: it would hold the change up until it had been round every store.
TEST_F(PasswordChange, NoAutomaticQueryStartsWhileTheChangeRuns)
{
    openThree({"--fault", "refuse-login"});
    LiveStatusPage &live = w->liveStatus();
    live.txtTrySec->setText("1"); // a query on the next tick
    const int before = live.queryRuns();
    int during = -1;
    DialogDriver drv;
    enterTwice(drv, "1357", "1357");
    drv.next().click("cmdOK"); // 是
    drv.next()
        .check([&](QWidget *) {
            live.TimerAutoQuery_Timer(); // a tick of its timer
            during = live.queryRuns();
        })
        .click("cmdCancel"); // no store changes
    EXPECT_THROW(ops().cmdSetPWD_Click(), qvtest::ProgramEnded);
    EXPECT_EQ(during, before);
    EXPECT_EQ(setting(), old);
    for (const char *s : {"A", "B", "C"})
        EXPECT_EQ(storePassword(s), "8527") << s;
}

// A box of the change's own that stands when SIGTERM comes is closed at
// once, as its close box would close it, and the change ends as that says:
// the question after a store failed the test is left unanswered (no store
// changed), the result list at the end is put away (every store changed).
// Either way the program ends once, and the stores and the settings file hold
// the same password.
namespace {
struct StandingBox {
    const char *name;
    QStringList faultB;
    const char *password; // what every store and the settings file hold afterwards
};
void PrintTo(const StandingBox &box, std::ostream *os) { *os << box.name; }
class PasswordChangeUnderABox : public PasswordChange, public ::testing::WithParamInterface<StandingBox> {};
} // namespace

TEST_P(PasswordChangeUnderABox, ASignalClosesItAndTheStoresAndTheSettingsAgree)
{
    const StandingBox &c = GetParam();
    openThree(c.faultB);
    countWayOuts();
    const auto reset = qScopeGuard([] {
        ProgramEnd::endOnSignals(nullptr);
        ProgramEnd::resetForTests();
    });
    bool closedBySignal = false;
    DialogDriver drv;
    enterTwice(drv, "1357", "1357");
    drv.next().click("cmdOK"); // 是
    drv.next().check([&](QWidget *box) {
        // Left standing, as by an operator who has walked away.
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (!box->isVisible())
                wait.quit();
        });
        poll.start(10);
        QTimer::singleShot(3000, &wait, &QEventLoop::quit);
        std::raise(SIGTERM);
        wait.exec();
        closedBySignal = !box->isVisible();
    });
    EXPECT_THROW(ops().cmdSetPWD_Click(), qvtest::ProgramEnded);
    QCoreApplication::processEvents();
    EXPECT_TRUE(closedBySignal);
    EXPECT_EQ(drv.done(), 4);
    EXPECT_EQ(wayOuts, 1);
    EXPECT_EQ(DecryptFromIni(setting()), c.password);
    for (const char *s : {"A", "B", "C"})
        EXPECT_EQ(storePassword(s), c.password) << s;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, PasswordChangeUnderABox,
    ::testing::Values(StandingBox{"TheQuestionAfterAFailedTest", {"--fault", "refuse-login"}, "8527"},
                      StandingBox{"TheResultList", {}, "1357"}),
    [](const ::testing::TestParamInfo<StandingBox> &info) { return std::string(info.param.name); });

// Every question of the change whose answer writes (the first: 是 changes
// every store, 不要 the settings file; the one after a failed test: 確定
// changes the stores), closed unanswered by its close box or by SIGTERM,
// writes nothing: the settings file and every store keep the old password and
// no store is asked to change. A signal then ends the program once.
namespace {
struct ClosedQuestion {
    const char *name;
    QStringList faultB;
    bool afterTest;  // the question after a failed test, not the first
    bool bySignal;
};
void PrintTo(const ClosedQuestion &q, std::ostream *os) { *os << q.name; }
class PasswordQuestionClosed : public PasswordChange, public ::testing::WithParamInterface<ClosedQuestion> {};
} // namespace

TEST_P(PasswordQuestionClosed, NeitherAnswerRuns)
{
    const ClosedQuestion &q = GetParam();
    openThree(q.faultB);
    countWayOuts();
    const auto reset = qScopeGuard([] {
        ProgramEnd::endOnSignals(nullptr);
        ProgramEnd::resetForTests();
    });
    QString asked;
    bool closed = false;
    DialogDriver drv;
    enterTwice(drv, "1357", "1357");
    if (q.afterTest)
        drv.next().click("cmdOK"); // 是 to the first question
    auto &box = drv.next().check([&](QWidget *d) { asked = DialogDriver::find<QLabel>(d, "elaMsg")->text(); });
    if (q.bySignal) {
        box.check([&](QWidget *d) {
            std::raise(SIGTERM);
            closed = QTest::qWaitFor([d] { return !d->isVisible(); }, 3000);
        });
    } else {
        box.closeBox();
        closed = true;
    }
    // The question after the test ends the program either way, as its 取消 does.
    bool ended = false;
    try {
        ops().cmdSetPWD_Click();
    } catch (const qvtest::ProgramEnded &) {
        ended = true;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(asked.contains(q.afterTest ? "要進行修改各分店的密碼嗎?" : "要直接修改各分店的連線密碼嗎?"))
        << asked.toStdString();
    EXPECT_EQ(ended, q.afterTest);
    EXPECT_EQ(wayOuts, q.bySignal ? 1 : 0);
    EXPECT_EQ(setting(), old);
    for (const char *s : {"A", "B", "C"})
        EXPECT_EQ(storePassword(s), "8527") << s;
    for (const qvtest::StoreSimProcess *sim : {&simA, &simB, &simC})
        EXPECT_TRUE(updpwds(*sim).isEmpty());
    if (!q.afterTest)
        EXPECT_TRUE(requestsOf(simA).isEmpty());
    EXPECT_FALSE(QFile::exists(PasswordJournal::path()));
}

INSTANTIATE_TEST_SUITE_P(
    Questions, PasswordQuestionClosed,
    ::testing::Values(ClosedQuestion{"FirstByCloseBox", {}, false, false},
                      ClosedQuestion{"FirstBySignal", {}, false, true},
                      ClosedQuestion{"AfterAFailedTestByCloseBox", {"--fault", "refuse-login"}, true, false},
                      ClosedQuestion{"AfterAFailedTestBySignal", {"--fault", "refuse-login"}, true, true}),
    [](const ::testing::TestParamInfo<ClosedQuestion> &info) { return std::string(info.param.name); });

// A change cut off by a kill (some stores on the new password, the settings
// file and the rest on the old, and the change's record beside the settings
// file) is found at the next start: every store reached takes the new
// password, the settings file follows, the user is told in one list which
// store holds which and what each did, and the log says it too. A store that
// cannot be reached keeps the record for the start after, which finishes the
// change; one that answered and refused the change sends every store back to
// the old password; one taken out of the store list is sent nothing and let go.
namespace {
// How a store stands at the start after the kill.
enum class Stands { Answers, Down, RefusesBoth, RefusesChange, Removed };
struct CutChange {
    std::string name;
    QStringList holds;                      // what A, B and C hold at the start
    QList<PasswordJournal::Holds> recorded; // what the record says of them
    QList<Stands> stands;                   // how each stands at the start
    QStringList listed;                     // the rows of the list shown at the start
    QString setting;                        // the settings' password afterwards
    QStringList holdsAfter;                 // what A, B and C hold afterwards
    bool over;                              // the record is gone
    QStringList listedNext;                 // the list of the start after, once the stores down are up ({}: none)
};
void PrintTo(const CutChange &c, std::ostream *os) { *os << c.name; }

// Three cut states, each with its third store in every way a store can stand.
std::vector<CutChange> cutChanges()
{
    using H = PasswordJournal::Holds;
    const auto all = [](Stands c) { return QList<Stands>{Stands::Answers, Stands::Answers, c}; };
    struct State {
        const char *name;
        QStringList holds;
        QList<H> recorded;
        QString rowA, rowB; // A and B when every store answers
    };
    const State states[] = {
        {"AfterTheFirstStore", {"1357", "8527", "8527"}, {H::New, H::Old, H::Old}, "A店|新密碼", "B店|新密碼(本次變更)"},
        // Killed after the store took it, before its record was written.
        {"BeforeTheRecordCaughtUp", {"1357", "8527", "8527"}, {H::Old, H::Old, H::Old}, "A店|新密碼", "B店|新密碼(本次變更)"},
        // A store whose answer was lost, one that took it.
        {"AnAnswerLost", {"1357", "1357", "8527"}, {H::New, H::Unknown, H::Old}, "A店|新密碼", "B店|新密碼"},
    };
    const QStringList onNew{"1357", "1357", "1357"};
    std::vector<CutChange> out;
    for (const State &s : states) {
        const std::string n = s.name;
        out.push_back({n, s.holds, s.recorded, all(Stands::Answers), {s.rowA, s.rowB, "C店|新密碼(本次變更)"}, "1357",
                       onNew, true, {}});
        out.push_back({n + "_ThirdDown", s.holds, s.recorded, all(Stands::Down), {s.rowA, s.rowB, "C店|原密碼(無法連線)"},
                       "1357", {"1357", "1357", ""}, false, {"A店|新密碼", "B店|新密碼", "C店|新密碼(本次變更)"}});
        out.push_back({n + "_ThirdRefusesBothPasswords", s.holds, s.recorded, all(Stands::RefusesBoth),
                       {s.rowA, s.rowB, "C店|未確認(新舊密碼都被拒絕)"}, "1357", {"1357", "1357", "8527"}, false, {}});
        // Back to the old password, as the change itself goes when a store refuses.
        out.push_back({n + "_ThirdRefusesTheChange", s.holds, s.recorded, all(Stands::RefusesChange),
                       {"A店|原密碼(本次設回)", "B店|原密碼(本次設回)", "C店|原密碼(拒絕變更密碼)"}, "8527",
                       {"8527", "8527", "8527"}, true, {}});
        out.push_back({n + "_ThirdTakenOutOfTheList", s.holds, s.recorded, all(Stands::Removed),
                       {s.rowA, s.rowB, "C店|原密碼(已不在分店清單, 不再處理)"}, "1357", {"1357", "1357", "8527"}, true, {}});
    }
    out.push_back({"AStoreUnreachable", {"1357", "8527", "8527"}, {H::New, H::Old, H::Old},
                   {Stands::Answers, Stands::Down, Stands::Answers},
                   {"A店|新密碼", "B店|原密碼(無法連線)", "C店|新密碼(本次變更)"}, "1357", {"1357", "", "1357"}, false,
                   {"A店|新密碼", "B店|新密碼(本次變更)", "C店|新密碼"}});
    // A store that holds neither password is not taken for one that went back.
    out.push_back({"OneRefusesBothAnotherTheChange", {"1357", "8527", "8527"}, {H::New, H::Old, H::Old},
                   {Stands::Answers, Stands::RefusesChange, Stands::RefusesBoth},
                   {"A店|原密碼(本次設回)", "B店|原密碼(拒絕變更密碼)", "C店|未確認(新舊密碼都被拒絕)"}, "8527",
                   {"8527", "8527", "8527"}, false, {}});
    // The store let go is not named at the start after.
    out.push_back({"OneTakenOutAnotherDown", {"1357", "8527", "8527"}, {H::New, H::Old, H::Old},
                   {Stands::Answers, Stands::Down, Stands::Removed},
                   {"A店|新密碼", "B店|原密碼(無法連線)", "C店|原密碼(已不在分店清單, 不再處理)"}, "1357",
                   {"1357", "", "8527"}, false, {"A店|新密碼", "B店|新密碼(本次變更)"}});
    return out;
}

class PasswordChangeCut : public PasswordChange, public ::testing::WithParamInterface<CutChange> {
protected:
    // The stores as the kill left them, the record, then the program's start.
    void startAfterTheKill(const CutChange &c)
    {
        PasswordJournal j;
        j.oldPassword = "8527";
        j.newPassword = "1357";
        for (int i = 0; i < 3; ++i) {
            quint16 port = closedFourDigitPort();
            if (c.stands[i] != Stands::Down) {
                dir->writeBytes(names[i] + ".pwd", c.holds[i].toUtf8() + "\n");
                const QStringList fault = c.stands[i] == Stands::RefusesBoth     ? QStringList{"--fault", "refuse-login"}
                                          : c.stands[i] == Stands::RefusesChange ? QStringList{"--fault", "refuse-updpwd"}
                                                                                 : QStringList{};
                port = start(*sims[i], names[i], fault);
            }
            ports << port;
            j.stores << PasswordJournal::Store{names[i] + "店", "127.0.0.1", port, "0000", c.recorded[i]};
        }
        dir->writeIni({QStringLiteral("TCP_VNC_PWD=%1").arg(Encrypt("8527")), "CustName=示範"});
        ASSERT_TRUE(j.save());
        writeList(c.stands);
        old = setting();
    }
    // The store list: every store but those taken out of it, at its port of now.
    void writeList(const QList<Stands> &stands)
    {
        QStringList rows;
        for (int i = 0; i < 3; ++i)
            if (stands[i] != Stands::Removed)
                rows << QStringLiteral("%1店,127.0.0.1,0000,,,%2").arg(names[i]).arg(ports[i]);
        writeStoreList(rows);
    }
    // The start's list, its heading row too, with the window usable after it.
    void openAndReadTheList(QString &msg, QStringList &lines)
    {
        readTheStartList(msg, lines, 0);
        EXPECT_TRUE(w->isEnabled());
    }
    const QList<qvtest::StoreSimProcess *> sims{&simA, &simB, &simC};
    const QStringList names{"A", "B", "C"};
    QList<quint16> ports;
};
} // namespace

TEST_P(PasswordChangeCut, TheNextStartBringsTheStoresAndTheSettingsToAgreeAndSaysSo)
{
    const CutChange &c = GetParam();
    startAfterTheKill(c);
    QString msg;
    QStringList lines;
    openAndReadTheList(msg, lines);
    EXPECT_EQ(lines, QStringList{"分店|連線密碼"} + c.listed);
    EXPECT_TRUE(msg.startsWith(QStringLiteral("上次變更密碼未完成, 續行結果："))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(c.setting == "1357" ? QStringLiteral("本機設定檔：新密碼") : QStringLiteral("本機設定檔：原密碼")))
        << msg.toStdString();
    EXPECT_EQ(msg.contains(QStringLiteral("下次啟動時再處理")), !c.over) << msg.toStdString();
    EXPECT_TRUE(prompt.messages().isEmpty()) << prompt.messages().value(0).text.toStdString();
    EXPECT_EQ(DecryptFromIni(setting()), c.setting);
    EXPECT_EQ(w->fvTCPVNCPwd, c.setting);
    for (int i = 0; i < 3; ++i) {
        if (!c.holdsAfter[i].isEmpty())
            EXPECT_EQ(storePassword(names[i]), c.holdsAfter[i]) << names[i].toStdString();
        // A store taken out of the list is sent nothing, not even a login.
        if (c.stands[i] == Stands::Removed)
            EXPECT_TRUE(requestsOf(*sims[i]).isEmpty()) << names[i].toStdString();
    }
    EXPECT_EQ(QFile::exists(PasswordJournal::path()), !c.over);
    const QString said = log();
    EXPECT_TRUE(said.contains(QStringLiteral("上次變更未完成")));
    for (const QString &row : c.listed)
        EXPECT_TRUE(said.contains(row.section('|', 0, 0) + '=' + row.section('|', 1))) << said.toStdString();
    if (c.listedNext.isEmpty())
        return;

    // The stores that could not be reached are back at the start after, at a
    // port of their own in the store list: the change is finished and its
    // record goes. A store let go is not named again.
    w.reset();
    QList<Stands> next = c.stands;
    for (int i = 0; i < 3; ++i)
        if (c.stands[i] == Stands::Down) {
            dir->writeBytes(names[i] + ".pwd", "8527\n");
            ports[i] = start(*sims[i], names[i]);
            next[i] = Stands::Answers;
        }
    writeList(next);
    msg.clear();
    lines.clear();
    openAndReadTheList(msg, lines);
    EXPECT_EQ(lines, QStringList{"分店|連線密碼"} + c.listedNext);
    EXPECT_FALSE(msg.contains(QStringLiteral("下次啟動時再處理"))) << msg.toStdString();
    for (int i = 0; i < 3; ++i)
        if (c.stands[i] != Stands::Removed)
            EXPECT_EQ(storePassword(names[i]), "1357") << names[i].toStdString();
    EXPECT_FALSE(QFile::exists(PasswordJournal::path()));
}

INSTANTIATE_TEST_SUITE_P(Kills, PasswordChangeCut, ::testing::ValuesIn(cutChanges()),
                         [](const ::testing::TestParamInfo<CutChange> &info) { return info.param.name; });

// Every record cut short, at any byte, is told from a whole one: only the
// whole record (with or without its last line break) is read; a line that is
// no part of a record, a store line dropped or a line after the end mark is
// damage too.
TEST(PasswordRecord, EveryRecordCutShortOrDamagedIsToldFromAWholeOne)
{
    QTemporaryDir home;
    const QString ini = gBase.gsIniFile;
    gBase.gsIniFile = home.filePath("QV71SQ.INI");
    const auto back = qScopeGuard([ini] { gBase.gsIniFile = ini; });
    PasswordJournal j;
    j.oldPassword = "8527";
    j.newPassword = "1357";
    for (const char *name : {"甲店", "乙店", "丙店"})
        j.stores << PasswordJournal::Store{QString::fromUtf8(name), "127.0.0.1", 3501, "0000", PasswordJournal::Holds::Old};
    ASSERT_TRUE(j.save());
    QFile f(PasswordJournal::path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    const auto read = [&](const QByteArray &bytes, QString *why = nullptr) {
        QFile out(PasswordJournal::path());
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        out.close();
        return PasswordJournal::load(why);
    };
    const auto loads = [&](const QByteArray &bytes) { return read(bytes).has_value(); };
    ASSERT_TRUE(whole.endsWith('\n'));
    for (const QByteArray &w : {whole, whole.chopped(1)}) {
        const auto got = read(w);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->stores.size(), 3);
    }
    QStringList takenWhole;
    for (qsizetype n = 0; n < whole.size() - 1; ++n) {
        QString why;
        if (read(whole.left(n), &why).has_value() || why.isEmpty())
            takenWhole << QString::number(n);
    }
    EXPECT_TRUE(takenWhole.isEmpty()) << "cut at bytes " << takenWhole.join(',').toStdString();
    QList<QByteArray> lines = whole.split('\n');
    lines.removeLast();
    const auto joined = [](const QList<QByteArray> &l) { return l.join('\n') + '\n'; };
    for (int i = 1; i < lines.size(); ++i) {
        QList<QByteArray> without = lines;
        without.removeAt(i);
        EXPECT_FALSE(loads(joined(without))) << "without line " << i << ": " << lines[i].constData();
        QList<QByteArray> extra = lines;
        extra.insert(i, "STOR");
        EXPECT_FALSE(loads(joined(extra))) << "a stray line before line " << i;
    }
    EXPECT_FALSE(loads(joined(lines + QList<QByteArray>{lines[4]})));
}

// A record that cannot be read whole (cut short, a line garbled, or written
// without a count and an end mark) is said once at the start: its path, the
// stores it still names, where it was moved and what to do. It is moved
// aside, byte for byte, never deleted; no store is sent anything, and the
// start after says nothing more.
namespace {
struct Damage {
    const char *name;
    std::function<QByteArray(const QByteArray &)> apply;
    QStringList named; // the stores the box names
};
void PrintTo(const Damage &d, std::ostream *os) { *os << d.name; }
class DamagedPasswordRecord : public PasswordChange, public ::testing::WithParamInterface<Damage> {};
QByteArray withoutLinesFrom(const QByteArray &record, const QByteArray &from)
{
    return record.left(record.indexOf(from));
}
} // namespace

TEST_P(DamagedPasswordRecord, IsSaidOnceWithItsPathAndSetAside)
{
    const Damage &d = GetParam();
    const quint16 a = start(simA, "A"), b = start(simB, "B"), c = start(simC, "C");
    PasswordJournal j;
    j.oldPassword = "8527";
    j.newPassword = "1357";
    const QList<quint16> ports{a, b, c};
    QStringList rows;
    for (int i = 0; i < 3; ++i) {
        const QString name = QString(QChar(u'A' + i)) + QStringLiteral("店");
        j.stores << PasswordJournal::Store{name, "127.0.0.1", ports[i], "0000", PasswordJournal::Holds::Old};
        rows << QStringLiteral("%1,127.0.0.1,0000,,,%2").arg(name).arg(ports[i]);
    }
    dir->writeIni({QStringLiteral("TCP_VNC_PWD=%1").arg(Encrypt("8527")), "CustName=示範"});
    writeStoreList(rows);
    ASSERT_TRUE(j.save());
    const QString record = dir->file("QV71SQ.PWC");
    QFile whole(record);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray damaged = d.apply(whole.readAll());
    whole.close();
    dir->writeBytes("QV71SQ.PWC", damaged);

    QString said;
    DialogDriver drv;
    drv.next()
        .check([&](QWidget *box) {
            if (auto *l = DialogDriver::find<QLabel>(box, "elaMsg"))
                said = l->text();
        })
        .click("cmdOK");
    open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return drv.done() == 1; }, 10000));
    const QString aside = record + ".BAD";
    EXPECT_TRUE(said.contains(record)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("記錄已移至 ") + aside)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("請逐店連線確認"))) << said.toStdString();
    for (const QString &name : d.named)
        EXPECT_TRUE(said.contains(name)) << name.toStdString() << ": " << said.toStdString();
    EXPECT_FALSE(QFile::exists(record));
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    for (const qvtest::StoreSimProcess *sim : {&simA, &simB, &simC})
        EXPECT_TRUE(updpwds(*sim).isEmpty());
    EXPECT_EQ(DecryptFromIni(setting()), "8527");

    // Said once: the start after shows nothing (a box that came would be closed
    // by the driver after a while and fail the test).
    w.reset();
    {
        DialogDriver none;
        open();
        QTest::qWait(1500);
    }
    QFile log(gBase.gsLogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(Big5::decode(log.readAll()).count(QStringLiteral("無法完整讀取")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedPasswordRecord,
    ::testing::Values(
        Damage{"CutBeforeItsLastStore", [](const QByteArray &r) { return r.left(r.lastIndexOf("STORE=")); }, {"A店", "B店"}},
        Damage{"CutBeforeItsEndMark", [](const QByteArray &r) { return withoutLinesFrom(r, "END"); }, {"A店", "B店", "C店"}},
        Damage{"CutInsideAStoreLine", [](const QByteArray &r) { return r.left(r.lastIndexOf("STORE=") + 12); }, {"A店", "B店"}},
        Damage{"AGarbledLine", [](const QByteArray &r) { return QByteArray(r).replace("AIM=new", "A\xff\xfeM"); }, {}},
        Damage{"WithoutCountAndEndMark", [](const QByteArray &r) { return withoutLinesFrom(r, "COUNT="); }, {"A店", "B店", "C店"}}),
    [](const ::testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

// The settings file edited by hand since the cut (its password neither the
// record's old nor its new one) is told, never overwritten, and no store is
// sent a password for it. Stores that already take the settings' password
// agree; once every store does, the record goes.
TEST_F(PasswordChange, SettingsChangedSinceTheCutAreToldNotOverwritten)
{
    struct Case {
        const char *name;
        QStringList holds;
        QStringList listed;
        bool over;
    };
    const Case cases[] = {
        {"StoresApart", {"1357", "8527", "2468"},
         {"A店|新密碼(不接受設定檔的密碼)", "B店|原密碼(不接受設定檔的密碼)", "C店|設定檔的密碼"}, false},
        {"EveryStoreOnTheSettings", {"2468", "2468", "2468"}, {"A店|設定檔的密碼", "B店|設定檔的密碼", "C店|設定檔的密碼"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<qvtest::StoreSimProcess *> sims{&simA, &simB, &simC};
        PasswordJournal j;
        j.oldPassword = "8527";
        j.newPassword = "1357";
        QStringList rows;
        for (int i = 0; i < 3; ++i) {
            const QString name = QString(QChar(u'A' + i));
            sims[i]->stop();
            dir->writeBytes(name + ".pwd", c.holds[i].toUtf8() + "\n");
            const quint16 port = start(*sims[i], name);
            j.stores << PasswordJournal::Store{name + "店", "127.0.0.1", port, "0000",
                                               i == 0 ? PasswordJournal::Holds::New : PasswordJournal::Holds::Old};
            rows << QStringLiteral("%1店,127.0.0.1,0000,,,%2").arg(name).arg(port);
        }
        const QString byHand = Encrypt("2468");
        dir->writeIni({QStringLiteral("TCP_VNC_PWD=%1").arg(byHand), "CustName=示範"});
        writeStoreList(rows);
        ASSERT_TRUE(j.save());

        QString msg;
        QStringList lines;
        DialogDriver drv;
        drv.next()
            .check([&](QWidget *d) {
                if (auto *l = DialogDriver::find<QLabel>(d, "elaMsg"))
                    msg = l->text();
                const FlexGrid &g = DialogDriver::find<FlexGridView>(d, "fgList")->grid();
                for (int r = 1; r < g.rows(); ++r)
                    lines << g.textMatrix(r, 0) + '|' + g.textMatrix(r, 1);
            })
            .click("cmdOK");
        open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return drv.done() == 1; }, 30000));
        EXPECT_EQ(lines, c.listed);
        EXPECT_TRUE(msg.contains(QStringLiteral("本機設定檔：上次變更中斷後已修改, 未覆寫"))) << msg.toStdString();
        EXPECT_EQ(setting(), byHand);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(updpwds(*sims[i]).isEmpty()) << i;
            EXPECT_EQ(storePassword(QString(QChar(u'A' + i))), c.holds[i]) << i;
        }
        EXPECT_EQ(QFile::exists(dir->file("QV71SQ.PWC")), !c.over);
        w.reset();
    }
}

// While the start finishes a cut change the status line says why 結束
// waits, and the close box pressed meanwhile is refused there, with no
// question over the work; the note goes with the work.
TEST_F(PasswordChange, TheStatusLineSaysWhyTheEndWaitsWhileACutChangeIsFinished)
{
    listenSilently();
    const quint16 a = start(simA, "A");
    PasswordJournal j;
    j.oldPassword = "8527";
    j.newPassword = "1357";
    j.stores << PasswordJournal::Store{"默店", "127.0.0.1", silent.serverPort(), "0000", PasswordJournal::Holds::Old}
             << PasswordJournal::Store{"A店", "127.0.0.1", a, "0000", PasswordJournal::Holds::Old};
    dir->writeIni({QStringLiteral("TCP_VNC_PWD=%1").arg(Encrypt("8527")), "CustName=示範"});
    writeStoreList({QStringLiteral("默店,127.0.0.1,0000,,,%1").arg(silent.serverPort()),
                    QStringLiteral("A店,127.0.0.1,0000,,,%1").arg(a)});
    ASSERT_TRUE(j.save());

    const QString why = QStringLiteral("正在完成上次中斷的連線密碼變更, 完成後才能結束程式.");
    QString during, afterClose, atTheList;
    bool roundRan = false;
    DialogDriver drv;
    drv.next()
        .check([&](QWidget *) { atTheList = w->elaMsg()->caption(); })
        .click("cmdOK");
    // Looked at from a timer: the start's work runs inside the event loop.
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!w || !StoreRound::running(*w) || silent.accepted() == 0)
            return;
        look.stop();
        roundRan = true;
        // While the silent store's login is waited for.
        QTimer::singleShot(300, [&] {
            during = w->elaMsg()->caption();
            w->close();
            QTimer::singleShot(300, [&] { afterClose = w->elaMsg()->caption(); });
        });
    });
    look.start();
    prompt.answerButton(vbNo); // were 結束 asked
    open();
    prompt.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return drv.done() == 1; }, 30000));
    EXPECT_TRUE(roundRan);
    EXPECT_EQ(during, why);
    EXPECT_EQ(afterClose, why);
    QStringList asked;
    for (const auto &m : prompt.messages())
        asked << m.text;
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_NE(atTheList, why);
    EXPECT_NE(w->elaMsg()->caption(), why);
    EXPECT_EQ(storePassword("A"), "1357");
}

// A second 變更連線密碼 while a cut change's record stands (its last store
// was down at the start) first finishes that record. While the store is
// still down the new change does not start: nothing is sent, the record
// stands, and the start after, with every store up, brings every store to
// the settings' password. Once the store is back the record is finished
// first and the new change then reaches every store; its question shows
// none of the rows of the list before it.
namespace {
class SecondChange : public PasswordChange {
protected:
    // A and B hold the new password, C the old and is down; the settings file
    // holds the new one after the start's own recovery.
    void cutAndStart()
    {
        for (const QString &n : {"A", "B"})
            dir->writeBytes(n + ".pwd", "1357\n");
        dir->writeBytes("C.pwd", "8527\n");
        a = start(simA, "A");
        b = start(simB, "B");
        c = start(simC, "C");
        simC.stop();
        PasswordJournal j;
        j.oldPassword = "8527";
        j.newPassword = "1357";
        j.stores << PasswordJournal::Store{"A店", "127.0.0.1", a, "0000", PasswordJournal::Holds::New}
                 << PasswordJournal::Store{"B店", "127.0.0.1", b, "0000", PasswordJournal::Holds::New}
                 << PasswordJournal::Store{"C店", "127.0.0.1", c, "0000", PasswordJournal::Holds::Old};
        dir->writeIni({QStringLiteral("TCP_VNC_PWD=%1").arg(Encrypt("8527")), "CustName=示範"});
        writeStoreList({QStringLiteral("A店,127.0.0.1,0000,,,%1").arg(a), QStringLiteral("B店,127.0.0.1,0000,,,%1").arg(b),
                        QStringLiteral("C店,127.0.0.1,0000,,,%1").arg(c)});
        ASSERT_TRUE(j.save());
        DialogDriver drv;
        drv.next().click("cmdOK"); // the start's list: C could not be reached
        open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return drv.done() == 1; }, 30000));
        ASSERT_EQ(DecryptFromIni(setting()), "1357");
        ASSERT_TRUE(QFile::exists(dir->file("QV71SQ.PWC")));
        w->MgtSet("OPEN");
        prompt.clear();
    }
    void bringCBack()
    {
        ASSERT_TRUE(simC.start({"--password", "8527", "--password-file", dir->file("C.pwd"), "--tag", "S01", "--log-secrets",
                                "--port", QString::number(c)}));
        ASSERT_EQ(simC.port(), c);
    }
    static QStringList rowsOf(QWidget *d)
    {
        QStringList rows;
        if (auto *v = DialogDriver::find<FlexGridView>(d, "fgList"))
            for (int r = 0; r < v->grid().rows(); ++r)
                rows << v->grid().textMatrix(r, 0) + '|' + v->grid().textMatrix(r, 1);
        return rows;
    }
    static QString textOf(QWidget *d)
    {
        auto *l = DialogDriver::find<QLabel>(d, "elaMsg");
        return l ? l->text() : QString();
    }
};
} // namespace

TEST_F(SecondChange, WhileTheCutOnesStoreIsDownItDoesNotStartAndTheNextStartFinishesTheCutOne)
{
    cutAndStart();
    QString msg;
    QStringList rows;
    bool ended = false;
    {
        DialogDriver drv;
        drv.next()
            .check([&](QWidget *d) {
                msg = textOf(d);
                rows = rowsOf(d);
            })
            .click("cmdOK");
        // No keypad follows (one that came would be closed by the driver after a while, and fail the test).
        try {
            ops().cmdSetPWD_Click();
        } catch (const qvtest::ProgramEnded &) {
            ended = true;
        }
        EXPECT_EQ(drv.done(), 1);
    }
    EXPECT_FALSE(ended);
    EXPECT_TRUE(msg.startsWith(QStringLiteral("上次變更密碼未完成, 續行結果："))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("上次的變更完成之前, 不能再變更連線密碼."))) << msg.toStdString();
    EXPECT_EQ(rows, (QStringList{"分店|連線密碼", "A店|新密碼", "B店|新密碼", "C店|原密碼(無法連線)"}));
    EXPECT_TRUE(updpwds(simA).isEmpty());
    EXPECT_TRUE(updpwds(simB).isEmpty());
    EXPECT_TRUE(QFile::exists(dir->file("QV71SQ.PWC")));
    EXPECT_EQ(DecryptFromIni(setting()), "1357");

    // The start after, every store up.
    w.reset();
    bringCBack();
    DialogDriver next;
    QStringList listed;
    next.next().check([&](QWidget *d) { listed = rowsOf(d); }).click("cmdOK");
    open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return next.done() == 1; }, 30000));
    EXPECT_EQ(listed, (QStringList{"分店|連線密碼", "A店|新密碼", "B店|新密碼", "C店|新密碼(本次變更)"}));
    const QString settings = DecryptFromIni(setting());
    for (const char *s : {"A", "B", "C"})
        EXPECT_EQ(storePassword(s), settings) << s;
    EXPECT_EQ(settings, "1357");
    EXPECT_FALSE(QFile::exists(dir->file("QV71SQ.PWC")));
}

TEST_F(SecondChange, OnceTheStoreIsBackTheCutOneIsFinishedFirstAndTheNewOneReachesEveryStore)
{
    cutAndStart();
    bringCBack();
    QStringList first, asked, result;
    DialogDriver drv;
    drv.next().check([&](QWidget *d) { first = rowsOf(d); }).click("cmdOK");
    enterTwice(drv, "2468", "2468");
    drv.next().check([&](QWidget *d) { asked = rowsOf(d); }).click("cmdOK"); // 是
    drv.next().check([&](QWidget *d) { result = rowsOf(d); }).click("cmdOK");
    EXPECT_THROW(ops().cmdSetPWD_Click(), qvtest::ProgramEnded);
    EXPECT_EQ(first, (QStringList{"分店|連線密碼", "A店|新密碼", "B店|新密碼", "C店|新密碼(本次變更)"}));
    // The question shows its own rows only: it has none.
    EXPECT_EQ(asked, QStringList());
    EXPECT_EQ(result, (QStringList{"分店|連線狀態", "A店|變更密碼成功", "B店|變更密碼成功", "C店|變更密碼成功"}));
    EXPECT_EQ(DecryptFromIni(setting()), "2468");
    for (const char *s : {"A", "B", "C"})
        EXPECT_EQ(storePassword(s), "2468") << s;
    EXPECT_FALSE(QFile::exists(dir->file("QV71SQ.PWC")));
}

// A record's store is the store at its address and port, whatever the store
// list calls it now: a store renamed while the record stands (up or down at
// the start), a blank after its name, its name in other letters or its
// address written with blanks is still it; two stores of one name, at two
// addresses or on two ports of one, are two stores. One whose place is in no
// row is the one row of its name the record does not know, wherever the list
// puts it now but at a place another row lists too; with no such row, or more
// than one, it is sent nothing and let go, and a row the record does not know
// is named as left unchanged and sent nothing. Every store the record names ends on the settings' password; one
// that cannot be reached keeps the record until the start after. With the
// lock closed no address is said.
namespace {
struct Shop {
    const char *recorded = nullptr;    // its name in the record (nullptr: the record does not know it)
    const char *listed = nullptr;      // its row's name in the store list (nullptr: no row)
    const char *host = "127.0.0.1";    // where it listens
    const char *holds = "8527";        // what it holds at the start
    PasswordJournal::Holds kept = PasswordJournal::Holds::Old; // what the record says of it
    const char *listedLater = nullptr; // its row's name at the start after (nullptr: as before)
    bool downFirst = false;            // down at the first start, back at the start after
    int portOf = -1;                   // listens on that shop's port (at another address)
    const char *rowHost = nullptr;     // the address as its row writes it (nullptr: host)
    bool untouched = false;            // sent nothing, not even a login
    const char *recordHost = nullptr;  // the address the record has (nullptr: host): its row moved it
};
struct ByAddress {
    std::string name;
    QList<Shop> shops;
    QStringList rows;       // the first start's list
    QStringList rowsLater;  // the list of the start after, once the stores down are up ({}: no such start)
    QStringList holdsAfter; // what each shop holds at the end
    QString setting = "1357"; // the settings' password at the end
};
void PrintTo(const ByAddress &c, std::ostream *os) { *os << c.name; }

std::vector<ByAddress> byAddress()
{
    using H = PasswordJournal::Holds;
    const Shop a{.recorded = "A店", .listed = "A店", .holds = "1357", .kept = H::New};
    const QString gone = QStringLiteral("丙店|原密碼(已不在分店清單, 不再處理)");
    return {
        {"RenamedOnceTheStoreIsBack",
         {a, {.recorded = "B店", .listed = "B店", .holds = "1357", .kept = H::New},
          {.recorded = "丙店", .listed = "丙店", .listedLater = "丙店(新)", .downFirst = true}},
         {"A店|新密碼", "B店|新密碼", "丙店|原密碼(無法連線)"},
         {"A店|新密碼", "B店|新密碼", "丙店(新)|新密碼(本次變更)"},
         {"1357", "1357", "1357"}},
        {"RenamedWhileItIsDown",
         {a, {.recorded = "丙店", .listed = "丙店(新)", .downFirst = true}},
         {"A店|新密碼", "丙店(新)|原密碼(無法連線)"},
         {"A店|新密碼", "丙店(新)|新密碼(本次變更)"},
         {"1357", "1357"}},
        {"ABlankAfterTheName", {a, {.recorded = "丙店", .listed = "丙店 "}}, {"A店|新密碼", "丙店 |新密碼(本次變更)"}, {}, {"1357", "1357"}},
        {"ItsNameInOtherLettersItsAddressWithBlanks",
         {a, {.recorded = "Taipei", .listed = "TAIPEI", .rowHost = " 127.0.0.1 "}},
         {"A店|新密碼", "TAIPEI|新密碼(本次變更)"}, {}, {"1357", "1357"}},
        {"TwoOfOneNameAtTwoAddresses",
         {{.recorded = "甲店", .listed = "甲店"}, {.recorded = "甲店", .listed = "甲店", .host = "127.0.0.2", .portOf = 0}},
         {"甲店|新密碼(本次變更)", "甲店|新密碼(本次變更)"}, {}, {"1357", "1357"}},
        {"TwoOfOneNameOnTwoPortsOfOneAddress",
         {{.recorded = "甲店", .listed = "甲店"}, {.recorded = "甲店", .listed = "甲店"}},
         {"甲店|新密碼(本次變更)", "甲店|新密碼(本次變更)"}, {}, {"1357", "1357"}},
        {"OneOfTwoOfOneNameDown",
         {{.recorded = "甲店", .listed = "甲店"},
          {.recorded = "甲店", .listed = "甲店", .host = "127.0.0.2", .downFirst = true, .portOf = 0}},
         {"甲店|新密碼(本次變更)", "甲店|原密碼(無法連線)"},
         {"甲店|新密碼", "甲店|新密碼(本次變更)"},
         {"1357", "1357"}},
        {"AStoreAddedAfterTheCut",
         {a, {.recorded = "B店", .listed = "B店"}, {.listed = "丁店", .untouched = true}},
         {"A店|新密碼", "B店|新密碼(本次變更)", "丁店|未變更(不在上次的變更中)"}, {}, {"1357", "1357", "8527"}},
        // Its row now at another address under its name: the one row of its
        // name the record does not know is it, finished there (what still
        // listens at the old place is sent nothing), as a port moved is.
        {"AnAddressGoneFromTheList",
         {a, {.recorded = "丙店", .untouched = true}, {.listed = "丙店", .host = "127.0.0.2", .portOf = 1}},
         {"A店|新密碼", "丙店|新密碼(本次變更)"}, {}, {"1357", "8527", "1357"}},
        // Its row's address rewritten, the port kept, and the store there only.
        {"MovedToAnotherAddress",
         {a, {.recorded = "丙店", .listed = "丙店", .host = "127.0.0.4", .recordHost = "127.0.0.3"}},
         {"A店|新密碼", "丙店|新密碼(本次變更)"}, {}, {"1357", "1357"}},
        {"LocalhostWrittenAsAnAddress",
         {a, {.recorded = "丙店", .listed = "丙店", .recordHost = "localhost"}},
         {"A店|新密碼", "丙店|新密碼(本次變更)"}, {}, {"1357", "1357"}},
        {"AnAddressWrittenAsLocalhost",
         {a, {.recorded = "丙店", .listed = "丙店", .rowHost = "localhost"}},
         {"A店|新密碼", "丙店|新密碼(本次變更)"}, {}, {"1357", "1357"}},
        {"MovedToAnotherAddressItsNameInOtherLettersAndABlank",
         {a, {.recorded = "Taipei", .listed = "taipei ", .host = "127.0.0.4", .recordHost = "127.0.0.3"}},
         {"A店|新密碼", "taipei |新密碼(本次變更)"}, {}, {"1357", "1357"}},
        // Of two stores of one name, the one that moved takes the one row of
        // the name the record does not know.
        {"TwoOfOneNameOneMovedToAnotherAddress",
         {{.recorded = "甲店", .listed = "甲店"},
          {.recorded = "甲店", .listed = "甲店", .host = "127.0.0.4", .portOf = 0, .recordHost = "127.0.0.3"}},
         {"甲店|新密碼(本次變更)", "甲店|新密碼(本次變更)"}, {}, {"1357", "1357"}},
        // Two rows of its name the record does not know: neither tells.
        {"MovedWithTwoRowsOfItsName",
         {a, {.recorded = "丙店", .listed = "丙店", .host = "127.0.0.4", .untouched = true, .recordHost = "127.0.0.3"},
          {.listed = "丙店", .host = "127.0.0.5", .untouched = true}},
         {"A店|新密碼", gone, "丙店|未變更(不在上次的變更中)", "丙店|未變更(不在上次的變更中)"}, {},
         {"1357", "8527", "8527"}},
        // Two stores of the record gone under one name, one row of it: neither is it.
        {"TwoOfOneNameGoneOneRowOfTheName",
         {a, {.recorded = "丙店", .host = "127.0.0.3", .untouched = true},
          {.recorded = "丙店", .host = "127.0.0.5", .untouched = true},
          {.listed = "丙店", .host = "127.0.0.4", .untouched = true}},
         {"A店|新密碼", gone, gone, "丙店|未變更(不在上次的變更中)"}, {}, {"1357", "8527", "8527", "8527"}},
        // A row of its name at its own address, on another port, goes before
        // one at another address, as it went before addresses could move.
        {"AnotherPortOfItsAddressBeforeARowElsewhere",
         {a, {.recorded = "丙店", .untouched = true}, {.listed = "丙店"},
          {.listed = "丙店", .host = "127.0.0.4", .portOf = 1, .untouched = true}},
         {"A店|新密碼", "丙店|新密碼(本次變更)", "丙店|未變更(不在上次的變更中)"}, {}, {"1357", "8527", "1357", "8527"}},
        // Moved while it was down: finished at its new address once it is back.
        {"MovedWhileDown",
         {a, {.recorded = "丙店", .listed = "丙店", .host = "127.0.0.4", .downFirst = true, .recordHost = "127.0.0.3"}},
         {"A店|新密碼", "丙店|原密碼(無法連線)"}, {"A店|新密碼", "丙店|新密碼(本次變更)"}, {"1357", "1357"}},
        // The record holds the place it was found at: a row of its name added
        // before it is back takes nothing from it.
        {"MovedWhileDownARowOfItsNameAddedBeforeItIsBack",
         {a, {.recorded = "丙店", .listed = "丙店", .host = "127.0.0.4", .downFirst = true, .recordHost = "127.0.0.3"},
          {.host = "127.0.0.5", .listedLater = "丙店", .untouched = true}},
         {"A店|新密碼", "丙店|原密碼(無法連線)"},
         {"A店|新密碼", "丙店|新密碼(本次變更)", "丙店|未變更(不在上次的變更中)"}, {"1357", "1357", "8527"}},
        {"TwoOfOneNameBothMovedToOtherAddresses",
         {a, {.recorded = "丙店", .listed = "丙店", .host = "127.0.0.4", .untouched = true, .recordHost = "127.0.0.3"},
          {.recorded = "丙店", .listed = "丙店", .host = "127.0.0.6", .untouched = true, .recordHost = "127.0.0.5"}},
         {"A店|新密碼", gone, gone, "丙店|未變更(不在上次的變更中)", "丙店|未變更(不在上次的變更中)"}, {},
         {"1357", "8527", "8527"}},
        {"RenamedAndMovedToAnotherAddress",
         {a, {.recorded = "丙店", .untouched = true},
          {.listed = "丙店(新)", .host = "127.0.0.2", .portOf = 1, .untouched = true}},
         {"A店|新密碼", gone, "丙店(新)|未變更(不在上次的變更中)"}, {}, {"1357", "8527", "8527"}},
        // Its row moved onto the place of a row the record does not know, its
        // store still where the record has it: the store there is the other
        // row's, so it is let go and nothing is sent there, whichever row is
        // listed first and whatever the other row is called.
        {"MovedOntoAPlaceAnotherRowLists",
         {a, {.recorded = "丙店", .listed = "丙店", .host = "127.0.0.3", .rowHost = "127.0.0.6", .untouched = true},
          {.listed = "戊店", .host = "127.0.0.6", .portOf = 1, .untouched = true}},
         {"A店|新密碼", gone, "丙店|未變更(不在上次的變更中)", "戊店|未變更(不在上次的變更中)"}, {}, {"1357", "8527", "8527"}},
        {"MovedOntoAPlaceARowListedBeforeItLists",
         {a, {.listed = "戊店", .host = "127.0.0.6", .untouched = true},
          {.recorded = "丙店", .listed = "丙店", .host = "127.0.0.3", .portOf = 1, .rowHost = "127.0.0.6",
           .untouched = true}},
         {"A店|新密碼", gone, "戊店|未變更(不在上次的變更中)", "丙店|未變更(不在上次的變更中)"}, {}, {"1357", "8527", "8527"}},
        {"MovedOntoAPlaceARowOfItsNameLists",
         {a, {.recorded = "丙店", .listed = "丙店", .host = "127.0.0.3", .rowHost = "127.0.0.6", .untouched = true},
          {.listed = "丙店", .host = "127.0.0.6", .portOf = 1, .untouched = true}},
         {"A店|新密碼", gone, "丙店|未變更(不在上次的變更中)", "丙店|未變更(不在上次的變更中)"}, {}, {"1357", "8527", "8527"}},
        // Another row at its new address, on a port of its own, takes nothing from it.
        {"MovedBesideARowAtItsNewAddress",
         {a, {.recorded = "丙店", .listed = "丙店", .host = "127.0.0.6", .recordHost = "127.0.0.3"},
          {.listed = "戊店", .host = "127.0.0.6", .untouched = true}},
         {"A店|新密碼", "丙店|新密碼(本次變更)", "戊店|未變更(不在上次的變更中)"}, {}, {"1357", "1357", "8527"}},
        // Its row moved to another port of its address that another row lists:
        // the store on that port is the other row's. (The shop made for the 丙店
        // row listens on that port at 127.0.0.7, unused.)
        {"MovedToAPortOfItsAddressAnotherRowLists",
         {a, {.recorded = "丙店", .host = "127.0.0.3", .untouched = true},
          {.listed = "戊店", .host = "127.0.0.3", .untouched = true},
          {.listed = "丙店", .host = "127.0.0.7", .portOf = 2, .rowHost = "127.0.0.3", .untouched = true}},
         {"A店|新密碼", gone, "戊店|未變更(不在上次的變更中)", "丙店|未變更(不在上次的變更中)"}, {},
         {"1357", "8527", "8527", "8527"}},
        // Moved to another port of its address, under its name however written.
        {"MovedToAnotherPortItsNameInOtherLettersAndABlank",
         {a, {.recorded = "Taipei", .untouched = true}, {.listed = "TAIPEI "}},
         {"A店|新密碼", "TAIPEI |新密碼(本次變更)"}, {}, {"1357", "8527", "1357"}},
        // A port that changed with the name leaves nothing to tell it by.
        {"RenamedAndMovedToAnotherPort",
         {a, {.recorded = "丙店", .untouched = true}, {.listed = "丙店(新)", .untouched = true}},
         {"A店|新密碼", gone, "丙店(新)|未變更(不在上次的變更中)"}, {}, {"1357", "8527", "8527"}},
        // Nor do two stores of one name that both moved: both are let go.
        {"TwoOfOneNameBothMovedToOtherPorts",
         {{.recorded = "甲店", .untouched = true}, {.recorded = "甲店", .untouched = true},
          {.listed = "甲店", .untouched = true}, {.listed = "甲店", .untouched = true}},
         {"甲店|原密碼(已不在分店清單, 不再處理)", "甲店|原密碼(已不在分店清單, 不再處理)",
          "甲店|未變更(不在上次的變更中)", "甲店|未變更(不在上次的變更中)"},
         {}, {"8527", "8527", "8527", "8527"}, "8527"},
    };
}

// Moves generated in two mixes, beside stores that stay, stores taken out,
// stores added and rows of a recorded store's name, in any order of the list:
// the first moves stores to other addresses (one from localhost to
// 127.0.0.1), the second to other addresses and other ports of their own;
// two stores of the record may share a name. The later seeds of each mix
// also move rows onto the place of a row the record does not know (of
// another name or of the store's own), the store staying where the record
// has it: at another address, or in the second mix at another port of its
// own. A row names its store as recorded, with a blank after it or in other
// letters. What each ends on is worked out from how the case was made: a
// store that stays, or moved to another port of its address, is found; one
// moved elsewhere or taken out is the one row of its name the record does
// not know, at a place no other row lists, where it is alone in that (no
// other such row, no other store of the record without its row), and is
// otherwise let go.
std::vector<ByAddress> generatedMoves()
{
    // The shops' names and addresses, kept as long as the cases.
    static std::deque<QByteArray> text;
    const auto keep = [](const QString &t) {
        text.push_back(t.toUtf8());
        return text.back().constData();
    };
    enum class Fate { Stays, ToAnotherAddress, FromLocalhost, ToAnotherPort, TakenOut, OntoAListedPlace };
    std::vector<ByAddress> out;
    for (int seed = 1; seed <= 16; ++seed) {
        QRandomGenerator r(quint32(seed) * 7919u);
        const bool portsToo = seed % 2 == 0;
        const bool ontoListed = seed > 8; // the first store's row always goes onto such a place
        QStringList names{"甲店", "乙店", "丙店", "丁店", "Taipei", "Tainan", "Keelung"};
        for (int i = int(names.size()) - 1; i > 0; --i)
            names.swapItemsAt(i, r.bounded(i + 1));
        int nextHost = 10;
        const auto fresh = [&] { return keep(QStringLiteral("127.0.0.%1").arg(nextHost++)); };
        const auto written = [&](const QString &n) -> QString {
            const int how = r.bounded(3);
            if (how == 0)
                return n;
            if (how == 2 && n.front().unicode() < 128)
                return r.bounded(2) ? n.toUpper() : n.toLower();
            return n + u' ';
        };
        struct Made {
            Shop shop;
            QString base;        // its name as the generator chose it
            bool portMoved;      // the old place of a store moved to another port of its address
            int partner = -1;    // that store's row
            bool shared = false; // its row's place is another row's too
            int portFrom = -1;   // listens on that one's port
        };
        QList<Made> made;
        const int count = 3 + r.bounded(2);
        bool localhostUsed = false;
        QStringList recordNames = names.mid(0, count);
        if (r.bounded(2))
            recordNames.last() = recordNames.first();
        for (const QString &n : std::as_const(recordNames)) {
            const int roll = r.bounded(ontoListed ? 5 : 4);
            Fate f = roll == 0 ? Fate::Stays : Fate::ToAnotherAddress;
            if (roll == 4 || (ontoListed && made.isEmpty()))
                f = Fate::OntoAListedPlace;
            else if (portsToo)
                f = std::array{Fate::Stays, Fate::ToAnotherPort, Fate::ToAnotherAddress, Fate::TakenOut}[roll];
            else if (roll == 1 && !localhostUsed)
                f = Fate::FromLocalhost;
            localhostUsed = localhostUsed || f == Fate::FromLocalhost;
            const char *rec = keep(n), *row = keep(written(n));
            switch (f) {
            case Fate::Stays: made << Made{{.recorded = rec, .listed = row, .host = fresh()}, n, false}; break;
            case Fate::ToAnotherAddress: {
                const char *was = fresh();
                made << Made{{.recorded = rec, .listed = row, .host = fresh(), .recordHost = was}, n, false};
                break;
            }
            case Fate::FromLocalhost:
                made << Made{{.recorded = rec, .listed = row, .host = "127.0.0.1", .recordHost = "localhost"}, n, false};
                break;
            case Fate::ToAnotherPort: {
                const char *host = fresh();
                made << Made{{.recorded = rec, .host = host}, n, true, int(made.size()) + 1};
                made << Made{{.listed = row, .host = host}, n, false};
                break;
            }
            case Fate::TakenOut: made << Made{{.recorded = rec, .host = fresh()}, n, false}; break;
            case Fate::OntoAListedPlace: {
                const QString otherBase = r.bounded(2) ? n : names.last();
                const char *other = keep(written(otherBase)), *host = fresh();
                if (portsToo) {
                    // Onto the port of another row of its address; the shop
                    // made for its row listens on that port elsewhere, unused.
                    made << Made{{.recorded = rec, .host = host}, n, false};
                    made << Made{{.listed = other, .host = host}, otherBase, false, -1, true};
                    const int lender = int(made.size()) - 1;
                    made << Made{{.listed = row, .host = fresh(), .rowHost = host}, n, false, -1, true, lender};
                } else {
                    const char *there = fresh();
                    made << Made{{.recorded = rec, .listed = row, .host = host, .rowHost = there}, n, false, -1, true};
                    made << Made{{.listed = other, .host = there}, otherBase, false, -1, true, int(made.size()) - 1};
                }
                break;
            }
            }
        }
        // Rows the record does not know: a store added under a name of its
        // own, a row under a recorded store's name.
        if (r.bounded(2))
            made << Made{{.listed = keep(QStringLiteral("新店%1").arg(seed)), .host = fresh()}, QString(), false};
        if (r.bounded(2)) {
            const QString n = recordNames.at(r.bounded(int(recordNames.size())));
            made << Made{{.listed = keep(written(n)), .host = fresh()}, n, false};
        }
        // Any order, the list's and the record's.
        QList<int> order;
        for (int i = 0; i < made.size(); ++i)
            order << i;
        for (int i = int(order.size()) - 1; i > 0; --i)
            order.swapItemsAt(i, r.bounded(i + 1));
        QList<Made> shuffled;
        for (int i : std::as_const(order)) {
            shuffled << made.at(i);
            if (shuffled.last().partner >= 0)
                shuffled.last().partner = int(order.indexOf(shuffled.last().partner));
            if (shuffled.last().portFrom >= 0)
                shuffled.last().shop.portOf = int(order.indexOf(shuffled.last().portFrom));
        }

        ByAddress c;
        c.name = (portsToo ? "PortsAndAddresses_" : "Addresses_") + std::to_string(seed);
        QList<int> target(shuffled.size(), -1); // the row each record store ends at
        QList<bool> reached(shuffled.size(), false);
        const auto rowAtItsPlace = [](const Shop &s) { return s.recorded && s.listed && !s.recordHost && !s.rowHost; };
        const auto rowElsewhere = [&](int k) {
            const Shop &s = shuffled.at(k).shop;
            bool partnered = false;
            for (const Made &m : std::as_const(shuffled))
                partnered = partnered || m.partner == k;
            return s.listed && !rowAtItsPlace(s) && !partnered && !shuffled.at(k).shared;
        };
        for (int i = 0; i < shuffled.size(); ++i) {
            const Made &m = shuffled.at(i);
            if (!m.shop.recorded)
                continue;
            if (rowAtItsPlace(m.shop)) {
                target[i] = i;
            } else if (m.portMoved) {
                target[i] = m.partner;
            } else {
                QList<int> rows, stores;
                for (int k = 0; k < shuffled.size(); ++k) {
                    const Made &o = shuffled.at(k);
                    if (o.base != m.base)
                        continue;
                    if (rowElsewhere(k))
                        rows << k;
                    if (o.shop.recorded && !rowAtItsPlace(o.shop) && !o.portMoved)
                        stores << k;
                }
                if (rows.size() == 1 && stores.size() == 1)
                    target[i] = rows.first();
            }
            if (target[i] >= 0)
                reached[target[i]] = true;
        }
        for (int i = 0; i < shuffled.size(); ++i) {
            Shop s = shuffled.at(i).shop;
            s.untouched = !reached[i];
            c.shops << s;
            c.holdsAfter << (reached[i] ? "1357" : "8527");
            if (s.recorded)
                c.rows << (target[i] >= 0 ? QString::fromUtf8(shuffled.at(target[i]).shop.listed) + QStringLiteral("|新密碼(本次變更)")
                                          : QString::fromUtf8(s.recorded) + QStringLiteral("|原密碼(已不在分店清單, 不再處理)"));
        }
        for (int i = 0; i < shuffled.size(); ++i)
            if (shuffled.at(i).shop.listed && !reached[i])
                c.rows << QString::fromUtf8(shuffled.at(i).shop.listed) + "|未變更(不在上次的變更中)";
        c.setting = reached.contains(true) ? "1357" : "8527";
        out.push_back(c);
    }
    return out;
}

class StoreByAddress : public PasswordChange, public ::testing::WithParamInterface<ByAddress> {
protected:
    // Starts shop i where it listens; its port, 0 when it could not start.
    quint16 launch(int i, quint16 port = 0)
    {
        const Shop &s = shops[i];
        const QStringList args{"--password", "8527", "--password-file", pwdFile(i), "--tag", "S01", "--log-secrets",
                               "--address", s.host};
        if (port == 0 && s.portOf < 0)
            return startStore(*sims[i], schema, args);
        sims[i]->setInitSql(schema);
        const quint16 at = port ? port : ports[s.portOf];
        return sims[i]->start(args + QStringList{"--port", QString::number(at)}) ? sims[i]->port() : 0;
    }
    QString pwdFile(int i) const { return dir->file(QStringLiteral("S%1.pwd").arg(i)); }
    QString holds(int i) const
    {
        QFile f(pwdFile(i));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QStringLiteral("?");
    }
    // The shops as the kill left them (those down first stopped), the record and the list.
    void cutAsTheCaseSays(const ByAddress &c, bool later = false)
    {
        shops = c.shops;
        ports = QList<quint16>(shops.size(), 0);
        for (int i = 0; i < shops.size(); ++i) {
            sims.push_back(std::make_unique<qvtest::StoreSimProcess>());
            dir->writeBytes(QStringLiteral("S%1.pwd").arg(i), QByteArray(shops[i].holds) + "\n");
        }
        // A shop on another's port starts once that one has it, wherever their rows stand.
        for (const bool onAnothersPort : {false, true})
            for (int i = 0; i < shops.size(); ++i)
                if ((shops[i].portOf >= 0) == onAnothersPort) {
                    ports[i] = launch(i);
                    ASSERT_NE(ports[i], 0) << i;
                }
        for (int i = 0; i < shops.size(); ++i)
            if (shops[i].downFirst)
                sims[i]->stop();
        PasswordJournal j;
        j.oldPassword = "8527";
        j.newPassword = "1357";
        for (int i = 0; i < shops.size(); ++i)
            if (shops[i].recorded)
                j.stores << PasswordJournal::Store{QString::fromUtf8(shops[i].recorded),
                                                   shops[i].recordHost ? shops[i].recordHost : shops[i].host, ports[i],
                                                   "0000", shops[i].kept};
        dir->writeIni({QStringLiteral("TCP_VNC_PWD=%1").arg(Encrypt("8527")), "CustName=示範"});
        writeList(later);
        ASSERT_TRUE(j.save());
    }
    void writeList(bool later)
    {
        QStringList rows;
        for (int i = 0; i < shops.size(); ++i) {
            const Shop &s = shops[i];
            const char *name = later && s.listedLater ? s.listedLater : s.listed;
            if (name)
                rows << QStringLiteral("%1,%2,0000,,,%3").arg(QString::fromUtf8(name), s.rowHost ? s.rowHost : s.host).arg(ports[i]);
        }
        writeStoreList(rows);
    }
    // The start's list, its stores' rows only.
    void startAndRead(QString &msg, QStringList &rows)
    {
        msg.clear();
        rows.clear();
        readTheStartList(msg, rows, 1);
    }
    QList<Shop> shops;
    std::vector<std::unique_ptr<qvtest::StoreSimProcess>> sims;
    QList<quint16> ports;
};
} // namespace

TEST_P(StoreByAddress, EveryStoreTheRecordNamesEndsOnTheSettingsPassword)
{
    const ByAddress &c = GetParam();
    cutAsTheCaseSays(c);
    QString msg;
    QStringList rows;
    startAndRead(msg, rows);
    EXPECT_EQ(rows, c.rows);
    // A store down keeps the record for the start after.
    EXPECT_EQ(QFile::exists(PasswordJournal::path()), !c.rowsLater.isEmpty());
    EXPECT_EQ(DecryptFromIni(setting()), c.setting);
    if (!c.rowsLater.isEmpty()) {
        w.reset();
        for (int i = 0; i < shops.size(); ++i)
            if (shops[i].downFirst)
                ASSERT_EQ(launch(i, ports[i]), ports[i]) << i;
        writeList(true);
        const QString first = msg;
        startAndRead(msg, rows);
        EXPECT_EQ(rows, c.rowsLater);
        msg = first + msg;
    }
    EXPECT_FALSE(QFile::exists(PasswordJournal::path()));
    EXPECT_EQ(DecryptFromIni(setting()), c.setting);
    for (int i = 0; i < shops.size(); ++i) {
        EXPECT_EQ(holds(i), c.holdsAfter[i]) << i;
        if (shops[i].untouched)
            EXPECT_TRUE(requestsOf(*sims[i]).isEmpty()) << i;
    }
    // The lock is closed at the start: its addresses are said nowhere.
    const QString logged = log();
    EXPECT_TRUE(logged.contains(QStringLiteral("上次變更未完成")));
    for (const QString &said : {msg, rows.join('\n'), logged})
        EXPECT_FALSE(said.contains(QStringLiteral("127.0.0."))) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Records, StoreByAddress, ::testing::ValuesIn(byAddress()),
                         [](const ::testing::TestParamInfo<ByAddress> &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Generated, StoreByAddress, ::testing::ValuesIn(generatedMoves()),
                         [](const ::testing::TestParamInfo<ByAddress> &info) { return info.param.name; });

// 變更連線密碼 (the lock open) finishes a standing record first: there a store
// let go, a row the record does not know and two stores of one name are each
// said with their address and port, in the list and in the note; the log
// still holds no address. (丙店 is let go as renamed and moved: moved under its
// own name it would be found.)
TEST_F(StoreByAddress, WithTheLockOpenEachStoreIsSaidWithItsPlaceButNeverLogged)
{
    using H = PasswordJournal::Holds;
    ByAddress c{"", {{.recorded = "甲店", .listed = "甲店"},
                     {.recorded = "甲店", .listed = "甲店", .host = "127.0.0.2", .portOf = 0},
                     {.recorded = "丙店", .untouched = true},
                     {.listed = "丙店(新)", .host = "127.0.0.2", .portOf = 2, .untouched = true},
                     {.listed = "丁店", .untouched = true}}};
    // The list as it stands before the record is found: the start finds none.
    shops = c.shops;
    for (int i = 0; i < shops.size(); ++i) {
        sims.push_back(std::make_unique<qvtest::StoreSimProcess>());
        dir->writeBytes(QStringLiteral("S%1.pwd").arg(i), "8527\n");
        ports << launch(i);
        ASSERT_NE(ports.last(), 0) << i;
    }
    dir->writeIni({QStringLiteral("TCP_VNC_PWD=%1").arg(Encrypt("8527")), "CustName=示範"});
    writeList(false);
    open();
    PasswordJournal j;
    j.oldPassword = "8527";
    j.newPassword = "1357";
    for (int i : {0, 1, 2})
        j.stores << PasswordJournal::Store{QString::fromUtf8(shops[i].recorded), shops[i].host, ports[i], "0000", H::Old};
    ASSERT_TRUE(j.save());
    w->MgtSet("OPEN");
    prompt.clear();

    QString msg;
    QStringList rows;
    DialogDriver drv;
    drv.next()
        .check([&](QWidget *d) {
            msg = DialogDriver::find<QLabel>(d, "elaMsg")->text();
            const FlexGrid &g = DialogDriver::find<FlexGridView>(d, "fgList")->grid();
            for (int r = 1; r < g.rows(); ++r)
                rows << g.textMatrix(r, 0) + '|' + g.textMatrix(r, 1);
        })
        .click("cmdOK");
    typePwd(drv, ""); // the record is done: the new change is asked for, and left
    ops().cmdSetPWD_Click();
    EXPECT_EQ(drv.done(), 2);
    const auto at = [&](int i) { return QStringLiteral("%1:%2").arg(QString::fromUtf8(shops[i].host)).arg(ports[i]); };
    EXPECT_EQ(rows, (QStringList{"甲店 " + at(0) + "|新密碼(本次變更)", "甲店 " + at(1) + "|新密碼(本次變更)",
                                 "丙店 " + at(2) + "|原密碼(已不在分店清單, 不再處理)",
                                 "丙店(新) " + at(3) + "|未變更(不在上次的變更中)", "丁店 " + at(4) + "|未變更(不在上次的變更中)"}));
    EXPECT_TRUE(msg.contains(QStringLiteral("已不在分店清單, 不再處理：丙店 ") + at(2))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("：丙店(新) ") + at(3) + QStringLiteral("、丁店 ") + at(4))) << msg.toStdString();
    EXPECT_FALSE(QFile::exists(PasswordJournal::path()));
    EXPECT_EQ(DecryptFromIni(setting()), "1357");
    for (int i = 0; i < shops.size(); ++i) {
        EXPECT_EQ(holds(i), i < 2 ? "1357" : "8527") << i;
        if (shops[i].untouched)
            EXPECT_TRUE(requestsOf(*sims[i]).isEmpty()) << i;
    }
    const QString logged = log();
    EXPECT_TRUE(logged.contains(QStringLiteral("丁店=未變更(不在上次的變更中)"))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("127.0.0."))) << logged.toStdString();
}

TEST_F(PasswordChange, RefusalsBeforeAnyStoreIsContacted)
{
    openThree({}, QStringLiteral("Norvale"));
    DialogDriver drv;
    enterTwice(drv, "1357", "2468"); // a mismatch
    drv.next().key("", Qt::Key_Escape);
    ops().cmdSetPWD_Click();
    typePwd(drv, "123456789"); // nine characters
    drv.next().key("", Qt::Key_Escape);
    ops().cmdSetPWD_Click();
    typePwd(drv, ""); // empty: leaving
    ops().cmdSetPWD_Click();
    EXPECT_EQ(setting(), old);
    // Norvale: only the settings change.
    enterTwice(drv, "1357", "1357");
    drv.next().click("cmdOK");
    EXPECT_THROW(ops().cmdSetPWD_Click(), qvtest::ProgramEnded);
    EXPECT_EQ(drv.done(), 9);
    EXPECT_EQ(DecryptFromIni(setting()), "1357");
    EXPECT_TRUE(updpwds(simA).isEmpty());
    EXPECT_TRUE(statementsOf(simB).isEmpty());
    // The next press of cmdSet asks for the new password (the end was caught).
    w->MgtSet("LOCK");
    typePwd(drv, "1357");
    w->cmdSet_Click();
    EXPECT_TRUE(w->adminOpen());
    EXPECT_EQ(drv.done(), 10);
}

// A new connection password holding a character Big5 has no form for could
// reach no store as typed: refused as soon as it is typed, in one box that does
// not show it, before any store is asked; the settings stay as they were.
TEST_F(PasswordChange, APasswordBig5CannotCarryIsRefusedBeforeAnyStoreIsAsked)
{
    openThree();
    for (const qvtest::Unmappable &u : qvtest::unmappableCharacters()) {
        SCOPED_TRACE(u.kind);
        DialogDriver drv;
        QString said;
        typePwd(drv, QStringLiteral("13") + u.text);
        drv.next()
            .check([&](QWidget *d) {
                const auto *box = DialogDriver::find<QPlainTextEdit>(d, "txtMsg");
                said = box ? box->toPlainText() : d->objectName();
            })
            .key("", Qt::Key_Escape);
        ops().cmdSetPWD_Click();
        EXPECT_EQ(drv.done(), 2);
        EXPECT_EQ(said, QStringLiteral("連線密碼含有 Big5 沒有的字, 分店無法接受, 密碼未變更"));
        EXPECT_EQ(setting(), old);
        EXPECT_FALSE(QFile::exists(dir->file("QV71SQ.PWC")));
        for (const qvtest::StoreSimProcess *sim : {&simA, &simB, &simC})
            EXPECT_TRUE(requestsOf(*sim).isEmpty());
        EXPECT_TRUE(prompt.messages().isEmpty());
    }
}

TEST_F(PasswordChange, NotForTheStoresChangesOnlyTheSettings)
{
    openThree();
    DialogDriver drv;
    enterTwice(drv, "1357", "1357");
    drv.next().click("cmdCancel"); // 不要
    EXPECT_THROW(ops().cmdSetPWD_Click(), qvtest::ProgramEnded);
    EXPECT_EQ(DecryptFromIni(setting()), "1357");
    EXPECT_EQ(storePassword("A"), "8527");
    EXPECT_TRUE(requestsOf(simA).isEmpty());
}

// --- Copying an operator to stores --------------------------------------------------------------

TEST_F(Operators, CopiesToTheMarkedStoresWithEachStoresNow)
{
    const quint16 a = start(simA, "A", {"--dbkind", "JET"});
    const quint16 c = start(simC, "C");
    // Names alike in their first character: the picker must show them whole.
    openOn({"APID=QX99"}, {QStringLiteral("台北信義店,127.0.0.1,8527,,,%1").arg(a),
                           QStringLiteral("台中公益店,127.0.0.1,8527,,,%1").arg(closedFourDigitPort()),
                           QStringLiteral("高雄夢時代店,127.0.0.1,8527,,,%1").arg(c)});
    setTrySec("1");
    grid("fgIP").setRow(3);
    w->MgtSet("OPEN");
    ops().txtGrpID->setText("01");
    ops().txtUserID->setText(" A777 ");
    ops().txtUserName->setText("新人");
    ops().txtPassword->setText("99");
    DialogDriver drv;
    int cols = 0;
    QStringList names, cut{"<not shown>"};
    drv.next()
        .check([&](QWidget *d) {
            const auto *list = DialogDriver::find<FlexGridView>(d, "fgList");
            cols = list->grid().cols();
            for (int r = 1; r < list->grid().rows(); ++r)
                names << list->grid().textMatrix(r, 0);
            cut = qvtest::gridFaults(*list);
        })
        .clickCell("fgList", 1, 0)
        .clickCell("fgList", 2, 0)
        .clickCell("fgList", 3, 0)
        .click("cmdOK");
    QString failure;
    drv.next().check([&](QWidget *d) { failure = DialogDriver::find<QLabel>(d, "elaMsg")->text(); }).click("cmdOK");
    ops().cmdAddUserToStore->click();
    EXPECT_EQ(drv.done(), 2);
    EXPECT_EQ(cols, 1); // names only, every one whole
    EXPECT_EQ(names, (QStringList{"台北信義店", "台中公益店", "高雄夢時代店"}));
    EXPECT_EQ(cut, QStringList());
    EXPECT_EQ(failure, "台中公益店連線失敗");
    EXPECT_EQ(panel(), "高雄夢時代店成功新增作業人員");
    EXPECT_EQ(statementsOf(simA), QList<QByteArray>{qvtest::wire(
                                      "QX99", "SERVER", "04", OperatorSql::fullInsert("01", "A777", "新人", "99", "now()"))});
    EXPECT_EQ(statementsOf(simC), QList<QByteArray>{qvtest::wire("QX99", "SERVER", "04",
                                                                 OperatorSql::fullInsert("01", "A777", "新人", "99", "getDate()"))});
    // Back on the chosen store.
    EXPECT_EQ(grid("fgIP").row(), 3);
    EXPECT_TRUE(w->link().waitForLogin(50));
    EXPECT_TRUE(w->isEnabled());
}

// An operator's code or name holding a character Big5 has no form for is
// refused by every button that sends one, before any store is asked: one box
// naming the field and the character's code; no request reaches the store and
// no store list is offered.
TEST_F(Operators, AFieldBig5CannotCarryIsRefusedBeforeAnyStoreIsAsked)
{
    ASSERT_NO_FATAL_FAILURE(openOperatorsOfStoreA());
    grid("fgGroup").setRow(1);
    ops().fgGroup_Click();
    FlexGrid &user = grid("fgUser");
    ASSERT_EQ(user.rows(), 3);
    user.setRow(1);
    ops().fgUser_Click();
    const QStringList rowBefore = {user.textMatrix(1, 2), user.textMatrix(1, 3)};
    const struct {
        const char *field, *box; // the field as the box names it, its control on the page and in the operator box
    } fields[] = {{"使用者代號", "txtUserID"}, {"使用者名稱", "txtUserName"}};
    const struct {
        const char *name;
        bool operatorBox; // typed into the operator box the button opens
        void (OperatorPages::*press)();
    } buttons[] = {{"修改", false, &OperatorPages::cmdUpdateUser_Click},
                   {"新增 (the page's boxes)", false, &OperatorPages::cmdUPDID_User_Click},
                   {"新增 (the operator box)", true, &OperatorPages::cmdAddUser_Click},
                   {"複製到分店", false, &OperatorPages::cmdAddUserToStore_Click}};
    for (const qvtest::Unmappable &u : qvtest::unmappableCharacters())
        for (const auto &f : fields)
            for (const auto &b : buttons) {
                SCOPED_TRACE(std::string(u.kind) + ", " + f.field + ", " + b.name);
                const QString typed = QStringLiteral("王") + u.text;
                QString id = QStringLiteral("A009"), name = QStringLiteral("王五");
                (QString::fromUtf8(f.box) == QLatin1String("txtUserID") ? id : name) = typed;
                ops().txtGrpID->setText(QStringLiteral("01"));
                ops().txtUserID->setText(id);
                ops().txtUserName->setText(name);
                DialogDriver drv;
                if (b.operatorBox)
                    drv.next().setText("txtUserID", id).setText("txtUserName", name).click("cmdOK");
                const QList<QByteArray> heard = requestsOf(simA);
                prompt.clear();
                (ops().*b.press)();
                EXPECT_EQ(drv.done(), b.operatorBox ? 1 : 0) << "no store list offered";
                ASSERT_EQ(prompt.messages().size(), 1);
                const QString msg = prompt.messages().first().text;
                EXPECT_TRUE(msg.contains(QString::fromUtf8(f.field) + QStringLiteral(": ") + u.code)) << msg.toStdString();
                for (const QString &no : {QStringLiteral("處理程序"), QStringLiteral("代碼"), typed})
                    EXPECT_FALSE(msg.contains(no)) << msg.toStdString();
                EXPECT_EQ(requestsOf(simA), heard);
                EXPECT_EQ((QStringList{user.textMatrix(1, 2), user.textMatrix(1, 3)}), rowBefore);
                EXPECT_TRUE(w->isEnabled());
            }
}
