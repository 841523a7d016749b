// The test helper that answers modal dialogs: nested dialogs, and a script
// that goes wrong fails the test instead of hanging it.
#include "dialogs/frmMsg.h"
#include "dialogs/frmSure.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::DialogDriver;

namespace {

// A small modal window whose OK asks the confirmation box before it closes.
class AskingDialog : public QDialog {
public:
    AskingDialog()
    {
        setObjectName("dlgAsk");
        auto *edit = new QLineEdit(this);
        edit->setObjectName("txtName");
        auto *ok = new QPushButton("OK", this);
        ok->setObjectName("cmdOK");
        ok->move(0, 40);
        connect(ok, &QPushButton::clicked, this, [this, edit] {
            answer = frmSure::instance().SHOWMSG("存檔 " + edit->text() + "?");
            if (answer)
                accept();
        });
    }
    bool answer = false;
};

class Driver : public ::testing::Test {
protected:
    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompts;
};

TEST_F(Driver, ADialogOpenedFromAClickGetsTheNextScript)
{
    AskingDialog dlg;
    DialogDriver drv;
    drv.next().type("txtName", "A1").click("cmdOK")   // the box says no: the window stays
        .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
        .click("cmdOK");                                // the box says yes: the window closes
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(d->objectName(), "frmSure");
        EXPECT_EQ(DialogDriver::find<QWidget>(d, "elaMsg")->property("text").toString(), "存檔 A1?");
    }).click("cmdCancel");
    drv.next().click("cmdOK");
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(dlg.answer);
    EXPECT_EQ(drv.done(), 3);
}

TEST_F(Driver, AMissingControlFailsTheTestAndClosesTheDialog)
{
    EXPECT_NONFATAL_FAILURE(
        {
            DialogDriver drv;
            drv.next().click("cmdNoSuchButton");
            frmSure::instance().SHOWMSG("?");
        },
        "no control named cmdNoSuchButton");
}

TEST_F(Driver, ADialogWithoutAScriptIsClosedWithAFailure)
{
    EXPECT_NONFATAL_FAILURE(
        {
            DialogDriver drv;
            drv.next().check([](QWidget *) {});   // leaves the box open
            EXPECT_FALSE(frmSure::instance().SHOWMSG("nobody answers"));
        },
        "opened with no script to answer it");
}

// The driver's patience is measured on the clock, not in turns of the event
// loop: a box that closes itself on its own timer needs no script, however
// fast the machine turns its loop, also when it stands for half a second.
TEST_F(Driver, ABoxThatClosesItselfNeedsNoScript)
{
    for (int ms : {15, 50, 500}) {
        SCOPED_TRACE(ms);
        QDialog box;
        box.setObjectName("dlgTimed");
        QTimer::singleShot(ms, &box, &QDialog::accept);
        DialogDriver drv;
        EXPECT_EQ(box.exec(), QDialog::Accepted) << "closed by the driver";
    }
    // The timed message window at the ticks the window tests give it.
    frmMsg::setTickInterval(5);
    {
        DialogDriver drv;
        QPointer<frmMsg> win(&frmMsg::instance());
        win->SHOWMSG(QStringLiteral("作業完成"), 3);
        EXPECT_EQ(win ? win->fiTicks() : -1, 3) << "closed before its last tick";
    }
    frmMsg::setTickInterval(0);
}

// A box without a script that a script's click opens would hold that click,
// and the test, forever: it is reported and closed like any other.
TEST_F(Driver, ABoxWithoutAScriptInsideAScriptIsClosedWithAFailure)
{
    AskingDialog dlg;
    EXPECT_NONFATAL_FAILURE(
        {
            DialogDriver drv;
            drv.next().type("txtName", "A1").click("cmdOK")   // the box stands unanswered
                .check([](QWidget *d) { EXPECT_TRUE(d->isVisible()); })
                .closeBox();
            EXPECT_EQ(dlg.exec(), QDialog::Rejected);
        },
        "modal dialog frmSure");
    EXPECT_FALSE(dlg.answer);
}

TEST_F(Driver, AScriptThatNeverRanIsReported)
{
    EXPECT_NONFATAL_FAILURE(
        {
            DialogDriver drv;
            drv.next().click("cmdOK");
        },
        "never found a dialog");
}

} // namespace
