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
// answerer: a message box gives its cancelling answer (Cancel, No, or its only
// button), an input or file box gives nothing, as if cancelled.
TEST(PromptAtTheEnd, NoQuestionIsPutOnceTheProgramEnds)
{
    struct Reset {
        ~Reset() { ProgramEnd::resetForTests(); }
    } reset;
    qvtest::ScriptedPrompt prompt;
    prompt.answerButton(vbYes);
    prompt.answerText("typed");
    ProgramEnd::begin();
    EXPECT_EQ(Prompt::msgBox("確定要離開嗎?", vbYesNo | vbInformation), vbNo);
    EXPECT_EQ(Prompt::msgBox("?", vbYesNoCancel), vbCancel);
    EXPECT_EQ(Prompt::msgBox("?", vbOKCancel), vbCancel);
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
        {"a question while work holds the program", question, vbNo, true, false},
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

} // namespace
