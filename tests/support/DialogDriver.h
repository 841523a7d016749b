#pragma once
// Answers modal dialogs from a test. Queue a script for each dialog that will
// open, then call the code that opens them: every script waits for its modal
// dialog to show, then clicks, types and checks by objectName, and the
// dialog's own exec() returns as it would for an operator.
//
//   DialogDriver drv;
//   drv.next().type("txtDisp", "12").click("cmdEnter");
//   EXPECT_TRUE(frmNumKey::instance().ShowInput(text));
//
// Scripts run in the order they were queued, one per dialog shown; a script
// for a dialog opened from inside another one (a warning behind an OK button)
// runs while the outer script waits in its click. A failing step reports a
// test failure and closes the dialog, so a broken test never hangs; so is a
// dialog that stands for seconds with no script left (a box that closes
// itself on its own timer needs none).

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class QTimer;

namespace qvtest {

class DialogScript {
public:
    // Mouse click on a button (or any widget), with the focus change a real click makes.
    DialogScript &click(const QString &name);
    // Mouse click on a cell of an item view by model row and column; on a FlexGrid by
    // grid row and column (the heading row is row 0 and is not a cell of the view).
    DialogScript &clickCell(const QString &name, int row, int col);
    // Gives the control the focus, then types the text key by key.
    DialogScript &type(const QString &name, const QString &text);
    // One key stroke to a control ("" = the widget that has the focus).
    DialogScript &key(const QString &name, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Sets a line edit's text without key strokes.
    DialogScript &setText(const QString &name, const QString &text);
    // Moves the focus to a control, as a click into it would.
    DialogScript &focus(const QString &name);
    // Closes the dialog by its window's close box.
    DialogScript &closeBox();
    // Runs a check or any action on the dialog while it is shown.
    DialogScript &check(std::function<void(QWidget *dialog)> fn);

private:
    friend class DialogDriver;
    QList<std::function<bool(QWidget *)>> m_steps;
};

class DialogDriver {
public:
    DialogDriver();
    // Reports scripts that never found their dialog.
    ~DialogDriver();

    // A script for the next modal dialog that opens (after those already queued).
    DialogScript &next();
    // Scripts that have run so far.
    int done() const;

    // A named control of a dialog, or nullptr; the caption of the dialog is windowTitle().
    template <class T = QWidget>
    static T *find(QWidget *dialog, const QString &name);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

QWidget *findControl(QWidget *dialog, const QString &name);

template <class T>
T *DialogDriver::find(QWidget *dialog, const QString &name)
{
    return qobject_cast<T *>(findControl(dialog, name));
}

} // namespace qvtest
