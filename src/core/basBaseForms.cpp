/*
 * Places windows on their screen and prepares their input controls. The placement helpers measure
 * the screen the window is on and keep a task-bar strip clear at the bottom. The control helpers
 * go through every descendant widget and choose what to do from its Qt class or from its
 * object-name prefix. KeyMoveFocus walks the window's focus chain. EnterPressesFocusedButton
 * installs an event filter owned by the window, which passes key presses on to PressFocusedButton.
 */
#include "basBaseForms.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

namespace qv {
namespace {

// Pixels of the 375 twips at the screen's resolution (15 twips a pixel at 96 dpi).
double taskBarPixels(const QWidget *w)
{
    const QScreen *s = w->screen();
    const double dpi = s ? s->logicalDotsPerInchY() : 96.0;
    // At 96 dpi: 375 * 96 / 1440 = 25 pixels.
    return kTaskBarTwips * dpi / 1440.0;
}

bool canMove(const QWidget *w)
{
    // A minimized, maximized or full-screen window is never moved.
    return w && !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// Geometry of the screen the window is on (the primary one before it is shown).
QRect screenRect(const QWidget *w)
{
    const QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect();
}

// A text box: a line edit of its own (not the editor inside a combo or spin
// box) or a multi-line text control.
bool isTextBox(const QWidget *w)
{
    if (qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w))
        return true;
    if (!qobject_cast<const QLineEdit *>(w))
        return false;
    const QWidget *p = w->parentWidget();
    // The editor inside a combo or spin box has that box as its parent, so it is not counted as a
    // text box of its own.
    return !(qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p));
}

void setReadOnly(QWidget *w, bool ro)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setReadOnly(ro);
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->setReadOnly(ro);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->setReadOnly(ro);
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        s->setReadOnly(ro);
}

void setBackground(QWidget *w, unsigned rgb)
{
    QPalette pal = w->palette();
    const QColor c = QColor::fromRgb(rgb);
    pal.setColor(QPalette::Base, c);
    // A combo box also gets the colour in its Button role, not only in Base.
    if (qobject_cast<QComboBox *>(w))
        pal.setColor(QPalette::Button, c);
    w->setPalette(pal);
}

void clearText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->clear();
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->clear();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->clear();
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        s->clear();
    else if (auto *c = qobject_cast<QComboBox *>(w)) {
        if (c->isEditable())
            c->clearEditText();
        else
            c->setCurrentIndex(-1); // a list-only box shows no choice
    }
}

bool focusable(const QWidget *w, const QWidget *window)
{
    // A candidate must be in the same window, enabled, visible there and take Tab focus; a widget
    // with a focus proxy is passed over.
    return w->window() == window && w->isEnabled() && w->isVisibleTo(window) && (w->focusPolicy() & Qt::TabFocus)
        && !w->focusProxy();
}

} // namespace

int VbKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Delete: return vbKeyDelete;
    default: break;
    }
    // Qt's codes for A to Z and 0 to 9 are already the classic codes, so they are returned
    // unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return vbKeyF1 + (qtKey - Qt::Key_F1);
    return 0;
}

void CenterForm(QWidget *form)
{
    if (!canMove(form))
        return;
    const QRect s = screenRect(form);
    const QSize size = form->frameGeometry().size();
    // On a 1920x1080 screen an 800x600 frame goes to x = 560 and y = qRound((1080 - 600 - 25) /
    // 2.0) = 228 at 96 dpi.
    form->move(s.x() + qRound((s.width() - size.width()) / 2.0),
               s.y() + qRound((s.height() - size.height() - taskBarPixels(form)) / 2.0));
}

void PlaceFormBottomRight(QWidget *form)
{
    if (!canMove(form))
        return;
    const QRect s = screenRect(form);
    const QSize size = form->frameGeometry().size();
    // The same frame goes to x = 1120 and y = 455.
    form->move(s.x() + s.width() - size.width(), s.y() + qRound(s.height() - size.height() - taskBarPixels(form)));
}

void SelectAllText(QWidget *control)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        e->selectAll();
    else if (auto *c = qobject_cast<QComboBox *>(control)) {
        if (c->lineEdit())
            c->lineEdit()->selectAll();
    } else if (auto *t = qobject_cast<QTextEdit *>(control))
        t->selectAll();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(control))
        p->selectAll();
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(control))
        s->selectAll();
}

void KeyMoveFocus(int pnKeyCode, QWidget *from)
{
    const bool next = pnKeyCode == vbKeyReturn || pnKeyCode == vbKeyDown;
    // Any key other than Return, Down or Up returns before the focus widget is even looked up.
    if (!next && pnKeyCode != vbKeyUp)
        return;
    if (!from)
        from = QApplication::focusWidget();
    if (!from)
        return;
    // Focus moves inside the program along the window's tab order, as Tab and
    // Shift+Tab would move it.
    QWidget *window = from->window();
    QWidget *w = from;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        // Coming back round to `from` means no other control qualifies, so the focus stays where
        // it is.
        if (!w || w == from)
            return;
        if (focusable(w, window)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void SetTextLockByTabStop(QWidget *form)
{
    if (!form)
        return;
    // findChildren reaches nested widgets as well, not only direct children.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (isTextBox(w)) {
            // The tab-stop setting decides the lock: without a tab stop the box becomes read-only.
            const bool tabStop = w->focusPolicy() & Qt::TabFocus;
            setReadOnly(w, !tabStop);
            setBackground(w, tabStop ? kEditableRgb : kLockedRgb);
        } else if (qobject_cast<QComboBox *>(w)) {
            w->setEnabled(true);
            setBackground(w, kEditableRgb);
        } else if (qobject_cast<QRadioButton *>(w)) {
            w->setEnabled(true);
        }
    }
}

void ClearInputs(QWidget *form)
{
    if (!form)
        return;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        // The prefix test is case-sensitive; a matching widget of a type clearText does not handle
        // is left unchanged.
        if (name.startsWith(QLatin1String("txt")) || name.startsWith(QLatin1String("cbo")))
            clearText(w);
    }
}

void LockInputs(QWidget *form)
{
    if (!form)
        return;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("txt"))) {
            setReadOnly(w, true);
            setBackground(w, kLockedRgb);
        } else if (name.startsWith(QLatin1String("cbo"))) {
            w->setEnabled(false);
            setBackground(w, kLockedRgb);
        } else if (name.startsWith(QLatin1String("opt")) || name.startsWith(QLatin1String("chk"))) {
            // Option and check controls are only disabled; their colours stay as they are.
            w->setEnabled(false);
        }
    }
}

namespace {

class EnterOnButtonFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses sent to the window itself are handled; returning true consumes the key.
        if (event->type() == QEvent::KeyPress && watched == parent())
            return PressFocusedButton(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
        return false;
    }
};

} // namespace

bool PressFocusedButton(QWidget *form, QKeyEvent *e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    auto *b = qobject_cast<QPushButton *>(form->focusWidget());
    // The button must be visible, enabled and in this window, otherwise the key is left for
    // others.
    if (!b || !b->isVisible() || !b->isEnabled() || b->window() != form)
        return false;
    e->accept();
    b->click();
    return true;
}

void EnterPressesFocusedButton(QWidget *form)
{
    // The filter's parent is the window, so it is deleted together with the window.
    form->installEventFilter(new EnterOnButtonFilter(form));
}

} // namespace qv
