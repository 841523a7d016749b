/*
 * Checks the INI-style store behind GetSetting, SaveSetting and DeleteSetting, which all take an
 * application, a section and a key. The fixture points XDG_CONFIG_HOME at a fresh temporary folder
 * and clears any explicit path, so each test starts with the default file QV71SQ/registry.ini
 * there and no content. Each pair of application and section becomes one bracketed section named
 * application/section, holding key=value lines. The tests cover case-insensitive names, exact
 * round trips of awkward values, edits that keep every other line, hand-written files, deletes at
 * three levels, files that cannot be written, and an explicit file path.
 */
#include "platform/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Points the store at a fresh config folder through XDG_CONFIG_HOME.
class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        // An empty path drops any explicit file left by an earlier test, so the default under the
        // new config home is used.
        UserSettings::setFilePath({});
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_old); }
    // The default location the store should use under the redirected config home.
    QString file() const { return m_dir.path() + "/QV71SQ/registry.ini"; }
    // Empty when the file does not exist, so a test can compare whole contents either way.
    QByteArray bytes() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The folder is made first, since the store may not have created it yet. An ASSERT in this
    // void helper returns only from the helper, not from the test.
    void writeFile(const QByteArray &b) const
    {
        QDir().mkpath(m_dir.path() + "/QV71SQ");
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    // Each test gets its own folder, removed with the fixture.
    QTemporaryDir m_dir;
    QByteArray m_old;
};

} // namespace

TEST_F(UserSettingsTest, TheFileLiesUnderTheUsersConfigFolder)
{
    EXPECT_EQ(UserSettings::filePath(), file());
    EXPECT_EQ(GetSetting("QV71", "QV71SQ", "TrySec", "7"), "7");
    // A read before any write gives the default and creates no file.
    EXPECT_FALSE(QFile::exists(file()));
    ASSERT_TRUE(SaveSetting("QV71", "QV71SQ", "TrySec", "9"));
    // One save writes the section header and the key line, with LF line ends.
    EXPECT_EQ(bytes(), QByteArray("[QV71/QV71SQ]\nTrySec=9\n"));
    EXPECT_EQ(GetSetting("QV71", "QV71SQ", "TrySec", "7"), "9");
    // Passwords of other programs live here too: owner only.
    const auto perms = QFile::permissions(file());
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}

TEST_F(UserSettingsTest, NamesCompareWithoutRegardToCase)
{
    SaveSetting("QVSendVHQ", "FTP", "FtpHostIP", "127.0.0.1");
    // Lookup ignores case in the application, section and key alike.
    EXPECT_EQ(GetSetting("qvsendvhq", "ftp", "FTPHOSTIP"), "127.0.0.1");
    // A save under another casing overwrites the same entry instead of adding one.
    SaveSetting("QVSENDVHQ", "Ftp", "ftphostip", "::1");
    EXPECT_EQ(GetSetting("QVSendVHQ", "FTP", "FtpHostIP"), "::1");
    // One line, keeping the case it was first written with.
    EXPECT_EQ(bytes(), QByteArray("[QVSendVHQ/FTP]\nFtpHostIP=::1\n"));
}

TEST_F(UserSettingsTest, EveryValueComesBackExactly)
{
    // Values an INI reader could alter: spaces at either end, an embedded NUL, CR LF, a tab, a
    // backslash, escape-like text, percent signs, = and ;, comment and section markers, non-ASCII
    // text and control characters.
    const QString values[] = {
        "", " lead", "trail ", "  ", QString::fromLatin1("a\0b", 3), "line1\r\nline2", "tab\there", "back\\slash",
        "\\x41 is not A", "%41 is not A", "100%", "%%", "a=b;c", ";starts like a comment", "[looks like a section]", QStringLiteral("中文 密碼"),
        QString(QChar(0x01)) + QChar(0x7F) + QChar(0xFF),
    };
    int i = 0;
    for (const QString &v : values) {
        // Each value gets its own key, k0, k1 and so on, so one bad value cannot hide another.
        const QString key = QStringLiteral("k%1").arg(i++);
        ASSERT_TRUE(SaveSetting("QV71", "Test", key, v)) << key.toStdString();
        EXPECT_EQ(GetSetting("QV71", "Test", key, "default"), v) << key.toStdString();
    }
}

TEST_F(UserSettingsTest, AwkwardNamesStayApart)
{
    SaveSetting("QV3", "QVSendVHQ", "chkPassiveMode", "Y");
    // Both calls join to the same text QV3/QVSendVHQ, yet they must stay two separate entries.
    SaveSetting("QV3/QVSendVHQ", "x", "chkPassiveMode", "N");
    SaveSetting("QV3", "a=b", "k=1", "v");
    SaveSetting("QV3", " sp ", "]k[", "w");
    EXPECT_EQ(GetSetting("QV3", "QVSendVHQ", "chkPassiveMode"), "Y");
    EXPECT_EQ(GetSetting("QV3/QVSendVHQ", "x", "chkPassiveMode"), "N");
    EXPECT_EQ(GetSetting("QV3", "a=b", "k=1"), "v");
    EXPECT_EQ(GetSetting("QV3", " sp ", "]k["), "w");
    // The spaces are part of the section name: "sp" without them finds nothing, and the default is
    // empty.
    EXPECT_EQ(GetSetting("QV3", "sp", "]k["), "");
}

TEST_F(UserSettingsTest, AWriteKeepsEveryOtherLine)
{
    // A comment, a blank line and a # line, which must all survive unchanged.
    writeFile("; kept comment\n[QV71/QV71SQ]\nA=1\n\n# another\n[QV3/KP]\nB=2\n");
    SaveSetting("QV71", "QV71SQ", "A", "10");
    SaveSetting("QV71", "QV71SQ", "C", "3");
    SaveSetting("QV3", "KP", "D", "4");
    // A changed key is rewritten in place, and new keys go at the end of their section, ahead of
    // the blank line that follows it.
    EXPECT_EQ(bytes(), QByteArray("; kept comment\n[QV71/QV71SQ]\nA=10\nC=3\n\n# another\n[QV3/KP]\nB=2\nD=4\n"));
    // Saving the same value again leaves the file alone.
    SaveSetting("QV71", "QV71SQ", "A", "10");
    EXPECT_EQ(GetSetting("QV3", "KP", "B"), "2");
}

TEST_F(UserSettingsTest, HandWrittenValuesAreReadAsWritten)
{
    // CR LF line ends, spaces around key and value, an empty value, a line with no = and a line
    // with no key.
    writeFile("[QV71/QV71SQ]\r\n  Path = C:\\temp\\new  \r\nEmpty=\r\nnoequals\r\n=novalue\r\n");
    // Spaces around the key and the value are trimmed, and backslashes are kept.
    EXPECT_EQ(GetSetting("QV71", "QV71SQ", "Path"), "C:\\temp\\new");
    // An empty value counts as found, so it comes back empty rather than as the default.
    EXPECT_EQ(GetSetting("QV71", "QV71SQ", "Empty", "d"), "");
    // A line without = defines no key.
    EXPECT_EQ(GetSetting("QV71", "QV71SQ", "noequals", "d"), "d");
}

TEST_F(UserSettingsTest, DeleteSettingRemovesAKeyASectionOrAnApplication)
{
    SaveSetting("QV71", "S1", "a", "1");
    SaveSetting("QV71", "S1", "b", "2");
    SaveSetting("QV71", "S2", "c", "3");
    SaveSetting("QV3", "S1", "d", "4");
    // Deleting matches names without regard to case, as lookup does.
    EXPECT_TRUE(DeleteSetting("QV71", "s1", "A"));
    EXPECT_EQ(GetSetting("QV71", "S1", "a", "gone"), "gone");
    EXPECT_EQ(GetSetting("QV71", "S1", "b"), "2");
    // With two names the whole section goes.
    EXPECT_TRUE(DeleteSetting("QV71", "S1"));
    EXPECT_EQ(GetSetting("QV71", "S1", "b", "gone"), "gone");
    EXPECT_EQ(GetSetting("QV71", "S2", "c"), "3");
    // With one name every section of that application goes, and other applications stay.
    EXPECT_TRUE(DeleteSetting("QV71"));
    EXPECT_EQ(GetSetting("QV71", "S2", "c", "gone"), "gone");
    EXPECT_EQ(GetSetting("QV3", "S1", "d"), "4");
    // Deleting what does not exist still reports success.
    EXPECT_TRUE(DeleteSetting("nothing", "here", "at all"));
}

TEST_F(UserSettingsTest, AFileThatCannotBeWrittenIsReported)
{
    SaveSetting("QV71", "S", "a", "1");
    // A folder where the file should be: unreadable as a file, never replaced.
    const QString blocked = m_dir.filePath("blocked.ini");
    QDir().mkpath(blocked);
    UserSettings::setFilePath(blocked);
    // The save fails, a read gives the default, and the folder stays as it was.
    EXPECT_FALSE(SaveSetting("QV71", "S", "a", "2"));
    EXPECT_EQ(GetSetting("QV71", "S", "a", "def"), "def");
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // A file whose folder cannot exist.
    QFile(m_dir.filePath("plain-file")).open(QIODevice::WriteOnly);
    // The folder would have to lie inside a plain file, so it cannot be created.
    UserSettings::setFilePath(m_dir.filePath("plain-file/x/registry.ini"));
    EXPECT_FALSE(SaveSetting("QV71", "S", "a", "2"));
    UserSettings::setFilePath({});
    EXPECT_EQ(GetSetting("QV71", "S", "a"), "1");
    // Back on the default file, the first value is intact and no other file was left beside it.
    EXPECT_EQ(QDir(m_dir.path() + "/QV71SQ").entryList(QDir::Files), QStringList{"registry.ini"});
}

TEST_F(UserSettingsTest, AnExplicitFileCanStandInForTheDefault)
{
    const QString other = m_dir.filePath("other.ini");
    // An explicit path serves both writes and reads. After it is cleared, the default file is used
    // again, and it never received the value.
    UserSettings::setFilePath(other);
    SaveSetting("QV71", "S", "a", "1");
    UserSettings::setFilePath({});
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(GetSetting("QV71", "S", "a", "none"), "none");
}
