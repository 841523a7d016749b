#include "core/DbFixture.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basBaseCipher.h"
#include "core/fdQV3.h"
#include "main/PasswordJournal.h"
#include "main/bmQV71SQ.h"
#include "platform/Big5.h"
#include "platform/Database.h"
#include "platform/UserSettings.h"
#include "support/FtpTestServer.h"
#include "support/ScriptedPrompt.h"
#include "support/StoreSimProcess.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QRandomGenerator>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using namespace qv;

namespace {

// Whether a single-instance lock file in the folder is locked by a process.
bool lockHeld(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("qv71-*.lock")}, QDir::Files)) {
        const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        if (held)
            return true;
    }
    return false;
}

} // namespace

TEST(Main, LoadsTheSettingsFixesTodayAndShowsTheMainWindow)
{
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    dir.fixClock(QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59)));
    dir.writeIni({QStringLiteral("CustName=測試餐廳"), "DefUserID=op01"});
    // The main window reads its store list and per-user options from the folder.
    dir.writeBig5("ip.txt", QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n"));
    UserSettings::setFilePath(dir.file("registry.ini"));
    QDir::setCurrent(QDir::tempPath());

    ASSERT_TRUE(Main());
    EXPECT_EQ(gBase.gsToday, "2024/05/01");
    EXPECT_EQ(gBase.gsIniFile, dir.path() + "/QV71SQ.INI");
    EXPECT_EQ(gBase.gsCustName, QStringLiteral("測試餐廳"));
    EXPECT_EQ(gBase.gsUserID, "op01");
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    ASSERT_NE(gfmMain, nullptr);
    EXPECT_EQ(gfmMain->objectName(), "fmQV71SQ");
    EXPECT_TRUE(gfmMain->isVisible());
    EXPECT_TRUE(prompt.messages().isEmpty());
    delete gfmMain;
    gfmMain = nullptr;
    UserSettings::setFilePath({});
}

// An SQLite shared database that holds all of its tables but that another
// program holds locked when the program starts: the start-up says the lock
// as a lock (never as a failed build), with SQLite's words once, and the
// window comes up; the first action after the lock is gone opens the file
// and reads the shop options, without a new start.
TEST(Main, ASharedFileLockedAtTheStartIsSaidAsALockAndTheWindowComesUp)
{
    qvtest::TestFolder dir;
    DbParams p;
    p.kind = DbKind::SQLite;
    p.file = dir.file("QV71HQ.DB");
    {
        Database db;
        ASSERT_TRUE(db.open(p));
        InitHQDatabase(db, HQSeed::Program);
        db.execute(QStringLiteral("UPDATE xxPARAM SET ParamValue = '本店' WHERE ParamID = 'StoreName'"));
    }
    Database holder;
    ASSERT_TRUE(holder.open(p));
    holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    dir.writeIni({QStringLiteral("HQDBDemo=N")});
    dir.writeBig5("ip.txt", QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n"));
    UserSettings::setFilePath(dir.file("registry.ini"));
    resetShopOptions();
    qvtest::ScriptedPrompt prompt;

    ASSERT_TRUE(Main());
    ASSERT_NE(gfmMain, nullptr);
    EXPECT_TRUE(gfmMain->isVisible());
    ASSERT_EQ(prompt.messages().size(), 1);
    const QString text = prompt.messages().front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("正被其他程式鎖住"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("database is locked")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("不必重新啟動程式"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("建立本程式的資料表"))) << text.toStdString();
    EXPECT_EQ(gShop.gsStoreName, QString());

    holder.close();
    QCoreApplication::processEvents(); // the next action
    QString name;
    EXPECT_EQ(readParam("StoreName", name), ParamRead::Found);
    EXPECT_EQ(gShop.gsStoreName, QStringLiteral("本店")) << "the shop options are read on the first opening";
    EXPECT_EQ(prompt.messages().size(), 1);
    delete gfmMain;
    gfmMain = nullptr;
    CloseHQ();
    resetShopOptions();
    UserSettings::setFilePath({});
}

namespace {

// Runs the real executable against a temporary program folder.
class AppStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(program())) << program().toStdString();
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile ini(m_home.filePath("QV71SQ.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(Big5::encode(QStringLiteral("[PARAM]\r\nCustName=測試餐廳\r\nAPID=QV71\r\nPORTNO=3501\r\n")));
    }
    void TearDown() override
    {
        for (QProcess *p : {&m_first, &m_second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }
    static QString program() { return QStringLiteral(QV_BINARY_DIR) + "/src/app/QV71SQ"; }
    void prepare(QProcess &p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV71SQ_HOME", m_home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("XDG_CONFIG_HOME", m_config.path());
        p.setProcessEnvironment(env);
        p.setProgram(program());
    }
    // Waits (events running) until the running instance holds its lock.
    bool waitForLock(int deadlineMs)
    {
        auto locked = [&] { return lockHeld(m_runtime.path()); };
        if (locked())
            return true;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (locked())
                loop.quit();
        });
        poll.start(20);
        QObject::connect(&m_first, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
        return locked();
    }

    QTemporaryDir m_home, m_runtime, m_config;
    QProcess m_first, m_second;
};

} // namespace

TEST_F(AppStart, ASecondStartEndsAtOnceSilentlyAndTheFirstStaysUp)
{
    prepare(m_first);
    m_first.start();
    ASSERT_TRUE(m_first.waitForStarted(10000));
    ASSERT_TRUE(waitForLock(30000)) << m_first.readAllStandardError().toStdString();
    ASSERT_EQ(m_first.state(), QProcess::Running);

    prepare(m_second);
    m_second.start();
    ASSERT_TRUE(m_second.waitForFinished(30000));
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_EQ(m_second.readAllStandardOutput(), QByteArray());
    EXPECT_EQ(m_second.readAllStandardError(), QByteArray());

    // The first is untouched.
    EXPECT_EQ(m_first.state(), QProcess::Running);
    m_first.kill();
    EXPECT_TRUE(m_first.waitForFinished(10000));
}

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A store service on a four-digit loopback port: the store list names a
// store's own port in its Remark column only when it has four digits.
quint16 startStore(qvtest::StoreSimProcess &sim, const QStringList &args)
{
    for (int attempt = 0; attempt < 30; ++attempt) {
        const quint16 port = quint16(QRandomGenerator::global()->bounded(2000, 10000));
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, port))
                continue;
        }
        if (sim.start(args + QStringList{"--port", QString::number(port)}) && sim.port() == port)
            return port;
        sim.stop();
    }
    return 0;
}

// One way out to take.
struct ExitCase {
    QByteArray way;      // exit-button, close-box, invoice-exit, wrong-password, none (see the driver)
    QByteArray during;   // "" or the store work it is taken in: query, broadcast, round
    QStringList ini;     // more PARAM lines
    QStringList stores;  // ip.txt data rows
    QString atStore;     // the way out waits until the window's heading names this store
    // Fills the program folder and the settings folder before the start.
    std::function<bool(const QString &home, const QString &config)> prepare = {};
    QStringList env = {};       // more NAME=VALUE for the driver
    int withinMs = 2000;        // the program is gone this soon after the way out
    // A second copy is started once the first has returned from main and
    // lingers: it must find the lock held and end before the first is gone.
    bool secondAtEnd = false;
    // Checks the program folder once the program has ended.
    std::function<void(const QString &home)> verify = {};
    // Run when the driver waits for the test's go (WAITING-GO), before it is given.
    std::function<void(const QString &home)> beforeGo = {};
    // The program folder of an earlier run, taken as that run left it (no
    // settings file or store list is written).
    QString homeDir = {};
    std::string name() const
    {
        std::string n = way.toStdString();
        if (!during.isEmpty())
            n += " during " + during.toStdString();
        if (!stores.isEmpty())
            n += ", first store " + stores.first().section(u',', 0, 0).toStdString();
        if (!atStore.isEmpty())
            n += ", at " + atStore.toStdString();
        return n;
    }
};

// The real executable with the exit driver loaded, in program, runtime and
// settings folders of its own, so that several run side by side.
class ExitRun {
public:
    explicit ExitRun(ExitCase c) : m_case(std::move(c))
    {
        QObject::connect(&m_proc, &QProcess::finished, [this] { m_finishedAt = steadyMs(); });
        QObject::connect(&m_second, &QProcess::finished, [this] { m_secondFinishedAt = steadyMs(); });
        QObject::connect(&m_proc, &QProcess::readyReadStandardOutput, [this] {
            m_out += m_proc.readAllStandardOutput();
            if (m_case.secondAtEnd && m_second.state() == QProcess::NotRunning && m_secondFinishedAt < 0
                && m_out.contains("LINGER\n")) {
                QProcessEnvironment env = m_proc.processEnvironment();
                env.remove("LD_PRELOAD");
                m_second.setProcessEnvironment(env);
                m_second.setProgram(m_proc.program());
                m_second.start();
            }
            if (m_case.beforeGo && !m_goGiven && m_out.contains("WAITING-GO\n")) {
                m_goGiven = true;
                m_case.beforeGo(home());
                QFile go(goFile());
                go.open(QIODevice::WriteOnly);
            }
        });
    }
    ~ExitRun()
    {
        for (QProcess *p : {&m_proc, &m_second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }
    const ExitCase &exitCase() const { return m_case; }

    bool start()
    {
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!QDir().mkpath(home()))
            return false;
        if (m_case.prepare && !m_case.prepare(home(), m_config.path()))
            return false;
        if (!m_case.homeDir.isEmpty())
            return startProcess();
        QFile ini(home() + "/QV71SQ.INI");
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        QString text = QStringLiteral("[PARAM]\r\nCustName=測試餐廳\r\nAPID=QV71\r\nPORTNO=3501\r\n");
        for (const QString &line : m_case.ini)
            text += line + QStringLiteral("\r\n");
        ini.write(Big5::encode(text));
        ini.close();
        if (!m_case.stores.isEmpty()) {
            QFile ip(home() + "/ip.txt");
            if (!ip.open(QIODevice::WriteOnly))
                return false;
            ip.write(Big5::encode(QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n") +
                                  m_case.stores.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        }
        return startProcess();
    }
    bool startProcess()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV71SQ_HOME", home());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("XDG_CONFIG_HOME", m_config.path());
        env.insert("LD_PRELOAD", QStringLiteral(QV_EXIT_DRIVER));
        env.insert("QV71SQ_EXIT_WAY", QString::fromLatin1(m_case.way));
        env.insert("QV71SQ_EXIT_DURING", QString::fromLatin1(m_case.during));
        if (!m_case.atStore.isEmpty())
            env.insert("QV71SQ_EXIT_AT_STORE", m_case.atStore);
        if (m_case.beforeGo)
            env.insert("QV71SQ_EXIT_GO_FILE", goFile());
        for (const QString &e : m_case.env)
            env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
        m_proc.setProcessEnvironment(env);
        m_proc.setProgram(QStringLiteral(QV_BINARY_DIR) + "/src/app/QV71SQ");
        // The signals as a terminal's program has them, whatever this test
        // was started with (a background job ignores SIGINT, and the program
        // keeps a signal it was started with ignored).
        m_proc.setChildProcessModifier([ignoreHup = m_case.way == "ignored-sighup"] {
            for (int sig : {SIGINT, SIGHUP, SIGTERM})
                ::signal(sig, SIG_DFL);
            if (ignoreHup)
                ::signal(SIGHUP, SIG_IGN); // as nohup starts a program
        });
        m_proc.start();
        m_started = m_proc.waitForStarted(10000);
        return m_started;
    }
    bool running() const { return m_proc.state() != QProcess::NotRunning; }
    void kill()
    {
        m_killed = true;
        m_proc.kill();
        m_proc.waitForFinished(10000);
    }
    bool started() const { return m_started; }
    bool killed() const { return m_killed; }
    QProcess &process() { return m_proc; }
    qint64 finishedAt() const { return m_finishedAt; }
    QProcess &second() { return m_second; }
    qint64 secondFinishedAt() const { return m_secondFinishedAt; }
    QString home() const { return m_case.homeDir.isEmpty() ? m_root.filePath("QV71SQ") : m_case.homeDir; }
    QString goFile() const { return m_root.filePath("go"); }
    bool lockLeft() const { return lockHeld(m_runtime.path()); }
    // How many lines "<key> ..." the driver said.
    int count(const char *key)
    {
        m_out += m_proc.readAllStandardOutput();
        int n = 0;
        for (const QByteArray &line : m_out.split('\n'))
            n += line.startsWith(QByteArray(key) + ' ') ? 1 : 0;
        return n;
    }
    // The value of the driver's line "<key> <value>", or -1.
    qint64 reported(const char *key)
    {
        m_out += m_proc.readAllStandardOutput();
        for (const QByteArray &line : m_out.split('\n'))
            if (line.startsWith(QByteArray(key) + ' '))
                return line.mid(int(qstrlen(key)) + 1).toLongLong();
        return -1;
    }
    QString errors() { return QString::fromLocal8Bit(m_proc.readAllStandardError()); }
    // What the driver said on standard output.
    QString said()
    {
        m_out += m_proc.readAllStandardOutput();
        return QString::fromUtf8(m_out);
    }

private:
    // The program folder (home), in a folder of its own: the data folder (DAT) lies beside it.
    ExitCase m_case;
    QTemporaryDir m_root, m_runtime, m_config;
    QProcess m_proc, m_second;
    qint64 m_finishedAt = -1, m_secondFinishedAt = -1;
    bool m_started = false;
    bool m_killed = false;
    bool m_goGiven = false;
    QByteArray m_out;
};

// Runs the cases, a few side by side, each until it ends or the whole has run
// out of time (what is still running then is killed).
void runAll(std::vector<std::unique_ptr<ExitRun>> &runs, int sideBySide, int budgetMs)
{
    QEventLoop loop;
    QTimer::singleShot(budgetMs, &loop, &QEventLoop::quit);
    size_t next = 0;
    int running = 0;
    std::function<void()> startMore = [&] {
        while (running < sideBySide && next < runs.size()) {
            ExitRun &r = *runs[next++];
            QObject::connect(&r.process(), &QProcess::finished, &loop, [&] {
                --running;
                startMore();
            });
            if (r.start())
                ++running;
        }
        if (running == 0 && next == runs.size())
            loop.quit();
    };
    QTimer::singleShot(0, &loop, startMore);
    loop.exec();
    for (auto &r : runs)
        if (r->running())
            r->kill();
}

} // namespace

// Every way out of the real executable, driven through its own windows by a
// library loaded into it, ends the program normally with status 0 and gives
// the single-instance lock up only with the process. Taken while
// store work waits on stores that answer only the login, or not even that, the
// program is gone within 2 seconds of the Yes to the exit question. SIGTERM,
// SIGINT and SIGHUP end it the same way without a question; work that must
// not be cut (the connection password at every store) is finished first.
TEST(AppExit, EveryWayOutEndsNormallyWithStatusZero)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    qvtest::StoreSimProcess mute, silent;
    const quint16 mutePort = startStore(mute, {"--fault", "never-answer", "--password", "1234"});
    const quint16 silentPort = startStore(silent, {"--fault", "silent", "--password", "1234"});
    ASSERT_NE(mutePort, 0);
    ASSERT_NE(silentPort, 0);
    const QString muteName = QStringLiteral("只登入店"), silentName = QStringLiteral("不回應店");
    const QString muteRow = muteName + QStringLiteral(",127.0.0.1,1234,,,%1").arg(mutePort);
    const QString silentRow = silentName + QStringLiteral(",127.0.0.1,1234,,,%1").arg(silentPort);
    // First a login that is never answered (the login wait is 7 s), or first
    // a request that is never answered (its wait 20 s).
    const QList<QStringList> storeLists{{silentRow, muteRow}, {muteRow, silentRow}};

    std::vector<ExitCase> cases{
        {"exit-button", "", {}, {}, {}},
        {"close-box", "", {}, {}, {}},
        {"invoice-exit", "", {"TAB_INV=Y"}, {}, {}},
        {"wrong-password", "", {}, {}, {}},
        // The store list's database cannot be reached: the program ends at start-up.
        {"none", "", {"DBProvider=PGSQL", "DBSource=127.0.0.1", QStringLiteral("DBPort=%1").arg(closedPort)}, {}, {}},
    };
    for (const char *way : {"exit-button", "close-box", "invoice-exit"})
        for (const char *work : {"query", "broadcast"})
            for (const QStringList &stores : storeLists)
                cases.push_back({way, work, {"TAB_INV=Y", "ConnectTimeOut=20"}, stores, {}});
    // The round runs with the main window disabled, so its 結束 cannot be
    // pressed. The stock page first loads from the chosen store, which answers
    // no request: short reply waits. The round asks that store, then every
    // store in the list; the way out is taken in a reply wait, or in the login
    // wait of the store that never answers.
    for (const char *way : {"close-box", "invoice-exit"}) {
        cases.push_back({way, "round", {"TAB_INV=Y", "ConnectTimeOut=1"}, {muteRow, silentRow}, {}});
        cases.push_back({way, "round", {"TAB_INV=Y", "ConnectTimeOut=1"}, {muteRow, silentRow}, silentName});
    }

    // The invoice window sends its e-invoice file to a server that takes the
    // connection and never says a word: the way out is taken while the upload
    // waits for the server's greeting (its wait is 20 s).
    QTcpServer mutedFtp;
    ASSERT_TRUE(mutedFtp.listen(QHostAddress::LocalHost, 0));
    const auto uploadSetupFor = [](quint16 port) { return [port](const QString &home, const QString &config) {
        {
            Database db;
            DbParams p;
            p.kind = DbKind::SQLite;
            p.file = home + "/QV71HQ.DB";
            if (!db.open(p))
                return false;
            InitHQDatabase(db, false);
            const QList<QStringList> params{{"InvEPage", "Y"},
                                            {"InvEOption", "N"}, // the log file, not the void files
                                            {"InvELogFTP", "127.0.0.1,invuser,Inv-Secret9"},
                                            {"InvELogStoreNo", "A01"},
                                            {"InvELogPosNo", "00012"}};
            for (const QStringList &kv : params)
                db.execute("INSERT OR REPLACE INTO xxPARAM (ParamID, ParamValue) VALUES (?,?)", {kv[0], kv[1]});
            db.execute("INSERT INTO InvELog (LogDate, CheckNo, InvNo, BNo, ListNo, LineText) VALUES (?,?,?,?,?,?)",
                       {"2024/03/05", "C1", "AB00000001", QString(), 1, "x"});
            db.close();
        }
        UserSettings::setFilePath(config + "/QV71SQ/registry.ini");
        const bool saved = SaveSetting("QVSendVHQ", "FTP", "FtpPort", QString::number(port));
        UserSettings::setFilePath({});
        return saved;
    }; };
    for (const char *way : {"close-box", "invoice-exit"})
        cases.push_back({way, "upload", {"TAB_INV=Y"}, {}, {}, uploadSetupFor(mutedFtp.serverPort())});
    // A server that stores the file and then never answers (no 226, no
    // answer to QUIT): the end does not wait for it.
    qvtest::FtpTestServer no226(QStringLiteral("invuser"), QStringLiteral("Inv-Secret9"));
    no226.withholdTransferReply();
    ASSERT_TRUE(no226.start()) << no226.error().toStdString();
    {
        ExitCase c{"close-box", "upload", {"TAB_INV=Y"}, {}, {}, uploadSetupFor(quint16(no226.port()))};
        c.withinMs = 1000;
        c.verify = [&no226](const QString &) {
            const QStringList said = no226.commands();
            EXPECT_TRUE(said.contains("STOR")) << said.join(',').toStdString();
            // The transfer was cut where it stood: no QUIT waited for an answer.
            EXPECT_FALSE(said.contains("QUIT")) << said.join(',').toStdString();
        };
        cases.push_back(c);
    }

    // A signal ends the program as its own way out does: no question, status 0.
    for (const char *sig : {"sigterm", "sigint", "sighup"})
        cases.push_back({sig, "", {}, {}, {}});
    // A signal the program was started with ignored stays ignored: it ends
    // only on its 結束 afterwards, with the question.
    cases.push_back({"ignored-sighup", "", {}, {}, {}});
    // AutoQuery=Y with stores that never answer: the window is there (and
    // can be closed) while the query it starts still waits on them.
    cases.push_back({"close-box", "autoquery", {"AutoQuery=Y", "TAB_INV=Y"}, {silentRow, muteRow}, {}});
    cases.push_back({"sigterm", "autoquery", {"AutoQuery=Y", "TAB_INV=Y"}, {muteRow, silentRow}, {}});
    // The lock lasts as long as the process: a second copy started once the
    // first has left main, while it still ends, finds it held.
    {
        ExitCase c{"exit-button", "", {}, {}, {}};
        c.env = QStringList{"QV71SQ_EXIT_LINGER_MS=3000"};
        c.secondAtEnd = true;
        c.withinMs = 10000;
        cases.push_back(c);
    }

    // SIGTERM while 變更連線密碼 runs, once the first store took the new
    // password: the change is finished first, so every store and the settings
    // file hold the new password afterwards.
    QTemporaryDir pwdDir;
    qvtest::StoreSimProcess slowA, slowB;
    const QString pwdA = pwdDir.filePath("a.pwd"), pwdB = pwdDir.filePath("b.pwd");
    const quint16 portA = startStore(slowA, {"--password", "8527", "--password-file", pwdA, "--delay-ms", "400"});
    const quint16 portB = startStore(slowB, {"--password", "8527", "--password-file", pwdB, "--delay-ms", "400"});
    ASSERT_NE(portA, 0);
    ASSERT_NE(portB, 0);
    {
        ExitCase c{"sigterm", "password", {"TCP_VNC_PWD=" + EncryptForIni(QStringLiteral("8527"))},
                   {QStringLiteral("甲店,127.0.0.1,8527,,,%1").arg(portA), QStringLiteral("乙店,127.0.0.1,8527,,,%1").arg(portB)},
                   {}};
        c.env = QStringList{"QV71SQ_EXIT_PASSWORD=8527", "QV71SQ_EXIT_NEW_PASSWORD=1357", "QV71SQ_EXIT_AFTER_MS=0",
                            "QV71SQ_EXIT_WHEN_FILE=" + pwdA};
        c.withinMs = 15000;
        c.verify = [pwdA, pwdB](const QString &home) {
            auto firstLine = [](const QString &file) {
                QFile f(file);
                return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
            };
            EXPECT_EQ(firstLine(pwdA), "1357");
            EXPECT_EQ(firstLine(pwdB), "1357");
            EXPECT_EQ(DecryptFromIni(GetIni(home + "/QV71SQ.INI", "PARAM", "TCP_VNC_PWD")), "1357");
        };
        cases.push_back(c);
    }

    // 結束 pressed again right after the Yes, while a query waits on the
    // stores: the end is under way, nothing is asked again.
    for (const char *way : {"exit-button", "invoice-exit"}) {
        ExitCase c{way, "query", {"TAB_INV=Y", "ConnectTimeOut=20"}, {muteRow, silentRow}, {}};
        c.env = QStringList{"QV71SQ_EXIT_AGAIN=1"};
        cases.push_back(c);
    }

    // SIGTERM while the program connects to a server that takes the
    // connection and never answers: at start-up (the shared database, or the
    // store list's database), or on an action (the shared database, which
    // could not be reached at start-up, opened by the 發票 page's 列印).
    std::vector<std::unique_ptr<QTcpServer>> muteServers;
    const auto muteServer = [&muteServers] {
        muteServers.push_back(std::make_unique<QTcpServer>());
        QTcpServer *server = muteServers.back().get();
        EXPECT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        return server;
    };
    const auto connected = [](QTcpServer *server) {
        return [server](const QString &) { EXPECT_TRUE(server->hasPendingConnections()) << "the program never connected"; };
    };
    for (bool storeList : {false, true}) {
        QTcpServer *server = muteServer();
        const QString port = QString::number(server->serverPort());
        ExitCase c{"sigterm-later", "start",
                   storeList ? QStringList{"HQDBDemo=N", "DBProvider=PGSQL", "DBSource=127.0.0.1", "DBPort=" + port}
                             : QStringList{"HQDBType=PGSQL", "HQDBHost=127.0.0.1", "HQDBPort=" + port, "HQDBName=VHQ"},
                   {}, {}};
        // The store list is read once the shared database (SQLite) is built.
        c.env = QStringList{QStringLiteral("QV71SQ_EXIT_SIGNAL_AFTER_MS=%1").arg(storeList ? 5000 : 2000)};
        c.verify = connected(server);
        cases.push_back(c);
    }
    {
        QTcpServer *server = muteServer();
        const quint16 port = server->serverPort();
        server->close(); // nothing answers at start-up; the port is taken again once the action is due
        ExitCase c{"sigterm-later", "hq-report",
                   {"TAB_INV=Y", "HQDBType=PGSQL", "HQDBHost=127.0.0.1", "HQDBPort=" + QString::number(port), "HQDBName=VHQ"},
                   {}, {}};
        c.beforeGo = [server, port](const QString &) { EXPECT_TRUE(server->listen(QHostAddress::LocalHost, port)); };
        // Well within the 9 s the opening would wait, after the report has begun.
        c.env = QStringList{"QV71SQ_EXIT_SIGNAL_AFTER_MS=3000"};
        c.verify = connected(server);
        cases.push_back(c);
    }

    // SIGTERM while 變更連線密碼 runs and a report of the invoice window is
    // pressed meanwhile on a shared database that another program holds
    // locked: the window is set aside, so the report never waits on that
    // lock; the change goes on to its end (every store and the settings file
    // take the new password), and the program then ends.
    std::vector<std::unique_ptr<qvtest::StoreSimProcess>> changeStores;
    const auto passwordBesideReport = [&](const QStringList &ini, std::function<void(const QString &home)> lock,
                                          std::function<void()> unlock) {
        QStringList rows, files;
        for (const char *name : {"丙店", "丁店"}) {
            changeStores.push_back(std::make_unique<qvtest::StoreSimProcess>());
            files << pwdDir.filePath(QStringLiteral("%1.pwd").arg(changeStores.size()));
            const quint16 port = startStore(*changeStores.back(), {"--password", "8527", "--password-file", files.last(),
                                                                   "--delay-ms", "300"});
            EXPECT_NE(port, 0);
            rows << QStringLiteral("%1,127.0.0.1,8527,,,%2").arg(QString::fromUtf8(name)).arg(port);
        }
        ExitCase c{"sigterm-later", "password", QStringList{"TAB_INV=Y", "TCP_VNC_PWD=" + EncryptForIni(QStringLiteral("8527"))} + ini,
                   rows, {}};
        c.env = QStringList{"QV71SQ_EXIT_PASSWORD=8527", "QV71SQ_EXIT_NEW_PASSWORD=2468", "QV71SQ_EXIT_REPORT=cmdPrint"};
        c.withinMs = 5000; // the rest of the change, then the end
        c.beforeGo = std::move(lock);
        c.verify = [files, unlock](const QString &home) {
            unlock();
            for (const QString &file : files) {
                QFile f(file);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(QString::fromUtf8(f.readLine()).trimmed(), "2468") << file.toStdString();
            }
            EXPECT_EQ(DecryptFromIni(GetIni(home + "/QV71SQ.INI", "PARAM", "TCP_VNC_PWD")), "2468");
        };
        cases.push_back(c);
    };
    {
        // The SQLite file the first start builds, locked whole by another program.
        auto holder = std::make_shared<Database>();
        passwordBesideReport(
            {"HQDBDemo=N"},
            [holder](const QString &home) {
                DbParams p;
                p.kind = DbKind::SQLite;
                p.file = home + "/QV71HQ.DB";
                EXPECT_TRUE(holder->open(p));
                holder->execute("BEGIN EXCLUSIVE");
            },
            [holder] { holder->close(); });
    }
    std::unique_ptr<qvtest::ScratchDb> pgHq;
    if (qvtest::pgAvailable()) {
        // The tables the report reads first, locked by another session.
        const qvtest::TestFolder unused; // a server database needs no folder
        pgHq = std::make_unique<qvtest::ScratchDb>(qvtest::Backend::PG, unused);
        const DbParams p = pgHq->params();
        {
            Database builder;
            ASSERT_TRUE(builder.open(p)) << builder.lastError().toStdString();
            InitHQDatabase(builder, HQSeed::Program);
        }
        auto holder = std::make_shared<Database>();
        passwordBesideReport(
            {"HQDBType=PGSQL", "HQDBHost=" + p.host, "HQDBPort=" + QString::number(p.port), "HQDBName=" + p.name,
             "HQDBUser=" + p.user},
            [holder, p](const QString &) {
                EXPECT_TRUE(holder->open(p));
                holder->begin();
                holder->execute("LOCK TABLE xxPARAM, INVOICE IN ACCESS EXCLUSIVE MODE");
            },
            [holder] { holder->close(); });
    }

    // A box over 變更連線密碼 stops nothing: the main window's close box
    // pressed meanwhile (refused on its status line), or a report of the
    // invoice window pressed meanwhile on a shared database that cannot be
    // reached (the window is set aside until the change is done). Every box
    // that comes up is left standing; SIGTERM then ends the program with
    // status 0 once the change is done, and the stores and the settings file
    // hold the same password.
    const auto passwordUnderBox = [&](const QString &meanwhile, const QStringList &names, const QStringList &ini) {
        QStringList rows, files;
        for (const QString &name : names) {
            changeStores.push_back(std::make_unique<qvtest::StoreSimProcess>());
            files << pwdDir.filePath(QStringLiteral("%1.pwd").arg(changeStores.size()));
            const quint16 port = startStore(*changeStores.back(), {"--password", "8527", "--password-file", files.last(),
                                                                   "--delay-ms", "500"});
            EXPECT_NE(port, 0);
            rows << QStringLiteral("%1,127.0.0.1,8527,,,%2").arg(name).arg(port);
        }
        ExitCase c{"sigterm-later", "password", QStringList{"TAB_INV=Y", "TCP_VNC_PWD=" + EncryptForIni(QStringLiteral("8527"))} + ini,
                   rows, {}};
        c.env = QStringList{"QV71SQ_EXIT_PASSWORD=8527", "QV71SQ_EXIT_NEW_PASSWORD=3579", "QV71SQ_EXIT_REPORT=" + meanwhile,
                            "QV71SQ_EXIT_BOXES_STAND=1"};
        c.withinMs = 5000; // the rest of the change, then the end
        c.verify = [files](const QString &home) {
            for (const QString &file : files) {
                QFile f(file);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(QString::fromUtf8(f.readLine()).trimmed(), "3579") << file.toStdString();
            }
            EXPECT_EQ(DecryptFromIni(GetIni(home + "/QV71SQ.INI", "PARAM", "TCP_VNC_PWD")), "3579");
        };
        cases.push_back(c);
    };
    passwordUnderBox(QStringLiteral("close-box"), {QStringLiteral("戊店"), QStringLiteral("己店")}, {});
    passwordUnderBox(QStringLiteral("cmdPrint"), {QStringLiteral("庚店"), QStringLiteral("辛店")}, {"HQDBType=PGSQL", "HQDBHost=127.0.0.1",
                                                  "HQDBPort=" + QString::number(closedPort), "HQDBName=VHQ"});

    // The change's first question answers nothing when SIGTERM closes it
    // (left standing), or when its close box does (then 結束): neither 是 nor
    // 不要 runs, so every store and the settings file keep the old password.
    for (const char *question : {"stands", "close"}) {
        QStringList rows, files;
        for (const char *name : {"壬店", "癸店"}) {
            changeStores.push_back(std::make_unique<qvtest::StoreSimProcess>());
            files << pwdDir.filePath(QStringLiteral("%1.pwd").arg(changeStores.size()));
            const quint16 port = startStore(*changeStores.back(), {"--password", "8527", "--password-file", files.last()});
            EXPECT_NE(port, 0);
            rows << QStringLiteral("%1,127.0.0.1,8527,,,%2").arg(QString::fromUtf8(name)).arg(port);
        }
        ExitCase c{qstrcmp(question, "stands") == 0 ? "sigterm" : "exit-button", "password",
                   {"TCP_VNC_PWD=" + EncryptForIni(QStringLiteral("8527"))}, rows, {}};
        c.env = QStringList{"QV71SQ_EXIT_PASSWORD=8527", "QV71SQ_EXIT_NEW_PASSWORD=1357", "QV71SQ_EXIT_AFTER_MS=500",
                            QStringLiteral("QV71SQ_EXIT_QUESTION=%1").arg(QString::fromLatin1(question))};
        c.verify = [files](const QString &home) {
            for (const QString &file : files) {
                QFile f(file);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(QString::fromUtf8(f.readLine()).trimmed(), "8527") << file.toStdString();
            }
            EXPECT_EQ(DecryptFromIni(GetIni(home + "/QV71SQ.INI", "PARAM", "TCP_VNC_PWD")), "8527");
            EXPECT_FALSE(QFile::exists(home + "/QV71SQ.PWC"));
        };
        cases.push_back(c);
    }

    // SIGTERM while the start finishes a password change a kill cut off, in
    // the login wait of a store that never answers: the program ends within
    // 2 s and the change's record stays as it was for the next start.
    {
        ExitCase c{"sigterm-later", "start", {"TCP_VNC_PWD=" + EncryptForIni(QStringLiteral("1234"))}, {silentRow}, {}};
        c.prepare = [silentPort](const QString &home, const QString &) {
            const QString ini = gBase.gsIniFile;
            gBase.gsIniFile = home + "/QV71SQ.INI";
            PasswordJournal j;
            j.oldPassword = "1234";
            j.newPassword = "1357";
            j.stores << PasswordJournal::Store{QStringLiteral("不回應店"), "127.0.0.1", silentPort, "1234",
                                               PasswordJournal::Holds::Old};
            const bool saved = j.save();
            gBase.gsIniFile = ini;
            return saved;
        };
        c.env = QStringList{"QV71SQ_EXIT_SIGNAL_AFTER_MS=3000"};
        c.verify = [](const QString &home) {
            const QString ini = gBase.gsIniFile;
            gBase.gsIniFile = home + "/QV71SQ.INI";
            const auto j = PasswordJournal::load();
            gBase.gsIniFile = ini;
            ASSERT_TRUE(j.has_value());
            ASSERT_EQ(j->stores.size(), 1);
            EXPECT_EQ(j->stores[0].holds, PasswordJournal::Holds::Old);
            EXPECT_EQ(j->newPassword, "1357");
            EXPECT_EQ(DecryptFromIni(GetIni(home + "/QV71SQ.INI", "PARAM", "TCP_VNC_PWD")), "1234");
        };
        cases.push_back(c);
    }

    std::vector<std::unique_ptr<ExitRun>> runs;
    for (const ExitCase &c : cases)
        runs.push_back(std::make_unique<ExitRun>(c));
    runAll(runs, 8, 120000);

    // Each case is checked to its end, whatever an earlier one showed.
    const auto check = [](const std::unique_ptr<ExitRun> &r) {
        const ExitCase &c = r->exitCase();
        SCOPED_TRACE(c.name());
        QProcess &p = r->process();
        ASSERT_TRUE(r->started()) << "not started: the runs before it did not end";
        ASSERT_FALSE(r->killed()) << "still running at the end: killed; " << r->errors().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << r->errors().toStdString();
        EXPECT_EQ(p.exitCode(), 0) << r->errors().toStdString();
        // The lock is gone with the program, and held still when its event loop ended.
        EXPECT_FALSE(r->lockLeft());
        if (c.way != "none" && c.during != "start") // ended before the event loop ran: no LOCK line
            EXPECT_EQ(r->reported("LOCK"), 1);
        // A signal asks nothing; every other way asks once, also when 結束
        // is pressed again as the question is answered.
        if (c.way.startsWith("sig"))
            EXPECT_EQ(r->reported("ASKED"), -1);
        if (c.way == "ignored-sighup" || c.way == "exit-button" || c.way == "close-box" || c.way == "invoice-exit")
            EXPECT_EQ(r->count("ASKED"), 1);
        if (c.secondAtEnd) {
            ASSERT_NE(r->secondFinishedAt(), -1) << "the second copy was not started, or it still ran";
            EXPECT_LT(r->secondFinishedAt(), r->finishedAt()) << "the second copy ran on after the first was gone";
            EXPECT_EQ(r->second().exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(r->second().exitCode(), 0);
        }
        if (c.verify)
            c.verify(r->home());
        if (c.during.isEmpty())
            return;
        // Taken while the work ran: the driver saw it busy when it took the way
        // out (a signal from a thread of the driver's own comes while the work holds the program).
        if (c.way != "sigterm-later")
            EXPECT_EQ(r->reported("BUSY"), 1);
        const qint64 yes = r->reported("WAY-OUT");
        ASSERT_NE(yes, -1) << "the way out was never taken";
        EXPECT_LE(r->finishedAt() - yes, c.withinMs);
    };
    for (const auto &r : runs)
        check(r);

}

// SIGKILL during 變更連線密碼 once the first store took the new password (a
// power cut does the same): that store holds the new password, the other
// store and the settings file the old, and the change's record beside the
// settings file says so, with no password in the clear. The next start finds
// the record, gives the other store the new password, writes it to the
// settings file, says in one list which store holds which and writes it to
// QV71SQ.LOG; the record is gone and the program ends normally.
TEST(PasswordChangeKilled, TheNextStartFinishesItAndSaysSo)
{
    QTemporaryDir pwdDir;
    qvtest::StoreSimProcess simA, simB;
    const QString pwdA = pwdDir.filePath("a.pwd"), pwdB = pwdDir.filePath("b.pwd");
    const quint16 portA = startStore(simA, {"--password", "8527", "--password-file", pwdA, "--delay-ms", "400"});
    const quint16 portB = startStore(simB, {"--password", "8527", "--password-file", pwdB, "--delay-ms", "400"});
    ASSERT_NE(portA, 0);
    ASSERT_NE(portB, 0);
    const auto firstLine = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
    };

    ExitCase killed{"sigkill", "password", {"TCP_VNC_PWD=" + EncryptForIni(QStringLiteral("8527"))},
                    {QStringLiteral("甲店,127.0.0.1,8527,,,%1").arg(portA), QStringLiteral("乙店,127.0.0.1,8527,,,%1").arg(portB)},
                    {}};
    killed.env = QStringList{"QV71SQ_EXIT_PASSWORD=8527", "QV71SQ_EXIT_NEW_PASSWORD=1357", "QV71SQ_EXIT_AFTER_MS=0",
                             "QV71SQ_EXIT_WHEN_FILE=" + pwdA};
    std::vector<std::unique_ptr<ExitRun>> first;
    first.push_back(std::make_unique<ExitRun>(killed));
    runAll(first, 1, 30000);
    ExitRun &cut = *first.front();
    ASSERT_TRUE(cut.started());
    ASSERT_FALSE(cut.killed()) << cut.errors().toStdString();
    EXPECT_EQ(cut.process().exitStatus(), QProcess::CrashExit);
    const QString home = cut.home();
    EXPECT_EQ(firstLine(pwdA), "1357");
    EXPECT_EQ(firstLine(pwdB), "8527");
    EXPECT_EQ(DecryptFromIni(GetIni(home + "/QV71SQ.INI", "PARAM", "TCP_VNC_PWD")), "8527");
    {
        QFile record(home + "/QV71SQ.PWC");
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        const QByteArray text = record.readAll();
        EXPECT_FALSE(text.contains("1357"));
        EXPECT_FALSE(text.contains("8527"));
        EXPECT_EQ(record.permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    }

    ExitCase next{"exit-button", "", {}, {}, {}};
    next.homeDir = home;
    next.env = QStringList{QStringLiteral("QV71SQ_EXIT_AFTER_SURE=上次變更密碼未完成")};
    next.withinMs = 5000;
    std::vector<std::unique_ptr<ExitRun>> second;
    second.push_back(std::make_unique<ExitRun>(next));
    runAll(second, 1, 60000);
    ExitRun &again = *second.front();
    ASSERT_TRUE(again.started());
    ASSERT_FALSE(again.killed()) << again.errors().toStdString();
    EXPECT_EQ(again.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again.process().exitCode(), 0);
    EXPECT_EQ(again.count("SURE"), 1);
    EXPECT_EQ(firstLine(pwdA), "1357");
    EXPECT_EQ(firstLine(pwdB), "1357");
    EXPECT_EQ(DecryptFromIni(GetIni(home + "/QV71SQ.INI", "PARAM", "TCP_VNC_PWD")), "1357");
    EXPECT_FALSE(QFile::exists(home + "/QV71SQ.PWC"));
    QFile log(home + "/QV71SQ.LOG");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString said = Big5::decode(log.readAll());
    EXPECT_TRUE(said.contains(QStringLiteral("甲店=新密碼")) && said.contains(QStringLiteral("乙店=新密碼(本次變更)")))
        << said.toStdString();
}


// Three stores 甲, 乙 and 丙 on 8527, the real program SIGKILLed during
// 變更連線密碼 to 1357 once 甲 took it: the program folder the kill left.
namespace {
struct CutThree {
    QTemporaryDir pwdDir;
    qvtest::StoreSimProcess sims[3];
    QStringList files, args[3];
    quint16 ports[3] = {};
    const QStringList names{QStringLiteral("甲店"), QStringLiteral("乙店"), QStringLiteral("丙店")};
    std::vector<std::unique_ptr<ExitRun>> first; // its folders live as long as this
    QString home;

    static QString firstLine(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
    }
    QString setting() const { return DecryptFromIni(GetIni(home + "/QV71SQ.INI", "PARAM", "TCP_VNC_PWD")); }
    // lastHost: the address 丙's row writes.
    void cut(const QString &lastHost = QStringLiteral("127.0.0.1"))
    {
        QStringList rows;
        for (int i = 0; i < 3; ++i) {
            files << pwdDir.filePath(QStringLiteral("%1.pwd").arg(i));
            args[i] = {"--password", "8527", "--password-file", files[i], "--delay-ms", "400"};
            ports[i] = startStore(sims[i], args[i]);
            ASSERT_NE(ports[i], 0);
            rows << QStringLiteral("%1,%2,8527,,,%3").arg(names[i], i == 2 ? lastHost : QStringLiteral("127.0.0.1")).arg(ports[i]);
        }
        ExitCase killed{"sigkill", "password", {"TCP_VNC_PWD=" + EncryptForIni(QStringLiteral("8527"))}, rows, {}};
        killed.env = QStringList{"QV71SQ_EXIT_PASSWORD=8527", "QV71SQ_EXIT_NEW_PASSWORD=1357", "QV71SQ_EXIT_AFTER_MS=0",
                                 "QV71SQ_EXIT_WHEN_FILE=" + files[0]};
        first.push_back(std::make_unique<ExitRun>(killed));
        runAll(first, 1, 30000);
        ASSERT_TRUE(first.front()->started());
        ASSERT_FALSE(first.front()->killed()) << first.front()->errors().toStdString();
        home = first.front()->home();
        ASSERT_EQ(firstLine(files[0]), "1357");
        ASSERT_EQ(firstLine(files[1]), "8527");
        ASSERT_EQ(firstLine(files[2]), "8527");
        ASSERT_TRUE(QFile::exists(home + "/QV71SQ.PWC"));
    }
    // A start of the real program in that folder, ended by 結束 as the driver
    // takes it; its status 0.
    void startAgain(ExitCase c)
    {
        c.homeDir = home;
        std::vector<std::unique_ptr<ExitRun>> run;
        run.push_back(std::make_unique<ExitRun>(c));
        runAll(run, 1, 60000);
        ExitRun &r = *run.front();
        ASSERT_TRUE(r.started());
        ASSERT_FALSE(r.killed()) << r.errors().toStdString() << r.said().toStdString();
        EXPECT_EQ(r.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(r.process().exitCode(), 0);
    }
    // The store list as the user edits it before the next start.
    void writeList(const QStringList &rows) const
    {
        QFile ip(home + "/ip.txt");
        ASSERT_TRUE(ip.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ip.write(Big5::encode(QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n") + rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    QString log() const
    {
        QFile f(home + "/QV71SQ.LOG");
        return f.open(QIODevice::ReadOnly) ? Big5::decode(f.readAll()) : QString();
    }
};
} // namespace

// The next start, 丙 down, keeps the cut change's record; 變更連線密碼 to
// 2468 in that session first tries to finish it, and while 丙 is down the
// new change does not start (no store is sent 2468, the record stands). The
// start after, with every store up, leaves every store on the settings'
// password.
TEST(PasswordChangeKilled, ASecondChangeOverTheCutOneLeavesEveryStoreOnTheSettingsPassword)
{
    CutThree t;
    ASSERT_NO_FATAL_FAILURE(t.cut());
    t.sims[2].stop();
    ExitCase second{"exit-button", "password", {}, {}, {}};
    second.env = QStringList{"QV71SQ_EXIT_PASSWORD=1357", "QV71SQ_EXIT_NEW_PASSWORD=2468",
                             QStringLiteral("QV71SQ_EXIT_CHANGE_REFUSED=不能再變更連線密碼")};
    second.withinMs = 5000;
    ASSERT_NO_FATAL_FAILURE(t.startAgain(second));
    EXPECT_EQ(CutThree::firstLine(t.files[0]), "1357");
    EXPECT_EQ(CutThree::firstLine(t.files[1]), "1357");
    EXPECT_EQ(t.setting(), "1357");
    EXPECT_TRUE(QFile::exists(t.home + "/QV71SQ.PWC"));

    ASSERT_TRUE(t.sims[2].start(t.args[2] + QStringList{"--port", QString::number(t.ports[2])}));
    ExitCase third{"exit-button", "", {}, {}, {}};
    third.env = QStringList{QStringLiteral("QV71SQ_EXIT_AFTER_SURE=上次變更密碼未完成")};
    third.withinMs = 5000;
    ASSERT_NO_FATAL_FAILURE(t.startAgain(third));
    const QString settings = t.setting();
    EXPECT_EQ(settings, "1357");
    for (const QString &file : t.files)
        EXPECT_EQ(CutThree::firstLine(file), settings) << file.toStdString();
    EXPECT_FALSE(QFile::exists(t.home + "/QV71SQ.PWC"));
    EXPECT_TRUE(t.log().contains(QStringLiteral("丙店=新密碼(本次變更)"))) << t.log().toStdString();
}

// 丙 taken out of the store list before the next start: it is sent nothing
// (not even a login), said once in the list and the log, and the record lets
// it go; the other stores and the settings file take the new password.
TEST(PasswordChangeKilled, AStoreTakenOutOfTheListIsSentNothingAndLetGo)
{
    CutThree t;
    ASSERT_NO_FATAL_FAILURE(t.cut());
    const QByteArray before = t.sims[2].requestLog();
    QStringList rows;
    for (int i = 0; i < 2; ++i)
        rows << QStringLiteral("%1,127.0.0.1,8527,,,%2").arg(t.names[i]).arg(t.ports[i]);
    ASSERT_NO_FATAL_FAILURE(t.writeList(rows));
    ExitCase next{"exit-button", "", {}, {}, {}};
    next.env = QStringList{QStringLiteral("QV71SQ_EXIT_AFTER_SURE=上次變更密碼未完成")};
    next.withinMs = 5000;
    ASSERT_NO_FATAL_FAILURE(t.startAgain(next));
    EXPECT_EQ(t.sims[2].requestLog(), before);
    EXPECT_EQ(CutThree::firstLine(t.files[2]), "8527");
    EXPECT_EQ(CutThree::firstLine(t.files[0]), "1357");
    EXPECT_EQ(CutThree::firstLine(t.files[1]), "1357");
    EXPECT_EQ(t.setting(), "1357");
    EXPECT_FALSE(QFile::exists(t.home + "/QV71SQ.PWC"));
    EXPECT_EQ(t.log().count(QStringLiteral("丙店=原密碼(已不在分店清單, 不再處理)")), 1) << t.log().toStdString();
}

// 丙's row rewritten before the next start to another place, its name kept:
// to another loopback address (the store now listening there, on its port),
// or from localhost to 127.0.0.1. The next start of the real program
// finishes the change there: 丙 takes the new password, the record goes, and
// 丙 is said once, finished, never let go.
namespace {
struct RowMove {
    const char *name, *from, *to;
};
void PrintTo(const RowMove &m, std::ostream *os) { *os << m.name; }
class PasswordChangeKilledMoved : public ::testing::TestWithParam<RowMove> {};
} // namespace

TEST_P(PasswordChangeKilledMoved, AStoreMovedInTheListIsFinishedAtItsNewPlace)
{
    const QString from = QString::fromLatin1(GetParam().from), to = QString::fromLatin1(GetParam().to);
    CutThree t;
    ASSERT_NO_FATAL_FAILURE(t.cut(from));
    if (to != QLatin1String("127.0.0.1")) {
        t.sims[2].stop();
        ASSERT_TRUE(t.sims[2].start(t.args[2] + QStringList{"--address", to, "--port", QString::number(t.ports[2])}));
    }
    QStringList rows;
    for (int i = 0; i < 3; ++i)
        rows << QStringLiteral("%1,%2,8527,,,%3").arg(t.names[i], i == 2 ? to : QStringLiteral("127.0.0.1")).arg(t.ports[i]);
    ASSERT_NO_FATAL_FAILURE(t.writeList(rows));
    ExitCase next{"exit-button", "", {}, {}, {}};
    next.env = QStringList{QStringLiteral("QV71SQ_EXIT_AFTER_SURE=上次變更密碼未完成")};
    next.withinMs = 5000;
    ASSERT_NO_FATAL_FAILURE(t.startAgain(next));
    for (const QString &file : t.files)
        EXPECT_EQ(CutThree::firstLine(file), "1357") << file.toStdString();
    EXPECT_EQ(t.setting(), "1357");
    EXPECT_FALSE(QFile::exists(t.home + "/QV71SQ.PWC"));
    const QString said = t.log();
    EXPECT_EQ(said.count(QStringLiteral("丙店=新密碼(本次變更)")), 1) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("不再處理"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("不在上次的變更中"))) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moves, PasswordChangeKilledMoved,
                         ::testing::Values(RowMove{"ToAnotherAddress", "127.0.0.1", "127.0.0.4"},
                                           RowMove{"FromLocalhost", "localhost", "127.0.0.1"}),
                         [](const ::testing::TestParamInfo<RowMove> &info) { return std::string(info.param.name); });
