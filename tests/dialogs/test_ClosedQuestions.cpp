// Every kind of window whose answer a caller writes somewhere (a setting, a
// file, the database, a store), left without an answer: by its close box, by
// a signal while it stands, or asked once the signal came. Each gives no
// answer, so its caller writes nothing.
#include "dialogs/fmUser.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmNumKey.h"
#include "dialogs/frmSure.h"
#include "platform/ProgramEnd.h"
#include "platform/Prompt.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace qv;
using qvtest::DialogDriver;
using qvtest::DialogScript;

namespace {

// One question as its callers put it: fill fills in what an operator may have
// typed or chosen before the window goes; ask puts it and tells whether an
// answer came back that a caller would write.
struct Question {
    const char *name;
    std::function<void(DialogScript &)> fill;
    std::function<bool()> ask;
};

std::vector<Question> questions(const qvtest::TestFolder &folder)
{
    return {
        // The password change's first question (是: every store, 不要: the settings file).
        {"confirmation box", [](DialogScript &) {},
         [] {
             return frmSure::instance().ASK("要直接修改各分店的連線密碼嗎?", "變更密碼", "Y", nullptr, "是", "不要")
                    != frmSure::Answer::Closed;
         }},
        // Overwrite or append (是/否), send by FTP (確定), and any other question.
        {"yes-no-cancel box", [](DialogScript &) {},
         [] { return Prompt::msgBox("檔案已存在, 是否要複寫?", vbYesNoCancel | vbCritical) != vbClosed; }},
        {"ok-cancel box", [](DialogScript &) {}, [] { return Prompt::msgBox("是否要傳送FTP?", vbOKCancel) != vbClosed; }},
        {"yes-no box", [](DialogScript &) {}, [] { return Prompt::msgBox("?", vbYesNo | vbQuestion) != vbClosed; }},
        // A parameter typed in and stored (統編, 公司別, 分支稅籍).
        {"input box",
         [](DialogScript &s) { s.check([](QWidget *d) { d->findChild<QLineEdit *>()->setText("12345678"); }); },
         [] { return !Prompt::inputBox("未設定統編參數(TaxNo)").isEmpty(); }},
        // The file a report or export writes.
        {"save dialog", [&folder](DialogScript &s) { s.setText("fileNameEdit", folder.file("out.csv")); },
         [&folder] { return !Prompt::saveFileName("存檔", folder.file("x.csv"), "csv (*.csv)").isEmpty(); }},
        // The new connection password, typed twice.
        {"password keypad", [](DialogScript &s) { s.setText("txtDisp", "1357"); },
         [] {
             QString typed;
             return frmNumKey::instance().EnterPWD2(typed, "輸入4-8碼數字") || !typed.isEmpty();
         }},
        // The e-invoice store and counter numbers typed in and stored.
        {"letter keypad", [](DialogScript &s) { s.setText("txtDisp", "A01"); },
         [] {
             QString typed;
             return frmANumKey::instance().ShowInput(typed, QString()) || !typed.isEmpty();
         }},
        // An operator added, deleted or given a new password at a store.
        {"operator box", [](DialogScript &s) { s.setText("txtPWD", "99"); },
         [] {
             QString id = "A9", name = "王五", pwd;
             return fmUser::instance().ShowInput("P", id, name, pwd);
         }},
    };
}

TEST(ClosedQuestions, NoWindowLeftUnansweredGivesAnAnswerToWrite)
{
    struct Reset {
        ~Reset() { ProgramEnd::resetForTests(); }
    } reset;
    qvtest::TestFolder folder;
    enum Way { CloseBox, SignalWhileItStands, SignalBefore };
    for (const Question &q : questions(folder)) {
        for (const Way way : {CloseBox, SignalWhileItStands, SignalBefore}) {
            SCOPED_TRACE(std::string(q.name) + (way == CloseBox ? ", close box" : way == SignalBefore ? ", signal before" : ", signal"));
            ProgramEnd::resetForTests();
            DialogDriver drv;
            if (way == SignalBefore) {
                ProgramEnd::request();
            } else {
                DialogScript &s = drv.next();
                q.fill(s);
                if (way == CloseBox)
                    s.closeBox();
                else
                    s.check([](QWidget *) { ProgramEnd::request(); });
            }
            EXPECT_FALSE(q.ask());
            EXPECT_EQ(drv.done(), way == SignalBefore ? 0 : 1);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
}

} // namespace
