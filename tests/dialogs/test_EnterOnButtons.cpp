// Enter on a focused button presses it in every window whose buttons are not default
// buttons (Qt alone would drop the key there).
#include "dialogs/fmMenuDisp.h"
#include "dialogs/fmMsgEdit.h"
#include "dialogs/fmOrderI.h"
#include "dialogs/fmQryProdNow.h"
#include "dialogs/fmStoreDisp.h"
#include "dialogs/fmUser.h"
#include "dialogs/frmFgDate.h"
#include "dialogs/frmPickF2.h"
#include "dialogs/frmSelect.h"
#include "dialogs/frmSure.h"
#include "preview/frmPrint.h"
#include "receipt/frmBarcodeScreen.h"
#include "support/DialogDriver.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qv;

namespace {

struct Window {
    const char *name;
    const char *button;
    std::function<QWidget *()> make; // a window the test owns, or a shared one (owned = false)
    bool owned;
};

const Window kWindows[] = {
    {"fmQryProdNow", "cmdCancel", [] { return new fmQryProdNow; }, true},
    {"fmStoreDisp", "cmdCancel", [] { return new fmStoreDisp; }, true},
    {"fmMenuDisp", "cmdCancel", [] { return new fmMenuDisp; }, true},
    {"fmOrderI", "cmdExit", [] { return new fmOrderI; }, true},
    {"frmPickF2", "cmdCancel", [] { return new frmPickF2; }, true},
    {"frmSelect", "cmdCancel", [] { return new frmSelect; }, true},
    {"frmPrint", "cmdNext", [] { return new frmPrint; }, true},
    {"frmFgDate", "cmdExit", [] { return static_cast<QWidget *>(&frmFgDate::instance()); }, false},
    {"frmBarcodeScreen", "cmdExit", [] { return static_cast<QWidget *>(&frmBarcodeScreen::instance()); }, false},
    {"frmSure", "cmdOK", [] { return static_cast<QWidget *>(&frmSure::instance()); }, false},
    {"fmUser", "cmdCancel", [] { return static_cast<QWidget *>(&fmUser::instance()); }, false},
    {"fmMsgEdit", "cmdCancel", [] { return static_cast<QWidget *>(&fmMsgEdit::instance()); }, false},
};

class EnterOnButtons : public ::testing::TestWithParam<Window> {
protected:
    qvtest::TestFolder folder;
    qvtest::ScriptedPrompt prompts;
};

TEST_P(EnterOnButtons, ReturnAndEnterPressTheFocusedButton)
{
    const Window &w = GetParam();
    QWidget *window = w.make();
    std::unique_ptr<QWidget> owner(w.owned ? window : nullptr);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto *button = qvtest::DialogDriver::find<QPushButton>(window, w.button);
    ASSERT_NE(button, nullptr);
    QSignalSpy clicked(button, &QPushButton::clicked);

    button->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);

    window->show();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Enter);   // the key of the number pad
    EXPECT_EQ(clicked.count(), 2);
    window->hide();
}

INSTANTIATE_TEST_SUITE_P(Windows, EnterOnButtons, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<Window> &i) { return std::string(i.param.name); });

} // namespace
