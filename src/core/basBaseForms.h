#pragma once
// Window placement and input-control helpers of the base module, used by the
// dialogs to place themselves and to prepare their input controls.

class QKeyEvent;
class QWidget;

namespace qv {

// Key codes of the classic key events, which the handlers compare with.
enum VbKey {
    vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyEscape = 27, vbKeySpace = 32,
    vbKeyPageUp = 33, vbKeyPageDown = 34, vbKeyEnd = 35, vbKeyHome = 36,
    vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40, vbKeyDelete = 46,
    vbKeyF1 = 112,
};
// The classic key code of a Qt key (Qt::Key_Return and Qt::Key_Enter give 13,
// letters and digits their upper-case code); 0 for keys without one.
int VbKeyCode(int qtKey);

// Twips at the bottom of the screen kept clear for the task bar.
constexpr int kTaskBarTwips = 375;

// Centres the window on its screen, 375 twips above the middle; a minimized,
// maximized or full-screen window stays where it is.
void CenterForm(QWidget *form);
// Moves the window to the bottom-right corner of its screen, 375 twips above
// the bottom edge.
void PlaceFormBottomRight(QWidget *form);

// Selects the whole text of a text box, combo box or spin box.
void SelectAllText(QWidget *control);

// Enter (13) and Down (40) move the focus to the next control in tab order,
// Up (38) to the previous one; any other key does nothing. The focus moves
// from `from`, or from the application's focus widget when none is given.
void KeyMoveFocus(int pnKeyCode, QWidget *from = nullptr);

// Enter or Return on a focused push button of the window presses it. Buttons here are
// never default buttons, so Qt would drop the key. True when the key was used.
bool PressFocusedButton(QWidget *form, QKeyEvent *e);
// Makes the window press its focused push button on Enter (PressFocusedButton for every
// key that reaches the window unused).
void EnterPressesFocusedButton(QWidget *form);

// Light grey and light yellow of locked and editable input controls.
constexpr unsigned kLockedRgb = 0xE0E0E0;
constexpr unsigned kEditableRgb = 0xFFFFC0;

// Text boxes without a tab stop become read-only on light grey, those with one
// editable on light yellow; combo boxes become enabled on light yellow and
// option buttons enabled. Other controls are left alone.
void SetTextLockByTabStop(QWidget *form);
// Empties every text and combo box whose name begins with "txt" or "cbo".
void ClearInputs(QWidget *form);
// Locks the input controls by name: "txt" read-only on grey, "cbo" disabled on
// grey, "opt" and "chk" disabled. Other names are left alone.
void LockInputs(QWidget *form);

} // namespace qv
