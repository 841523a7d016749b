/*
 * Tests the cipher used for passwords in the settings file. Encrypt XORs each single-byte
 * character's code with the key character at the same position, wrapping round the key, so
 * applying it twice gives the text back. HexOut and HexIn turn code units into four hex digits and
 * back, and EncryptForIni picks either raw cipher text or a "HEX:" form so the value survives the
 * settings file. The fixture resets the shared cipher settings before and after each test, because
 * gCipher is global and LoadCipherSettings changes it.
 */
#include "core/basBase.h"
#include "platform/Big5.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// This is the key in force when the CipherKey setting is empty, as the last test shows.
const QString kKey = QStringLiteral("QW_ZAP");

class CipherTest : public ::testing::Test {
protected:
    void SetUp() override { resetCipherSettings(); }
    void TearDown() override { resetCipherSettings(); }
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
};

QString allAscii()
{
    // All 128 ASCII codes, NUL and control characters included, so the round trip is tried on
    // codes that XOR to anything.
    QString s;
    for (int c = 0; c < 0x80; ++c)
        s += QChar(c);
    return s;
}

} // namespace

TEST_F(CipherTest, EmptyTextGivesEmptyTextWithoutError)
{
    EXPECT_EQ(Encrypt("", kKey), "");
    EXPECT_EQ(Encrypt("", ""), "");
    EXPECT_EQ(HexOut(""), "");
    EXPECT_EQ(EncryptToHex(""), "");
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(CipherTest, EachCharacterIsXoredWithTheKeyCharacterAtItsPosition)
{
    // Ten characters use key characters 1 to 6, then 1 to 4 again.
    const QString text = QStringLiteral("abcdefghij");
    // Ten letters with a six-character key: position i uses key character i mod 6.
    const QString cipher = Encrypt(text, kKey);
    ASSERT_EQ(cipher.size(), text.size());
    for (int i = 0; i < text.size(); ++i)
        EXPECT_EQ(cipher[i].unicode(), text[i].unicode() ^ kKey[i % 6].unicode()) << i;
    // Three characters use key characters 1 to 3 only.
    EXPECT_EQ(Encrypt("abc", kKey), cipher.left(3));
    // 'A' is 0x41 and the first key character 'Q' is 0x51, and 0x41 XOR 0x51 = 0x10.
    EXPECT_EQ(Encrypt("A", kKey), QString(QChar(0x10)));
}

TEST_F(CipherTest, ApplyingItTwiceGivesTheTextBack)
{
    const QString texts[] = {allAscii(), "password", "P@ss w0rd!", "8527", QStringLiteral("密碼ABC中文")};
    const QString keys[] = {kKey, "k", "a much longer key than the text", QStringLiteral("密鑰")};
    for (const QString &key : keys)
        for (const QString &t : texts)
            EXPECT_EQ(Encrypt(Encrypt(t, key), key), t) << key.toStdString() << " / " << t.toStdString();
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(CipherTest, AKeyCharacterAtItsPositionGivesCodeZero)
{
    // 'W' is the key's second character, so the second cipher character is NUL, which HexOut
    // writes as 0000 after the first four digits.
    const QString cipher = Encrypt("xW", kKey);
    EXPECT_EQ(cipher[1], QChar(0));
    EXPECT_EQ(HexOut(cipher).mid(4), "0000");
}

TEST_F(CipherTest, AnEmptyKeyIsReportedAndYieldsEmptyText)
{
    // With no key, the result is empty text, with one message naming Encrypt and an entry in the
    // error log.
    EXPECT_EQ(Encrypt("abc", ""), "");
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.startsWith(QStringLiteral("處理程序: (Encrypt)")));
    EXPECT_TRUE(dir.readBytes("QV71SQ.ERR").contains("(Encrypt)"));
    // A key character without a Big5 form is as unusable as no key.
    prompt.clear();
    EXPECT_EQ(Encrypt("abc", QStringLiteral("😀")), "");
    EXPECT_EQ(prompt.messages().size(), 1);
    // EncryptToHex stays silent.
    prompt.clear();
    gCipher.gsCipherKey.clear();
    EXPECT_EQ(EncryptToHex("abc"), "");
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(CipherTest, DoubleByteCharactersChangeTheirTrailByteWhenTheResultIsACharacter)
{
    // 中 is A4A4; A4 XOR 'Q' (51) = F5, and A4F5 is a character of the code page.
    const QString expected = Big5::decode(QByteArray("\xA4\xF5", 2));
    ASSERT_EQ(expected.size(), 1);
    EXPECT_EQ(Encrypt(QStringLiteral("中"), "Q"), expected);
    EXPECT_EQ(Encrypt(expected, "Q"), QStringLiteral("中"));
    // 一 is A440; 40 XOR 51 = 11 is no trail byte, so the character stays as it is.
    EXPECT_EQ(Encrypt(QStringLiteral("一"), "Q"), QStringLiteral("一"));
}

TEST_F(CipherTest, EveryBig5CharacterComesBackUnderTheKey)
{
    QString all;
    // Tries every lead byte from 0x81 to 0xFE with every trail byte from 0x40 to 0xFE, keeping
    // only the pairs that decode to exactly one character.
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            QByteArray b;
            b.append(char(lead)).append(char(trail));
            const Big5Text t = Big5::decodeChecked(b);
            if (t.ok() && t.text.size() == 1)
                all += t.text;
        }
    // Makes sure the loop found the code page, so the round-trip check below is not run on almost
    // nothing.
    ASSERT_GT(all.size(), 13000);
    for (const QString &key : {kKey, QStringLiteral("中文鑰")}) {
        const QString cipher = Encrypt(all, key);
        EXPECT_EQ(cipher.size(), all.size());
        // Every position is still a character the settings file can hold.
        EXPECT_TRUE(Big5::encodeChecked(cipher).ok());
        EXPECT_EQ(Encrypt(cipher, key), all);
    }
}

TEST_F(CipherTest, CharactersWithoutABig5FormPassUnchanged)
{
    const QString text = QStringLiteral("a😀한b");
    const QString cipher = Encrypt(text, kKey);
    EXPECT_EQ(cipher.size(), text.size());
    // The emoji is two UTF-16 units, so positions 1 to 3 are the emoji pair and the Hangul
    // syllable, which pass unchanged while 'a' and 'b' are still XORed.
    EXPECT_EQ(cipher.mid(1, 3), text.mid(1, 3));
    EXPECT_EQ(Encrypt(cipher, kKey), text);
}

TEST_F(CipherTest, HexOutWritesTheCodeUnitsLowByteFirst)
{
    EXPECT_EQ(HexOut("AB"), "41004200");
    // U+4E2D is one code unit, written low byte first: 2D, then 4E.
    EXPECT_EQ(HexOut(QStringLiteral("中")), "2D4E"); // U+4E2D
    // Eight characters at four digits each give 32 digits.
    EXPECT_EQ(EncryptToHex("12345678").size(), 32);
    // With the key reset to kKey, 'A' XOR 'Q' = 0x10, written low byte first as 1000.
    EXPECT_EQ(EncryptToHex("A"), "1000");
}

TEST_F(CipherTest, TheHexReaderGivesBackEveryCharacter)
{
    // The texts include the empty text and one that starts with a NUL.
    const QString texts[] = {"", "abc", "ABCDEFGH", QStringLiteral("密碼12中"), QString(QChar(0)) + "x"};
    for (const QString &t : texts) {
        bool ok = false;
        EXPECT_EQ(HexIn(HexOut(t), &ok), t);
        EXPECT_TRUE(ok);
        EXPECT_EQ(DecryptFromHex(EncryptToHex(t), &ok), t) << t.toStdString();
        EXPECT_TRUE(ok);
    }
    // Stored forms written by the earlier system read the same way.
    EXPECT_EQ(DecryptFromHex("30003500"), Encrypt("05", kKey));
}

TEST_F(CipherTest, MalformedHexIsRefusedNotGuessed)
{
    // Each input is refused: "123" and "4100410" are not a whole number of four-digit groups, "41
    // 0" has a space, and "ZZ00" has non-hex digits.
    for (const QString &bad : {QString("123"), QString("41 0"), QString("ZZ00"), QString("4100410")}) {
        bool ok = true;
        EXPECT_EQ(HexIn(bad, &ok), "") << bad.toStdString();
        EXPECT_FALSE(ok);
        ok = true;
        EXPECT_EQ(DecryptFromHex(bad, &ok), "");
        EXPECT_FALSE(ok);
    }
}

TEST_F(CipherTest, PasswordsSurviveTheSettingsFile)
{
    struct Case {
        QString plain;
        bool hexForm; // the raw cipher text would not come back from the file
    } cases[] = {
        {"abc", false},
        {"ABC", false},           // control characters are fine in the file
        {"QW_ZAP", true},         // all NUL
        {"aWb", true},            // one NUL inside
        {"q", true},              // leading blank
        {"aw", true},             // trailing blank
        {"\\", true},             // CR
        {"[", true},              // LF
        {"su", true},             // enclosed in quotes
        {QStringLiteral("中文密碼"), false},
        {QStringLiteral("pw😀"), true},
        {QString(70, 'x'), false},
    };
    // n gives each case its own settings key, so no value can be read back from an earlier case.
    int n = 0;
    for (const Case &c : cases) {
        bool ok = false;
        const QString stored = EncryptForIni(c.plain, &ok);
        ASSERT_TRUE(ok) << n;
        EXPECT_EQ(stored.startsWith("HEX:"), c.hexForm) << n;
        const QString key = QStringLiteral("TCP_VNC_PWD%1").arg(n++);
        WriteIni(gBase.gsIniFile, "PARAM", key, stored);
        EXPECT_EQ(DecryptFromIni(GetIni(gBase.gsIniFile, "PARAM", key)), c.plain) << n - 1;
    }
}

TEST_F(CipherTest, ACipherTextThatLooksLikeTheHexMarkIsStoredAsHex)
{
    // Plain text whose cipher text starts with "HEX:" must not be misread.
    QString plain;
    const QString mark = "HEX:4100";
    for (int i = 0; i < mark.size(); ++i)
        plain += QChar(mark[i].unicode() ^ kKey[i % 6].unicode());
    ASSERT_EQ(Encrypt(plain, kKey), mark);
    // Stored raw, this value would read as HEX:4100 and decode to "A", so EncryptForIni has to
    // store it in another form.
    const QString stored = EncryptForIni(plain);
    EXPECT_NE(stored, mark);
    EXPECT_EQ(DecryptFromIni(stored), plain);
}

TEST_F(CipherTest, OldRawValuesReadExactlyAsBefore)
{
    // As the earlier system wrote them: raw cipher text, control characters included.
    dir.writeIni({QStringLiteral("TCP_VNC_PWD=") + Encrypt("ABCD1234", kKey), "DBPWD=" + Encrypt("kxsa", kKey)});
    // Raw cipher text with no HEX: mark is still read by XORing it back with the key.
    EXPECT_EQ(DecryptFromIni(GetIni(gBase.gsIniFile, "PARAM", "TCP_VNC_PWD")), "ABCD1234");
    EXPECT_EQ(DecryptDBPWD(GetIni(gBase.gsIniFile, "PARAM", "DBPWD")), "kxsa");
}

TEST_F(CipherTest, AValueTooLongForTheFileIsRefused)
{
    bool ok = true;
    // 62 characters with a NUL: "HEX:" and 248 digits fit in 255 bytes.
    EXPECT_FALSE(EncryptForIni("Q" + QString(61, 'x'), &ok).isEmpty());
    EXPECT_TRUE(ok);
    // 64 characters would need "HEX:" plus 256 digits, which is 260 bytes and over 255. The 256
    // plain characters are too long even written raw.
    EXPECT_EQ(EncryptForIni("Q" + QString(63, 'x'), &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(EncryptForIni(QString(256, 'x'), &ok), "");
    EXPECT_FALSE(ok);
}

TEST_F(CipherTest, TheKeyAndTheDatabasePasswordStandInComeFromTheSettings)
{
    dir.writeIni({"CipherKey=k3y", "DBPWDDefault=" + Encrypt("pw12", "k3y")});
    // Loading sets both the key and the stored default database password, which DecryptDBPWD
    // returns for an empty value.
    LoadCipherSettings(gBase.gsIniFile);
    EXPECT_EQ(gCipher.gsCipherKey, "k3y");
    EXPECT_EQ(DecryptDBPWD(""), "pw12");
    EXPECT_EQ(DecryptDBPWD(EncryptForIni("other")), "other");
    EXPECT_EQ(DecryptFromHex(EncryptToHex("pw")), "pw");
    // EncryptToHex now uses the loaded key instead of kKey.
    EXPECT_EQ(EncryptToHex("A"), HexOut(Encrypt("A", "k3y")));

    dir.writeIni({"CipherKey="});
    LoadCipherSettings(gBase.gsIniFile);
    // An empty CipherKey falls back to kKey and clears the default password.
    EXPECT_EQ(gCipher.gsCipherKey, kKey);
    EXPECT_EQ(gCipher.gsDBPwdDefault, "");
    EXPECT_EQ(DecryptDBPWD(""), "");
}
