// The two on-screen keypads, driven through their keys and the keyboard.
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmNumKey.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::DialogDriver;

namespace {

// Expected background colours: kYellow for plain entry and for frmANumKey's password, kCyan for
// frmNumKey's password.
const QColor kYellow(255, 255, 128);
const QColor kCyan(192, 255, 255);

QString prompt(QWidget *d) { return DialogDriver::find<QLabel>(d, "elaMsg")->text(); }
QLineEdit *display(QWidget *d) { return DialogDriver::find<QLineEdit>(d, "txtDisp"); }
// Reads the QPalette::Base role, the background of the line edit.
QColor displayColor(QWidget *d) { return display(d)->palette().color(QPalette::Base); }

// Tests check prompts.asked to confirm that no message was raised while the pad was used.
class Keypads : public ::testing::Test {
protected:
    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompts;
};

// --- frmNumKey --------------------------------------------------------------------

TEST_F(Keypads, NumKeyConfirmsWhatTheKeysEntered)
{
    // cmdNum_10 appends "00", so 1, 2, 00, point, 7 gives "1200.7". The caller's "old" is replaced
    // only because the entry is confirmed.
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "數字輸入視窗");
            EXPECT_EQ(prompt(d), "請輸入數字..");
            EXPECT_EQ(display(d)->echoMode(), QLineEdit::Normal);
        })
        .click("cmdNum_1").click("cmdNum_2").click("cmdNum_10").click("cmdDot").click("cmdNum_7")
        .click("cmdEnter");
    QString text = "old";
    EXPECT_TRUE(frmNumKey::instance().ShowInput(text));
    EXPECT_EQ(text, "1200.7");
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(Keypads, NumKeyDigitKeyMovesTheFocusToConfirm)
{
    // After a digit key the focus is on cmdEnter, so a Return sent with no target widget confirms
    // the entry.
    DialogDriver drv;
    drv.next().click("cmdNum_3").check([](QWidget *d) {
        EXPECT_EQ(QApplication::focusWidget(), DialogDriver::find(d, "cmdEnter"));
    }).key("", Qt::Key_Return);
    QString text;
    EXPECT_TRUE(frmNumKey::instance().ShowInput(text));
    EXPECT_EQ(text, "3");
}

TEST_F(Keypads, NumKeyEditKeys)
{
    // Back on an empty display changes nothing and raises no message. Back removes the last
    // character, turning 45 into 4, and Del clears the whole display.
    DialogDriver drv;
    drv.next()
        .click("cmdBack")   // on an empty display: nothing, no message
        .check([](QWidget *d) { EXPECT_EQ(display(d)->text(), ""); })
        .click("cmdNum_4").click("cmdNum_5").click("cmdBack")
        .check([](QWidget *d) { EXPECT_EQ(display(d)->text(), "4"); })
        .click("cmdDel")
        .check([](QWidget *d) { EXPECT_EQ(display(d)->text(), ""); })
        .click("cmdNum_9").click("cmdEnter");
    QString text;
    EXPECT_TRUE(frmNumKey::instance().ShowInput(text));
    EXPECT_EQ(text, "9");
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// Confirming an empty display still returns true and hands back an empty string.
TEST_F(Keypads, NumKeyConfirmOnEmptyDisplayGivesEmptyText)
{
    DialogDriver drv;
    drv.next().click("cmdEnter");
    QString text = "before";
    EXPECT_TRUE(frmNumKey::instance().ShowInput(text));
    EXPECT_EQ(text, "");
}

// The how string doubles as the name suffix of each instantiated test.
struct LeaveCase {
    const char *how;
    std::function<void(qvtest::DialogScript &)> leave;
};

class NumKeyLeave : public Keypads, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(NumKeyLeave, LeavesTheCallersTextAlone)
{
    // A confirmed entry first, so a leave cannot pass for the previous answer.
    {
        DialogDriver drv;
        drv.next().click("cmdNum_1").click("cmdEnter");
        QString first;
        ASSERT_TRUE(frmNumKey::instance().ShowInput(first));
    }
    DialogDriver drv;
    // A 5 is entered before leaving, so the test also shows that unconfirmed input is dropped.
    GetParam().leave(drv.next().click("cmdNum_5"));
    QString text = "kept";
    EXPECT_FALSE(frmNumKey::instance().ShowInput(text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(frmNumKey::instance().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, NumKeyLeave,
    ::testing::Values(
        LeaveCase{"exit", [](qvtest::DialogScript &s) { s.click("cmdExit"); }},
        LeaveCase{"esc", [](qvtest::DialogScript &s) { s.key("txtDisp", Qt::Key_Escape); }},
        LeaveCase{"closebox", [](qvtest::DialogScript &s) { s.closeBox(); }}),
    [](const auto &info) { return std::string(info.param.how); });

TEST_F(Keypads, NumKeyKeyboard)
{
    struct Case {
        const char *typed;
        const char *shown;
    } cases[] = {
        {"12.5", "12.5"},
        {"1.2.3", "1.2.3"},      // the pad does not check the form of a number
        {"5-", "5-"},
        {"3n", "3."},            // lower-case n is the point
        {"3N", "3"},             // capital N does nothing
        {"ab7 ", "7"},           // other characters never reach the display
    };
    for (const Case &c : cases) {
        DialogDriver drv;
        // Key_Enter is the numeric-pad Enter; it confirms just as Return does in the other tests.
        drv.next().type("txtDisp", QString::fromUtf8(c.typed)).key("txtDisp", Qt::Key_Enter);
        QString text;
        EXPECT_TRUE(frmNumKey::instance().ShowInput(text)) << c.typed;
        EXPECT_EQ(text, QString::fromUtf8(c.shown)) << c.typed;
    }
}

TEST_F(Keypads, NumKeyKeyboardDeleteClearsAndBackspaceRemovesOne)
{
    // From the keyboard, Backspace removes one character and Delete clears the whole display. The
    // Backspace on the empty display has no effect before 8 is typed.
    DialogDriver drv;
    drv.next()
        .type("txtDisp", "123").key("txtDisp", Qt::Key_Backspace)
        .check([](QWidget *d) { EXPECT_EQ(display(d)->text(), "12"); })
        .key("txtDisp", Qt::Key_Delete)
        .check([](QWidget *d) { EXPECT_EQ(display(d)->text(), ""); })
        .key("txtDisp", Qt::Key_Backspace)
        .type("txtDisp", "8").key("txtDisp", Qt::Key_Return);
    QString text;
    EXPECT_TRUE(frmNumKey::instance().ShowInput(text));
    EXPECT_EQ(text, "8");
}

TEST_F(Keypads, NumKeyShowInput2UsesTheHeading)
{
    // A heading becomes both the title and the prompt, and the number fills the display, so
    // confirming returns "12345678". An empty heading brings back the default title, which then
    // also serves as the prompt.
    DialogDriver drv;
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "統一編號");
        EXPECT_EQ(prompt(d), "統一編號");
    }).click("cmdEnter");
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "數字輸入視窗");
        EXPECT_EQ(prompt(d), "數字輸入視窗");
    }).click("cmdEnter");
    QString text;
    EXPECT_TRUE(frmNumKey::instance().ShowInput2(text, "統一編號", 12345678));
    EXPECT_EQ(text, "12345678");
    EXPECT_TRUE(frmNumKey::instance().ShowInput2(text, ""));
    EXPECT_EQ(text, "");
}

TEST_F(Keypads, NumKeyDefaultNumberStartsTheDisplay)
{
    // The default number starts the display and keys append to it, so 12 followed by 3 gives 123.
    DialogDriver drv;
    drv.next().check([](QWidget *d) { EXPECT_EQ(display(d)->text(), "12"); }).click("cmdNum_3").click("cmdEnter");
    QString text;
    EXPECT_TRUE(frmNumKey::instance().ShowInput(text, 12));
    EXPECT_EQ(text, "123");
}

TEST_F(Keypads, NumKeyPasswordIsMaskedThenTheNextEntryIsPlain)
{
    // EnterPWD masks the entry on cyan. Afterwards the display is emptied and set back to plain on
    // yellow, so the next ShowInput shows neither the mask nor the digits; leaving that window
    // with Exit returns false.
    DialogDriver drv;
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "密碼輸入視窗");
        EXPECT_EQ(prompt(d), "請輸入密碼");
        EXPECT_EQ(display(d)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(displayColor(d), kCyan);
    }).click("cmdNum_4").click("cmdNum_2").click("cmdEnter");
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(display(d)->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(displayColor(d), kYellow);
        EXPECT_EQ(display(d)->text(), "");
    }).click("cmdExit");
    QString pwd;
    EXPECT_TRUE(frmNumKey::instance().EnterPWD(pwd));
    EXPECT_EQ(pwd, "42");
    // Nothing of the password stays in the hidden window.
    EXPECT_EQ(frmNumKey::instance().txtDisp()->text(), "");
    EXPECT_EQ(displayColor(&frmNumKey::instance()), kYellow);
    QString text;
    EXPECT_FALSE(frmNumKey::instance().ShowInput(text));
}

TEST_F(Keypads, NumKeyStandsInTheBottomRightCorner)
{
    DialogDriver drv;
    // The frame's right edge meets the screen's right edge, and its bottom sits 375 / 15 = 25 px
    // above the screen's bottom.
    drv.next().check([](QWidget *d) {
        const QRect screen = d->screen()->geometry();
        const QRect frame = d->frameGeometry();
        EXPECT_EQ(frame.x() + frame.width(), screen.x() + screen.width());
        EXPECT_EQ(frame.y() + frame.height(), screen.y() + screen.height() - 25);   // 375 twips
    }).click("cmdExit");
    QString text;
    frmNumKey::instance().ShowInput(text);
}

// --- frmANumKey -------------------------------------------------------------------

TEST_F(Keypads, ANumKeyLetterAndDigitKeysAppendAndReturnToTheDisplay)
{
    DialogDriver drv;
    // Letter keys 1 to 26 give A to Z, and keys 27 to 31 give % / . - +. After each key the focus
    // returns to the display with the caret at the end.
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "英文數字輸入視窗");
            EXPECT_EQ(prompt(d), "");
        })
        .click("cmdAlpha_1").click("cmdAlpha_26").click("cmdAlpha_27").click("cmdAlpha_28")
        .click("cmdAlpha_29").click("cmdAlpha_30").click("cmdAlpha_31").click("cmdNum_7").click("cmdNum_10")
        .check([](QWidget *d) {
            EXPECT_EQ(QApplication::focusWidget(), display(d));
            EXPECT_EQ(display(d)->cursorPosition(), display(d)->text().size());
        })
        .click("cmdEnter");
    QString text;
    EXPECT_TRUE(frmANumKey::instance().ShowInput(text));
    EXPECT_EQ(text, "AZ%/.-+700");
}

TEST_F(Keypads, ANumKeyKeysAppendAtTheEndWhateverTheCaret)
{
    DialogDriver drv;
    // Typing edits at the caret, but pad keys append at the end even after Home: C goes after Xab,
    // and two Back presses leave Xa, so Back also works from the end. cmdDel clears the display,
    // whereas keyboard Delete removes only the character at the caret.
    drv.next()
        .type("txtDisp", "ab").key("txtDisp", Qt::Key_Home).type("txtDisp", "X")   // ordinary editing
        .check([](QWidget *d) { EXPECT_EQ(display(d)->text(), "Xab"); })
        .key("txtDisp", Qt::Key_Home).click("cmdAlpha_3")
        .click("cmdBack").click("cmdBack")
        .check([](QWidget *d) { EXPECT_EQ(display(d)->text(), "Xa"); })
        .key("txtDisp", Qt::Key_Home).key("txtDisp", Qt::Key_Delete)   // Delete edits, it does not clear
        .check([](QWidget *d) { EXPECT_EQ(display(d)->text(), "a"); })
        .click("cmdDel")
        .check([](QWidget *d) { EXPECT_EQ(display(d)->text(), ""); })
        .click("cmdBack")
        .type("txtDisp", "q1").key("txtDisp", Qt::Key_Return);
    QString text;
    EXPECT_TRUE(frmANumKey::instance().ShowInput(text));
    EXPECT_EQ(text, "q1");
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(Keypads, ANumKeyShowInput2StripsACardReaderFrame)
{
    // ShowInput2 strips a leading ; and a trailing ? only when both are present with something
    // between them. ";?" with nothing inside, or a frame missing either end, comes back unchanged.
    struct Case {
        const char *entered;
        const char *handedBack;
    } cases[] = {
        {";12345?", "12345"},
        {";?", ";?"},
        {";12345", ";12345"},
        {"12345?", "12345?"},
        {";A?", "A"},
    };
    for (const Case &c : cases) {
        DialogDriver drv;
        drv.next().type("txtDisp", QString::fromUtf8(c.entered)).click("cmdEnter");
        QString text;
        EXPECT_TRUE(frmANumKey::instance().ShowInput2(text, "卡號")) << c.entered;
        EXPECT_EQ(text, QString::fromUtf8(c.handedBack)) << c.entered;
    }
    // ShowInput hands the frame back as typed.
    DialogDriver drv;
    drv.next().type("txtDisp", ";12345?").click("cmdEnter");
    QString text;
    EXPECT_TRUE(frmANumKey::instance().ShowInput(text));
    EXPECT_EQ(text, ";12345?");
}

TEST_F(Keypads, ANumKeyShowInput2Heading)
{
    // The heading becomes both the title and the prompt. An empty heading gives the default title
    // and an empty prompt. Exit returns false and leaves the caller's "x" in place.
    DialogDriver drv;
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "發票號碼");
        EXPECT_EQ(prompt(d), "發票號碼");
    }).click("cmdExit");
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "英文數字輸入視窗");
        EXPECT_EQ(prompt(d), "");
    }).click("cmdExit");
    QString text = "x";
    EXPECT_FALSE(frmANumKey::instance().ShowInput2(text, "發票號碼"));
    EXPECT_FALSE(frmANumKey::instance().ShowInput2(text, ""));
    EXPECT_EQ(text, "x");
}

TEST_F(Keypads, ANumKeyPasswordIsMaskedOnYellow)
{
    // frmANumKey's password entry keeps the yellow background, unlike frmNumKey's cyan, and the
    // display is emptied after it is confirmed.
    DialogDriver drv;
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "密碼輸入視窗");
        EXPECT_EQ(prompt(d), "請輸入密碼..");
        EXPECT_EQ(display(d)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(displayColor(d), kYellow);
    }).type("txtDisp", "Secret1").key("txtDisp", Qt::Key_Enter);
    QString pwd;
    EXPECT_TRUE(frmANumKey::instance().EnterPWD(pwd));
    EXPECT_EQ(pwd, "Secret1");
    EXPECT_EQ(frmANumKey::instance().txtDisp()->text(), "");
}

TEST_F(Keypads, ANumKeyLeaveEscAndCloseBoxHandNothingBack)
{
    // Four scripts serve four calls. Exit and Esc return false and drop the typed AB. Confirming
    // at once on the call with default "D1" hands back D1. The close box then returns false and
    // leaves "D1" alone.
    DialogDriver drv;
    drv.next().type("txtDisp", "AB").click("cmdExit");
    drv.next().type("txtDisp", "AB").key("txtDisp", Qt::Key_Escape);
    drv.next().click("cmdEnter");
    drv.next().type("txtDisp", "AB").closeBox();
    QString text = "mine";
    EXPECT_FALSE(frmANumKey::instance().ShowInput(text));
    EXPECT_FALSE(frmANumKey::instance().ShowInput(text));
    EXPECT_TRUE(frmANumKey::instance().ShowInput(text, "D1"));
    EXPECT_EQ(text, "D1");
    EXPECT_FALSE(frmANumKey::instance().ShowInput(text));
    EXPECT_EQ(text, "D1");
}

} // namespace
