// The remote-control viewer and ping: address and port checks, the viewer's
// argument list and password hand-over (through a stand-in viewer that records
// what it got), and ping of the loopback address.
#include "MainWindowFixture.h"

#include "main/RemoteControl.h"
#include "main/RemoteTools.h"
#include "main/LiveStatusPage.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

using namespace qv;

namespace {

// Lets Qt run events in 20 ms slices so child-process signals and timers fire while polling. The
// result is done() checked once more after the loop, so it is true only if the condition holds at
// the end. The default wait is 10 s.
bool waitUntil(const std::function<bool()> &done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Hosts may be IPv4, IPv6 or names. Empty text, shell characters, a leading dash, blanks, an octet
// over 255 and an empty label are refused. Ports must be digits only, from 1 to 65535.
TEST(RemoteTools, HostAndPortChecks)
{
    const struct { const char *text; bool ok; } hosts[] = {
        {"127.0.0.1", true}, {"::1", true}, {"store-01.example", true}, {"localhost", true},
        {"", false}, {"1.2.3.4; rm -rf /", false}, {"-oProxyCommand=x", false}, {"host name", false},
        {"999.1.1.1", false}, {"a..b", false}, {"$(id)", false},
    };
    for (const auto &h : hosts)
        EXPECT_EQ(RemoteTools::isHostOrAddress(QString::fromUtf8(h.text)), h.ok) << h.text;
    const struct { const char *text; bool ok; } ports[] = {
        {"5901", true}, {"1", true}, {"65535", true}, {"0", false}, {"65536", false}, {"59 01", false}, {"-1", false}, {"", false},
    };
    for (const auto &p : ports)
        EXPECT_EQ(RemoteTools::isPortNumber(QString::fromUtf8(p.text)), p.ok) << p.text;
}

// The default settings pass -autopass and host::port, with the password on standard input. A
// custom template fills {pwfile}, {host} and {port} token by token. A {pwfile} placeholder
// switches the password to a file and off standard input. Ping sends 4 echoes with a 3 s wait
// each.
TEST(RemoteTools, ArgumentLists)
{
    RemoteTools::ViewerSettings s;
    EXPECT_EQ(s.program, "xtightvncviewer");
    EXPECT_EQ(RemoteTools::viewerArguments(s, "10.0.0.5", "5901"), (QStringList{"-autopass", "10.0.0.5::5901"}));
    EXPECT_TRUE(RemoteTools::passwordOnStdin(s));
    s.args = "-passwd {pwfile} {host}::{port}";
    EXPECT_EQ(RemoteTools::viewerArguments(s, "h", "1", "/tmp/x/passwd"), (QStringList{"-passwd", "/tmp/x/passwd", "h::1"}));
    EXPECT_TRUE(RemoteTools::passwordInFile(s));
    EXPECT_FALSE(RemoteTools::passwordOnStdin(s));
    EXPECT_EQ(RemoteTools::pingArguments("127.0.0.1"), (QStringList{"-c", "4", "-W", "3", "127.0.0.1"}));
}

class RemoteControlTest : public qvtest::MainWindowTest {
protected:
    // A stand-in viewer: records its arguments, what came on standard input and,
    // with -passwd, the password file's text and mode; then marks itself done.
    QString writeStandIn()
    {
        // The script writes its records beside itself (dirname of $0), so they land in the test
        // folder.
        const QString script = dir->file("viewer.sh");
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // File mode is recognised only when -passwd is the first argument; otherwise all of
        // standard input is saved.
        f.write("#!/bin/sh\n"
                "out=\"$(dirname \"$0\")\"\n"
                "printf '%s\\n' \"$@\" > \"$out/args.txt\"\n"
                "if [ \"$1\" = -passwd ]; then cat \"$2\" > \"$out/pwfile.txt\"; stat -c %a \"$2\" > \"$out/pwmode.txt\";"
                " printf '%s' \"$2\" > \"$out/pwpath.txt\"; else cat > \"$out/stdin.txt\"; fi\n"
                "touch \"$out/done\"\n");
        f.close();
        // Owner-only read, write and execute, so the viewer can be started.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return script;
    }
    void openWith(const QStringList &ini)
    {
        writeStoreList({QStringLiteral("台北信義店,127.0.0.1,8527,,,"), QStringLiteral("無位址店,,8527,,,"),
                        QStringLiteral("空白位址店,   ,8527,,,"), QStringLiteral("壞位址店,1.2.3.4;reboot,8527,,,")});
        dir->writeIni(ini);
        open();
        w->fvTCPVNCPwd = QStringLiteral("s3cret");
    }
    QString read(const QString &name) const { return QString::fromUtf8(dir->readBytes(name)); }
    bool done() const { return QFile::exists(dir->file("done")); }
    // Gives tests the click handlers directly, without going through the buttons.
    RemoteControl &remote() const { return w->liveStatus().remote(); }
    void choose(int row) const { grid("fgIP").setRow(row); }
};

// No port is typed, so 5901 is used. The password arrives followed by a newline, and no prompt is
// shown.
TEST_F(RemoteControlTest, ViewerGetsThePasswordOnStandardInput)
{
    openWith({"VNCViewer=" + writeStandIn()});
    choose(1);
    find<QPushButton>("cmdVNC")->click();
    ASSERT_TRUE(waitUntil([&] { return done(); }));
    EXPECT_EQ(read("args.txt"), "-autopass\n127.0.0.1::5901\n");
    EXPECT_EQ(read("stdin.txt"), "s3cret\n");
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// The password file holds the password without a newline and has mode 600. The port comes from the
// text box. Both the file and its folder must disappear, and the wait allows for removal after the
// viewer has ended.
TEST_F(RemoteControlTest, ViewerGetsAnOwnerOnlyPasswordFileThatIsRemovedAfter)
{
    openWith({"VNCViewer=" + writeStandIn(), "VNCViewerArgs=-passwd {pwfile} {host}::{port}"});
    choose(1);
    find<QLineEdit>("txtVNC_Port")->setText("5902");
    remote().cmdVNC_Click();
    ASSERT_TRUE(waitUntil([&] { return done(); }));
    EXPECT_EQ(read("pwfile.txt"), "s3cret");
    EXPECT_EQ(read("pwmode.txt"), "600\n");
    EXPECT_TRUE(read("args.txt").endsWith("\n127.0.0.1::5902\n"));
    const QString pwPath = read("pwpath.txt");
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(pwPath) && !QFileInfo::exists(QFileInfo(pwPath).path()); }));
}

// The check box is stored as Y or N under QV71/QV71SQ. While it is set, standard input stays
// empty. The second click puts the setting back to N.
TEST_F(RemoteControlTest, AskForThePasswordHandsNothingOver)
{
    openWith({"VNCViewer=" + writeStandIn()});
    find<QCheckBox>("chkInputVNCPwd")->click();
    EXPECT_EQ(GetSetting("QV71", "QV71SQ", "chkInputVNCPwd"), "Y");
    choose(1);
    remote().cmdVNC_Click();
    ASSERT_TRUE(waitUntil([&] { return done(); }));
    EXPECT_EQ(read("stdin.txt"), "");
    find<QCheckBox>("chkInputVNCPwd")->click();
    EXPECT_EQ(GetSetting("QV71", "QV71SQ", "chkInputVNCPwd"), "N");
}

// Each failed check only sets the elaMsg caption. Blanks in the address count as no address, and a
// bad address is echoed back. The final processEvents followed by a missing args.txt shows that no
// viewer was started.
TEST_F(RemoteControlTest, ChecksBeforeTheViewerStarts)
{
    openWith({"VNCViewer=" + writeStandIn()});
    const struct { int row; const char *port; const char *msg; } cases[] = {
        {0, "5901", "請選擇一個客戶"},
        {1, "  ", "請輸入連接埠號碼"},
        {2, "5901", "沒有設定客戶的IP"},
        {3, "5901", "沒有設定客戶的IP"},
        {4, "5901", "客戶的IP不正確: 1.2.3.4;reboot"},
        {1, "59x1", "連接埠號碼不正確"},
    };
    for (const auto &c : cases) {
        choose(c.row);
        find<QLineEdit>("txtVNC_Port")->setText(QString::fromUtf8(c.port));
        remote().cmdVNC_Click();
        EXPECT_EQ(w->elaMsg()->caption(), QString::fromUtf8(c.msg)) << c.row;
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(dir->file("args.txt")));
}

TEST_F(RemoteControlTest, MissingViewerIsReported)
{
    openWith({"VNCViewer=" + dir->file("no-such-viewer")});
    choose(1);
    remote().cmdVNC_Click();
    ASSERT_FALSE(prompt.messages().isEmpty());
    EXPECT_TRUE(prompt.messages().last().text.contains("no-such-viewer"));
    EXPECT_TRUE(read("QV71SQ.ERR").contains("fmQV71SQ_cmdVNC_Click"));
}

TEST_F(RemoteControlTest, PingOfLoopback)
{
    openWith({});
    choose(1);
    find<QPushButton>("cmdECHO")->click();
    EXPECT_EQ(remote().lastPingExit(), 0) << remote().lastPingOutput().toStdString();
    EXPECT_TRUE(remote().lastPingOutput().contains("127.0.0.1"));
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages().first().title, "Ping 127.0.0.1");

    // An empty address does nothing; blanks and a bad address are told.
    prompt.clear();
    choose(2);
    remote().cmdECHO_Click();
    EXPECT_TRUE(prompt.messages().isEmpty());
    choose(3);
    remote().cmdECHO_Click();
    EXPECT_EQ(w->elaMsg()->caption(), "沒有設定客戶的IP");
    choose(4);
    remote().cmdECHO_Click();
    EXPECT_EQ(w->elaMsg()->caption(), "客戶的IP不正確: 1.2.3.4;reboot");
    // The blank and bad addresses are reported only through the caption, never a prompt.
    EXPECT_TRUE(prompt.messages().isEmpty());
}

} // namespace
