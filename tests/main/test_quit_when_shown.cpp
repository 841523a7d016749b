// QV71SQ_QUIT_WHEN_SHOWN: the program ends on its own once its main window has
// been drawn, so that a whole start (run.sh included) can be timed from outside.

#include "support/TestFolder.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Starts a copy of the built program in a fresh program folder with a store
// list; value is QV71SQ_QUIT_WHEN_SHOWN's value, or null for none.
void startProgram(QProcess &p, const qvtest::TestFolder &dir, const char *value)
{
    const QString exe = dir.file(QStringLiteral("QV71SQ"));
    ASSERT_TRUE(QFile::exists(exe) || QFile::copy(QStringLiteral(QV_BINARY_DIR "/src/app/QV71SQ"), exe));
    dir.writeIni({QStringLiteral("CustName=Test"), QStringLiteral("APID=QV71"), QStringLiteral("BroadcastAddr=127.0.0.1")});
    dir.writeBig5(QStringLiteral("ip.txt"), QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n"
                                                          "台北信義店,127.0.0.1,8527,02-2722-8801,,3601\r\n"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
    env.remove(QStringLiteral("QV71SQ_QUIT_WHEN_SHOWN"));
    if (value)
        env.insert(QStringLiteral("QV71SQ_QUIT_WHEN_SHOWN"), QString::fromLatin1(value));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted(30000));
}

} // namespace

TEST(QuitWhenShown, OnlyAValueMeaningYesEndsTheProgramOnceItsWindowIsShown)
{
    // The copies run side by side, each in a program folder of its own: those told
    // yes end once drawn; the others (no setting, or one that says no or nothing)
    // are still running a while after the last of those has ended.
    const struct {
        const char *value; // null: not set
        bool ends;
    } cases[] = {{"1", true}, {"Y", true}, {"y", true}, {" 1 ", true},
                 {nullptr, false}, {"0", false}, {"", false}, {"N", false}, {"n", false}, {"no", false}};
    std::vector<std::unique_ptr<qvtest::TestFolder>> dirs;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const auto &c : cases) {
        dirs.push_back(std::make_unique<qvtest::TestFolder>());
        procs.push_back(std::make_unique<QProcess>());
        startProgram(*procs.back(), *dirs.back(), c.value);
    }
    for (size_t i = 0; i < procs.size(); ++i) {
        if (!cases[i].ends)
            continue;
        QProcess &p = *procs[i];
        SCOPED_TRACE(cases[i].value);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "still running";
            continue;
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAll().toStdString();
        EXPECT_EQ(p.exitCode(), 0);
    }
    // Those told no have had as long as those told yes, and three seconds more.
    int grace = 3000;
    for (size_t i = 0; i < procs.size(); ++i) {
        if (cases[i].ends)
            continue;
        QProcess &p = *procs[i];
        EXPECT_FALSE(p.waitForFinished(grace))
            << (cases[i].value ? '"' + std::string(cases[i].value) + '"' : std::string("(not set)")) << ": "
            << p.readAll().toStdString();
        grace = 200;
        p.kill();
        p.waitForFinished();
    }
}
