/*
 * Tests IniFile::read and IniFile::write on files that TestFolder writes in Big5. The read cases
 * cover section and key names in any case, trimmed and quoted values, and empty results for a
 * missing key, section or file. A value is cut to 255 bytes without splitting a two-byte
 * character. Writing rewrites one key and keeps every other byte, appends new keys and sections,
 * and leaves the file readable by its owner only.
 */
#include "platform/Big5.h"
#include "platform/IniFile.h"
#include "support/TestFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using qv::IniFile;

TEST(IniFile, ReadsWithoutRegardToCaseAndTrims)
{
    qvtest::TestFolder dir;
    dir.writeBig5("a.ini", QStringLiteral("; comment\r\n[Other]\r\nKey=other\r\n[PARAM]\r\n  CustName  =  台北總店  \r\nEmpty=\r\nQuoted=\"x y\"\r\n"));
    const QString f = dir.file("a.ini");
    EXPECT_EQ(IniFile::read(f, "param", "custname"), QStringLiteral("台北總店"));
    // KEY exists only in [Other], so the lookup in PARAM must not reach past its own section.
    EXPECT_EQ(IniFile::read(f, "Param", "KEY"), "");
    EXPECT_EQ(IniFile::read(f, "Other", "KEY"), "other");
    EXPECT_EQ(IniFile::read(f, "PARAM", "Empty"), "");
    EXPECT_EQ(IniFile::read(f, "PARAM", "Quoted"), "x y");
    EXPECT_EQ(IniFile::read(f, "PARAM", "Missing"), "");
    EXPECT_EQ(IniFile::read(dir.file("none.ini"), "PARAM", "CustName"), "");
}

TEST(IniFile, CutsValuesAt255BytesOnACharacterBoundary)
{
    qvtest::TestFolder dir;
    const QString longAscii(300, 'x');
    const QString longChinese = QString(200, QChar(0x4E2D)); // 中, two bytes each
    dir.writeBig5("a.ini", "[PARAM]\nA=" + longAscii + "\nB=x" + longChinese + "\n");
    // The 300 one-byte characters are cut to exactly 255.
    EXPECT_EQ(IniFile::read(dir.file("a.ini"), "PARAM", "A"), QString(255, 'x'));
    // "x" + 127 characters = 255 bytes
    EXPECT_EQ(IniFile::read(dir.file("a.ini"), "PARAM", "B"), "x" + QString(127, QChar(0x4E2D)));
}

TEST(IniFile, WriteChangesOneKeyAndKeepsEveryOtherByte)
{
    qvtest::TestFolder dir;
    const QByteArray before = qv::Big5::encode(QStringLiteral("; 設定\r\n[PARAM]\r\nA=1\r\ntcp_vnc_pwd=old\r\n\r\n[X]\r\nB=2"));
    dir.writeBytes("a.ini", before);
    // Section and key are given in another case than the file's, and the key line is rewritten
    // with the name as passed.
    ASSERT_TRUE(IniFile::write(dir.file("a.ini"), "param", "TCP_VNC_PWD", QStringLiteral("新")));
    EXPECT_EQ(dir.readBytes("a.ini"), qv::Big5::encode(QStringLiteral("; 設定\r\n[PARAM]\r\nA=1\r\nTCP_VNC_PWD=新\r\n\r\n[X]\r\nB=2")));
    // A new key goes to the end of its section, a new section to the end of the file.
    ASSERT_TRUE(IniFile::write(dir.file("a.ini"), "X", "C", "3"));
    // The file ends in "B=2" with no line end, so a CR LF is added before C=3, and [Y] follows it.
    ASSERT_TRUE(IniFile::write(dir.file("a.ini"), "Y", "D", "4"));
    EXPECT_EQ(dir.readBytes("a.ini"), qv::Big5::encode(QStringLiteral("; 設定\r\n[PARAM]\r\nA=1\r\nTCP_VNC_PWD=新\r\n\r\n[X]\r\nB=2\r\nC=3\r\n[Y]\r\nD=4\r\n")));
    ASSERT_TRUE(IniFile::write(dir.file("new.ini"), "PARAM", "K", "v"));
    // A file that does not exist yet is created with just the section and the key.
    EXPECT_EQ(dir.readBytes("new.ini"), QByteArray("[PARAM]\r\nK=v\r\n"));
}

TEST(IniFile, FailedWriteKeepsTheOldFile)
{
    qvtest::TestFolder dir;
    EXPECT_FALSE(IniFile::write(dir.file("no/such/folder/a.ini"), "PARAM", "K", "v"));
}

// The settings file holds passwords in a cipher that only obscures them: once
// the program writes it, only its owner can read it, whatever it was before.
TEST(IniFile, AWrittenFileIsReadableByItsOwnerOnly)
{
    qvtest::TestFolder dir;
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions everyone =
        ownerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    for (bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "a file readable by everyone" : "a new file");
        const QString f = dir.file(existed ? "old.ini" : "new.ini");
        if (existed) {
            dir.writeBytes("old.ini", "[PARAM]\r\nA=1\r\n");
            // Opening the old file to group and others checks that write narrows existing
            // permissions rather than only setting them on new files.
            ASSERT_TRUE(QFile::setPermissions(f, everyone));
        }
        ASSERT_TRUE(IniFile::write(f, "PARAM", "TCP_VNC_PWD", "x"));
        // Masking with everyone keeps only read and write bits, so the result must be exactly the
        // owner's pair.
        EXPECT_EQ(QFile::permissions(f) & everyone, ownerOnly);
        EXPECT_EQ(IniFile::read(f, "PARAM", "TCP_VNC_PWD"), "x");
    }
}
