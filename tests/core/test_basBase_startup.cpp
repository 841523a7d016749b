/*
 * Checks program start-up. InitGlobal reads section Param of the settings file in Big5 into gBase
 * and gCipher, and puts defaults in place of empty or missing keys. It also sets the paths of the
 * settings, event and error files, makes the given folder current and deletes logs above 1000 KB.
 * The other tests cover CheckLogSize and CheckErrSize with their limits, the login user and
 * computer names, and DatFolder, which finds or creates the data folder beside the program.
 */
#include "core/basBase.h"
#include "platform/Big5.h"
#include "platform/ProgramInfo.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Gives InitGlobal the settings file name and the test folder, so all three files are looked for
// directly in that folder.
void initFrom(const qvtest::TestFolder &dir) { InitGlobal("QV71SQ.INI", dir.path()); }

} // namespace

TEST(InitGlobal, WithoutAFileOrWithoutSectionParamEveryKeyTakesItsDefault)
{
    // Variant 0 has no file, variant 1 has keys only in another section, and variant 2 has section
    // Param with empty values; all three must give the same defaults and no prompt.
    for (int variant = 0; variant < 3; ++variant) {
        qvtest::TestFolder dir;
        qvtest::ScriptedPrompt prompt;
        if (variant == 1)
            dir.writeBig5("QV71SQ.INI", "[OTHER]\r\nCustName=x\r\nCalendar=CC/MM/DD\r\n");
        if (variant == 2)
            dir.writeIni({"CustName=", "Calendar=", "DateSep=", "AmtFmt=", "DefUserID="});
        initFrom(dir);
        EXPECT_EQ(gBase.gsCalendar, "YYYY/MM/DD") << variant;
        EXPECT_EQ(gBase.gsDateSep, "/");
        EXPECT_EQ(gBase.gsAmtFmt, "#,##0");
        EXPECT_EQ(gBase.gsCustName, "");
        EXPECT_EQ(gBase.gsCorpName, "");
        EXPECT_EQ(gBase.gsLogoFile, "");
        EXPECT_EQ(gBase.gsPrintCheckLogo, "");
        // Without DefUserID the user is the login name cut to 20 characters.
        EXPECT_EQ(gBase.gsUserID, GetLoginUser().left(20));
        EXPECT_EQ(gBase.gsComputerName, GetComputer());
        EXPECT_EQ(gBase.gsDateQuote, "'");
        EXPECT_EQ(gCipher.gsCipherKey, "QW_ZAP");
        EXPECT_TRUE(prompt.asked.isEmpty());
    }
}

TEST(InitGlobal, ReadsSectionParamInBig5)
{
    qvtest::TestFolder dir;
    dir.writeIni({QStringLiteral("CustName=鼎泰豐餐飲"), QStringLiteral("CorpName=總公司"), "Calendar=CC/MM/DD",
                  "DateSep=-", "LogoFile=/srv/logo.png", "AmtFmt=#,##0.00", "CipherKey=abc"});
    initFrom(dir);
    EXPECT_EQ(gBase.gsCustName, QStringLiteral("鼎泰豐餐飲"));
    EXPECT_EQ(gBase.gsCorpName, QStringLiteral("總公司"));
    EXPECT_EQ(gBase.gsCalendar, "CC/MM/DD");
    EXPECT_EQ(gBase.gsDateSep, "-");
    EXPECT_EQ(gBase.gsLogoFile, "/srv/logo.png");
    EXPECT_EQ(gBase.gsAmtFmt, "#,##0.00");
    EXPECT_EQ(gCipher.gsCipherKey, "abc");
    // gCipher is global, so the key read here is reset before later tests run.
    resetCipherSettings();
}

TEST(InitGlobal, SetsTheFilePathsAndTheCurrentFolder)
{
    qvtest::TestFolder dir;
    // Starting from another current folder shows that InitGlobal changes it.
    QDir::setCurrent(QDir::tempPath());
    initFrom(dir);
    EXPECT_EQ(gBase.gsIniFile, dir.path() + "/QV71SQ.INI");
    EXPECT_EQ(gBase.gsLogFile, dir.path() + "/QV71SQ.LOG");
    EXPECT_EQ(gBase.gsErrFile, dir.path() + "/QV71SQ.ERR");
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());

    // Without a folder the files lie in ../DAT and ../LOG beside the program.
    InitGlobal();
    // Without arguments the settings file is KXPARAM.INI in DAT, while the logs keep the program's
    // own name in LOG.
    EXPECT_EQ(gBase.gsIniFile, dir.path() + "/../DAT/KXPARAM.INI");
    EXPECT_EQ(gBase.gsLogFile, dir.path() + "/../LOG/QV71SQ.LOG");
    EXPECT_EQ(gBase.gsErrFile, dir.path() + "/../LOG/QV71SQ.ERR");
}

TEST(InitGlobal, PrintCheckLogoGetsTheDataFolderInFront)
{
    qvtest::TestFolder dir;
    dir.writeIni({"PrintCheckLogo=logo.bmp"});
    initFrom(dir);
    // A relative logo name is joined to the data folder, not to the folder given to InitGlobal.
    EXPECT_EQ(gBase.gsPrintCheckLogo, dir.path() + "/../DAT/logo.bmp");
}

TEST(InitGlobal, DefUserIDFromTheFileIsTakenWhole)
{
    qvtest::TestFolder dir;
    const QString id = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    ASSERT_EQ(id.size(), 25);
    dir.writeIni({"DefUserID=" + id});
    initFrom(dir);
    // The 20-character cut applies only to the login-name default; a value from the file keeps all
    // 25 characters.
    EXPECT_EQ(gBase.gsUserID, id);
}

TEST(InitGlobal, AValueLongerThan255BytesIsCut)
{
    qvtest::TestFolder dir;
    // 300 single bytes; and 1 + 150 double-byte characters, where the cut at
    // 255 bytes would split a character.
    const QString ascii(300, 'x');
    // The repeated character takes two bytes, so "a" plus 127 of them is 255 bytes and the 128th
    // would make 257; the cut drops that whole character rather than half of it.
    const QString mixed = "a" + QString(150, QChar(0x4E2D));
    dir.writeIni({"CustName=" + ascii, "CorpName=" + mixed});
    initFrom(dir);
    EXPECT_EQ(gBase.gsCustName, ascii.left(255));
    EXPECT_EQ(Big5::byteLength(gBase.gsCorpName), 255);
    EXPECT_EQ(gBase.gsCorpName, mixed.left(128));
}

TEST(InitGlobal, TrimsLogsLargerThan1000KB)
{
    // Each file sits at or one byte past 1024000 bytes, the 1000 KB limit, so the cases show that
    // the bound itself is kept and that the two files are judged apart.
    struct Case {
        qsizetype logSize, errSize;
        bool logKept, errKept;
    } cases[] = {
        {1024000, 1024000, true, true},
        {1024001, 1024000, false, true},
        {1024000, 1024001, true, false},
        {1024001, 1024001, false, false},
    };
    for (const Case &c : cases) {
        qvtest::TestFolder dir;
        dir.writeBytes("QV71SQ.LOG", QByteArray(c.logSize, 'l'));
        dir.writeBytes("QV71SQ.ERR", QByteArray(c.errSize, 'e'));
        initFrom(dir);
        // A log over the limit is deleted, not shortened.
        EXPECT_EQ(QFile::exists(dir.file("QV71SQ.LOG")), c.logKept) << c.logSize;
        EXPECT_EQ(QFile::exists(dir.file("QV71SQ.ERR")), c.errKept) << c.errSize;
    }
}

TEST(CheckLogSize, TheDefaultLimitIs100KBAndAMissingFileIsLeftAlone)
{
    qvtest::TestFolder dir;
    // 102400 bytes is exactly 100 KB and is kept; the error file is one byte more and goes.
    dir.writeBytes("QV71SQ.LOG", QByteArray(102400, 'l'));
    dir.writeBytes("QV71SQ.ERR", QByteArray(102401, 'e'));
    CheckLogSize();
    CheckErrSize();
    EXPECT_TRUE(QFile::exists(dir.file("QV71SQ.LOG")));
    EXPECT_FALSE(QFile::exists(dir.file("QV71SQ.ERR")));
    CheckErrSize(); // no file: nothing happens
    CheckLogSize(QStringLiteral("100KB")); // the limit as text, read up to its number
    EXPECT_TRUE(QFile::exists(dir.file("QV71SQ.LOG")));
    // 99 KB is 101376 bytes, less than the log's 102400, so the log is deleted.
    CheckLogSize(QStringLiteral("99"));
    EXPECT_FALSE(QFile::exists(dir.file("QV71SQ.LOG")));
}

TEST(UserAndComputer, NamesAreNotEmptyAndAtMost255Characters)
{
    // Both names must be present and fit 255 characters, which is where the user default is later
    // cut to 20.
    EXPECT_FALSE(GetLoginUser().isEmpty());
    EXPECT_LE(GetLoginUser().size(), 255);
    EXPECT_FALSE(GetComputer().isEmpty());
    EXPECT_LE(GetComputer().size(), 255);
}

TEST(DatFolder, FindsTheDataFolderBesideTheProgramInAnyCaseOrCreatesIt)
{
    qvtest::TestFolder dir;
    const QString program = dir.path() + "/bin";
    ASSERT_TRUE(QDir().mkpath(program));
    // The override makes bin the program folder, so the data folder is looked for in its parent.
    ProgramInfo::setOverride(program, QStringLiteral("QV71SQ"));
    // Missing: created as DAT beside the program folder.
    EXPECT_EQ(DatFolder(), QDir(dir.path()).absoluteFilePath("DAT"));
    EXPECT_TRUE(QDir(dir.path() + "/DAT").exists());
    // An existing folder in another letter case is the one used.
    ASSERT_TRUE(QDir(dir.path()).rename("DAT", "Dat"));
    EXPECT_EQ(DatFolder(), QDir(dir.path()).absoluteFilePath("Dat"));
    // No second DAT is created beside Dat.
    EXPECT_FALSE(QDir(dir.path() + "/DAT").exists());
    // The override is static, so clearing it keeps later tests on the real program folder.
    ProgramInfo::setOverride({}, {});
}
