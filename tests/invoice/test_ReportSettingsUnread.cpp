// The invoice window's reports when what they print cannot be read: the table
// of parameters (the seller values, the report settings) unreadable in every
// way the tests know, or the codes' table (the pay-type captions). Each report
// ends with the one box and shows no page; the box says what happened, never
// that a report stored changes, and a right taken away while the program runs
// in the start-up's words.

#include "InvoiceFixture.h"

#include "core/Globals.h"
#include "core/basBase.h"
#include "platform/UserSettings.h"
#include "preview/PreviewWindow.h"
#include "preview/frmPrint.h"
#include "support/HeldElsewhere.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qv;

namespace {

// Counts the report previews that show, and closes each as it shows (a modal
// one ends its wait so).
class PreviewsShown : public QObject {
public:
    PreviewsShown() { qApp->installEventFilter(this); }
    ~PreviewsShown() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            if (auto *w = qobject_cast<PreviewWindow *>(o)) {
                ++count;
                QTimer::singleShot(0, w, [w] { w->close(); });
            }
        }
        return false;
    }
};

struct Report {
    const char *name;
    std::function<void(fmQV0214 &)> run;
};

void click(fmQV0214 &f, const char *button) { qobject_cast<QPushButton *>(f.control(QString::fromLatin1(button)))->click(); }

Report byButton(const char *name, const char *button)
{
    return {name, [button](fmQV0214 &f) { click(f, button); }};
}

// Every report of the window that prints the seller values or reads a parameter as it runs.
const std::vector<Report> &readersOfParameters()
{
    static const std::vector<Report> reports = {
        byButton("三聯式 發票明細表", "cmdINVDetailRptList3"),
        byButton("三聯式 發票彙總表", "cmdSumList3"),
        byButton("期間發票明細表", "InvListDetail"),
        byButton("發票明細表 (A4)", "cmdPrint"),
        byButton("發票日報表 (A4)", "cmdPrintDetail"),
        byButton("發票日報表(信用卡)", "cmdPrintInv"),
        byButton("月發票明細表(申報用)", "cmdMonthRpt"),
        byButton("發票明細表(TM88列印)", "cmdDayListT88"),
        byButton("收銀機發票彙總 (A4)", "cmdSumInv4"),
        byButton("收銀機發票彙總 (TM88)", "cmdSumInv"),
        byButton("收銀機別彙總", "cmdSumInv2"),
        {"三聯式 舊格式", [](fmQV0214 &f) {
             f.chkInv3Lmonth->setChecked(true);
             click(f, "cmdSumInv3");
             f.chkInv3Lmonth->setChecked(false);
         }},
        byButton("月發票明細表(TM88格式)", "cmdTM88MonthRpt"),
        byButton("娛樂稅 申請表", "cmdMonthRpt2"),
    };
    return reports;
}

} // namespace

class ReportSettingsUnread : public qvtest::InvoiceTest {
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sellerParams();
        gBase.gsCustName = QStringLiteral("總公司");
        SaveSetting("QV3", "KP", "CPrinter", "BILL80");
        for (int n = 1; n <= 4; ++n) {
            qvtest::Inv i;
            i.invNo = QStringLiteral("AB0000000%1").arg(n);
            i.checkNo = i.invNo;
            i.amt = 100 * n;
            i.bno = n == 2 ? QStringLiteral("12345678") : QString();
            addInvoice(i);
        }
        // Lock waits as short as the other tests of unreadable tables keep them.
        params = db->params();
        params.busyTimeoutMs = 300;
        ASSERT_TRUE(OpenHQWith(params, false, false));
    }
    void TearDown() override
    {
        gBase.gsCustName.clear();
        QApplication::restoreOverrideCursor();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<PreviewWindow *>(w))
                w->close();
        InvoiceTest::TearDown();
    }
    fmQV0214 &window()
    {
        fmQV0214 &f = fmQV0214::instance();
        f.txtOpDate->setText(QStringLiteral("2026/11/05"));
        f.txtDateB->setText(QStringLiteral("2026/11/01"));
        f.txtDateE->setText(QStringLiteral("2026/11/30"));
        f.txtInvNoB->setText(QStringLiteral("AB00000001"));
        f.txtInvNoE->setText(QStringLiteral("AB00000050"));
        return f;
    }
    // What the user was told, beeps left out.
    static QStringList said(const qvtest::ScriptedPrompt &prompt)
    {
        QStringList texts;
        for (const PromptRequest &r : prompt.messages())
            texts << r.text;
        return texts;
    }
    // Runs each report once as its own action while what it reads cannot be
    // read (broken by breakIt at the start of the action, as another program
    // would, mended after it): one box that says what happened, no page.
    void expectOneBoxAndNoPage(const std::vector<Report> &reports, const char *way, const std::function<void()> &breakIt,
                               const std::function<void()> &mend, const std::function<void(const QString &)> &more = {})
    {
        qvtest::ReportPrinters printers;
        for (const Report &r : reports) {
            SCOPED_TRACE(std::string(way) + ", " + r.name);
            fmQV0214 &f = window();
            QCoreApplication::processEvents(); // each report an action of its own
            qvtest::ScriptedPrompt prompt;
            PreviewsShown shown;
            breakIt();
            r.run(f);
            QCoreApplication::processEvents();
            mend();
            EXPECT_EQ(shown.count, 0) << "no page of the report";
            const QStringList texts = said(prompt);
            ASSERT_EQ(texts.size(), 1) << texts.join(u"\n---\n").toStdString();
            const QString &box = texts.first();
            // A report writes nothing: it never says changes were stored.
            EXPECT_FALSE(box.contains(QStringLiteral("變更已存入資料庫"))) << box.toStdString();
            EXPECT_FALSE(box.contains(QStringLiteral("QPSQL"))) << box.toStdString();
            if (more)
                more(box);
            QCoreApplication::processEvents();
        }
    }
    DbParams params;
};

// What is checked under the broken table is first seen to print when it can be read.
TEST_P(ReportSettingsUnread, EveryReportPrintsWhenItsSettingsCanBeRead)
{
    qvtest::ReportPrinters printers;
    std::vector<Report> all = readersOfParameters();
    all.push_back(byButton("月稅額檢查表", "cmdPrintMonthCheck"));
    for (const Report &r : all) {
        SCOPED_TRACE(r.name);
        fmQV0214 &f = window();
        QCoreApplication::processEvents();
        qvtest::ScriptedPrompt prompt;
        PreviewsShown shown;
        r.run(f);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.count, 1);
        EXPECT_TRUE(said(prompt).isEmpty()) << said(prompt).join(u"\n---\n").toStdString();
    }
}

// The parameters' table renamed away on the program's own connection (within
// the report's turn, so a change stored before the report is there to be
// miscounted), locked by another session, or on PostgreSQL its rights taken
// from the program's login: every report that prints the seller values or
// reads a parameter ends with the one box and shows no page.
TEST_P(ReportSettingsUnread, NoReportShowsAPageWithParametersItCouldNotRead)
{
    std::unique_ptr<qvtest::HeldElsewhere> hold;
    std::unique_ptr<qvtest::LoginOfItsOwn> login;
    for (const auto &t : qvtest::paramTableTroubles(gADO.gcnHQ, params, hold, login)) {
        const bool revoked = t.name == std::string("the rights revoked");
        expectOneBoxAndNoPage(readersOfParameters(), t.name, t.breakIt, t.mend, [revoked](const QString &box) {
            EXPECT_TRUE(box.contains(QStringLiteral("資料庫沒有任何變更"))) << box.toStdString();
            if (revoked)
                EXPECT_TRUE(box.contains(QStringLiteral("GRANT"))) << box.toStdString();
        });
    }
}

// The pay-type captions of the monthly tax check come from the codes' table: one
// that cannot be read prints no report with the captions left out.
TEST_P(ReportSettingsUnread, NoReportShowsAPageWithCodesItCouldNotRead)
{
    const std::vector<Report> readers = {byButton("月稅額檢查表", "cmdPrintMonthCheck")};
    expectOneBoxAndNoPage(
        readers, "the codes' table renamed", [] { gADO.gcnHQ.execute(QStringLiteral("ALTER TABLE xxCODE RENAME TO xxCODE_away")); },
        [] { gADO.gcnHQ.execute(QStringLiteral("ALTER TABLE xxCODE_away RENAME TO xxCODE")); });
}

// A list that writes nothing, run in a turn that stored a change before it
// began, fails without a word of stored changes: what the database holds is
// what it held.
TEST_P(ReportSettingsUnread, AListThatWritesNothingNeverSaysChangesWereStored)
{
    std::unique_ptr<qvtest::HeldElsewhere> hold;
    expectOneBoxAndNoPage(
        {byButton("三聯式 發票明細表", "cmdINVDetailRptList3")}, "a change stored earlier in the turn, the table locked",
        [&] {
            gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET Remark = 'x' WHERE InvNo = 'AB00000004'"));
            hold = std::make_unique<qvtest::HeldElsewhere>(
                params, isPg() ? QStringList{"BEGIN", "LOCK TABLE xxPARAM IN ACCESS EXCLUSIVE MODE"} : QStringList{"BEGIN EXCLUSIVE"});
            ASSERT_TRUE(hold->held());
        },
        [&] { hold.reset(); },
        [](const QString &box) {
            EXPECT_TRUE(box.contains(QStringLiteral("鎖住"))) << box.toStdString();
            EXPECT_TRUE(box.contains(QStringLiteral("資料庫沒有任何變更"))) << box.toStdString();
        });
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportSettingsUnread, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);

// Rights on the parameters' table taken from the program's login while it
// runs (REVOKE ALL ON xxparam FROM the login), then 發票作業 opened or 月發票銷項
// (媒體申報) run: the box says it as the start-up does, in its words, with
// the GRANT to ask for; no driver's words, no routine's name.
TEST(RightsTakenAwayWhileRunning, AreSaidAsAtTheStartWithTheGrantToAskFor)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster";
    qvtest::TestFolder dir;
    qvtest::ScratchDb scratch(qvtest::Backend::PG, dir);
    ASSERT_TRUE(OpenHQWith(scratch.params(), true, false));
    UserSettings::setFilePath(dir.file(QStringLiteral("settings.ini")));
    resetShopOptions();
    const struct {
        const char *name;
        std::function<void()> run;
    } actions[] = {
        {"發票作業", [] {
             fmQV0214::dropInstance();
             fmQV0214::instance();
         }},
        {"月發票銷項 (媒體申報)", [] {
             fmQV0214 &f = fmQV0214::instance();
             f.txtDateB->setText(QStringLiteral("2026/11/01"));
             f.txtDateE->setText(QStringLiteral("2026/11/30"));
             click(f, "cmdMonthTXT");
         }},
    };
    for (const auto &a : actions) {
        SCOPED_TRACE(a.name);
        fmQV0214::instance(); // the window as it was before the rights went
        QCoreApplication::processEvents();
        qvtest::ScriptedPrompt prompt;
        std::unique_ptr<qvtest::LoginOfItsOwn> login;
        {
            login = std::make_unique<qvtest::LoginOfItsOwn>(gADO.gcnHQ, scratch.params());
            ASSERT_TRUE(login->opened());
            QCoreApplication::processEvents(); // the login was the set-up's; the action comes later
            login->asAdmin({QStringLiteral("REVOKE ALL ON xxPARAM FROM ") + login->name()});
        }
        a.run();
        QCoreApplication::processEvents();
        const QString user = login->name();
        login.reset();
        QStringList texts;
        for (const PromptRequest &r : prompt.messages())
            texts << r.text;
        ASSERT_EQ(texts.size(), 1) << texts.join(u"\n---\n").toStdString();
        const QString &box = texts.first();
        EXPECT_TRUE(box.contains(QStringLiteral("登入帳號 ") + user)) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("權限"))) << box.toStdString();
        // The start-up's advice, word for word.
        EXPECT_TRUE(box.contains(QStringLiteral("請改用擁有這個資料庫的登入帳號, 或由伺服器管理者授權 (GRANT SELECT, INSERT, UPDATE,"
                                                " DELETE ON ALL TABLES IN SCHEMA public TO \"%1\"; GRANT USAGE ON ALL SEQUENCES"
                                                " IN SCHEMA public TO \"%1\";).")
                                     .arg(user)))
            << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("資料庫沒有任何變更"))) << box.toStdString();
        for (const char *never : {"QPSQL", "無法建立查詢", "getParamValue", "處理程序", "執行錯誤"})
            EXPECT_FALSE(box.contains(QString::fromUtf8(never))) << never << "\n" << box.toStdString();
        EXPECT_FALSE(Big5::decode(dir.readBytes(QStringLiteral("QV71SQ.ERR"))).contains(QStringLiteral("getParamValue")));
        QCoreApplication::processEvents();
    }
    fmQV0214::dropInstance();
    UserSettings::setFilePath({});
    resetShopOptions();
    CloseHQ();
}
