// The message editor: the saved text, confirm and cancel, the 512-character
// cut, and the Big5 message files.
#include "dialogs/fmMsgEdit.h"
#include "platform/Big5.h"
#include "platform/UserSettings.h"
#include "support/DialogDriver.h"
#include "support/FileText.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace qv;
using qvtest::DialogDriver;

namespace {

QPlainTextEdit *editor(QWidget *d) { return DialogDriver::find<QPlainTextEdit>(d, "txtMsg"); }

// While it lives, this thread reads a file only as its permissions say: a
// superuser's right to read past them is set aside and given back after.
class PermissionsHold {
public:
    PermissionsHold()
    {
#ifdef __linux__
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct caps[2] = {m_saved[0], m_saved[1]};
        caps[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &m_header, caps) == 0;
#endif
    }
    ~PermissionsHold()
    {
#ifdef __linux__
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
#endif
    }
    PermissionsHold(const PermissionsHold &) = delete;
    PermissionsHold &operator=(const PermissionsHold &) = delete;

private:
#ifdef __linux__
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
#endif
};

class MsgEdit : public ::testing::Test {
protected:
    void SetUp() override { UserSettings::setFilePath(dir.file("registry.ini")); }
    void TearDown() override { UserSettings::setFilePath({}); }
    QString saved() const { return GetSetting("QV71", "QV71SQ", "SendMsg"); }
    // 載入 of the file (answered in the open dialog) over a text being
    // edited: the editor's text after it.
    QString loadOver(const QString &file, const QString &editing)
    {
        prompt.answerText(file);
        QString after;
        DialogDriver drv;
        drv.next()
            .check([&](QWidget *d) { editor(d)->setPlainText(editing); })
            .click("cmdLoad")
            .check([&](QWidget *d) { after = editor(d)->toPlainText(); })
            .click("cmdCancel");
        QString msg;
        fmMsgEdit::instance().ShowForm(msg);
        return after;
    }

    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
};

TEST_F(MsgEdit, ConfirmHandsBackTheTextAndSavesIt)
{
    SaveSetting("QV71", "QV71SQ", "SendMsg", QStringLiteral("上次的訊息"));
    DialogDriver drv;
    QString shownText;
    drv.next()
        .check([&](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "編輯即時訊息");
            shownText = editor(d)->toPlainText();
            editor(d)->setPlainText(QStringLiteral("今日盤點"));
        })
        .click("cmdOK");
    QString msg = QStringLiteral("呼叫者的值");
    EXPECT_TRUE(fmMsgEdit::instance().ShowForm(msg));
    EXPECT_EQ(shownText, "上次的訊息"); // the editor starts from the saved text, not the argument
    EXPECT_EQ(msg, "今日盤點");
    EXPECT_EQ(saved(), "今日盤點");
}

TEST_F(MsgEdit, CancelKeepsTheCallersTextButSavesTheEdit)
{
    DialogDriver drv;
    drv.next().check([](QWidget *d) { editor(d)->setPlainText("draft"); }).click("cmdCancel");
    QString msg = "old";
    EXPECT_FALSE(fmMsgEdit::instance().ShowForm(msg));
    EXPECT_EQ(msg, "old");
    EXPECT_EQ(saved(), "draft");

    // The close box counts as cancel.
    drv.next().closeBox();
    EXPECT_FALSE(fmMsgEdit::instance().ShowForm(msg));
    EXPECT_EQ(msg, "old");
}

TEST_F(MsgEdit, LongTextIsCutTo512Characters)
{
    const QString longText(600, QChar(u'訊'));
    DialogDriver drv;
    drv.next().check([&](QWidget *d) { editor(d)->setPlainText(longText); }).click("cmdOK");
    QString msg;
    EXPECT_TRUE(fmMsgEdit::instance().ShowForm(msg));
    EXPECT_EQ(msg, longText.left(512));
    EXPECT_EQ(saved(), longText.left(512));
}

TEST_F(MsgEdit, LoadTextGivesEachLineWithALineEnd)
{
    dir.writeBytes("two.txt", Big5::encode(QStringLiteral("第一行\r\n第二行")));
    QString text = "kept";
    EXPECT_TRUE(fmMsgEdit::LoadText(dir.file("two.txt"), text));
    EXPECT_EQ(text, QStringLiteral("第一行\r\n第二行\r\n"));

    dir.writeBytes("lf.txt", "a\nb\n");
    EXPECT_TRUE(fmMsgEdit::LoadText(dir.file("lf.txt"), text));
    EXPECT_EQ(text, "a\r\nb\r\n");

    text = "kept";
    EXPECT_FALSE(fmMsgEdit::LoadText(dir.file("missing.txt"), text));
    EXPECT_EQ(text, "kept");
}

TEST_F(MsgEdit, InvalidBig5IsReportedAndNothingIsLoaded)
{
    dir.writeBytes("bad.txt", QByteArray("ok\r\n\x81", 5));
    QString text = "kept";
    EXPECT_FALSE(fmMsgEdit::LoadText(dir.file("bad.txt"), text));
    EXPECT_EQ(text, "kept");
    ASSERT_FALSE(prompt.messages().isEmpty());
}

TEST_F(MsgEdit, SaveTextWritesBig5AndRefusesEmptyInput)
{
    EXPECT_TRUE(fmMsgEdit::SaveText(dir.file("out.txt"), QStringLiteral("分店訊息\r\n")));
    EXPECT_EQ(dir.readBytes("out.txt"), Big5::encode(QStringLiteral("分店訊息\r\n")));
    EXPECT_FALSE(fmMsgEdit::SaveText(dir.file("empty.txt"), QString()));
    EXPECT_FALSE(QFile::exists(dir.file("empty.txt")));
    EXPECT_FALSE(fmMsgEdit::SaveText(QString(), "x"));

    // A character Big5 lacks: reported, and the old file stays as it was.
    EXPECT_FALSE(fmMsgEdit::SaveText(dir.file("out.txt"), QStringLiteral("emoji 😀")));
    EXPECT_EQ(dir.readBytes("out.txt"), Big5::encode(QStringLiteral("分店訊息\r\n")));
}

// Every character that draws nothing, woven into a message's lines, is left out
// of the file; an emoji is said once with the file, the line and its code.
TEST_F(MsgEdit, CharactersThatDrawNothingAreLeftOutAndOthersNamedByLineAndCode)
{
    const QString text = QStringLiteral("今日公休\r\n明日 10:00 開店\r\n");
    ASSERT_TRUE(fmMsgEdit::SaveText(dir.file("out.txt"), qvtest::woven(text, qvtest::invisibleCharacters())));
    EXPECT_EQ(dir.readBytes("out.txt"), Big5::encode(text));
    EXPECT_TRUE(prompt.messages().isEmpty());

    EXPECT_FALSE(fmMsgEdit::SaveText(dir.file("out.txt"), QStringLiteral("今日公休\r\n生日蛋糕🎂 靠窗😀\r\n")));
    EXPECT_EQ(dir.readBytes("out.txt"), Big5::encode(text));
    ASSERT_EQ(prompt.messages().size(), 1);
    qvtest::expectRefusalNames(prompt.messages()[0].text, QDir::toNativeSeparators(dir.file("out.txt")),
                               {QStringLiteral("第 2 行, 訊息")}, {QStringLiteral("U+1F382 U+1F600")});
}

TEST_F(MsgEdit, LoadAndSaveButtons)
{
    dir.writeBytes("in.txt", Big5::encode(QStringLiteral("載入的訊息")));
    DialogDriver drv;
    QString loaded;
    prompt.answerText(dir.file("in.txt"));       // open dialog
    prompt.answerText(QString());                 // save dialog: no name
    prompt.answerButton(vbOK);                    // "未指定檔名"
    prompt.answerText(dir.file("saved.txt"));     // save dialog
    drv.next()
        .click("cmdLoad")
        .check([&](QWidget *d) { loaded = editor(d)->toPlainText(); })
        .click("cmdSave")
        .click("cmdSave")
        .click("cmdOK");
    QString msg;
    EXPECT_TRUE(fmMsgEdit::instance().ShowForm(msg));
    EXPECT_EQ(loaded, QStringLiteral("載入的訊息\n"));
    EXPECT_EQ(dir.readBytes("saved.txt"), Big5::encode(QStringLiteral("載入的訊息\r\n")));
    EXPECT_EQ(msg, QStringLiteral("載入的訊息\r\n"));
    bool noName = false;
    for (const auto &m : prompt.messages())
        noName |= m.text == "未指定檔名";
    EXPECT_TRUE(noName);
}

// 存檔 and 載入 in the editor: each refusal is one box. A message with a
// character Big5 has no form for names its line and the character's code, and
// leaves no file; nothing follows it about SQL.
TEST_F(MsgEdit, EachRefusalOfTheButtonsIsOneBox)
{
    const QString file = dir.file("msg.txt");
    for (const qvtest::Unmappable &u : qvtest::unmappableCharacters()) {
        SCOPED_TRACE(u.kind);
        prompt.clear();
        prompt.answerText(file); // save dialog
        DialogDriver drv;
        drv.next()
            .check([&](QWidget *d) { editor(d)->setPlainText(QStringLiteral("今日公休\n生日蛋糕") + u.text); })
            .click("cmdSave")
            .click("cmdCancel");
        QString msg;
        fmMsgEdit::instance().ShowForm(msg);
        EXPECT_FALSE(QFile::exists(file));
        ASSERT_EQ(prompt.messages().size(), 1);
        qvtest::expectRefusalNames(prompt.messages()[0].text, QDir::toNativeSeparators(file),
                                   {QStringLiteral("第 2 行, 訊息: ") + u.code}, {});
    }

    // Nothing to save, a file that is not Big5, a file that is not there: one
    // box each, saying why.
    dir.writeBytes("bad.txt", QByteArray("ok\r\n\x81", 5));
    prompt.clear();
    prompt.answerButton(vbOK);                  // nothing to save
    prompt.answerText(dir.file("bad.txt"));     // open dialog
    prompt.answerButton(vbOK);                  // not Big5
    prompt.answerText(dir.file("missing.txt")); // open dialog
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) { editor(d)->clear(); })
        .click("cmdSave")
        .click("cmdLoad")
        .click("cmdLoad")
        .click("cmdCancel");
    QString msg;
    fmMsgEdit::instance().ShowForm(msg);
    ASSERT_EQ(prompt.messages().size(), 3);
    EXPECT_EQ(prompt.messages()[0].text, QStringLiteral("沒有訊息可存檔"));
    EXPECT_TRUE(prompt.messages()[1].text.contains(QStringLiteral("非Big5位元組"))) << prompt.messages()[1].text.toStdString();
    EXPECT_EQ(prompt.messages()[2].text, QStringLiteral("找不到訊息檔: ") + QDir::toNativeSeparators(dir.file("missing.txt")));
    for (const auto &m : prompt.messages())
        EXPECT_FALSE(m.text.contains(QStringLiteral("SQL"))) << m.text.toStdString();
}

// 載入 of a file whose bytes are not Big5, beside lines that are: one box, in
// Chinese, naming the file and the lines holding those bytes and saying the
// text being edited stays; no procedure's name or error number in it.
TEST_F(MsgEdit, LoadingAFileThatIsNotBig5IsOnePlainBoxAndKeepsTheText)
{
    const QByteArray big5 = Big5::encode(QStringLiteral("今日公休"));
    const struct {
        const char *kind;
        QByteArray bytes;
        QString lines;
    } cases[] = {
        {"lone lead byte at the end", big5 + "\r\nok\r\n\x81", QStringLiteral("第 3 行")},
        {"lead byte before a line end", big5 + "\xA4\r\n" + big5 + "\r\n", QStringLiteral("第 1 行")},
        {"lead byte before a blank", "ok\n" + big5 + "\xA4 " + big5, QStringLiteral("第 2 行")},
        {"several lines", "a\r\n\xA4\r\nb\r\n" + big5 + "\xFF\r\n" + big5, QStringLiteral("第 2, 4 行")},
        // The first ten lines are named, then how many there are.
        {"more lines than are named", (big5 + "\x81\r\n").repeated(12) + big5,
         QStringLiteral("第 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 行 等 12 行")},
    };
    const QString kept = QStringLiteral("編輯中的訊息\n第二行");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_FALSE(Big5::decodeChecked(c.bytes).ok());
        dir.writeBytes("notbig5.txt", c.bytes);
        prompt.clear();
        EXPECT_EQ(loadOver(dir.file("notbig5.txt"), kept), kept);
        ASSERT_EQ(prompt.messages().size(), 1);
        const QString box = prompt.messages()[0].text;
        const std::string shown = box.toStdString();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(dir.file("notbig5.txt")))) << shown;
        EXPECT_TRUE(box.contains(QStringLiteral("不是 Big5"))) << shown;
        EXPECT_TRUE(box.contains(c.lines)) << shown;
        EXPECT_TRUE(box.contains(QStringLiteral("編輯中的訊息沒有變更"))) << shown;
        for (const char *routine : {"處理程序", "執行錯誤", "代碼", "fmRMT", "LoadText"})
            EXPECT_FALSE(box.contains(QString::fromUtf8(routine))) << routine << " in " << shown;
    }
}

// 載入 of a message file that is there but cannot be read: one box, in
// Chinese, naming the file and why and saying the text being edited stays;
// no procedure's name, error number or system text in it.
TEST_F(MsgEdit, LoadingAFileThatCannotBeOpenedIsOnePlainBoxAndKeepsTheText)
{
    dir.writeBytes("locked.txt", Big5::encode(QStringLiteral("今日公休\r\n")));
    const QString file = dir.file("locked.txt");
    ASSERT_TRUE(QFile::setPermissions(file, {}));
    const PermissionsHold hold;
    if (QFile probe(file); probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "a file without permissions is still readable here";

    const QString kept = QStringLiteral("編輯中的訊息\n第二行");
    EXPECT_EQ(loadOver(file, kept), kept);
    ASSERT_EQ(prompt.messages().size(), 1);
    const QString box = prompt.messages()[0].text;
    const std::string shown = box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("訊息檔沒有載入: ") + QDir::toNativeSeparators(file))) << shown;
    EXPECT_TRUE(box.contains(QStringLiteral("無法開啟檔案"))) << shown;
    EXPECT_TRUE(box.contains(QStringLiteral("編輯中的訊息沒有變更"))) << shown;
    for (const char *routine : {"處理程序", "執行錯誤", "代碼", "fmRMT", "LoadText", "Permission", "denied"})
        EXPECT_FALSE(box.contains(QString::fromUtf8(routine))) << routine << " in " << shown;
}

} // namespace

TEST_F(MsgEdit, EnterPressesTheFocusedButton)
{
    DialogDriver drv;
    drv.next().check([](QWidget *d) { editor(d)->setPlainText("enter"); }).focus("cmdOK").key("", Qt::Key_Return);
    QString msg;
    EXPECT_TRUE(fmMsgEdit::instance().ShowForm(msg));
    EXPECT_EQ(msg, "enter");
}
