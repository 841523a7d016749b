/*
 * Checks the error and event logs. ShowError and LogError append a six-line Big5 block to the
 * error file: the time from the fixed clock, the procedure name, the error number and the
 * description. ShowError also beeps once and shows that block, minus its time line, in an
 * exclamation box under the program title. Each test creates a TestFolder, whose log files are
 * read back and whose clock can be fixed, and a ScriptedPrompt, which records boxes instead of
 * showing them.
 */
#include "core/basBase.h"
#include "platform/Big5.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace qv;

// Appended blocks end with an empty line, so blocks in the file stay apart.
TEST(ErrorLog, ShowErrorAppendsTheSixLineBlockAndShowsItsMessage)
{
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    dir.fixClock(QDateTime(QDate(2024, 5, 1), QTime(13, 5, 9)));
    ShowError("InitForm", Failure{13, "Type mismatch"});
    const QString expected = QStringLiteral(
        "**記錄時間 - 24/05/01, 13:05:09 \r\n處理程序: (InitForm)\r\n執行錯誤, 代碼: 13\r\n訊息: \r\n     Type mismatch\r\n\r\n");
    EXPECT_EQ(dir.readBytes("QV71SQ.ERR"), Big5::encode(expected));
    ASSERT_EQ(prompt.messages().size(), 1);
    // The box text starts at the procedure line, so the time stamp is logged but not shown.
    EXPECT_EQ(prompt.messages()[0].text, expected.mid(expected.indexOf("處理程序")));
    EXPECT_EQ(prompt.messages()[0].title, QStringLiteral("QV71分店線上查詢作業"));
    EXPECT_EQ(prompt.messages()[0].style, vbExclamation);
    EXPECT_EQ(prompt.beeps(), 1);
}

TEST(ErrorLog, LogErrorIsSilentAndAnUnwritableLogStillShowsTheBox)
{
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    LogError("X", Failure{5, "bad"});
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_FALSE(dir.readBytes("QV71SQ.ERR").isEmpty());

    // A path inside a folder that does not exist cannot be written, yet the box must still appear.
    gBase.gsErrFile = dir.file("missing/QV71SQ.ERR");
    ShowError("Y", Failure{5, "bad"});
    EXPECT_EQ(prompt.messages().size(), 1);
}

TEST(ErrorLog, ShowErrorRestoresTheDefaultPointerUnderAnyNumberOfWaitPointers)
{
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    // Override cursors stack, so three pushes need three pops before overrideCursor returns null.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    ShowError("Z", Failure{5, "bad"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(EventLog, WriteLogFormatsTheLine)
{
    qvtest::TestFolder dir;
    dir.fixClock(QDateTime(QDate(2024, 5, 1), QTime(13, 5, 9)));
    WriteLog("abc");
    WriteLog(QStringLiteral("連線"));
    // Each event line is the time, " => ", the text and CR LF, appended in Big5.
    EXPECT_EQ(dir.readBytes("QV71SQ.LOG"), Big5::encode(QStringLiteral("2024-05-01 13:05:09 => abc\r\n2024-05-01 13:05:09 => 連線\r\n")));
    WriteTEXT("t", dir.file("x.txt"));
    EXPECT_EQ(dir.readBytes("x.txt"), QByteArray("t\r\n"));
}
