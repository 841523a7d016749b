// The test helper that answers modal dialogs: nested dialogs, and a script
// that goes wrong fails the test instead of hanging it.
#include "dialogs/frmSure.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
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
