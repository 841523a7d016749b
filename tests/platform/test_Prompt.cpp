// The window system's own prompts behind the Prompt seam, where their behaviour is ours to keep.
#include "platform/ProgramEnd.h"
#include "platform/Prompt.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QAbstractButton>
#include <QFile>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace qv;
using qvtest::DialogDriver;

namespace {

// The save dialog asks before it replaces a file that exists: No keeps the dialog open, Yes
// gives the name back.
TEST(SaveDialog, AsksBeforeReplacingAnExistingFile)
{
    qvtest::TestFolder folder;
    const QString existing = folder.file("old.csv");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept\r\n");
    }
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "yes" : "no");
        DialogDriver drv;
        auto &dialog = drv.next().setText("fileNameEdit", existing).key("fileNameEdit", Qt::Key_Return);
        if (answer == QMessageBox::No)
            dialog.check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); }).key("", Qt::Key_Escape);
        drv.next().check([answer](QWidget *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            ASSERT_NE(box, nullptr);
            EXPECT_NE(box->text().indexOf("old.csv"), -1);
            box->button(answer)->click();
        });
        const QString chosen = Prompt::saveFileName("save", folder.file("new.csv"), "csv (*.csv)");
        EXPECT_EQ(chosen, answer == QMessageBox::Yes ? existing : QString());
        EXPECT_EQ(drv.done(), 2);
    }
}

// Once the program ends no question is put, to the real dialogs or to an
// answerer: a question gives no answer (vbClosed, neither of its branches), a
// message its only button, an input or file box nothing, as if cancelled.
TEST(PromptAtTheEnd, NoQuestionIsPutOnceTheProgramEnds)
{
    struct Reset {
        ~Reset() { ProgramEnd::resetForTests(); }
    } reset;
    qvtest::ScriptedPrompt prompt;
    prompt.answerButton(vbYes);
    prompt.answerText("typed");
    ProgramEnd::begin();
    EXPECT_EQ(Prompt::msgBox("確定要離開嗎?", vbYesNo | vbInformation), vbClosed);
    EXPECT_EQ(Prompt::msgBox("?", vbYesNoCancel), vbClosed);
    EXPECT_EQ(Prompt::msgBox("?", vbOKCancel), vbClosed);
    EXPECT_EQ(Prompt::msgBox("!"), vbOK);
    EXPECT_EQ(Prompt::inputBox("?"), QString());
    EXPECT_EQ(Prompt::openFileName("open", "/tmp", "*"), QString());
    EXPECT_TRUE(prompt.asked.isEmpty());
}

// Once the end is asked for (a signal), a box that stands is closed at once,
// as its close box would close it, and gives that answer: work that holds
// the program's end must not wait behind it for someone to answer. So is a
// window that opens modally afterwards, as it opens.
TEST(PromptAtTheEnd, ABoxStandingWhenTheEndIsAskedForIsClosedAtOnce)
{
    struct Reset {
        ~Reset() { ProgramEnd::resetForTests(); }
    } reset;
    const auto question = [] { return Prompt::msgBox("變更中", vbYesNo | vbQuestion); };
    const auto message = [] { return Prompt::msgBox("變更中", vbOKOnly | vbExclamation); };
    const auto window = [] {
        QDialog d;
        d.setModal(true);
        return d.exec();
    };
    struct Case {
        const char *name;
        std::function<int()> open;
        int answer;
        bool held;          // work holds the program meanwhile
        bool askedBefore;   // the end is asked for before the window opens
    };
    const std::vector<Case> cases{
        {"a question while work holds the program", question, vbClosed, true, false},
        {"a message", message, vbOK, false, false},
        {"a window of the program's own", window, QDialog::Rejected, true, false},
        {"a window opened after the end was asked for", window, QDialog::Rejected, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramEnd::resetForTests();
        std::optional<ProgramEnd::Hold> hold;
        if (c.held)
            hold.emplace(QStringLiteral("正在變更"));
        if (c.askedBefore)
            ProgramEnd::request();
        else
            QTimer::singleShot(50, [] { ProgramEnd::request(); });
        // Should it stand, the box is closed by the test after a while.
        bool stood = false;
        QTimer fallback;
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, [&stood] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                stood = true;
                box->close();
            }
        });
        fallback.start(3000);
        EXPECT_EQ(c.open(), c.answer);
        EXPECT_FALSE(stood);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A question closed without a button pressed, by its close box or by a
// signal while it stands, gives no answer (vbClosed) whatever its set of
// buttons, so its caller runs neither branch; Esc presses the cancelling
// button, which is an answer. A message of one button answers OK however it
// goes.
TEST(PromptQuestions, ClosedUnansweredIsNoAnswerForEverySetOfButtons)
{
    struct Reset {
        ~Reset() { ProgramEnd::resetForTests(); }
    } reset;
    struct Set {
        const char *name;
        int style;
        int esc; // the answer Esc gives
    };
    const std::vector<Set> sets{
        {"OK", vbOKOnly, vbOK},
        {"OK Cancel", vbOKCancel, vbCancel},
        {"Abort Retry Ignore", vbAbortRetryIgnore, vbAbort},
        {"Yes No Cancel", vbYesNoCancel, vbCancel},
        {"Yes No", vbYesNo, vbNo},
        {"Retry Cancel", vbRetryCancel, vbCancel},
    };
    enum Way { CloseBox, Signal, SignalFirst, Esc };
    for (const Set &set : sets) {
        for (const int icon : {0, vbQuestion, vbCritical}) {
            for (const int def : {vbDefaultButton1, vbDefaultButton2}) {
                for (const Way way : {CloseBox, Signal, SignalFirst, Esc}) {
                    SCOPED_TRACE(std::string(set.name) + " icon " + std::to_string(icon) + " default "
                                 + std::to_string(def) + " way " + std::to_string(int(way)));
                    ProgramEnd::resetForTests();
                    DialogDriver drv;
                    if (way == CloseBox)
                        drv.next().closeBox();
                    else if (way == Esc)
                        drv.next().key("", Qt::Key_Escape);
                    else if (way == Signal)
                        drv.next().check([](QWidget *) { ProgramEnd::request(); });
                    else
                        ProgramEnd::request();
                    const int closed = set.style == vbOKOnly ? vbOK : vbClosed;
                    EXPECT_EQ(Prompt::msgBox(QStringLiteral("要寫入嗎?"), set.style | icon | def),
                              way == Esc ? set.esc : closed);
                    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                }
            }
        }
    }
}

} // namespace
