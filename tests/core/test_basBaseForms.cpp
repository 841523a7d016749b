/*
 * Tests the window and input helpers. CenterForm and PlaceFormBottomRight place a widget by screen
 * size with offsets in twips, and KeyMoveFocus moves focus forward on Return, Enter or Down and
 * back on Up. VbKeyCode maps Qt keys to classic key codes, and SetTextLockByTabStop, ClearInputs
 * and LockInputs act on a dialog's controls, chosen by focus policy or by name prefix. Form builds
 * one dialog with each kind of control these helpers handle, named so that some match the prefixes
 * and Text1, Check1 and lblA don't.
 */
#include "core/basBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A small dialog with the kinds of input controls the dialogs use.
struct Form {
    // The dialog owns the controls: each one is added to a layout on dlg, so it becomes dlg's
    // child and is deleted with it.
    QDialog dlg;
    QLineEdit *txtA, *txtB, *txtC, *Text1;
    QComboBox *cboEdit, *cboList;
    QRadioButton *optA;
    QCheckBox *chkA, *Check1;
    QLabel *lblA;
    QTextEdit *txtMemo;

    Form()
    {
        dlg.setObjectName("frmTest");
        auto *lay = new QVBoxLayout(&dlg);
        auto add = [&](auto *w, const char *name) {
            w->setObjectName(name);
            lay->addWidget(w);
            return w;
        };
        txtA = add(new QLineEdit("alpha"), "txtA");
        txtB = add(new QLineEdit("beta"), "txtB");
        txtC = add(new QLineEdit("gamma"), "txtC");
        Text1 = add(new QLineEdit("default name"), "Text1");
        cboEdit = add(new QComboBox, "cboEdit");
        cboEdit->setEditable(true);
        cboEdit->addItems({"one", "two"});
        cboList = add(new QComboBox, "cboList");
        cboList->addItems({"x", "y"});
        optA = add(new QRadioButton("opt"), "optA");
        chkA = add(new QCheckBox("chk"), "chkA");
        Check1 = add(new QCheckBox("check"), "Check1");
        lblA = add(new QLabel("label"), "lblA");
        txtMemo = add(new QTextEdit("memo"), "txtMemo");
    }
};

// This is the background colour the lock helpers set: gray when locked, light yellow when
// editable.
QColor base(const QWidget *w) { return w->palette().color(QPalette::Base); }

} // namespace

TEST(CenterForm, AHalfScreenWindowLandsAQuarterInAnd375TwipsHigher)
{
    QWidget w;
    const QRect s = w.screen()->geometry();
    w.resize(s.width() / 2, s.height() / 2);
    CenterForm(&w);
    // A twip is 1/1440 inch, so pixels per twip is the logical DPI divided by 1440.
    const double twip = w.screen()->logicalDotsPerInchY() / 1440.0; // pixels per twip
    EXPECT_EQ(w.x(), s.x() + s.width() / 4);
    // The window sits 187.5 twips, half of 375, above the quarter mark, and the 0.51 tolerance
    // allows rounding to whole pixels.
    EXPECT_NEAR(w.y(), s.y() + s.height() / 4 - 187.5 * twip, 0.51);
}

TEST(PlaceFormBottomRight, TheWindowTouchesTheRightEdgeAndClearsTheTaskBar)
{
    QWidget w;
    const QRect s = w.screen()->geometry();
    w.resize(s.width() / 2, s.height() / 2);
    PlaceFormBottomRight(&w);
    const double twip = w.screen()->logicalDotsPerInchY() / 1440.0;
    EXPECT_EQ(w.x() + w.width(), s.x() + s.width());
    // At 96 DPI, 375 twips is 375 × 96 / 1440 = 25 pixels left clear at the bottom.
    EXPECT_NEAR(w.y() + w.height(), s.y() + s.height() - 375 * twip, 0.51);
}

TEST(CenterForm, AMaximizedWindowStaysWhereItIs)
{
    QWidget w;
    w.resize(100, 100);
    w.move(3, 4);
    w.setWindowState(Qt::WindowMaximized);
    const QPoint before = w.pos();
    CenterForm(&w);
    PlaceFormBottomRight(&w);
    // Neither helper moves a maximized window.
    EXPECT_EQ(w.pos(), before);
    CenterForm(nullptr); // nothing to place: nothing happens
}

TEST(SelectAllText, SelectsTheWholeText)
{
    Form f;
    SelectAllText(f.txtA);
    EXPECT_EQ(f.txtA->selectedText(), "alpha");
    f.cboEdit->setEditText("typed");
    SelectAllText(f.cboEdit);
    EXPECT_EQ(f.cboEdit->lineEdit()->selectedText(), "typed");
    SelectAllText(f.txtMemo);
    EXPECT_EQ(f.txtMemo->textCursor().selectedText(), "memo");
    SelectAllText(f.lblA); // no text selection: left alone
}

TEST(KeyMoveFocus, EnterAndDownMoveForwardUpMovesBackOtherKeysNothing)
{
    Form f;
    f.txtB->setEnabled(false); // skipped like a control without a tab stop
    f.dlg.show();
    QApplication::setActiveWindow(&f.dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.dlg));
    f.txtA->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f.txtA);

    // txtB is disabled, so Return from txtA skips it and lands on txtC.
    KeyMoveFocus(vbKeyReturn);
    EXPECT_EQ(QApplication::focusWidget(), f.txtC);
    KeyMoveFocus(vbKeyDown);
    EXPECT_EQ(QApplication::focusWidget(), f.Text1);
    KeyMoveFocus(vbKeyUp);
    EXPECT_EQ(QApplication::focusWidget(), f.txtC);
    KeyMoveFocus(vbKeyUp);
    EXPECT_EQ(QApplication::focusWidget(), f.txtA);
    // Left is not one of the moving keys, so the focus stays where it is.
    KeyMoveFocus(vbKeyLeft);
    EXPECT_EQ(QApplication::focusWidget(), f.txtA);
    // Key_Enter maps to 13, the same as Return, so it also moves forward.
    KeyMoveFocus(VbKeyCode(Qt::Key_Enter));
    EXPECT_EQ(QApplication::focusWidget(), f.txtC);
    // From a given control, whatever holds the focus.
    KeyMoveFocus(vbKeyReturn, f.Text1);
    EXPECT_EQ(QApplication::focusWidget(), f.cboEdit);
}

TEST(VbKeyCode, QtKeysMapToTheClassicCodes)
{
    const std::pair<int, int> table[] = {
        {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Up, 38}, {Qt::Key_Down, 40}, {Qt::Key_Left, 37},
        {Qt::Key_Escape, 27}, {Qt::Key_A, 65}, {Qt::Key_5, 53}, {Qt::Key_F2, 113}, {Qt::Key_ParenLeft, 0},
        {Qt::Key_Ampersand, 0},
    };
    // Letters, digits and F2 get their classic codes, and keys with no classic code, such as ( and
    // &, give 0.
    for (auto [qt, vb] : table)
        EXPECT_EQ(VbKeyCode(qt), vb) << qt;
}

TEST(SetTextLockByTabStop, TextBoxesFollowTheirTabStop)
{
    Form f;
    f.txtB->setFocusPolicy(Qt::NoFocus);
    f.cboList->setEnabled(false);
    f.optA->setEnabled(false);
    f.chkA->setEnabled(false);
    SetTextLockByTabStop(&f.dlg);
    EXPECT_TRUE(f.txtB->isReadOnly());
    // A text box with no tab stop becomes read-only and gray.
    EXPECT_EQ(base(f.txtB), QColor(224, 224, 224));
    EXPECT_FALSE(f.txtA->isReadOnly());
    EXPECT_EQ(base(f.txtA), QColor(255, 255, 192));
    // A disabled combo box or option button is enabled again and gets the editable colour.
    EXPECT_TRUE(f.cboList->isEnabled());
    EXPECT_EQ(base(f.cboList), QColor(255, 255, 192));
    EXPECT_TRUE(f.optA->isEnabled());
    EXPECT_FALSE(f.chkA->isEnabled()); // check boxes are left alone
    // The editor inside an editable combo box is part of the combo box.
    EXPECT_FALSE(f.cboEdit->lineEdit()->isReadOnly());

    // Giving the tab stop back undoes the lock on the next call.
    f.txtB->setFocusPolicy(Qt::StrongFocus);
    SetTextLockByTabStop(&f.dlg);
    EXPECT_FALSE(f.txtB->isReadOnly());
    EXPECT_EQ(base(f.txtB), QColor(255, 255, 192));
}

TEST(ClearInputs, EmptiesTxtAndCboControlsOnly)
{
    Form f;
    f.cboEdit->setEditText("typed");
    // Only controls named txt or cbo are emptied, so Text1 and lblA keep their text, and combo
    // boxes keep their list items.
    ClearInputs(&f.dlg);
    EXPECT_EQ(f.txtA->text(), "");
    EXPECT_EQ(f.txtMemo->toPlainText(), "");
    EXPECT_EQ(f.cboEdit->currentText(), "");
    EXPECT_EQ(f.cboEdit->count(), 2); // the list stays
    EXPECT_EQ(f.cboList->currentText(), "");
    EXPECT_EQ(f.cboList->count(), 2);
    EXPECT_EQ(f.Text1->text(), "default name");
    EXPECT_EQ(f.lblA->text(), "label");
}

TEST(LockInputs, LocksByNamePrefix)
{
    Form f;
    // txt controls become read-only, and cbo, opt and chk controls are disabled. Check1 and Text1
    // don't start with those lowercase prefixes, so they are left as they were.
    LockInputs(&f.dlg);
    EXPECT_TRUE(f.txtA->isReadOnly());
    EXPECT_EQ(base(f.txtA), QColor(224, 224, 224));
    EXPECT_TRUE(f.txtMemo->isReadOnly());
    EXPECT_FALSE(f.cboEdit->isEnabled());
    EXPECT_EQ(base(f.cboEdit), QColor(224, 224, 224));
    EXPECT_FALSE(f.optA->isEnabled());
    EXPECT_FALSE(f.chkA->isEnabled());
    EXPECT_TRUE(f.Check1->isEnabled());
    EXPECT_FALSE(f.Text1->isReadOnly());
}
