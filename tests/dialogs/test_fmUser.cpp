// The operator dialog: its four modes, its 20-character checks and how it is left.
#include "dialogs/fmUser.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::DialogDriver;

namespace {

// The base colours of an editable box and of a read-only box in delete mode.
const QColor kInputYellow(255, 255, 192);
const QColor kLockedGrey(224, 224, 224);
// The texts of the length messages, compared word for word.
const QString kCodeTooLong = QStringLiteral("作業人員代碼不可超過20個字");
const QString kNameTooLong = QStringLiteral("作業人員姓名不可超過20個字");

QLineEdit *box(QWidget *d, const char *name) { return DialogDriver::find<QLineEdit>(d, name); }
bool shown(QWidget *d, const char *name) { return DialogDriver::find(d, name)->isVisible(); }

// One ShowInput call: its result and the three strings it wrote back.
struct Answer {
    bool ok;
    QString id, name, pwd;
};

class OperatorDialog : public ::testing::Test {
protected:
    // ShowInput takes id, name and password by reference and overwrites them. The default "old"
    // password shows when a mode sends back an empty one.
    Answer ask(const QString &type, const QString &id = {}, const QString &name = {}, const QString &pwd = "old")
    {
        Answer a{false, id, name, pwd};
        // ok starts false only as a placeholder until ShowInput's result replaces it.
        a.ok = fmUser::instance().ShowInput(type, a.id, a.name, a.pwd);
        return a;
    }

    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompts;
};

TEST_F(OperatorDialog, PasswordModeCarriesTheCodeThrough)
{
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "設定密碼");
            EXPECT_TRUE(shown(d, "lblPWD"));
            EXPECT_TRUE(shown(d, "txtPWD"));
            for (const char *n : {"lblUserID", "txtUserID", "lblUserName", "txtUserName"})
                EXPECT_FALSE(shown(d, n)) << n;
            EXPECT_EQ(box(d, "txtPWD")->echoMode(), QLineEdit::Password);   // never shown as typed
            // In password mode the password box holds the focus as soon as the dialog opens.
            EXPECT_EQ(QApplication::focusWidget(), box(d, "txtPWD"));
        })
        .type("txtPWD", "pw123").click("cmdOK");
    // Password mode returns the code as passed and the password as typed, but the name comes back
    // empty.
    const Answer a = ask("P", "0012", "王小明");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.id, "0012");
    EXPECT_EQ(a.name, "");
    EXPECT_EQ(a.pwd, "pw123");
    // The password does not stay in the hidden window.
    EXPECT_EQ(fmUser::instance().findChild<QLineEdit *>("txtPWD")->text(), "");
}

TEST_F(OperatorDialog, AddModeStartsEmptyAndReturnsWhatWasTyped)
{
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "新增作業人員");
            EXPECT_FALSE(shown(d, "txtPWD"));
            EXPECT_TRUE(shown(d, "txtUserID"));
            EXPECT_TRUE(shown(d, "txtUserName"));
            EXPECT_EQ(box(d, "txtUserID")->text(), "");
            EXPECT_EQ(box(d, "txtUserName")->text(), "");
        })
        .type("txtUserID", "A01").type("txtUserName", "陳大文").click("cmdOK");
    // Add mode ignores the values passed in. The boxes start empty and the password comes back
    // empty.
    const Answer a = ask("A", "ignored", "ignored");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.id, "A01");
    EXPECT_EQ(a.name, "陳大文");
    EXPECT_EQ(a.pwd, "");
}

TEST_F(OperatorDialog, ChangeModeShowsTheValuesEditable)
{
    DialogDriver drv;
    drv.next()
        .check([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "修改作業人員");
            EXPECT_EQ(box(d, "txtUserID")->text(), "A01");
            EXPECT_EQ(box(d, "txtUserName")->text(), "陳大文");
            EXPECT_FALSE(box(d, "txtUserName")->isReadOnly());
        })
        .type("txtUserName", "陳小文").click("cmdOK");
    // Change mode opens with the passed code and name in editable boxes.
    const Answer a = ask("U", "A01", "陳大文");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.id, "A01");
    EXPECT_EQ(a.name, "陳小文");   // focus entering the box selected its old text
    EXPECT_EQ(a.pwd, "");
}

TEST_F(OperatorDialog, AnyOtherTypeConfirmsADeletion)
{
    // Only "P", "A" and "U" pick their modes. Lowercase letters, the empty string and any other
    // letter all open the delete form.
    for (const char *type : {"D", "p", "a", "u", "", "X"}) {
        DialogDriver drv;
        drv.next()
            .check([type](QWidget *d) {
                EXPECT_EQ(d->windowTitle(), "刪除作業人員") << type;
                for (const char *n : {"txtUserID", "txtUserName"}) {
                    EXPECT_TRUE(box(d, n)->isReadOnly()) << n;
                    EXPECT_EQ(box(d, n)->palette().color(QPalette::Base), kLockedGrey) << n;
                }
                EXPECT_FALSE(shown(d, "txtPWD"));
            })
            .type("txtUserID", "ZZ").click("cmdOK");
        // Typing into the read-only code box changes nothing, so the passed code and name come
        // back unchanged.
        const Answer a = ask(type, "A01", "陳大文");
        EXPECT_TRUE(a.ok) << type;
        EXPECT_EQ(a.id, "A01") << type;
        EXPECT_EQ(a.name, "陳大文") << type;
        EXPECT_EQ(a.pwd, "") << type;
    }
}

TEST_F(OperatorDialog, CancelAndCloseBoxEmptyAllThree)
{
    DialogDriver drv;
    // Scripts are used one per ShowInput call, in order. The first call is confirmed with OK, so
    // the three that follow show that leaving clears the values even after a success.
    drv.next().click("cmdOK");                                   // a confirmed answer first
    drv.next().type("txtUserID", "B02").click("cmdCancel");
    drv.next().type("txtUserID", "B02").closeBox();
    drv.next().type("txtPWD", "secret").closeBox();
    EXPECT_TRUE(ask("D", "A01", "陳大文").ok);
    // Cancel in delete mode and the close box in add and password modes each return false with all
    // three strings emptied.
    for (const char *type : {"D", "A", "P"}) {
        const Answer a = ask(type, "A01", "陳大文");
        EXPECT_FALSE(a.ok) << type;
        EXPECT_EQ(a.id, "") << type;
        EXPECT_EQ(a.name, "") << type;
        EXPECT_EQ(a.pwd, "") << type;
    }
    // None of these ways of leaving asks the operator anything.
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(OperatorDialog, AfterADeletionTheBoxesAreEditableAgain)
{
    // The cancelled delete locks both boxes. The add that follows must find them writable again,
    // empty and yellow.
    DialogDriver drv;
    drv.next().click("cmdCancel");
    drv.next().check([](QWidget *d) {
        for (const char *n : {"txtUserID", "txtUserName"}) {
            EXPECT_FALSE(box(d, n)->isReadOnly()) << n;
            EXPECT_EQ(box(d, n)->text(), "") << n;
            EXPECT_EQ(box(d, n)->palette().color(QPalette::Base), kInputYellow) << n;
        }
    }).click("cmdCancel");
    ask("D", "A01", "陳大文");
    ask("A");
}

// A box, the text typed into it, and whether OK must refuse it.
struct LengthCase {
    const char *box;
    QString text;
    bool refused;
};

// Prints the box name and the text's length instead of the long text itself.
void PrintTo(const LengthCase &c, std::ostream *os) { *os << c.box << " with " << c.text.size() << " characters"; }

class OperatorLength : public OperatorDialog, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(OperatorLength, TwentyCharactersAtMost)
{
    const LengthCase &c = GetParam();
    // Each box has its own message.
    const QString message = QString::fromLatin1(c.box) == "txtUserID" ? kCodeTooLong : kNameTooLong;
    DialogDriver drv;
    qvtest::DialogScript &s = drv.next();
    s.type(c.box, c.text).click("cmdOK");
    if (c.refused) {
        // A refused value gives a critical OK-only message. The dialog stays open with the box
        // focused and its whole text selected.
        s.check([&](QWidget *d) {
             ASSERT_EQ(prompts.messages().size(), 1);
             const qv::PromptRequest r = prompts.messages().first();
             EXPECT_EQ(r.text, message);
             EXPECT_EQ(r.style, int(vbCritical) | int(vbOKOnly));
             EXPECT_EQ(r.title, "QV71分店線上查詢作業");
             EXPECT_TRUE(d->isVisible());   // 確認 did nothing
             EXPECT_EQ(QApplication::focusWidget(), box(d, c.box));
             EXPECT_EQ(box(d, c.box)->selectedText(), c.text);
         })
            .click("cmdCancel")   // 取消 cannot be pressed either
            .check([&](QWidget *d) {
                EXPECT_TRUE(d->isVisible());
                // Clicking Cancel raised a second message and still left the dialog open.
                EXPECT_EQ(prompts.messages().size(), 2);
            })
            .key(c.box, Qt::Key_End).key(c.box, Qt::Key_Backspace).click("cmdOK");
    }
    const Answer a = ask("A");
    EXPECT_TRUE(a.ok);
    // A refused 21-character text comes back as its first 20 characters. An accepted text comes
    // back whole.
    const QString expected = c.refused ? c.text.left(c.text.size() - 1) : c.text;
    EXPECT_EQ(QString::fromLatin1(c.box) == "txtUserID" ? a.id : a.name, expected);
    if (!c.refused)
        EXPECT_TRUE(prompts.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Boxes, OperatorLength,
    ::testing::Values(
        LengthCase{"txtUserID", QString(21, u'1'), true},
        LengthCase{"txtUserID", QString(20, u'1'), false},
        LengthCase{"txtUserID", QString(21, u' '), false},            // blanks only pass
        LengthCase{"txtUserName", QString(21, u'王'), true},
        LengthCase{"txtUserName", QString(20, u'王'), false},         // characters, not bytes
        LengthCase{"txtUserName", QStringLiteral(" 王小明") + QString(17, u' '), true}));

TEST_F(OperatorDialog, CloseBoxLeavesEvenWhileABoxIsTooLong)
{
    DialogDriver drv;
    // After OK refused the 25-character code, the close box still ends the dialog, with false and
    // an empty code.
    drv.next().type("txtUserID", QString(25, u'x')).click("cmdOK").closeBox();
    const Answer a = ask("A");
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.id, "");
}

TEST_F(OperatorDialog, LongValuesInALockedBoxDoNotTrapTheOperator)
{
    DialogDriver drv;
    drv.next().focus("txtUserName").click("cmdOK");
    // A 25-character name in the read-only delete box raises no length message and comes back
    // whole.
    const Answer a = ask("D", "A01", QString(25, u'名'));
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.name, QString(25, u'名'));
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(OperatorDialog, EnterAndArrowsMoveBetweenTheBoxes)
{
    // Enter and Return move focus from the code box to the name box, and from the name box to OK.
    // Up and Down move between the two boxes.
    DialogDriver drv;
    drv.next()
        .type("txtUserID", "A01").key("txtUserID", Qt::Key_Return)
        .check([](QWidget *d) {
            EXPECT_TRUE(d->isVisible());   // Enter pressed no button
            EXPECT_EQ(QApplication::focusWidget(), box(d, "txtUserName"));
        })
        .type("txtUserName", "林").key("txtUserName", Qt::Key_Up)
        .check([](QWidget *d) { EXPECT_EQ(QApplication::focusWidget(), box(d, "txtUserID")); })
        .key("txtUserID", Qt::Key_Down)
        .check([](QWidget *d) { EXPECT_EQ(QApplication::focusWidget(), box(d, "txtUserName")); })
        .key("txtUserName", Qt::Key_Enter)
        .check([](QWidget *d) { EXPECT_EQ(QApplication::focusWidget(), DialogDriver::find(d, "cmdOK")); })
        .key("", Qt::Key_Escape)   // no button answers Esc
        .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
        .click("cmdOK");
    const Answer a = ask("A");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.id, "A01");
    EXPECT_EQ(a.name, "林");
}

TEST_F(OperatorDialog, PasswordOfAnyLengthIsAccepted)
{
    // Sixty-four characters in the password box raise no length message.
    const QString pwd(64, u'9');
    DialogDriver drv;
    drv.next().type("txtPWD", pwd).click("cmdOK");
    const Answer a = ask("P", "A01");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.pwd, pwd);
    EXPECT_TRUE(prompts.messages().isEmpty());
}

} // namespace

// With focus on OK, Return presses it and the typed code comes back.
TEST_F(OperatorDialog, EnterPressesTheFocusedButton)
{
    DialogDriver drv;
    drv.next().type("txtUserID", "A02").focus("cmdOK").key("", Qt::Key_Return);
    const Answer a = ask("A", "ignored", "ignored");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.id, "A02");
}
