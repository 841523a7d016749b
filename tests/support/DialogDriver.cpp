#include "DialogDriver.h"

#include "platform/FlexGridView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <deque>

namespace qvtest {
namespace {

// Both waits are measured on the clock: a turn of the event loop takes a few
// microseconds on one machine and milliseconds on another.
// How long a script waits for its dialog to become the active window (focus
// changes need it) before it runs anyway.
constexpr int kActivationMs = 2000;
// How long a dialog may stand with no script to answer it: far longer than a
// box that closes itself on its own timer takes on a slow machine, short
// enough that a missing script fails the test within seconds.
constexpr int kUnansweredMs = 3000;

bool fail(const QString &what)
{
    ADD_FAILURE() << "DialogDriver: " << what.toStdString();
    return false;
}

QAbstractItemView *itemView(QWidget *w)
{
    if (auto *v = qobject_cast<QAbstractItemView *>(w))
        return v;
    return w ? w->findChild<QAbstractItemView *>() : nullptr;
}

} // namespace

QWidget *findControl(QWidget *dialog, const QString &name)
{
    if (!dialog)
        return nullptr;
    if (dialog->objectName() == name)
        return dialog;
    return dialog->findChild<QWidget *>(name);
}

// --- Script steps -------------------------------------------------------------

static std::function<bool(QWidget *)> withControl(const QString &name, std::function<bool(QWidget *, QWidget *)> fn)
{
    return [name, fn](QWidget *dialog) {
        QWidget *w = findControl(dialog, name);
        if (!w)
            return fail(QStringLiteral("no control named %1 in %2").arg(name, dialog->objectName()));
        return fn(dialog, w);
    };
}

DialogScript &DialogScript::click(const QString &name)
{
    m_steps.append(withControl(name, [name](QWidget *, QWidget *w) {
        if (!w->isVisible())
            return fail(QStringLiteral("%1 is hidden and cannot be clicked").arg(name));
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        return true;
    }));
    return *this;
}

DialogScript &DialogScript::clickCell(const QString &name, int row, int col)
{
    m_steps.append(withControl(name, [name, row, col](QWidget *, QWidget *w) {
        QAbstractItemView *view = itemView(w);
        if (!view || !view->model())
            return fail(QStringLiteral("%1 is not an item view").arg(name));
        // A grid's rows are counted as the grid counts them, its heading row included.
        int modelRow = row;
        if (auto *grid = qobject_cast<qv::FlexGridView *>(view))
            modelRow = grid->gridModel()->modelRow(row);
        const QModelIndex index = view->model()->index(modelRow, col);
        if (!index.isValid())
            return fail(QStringLiteral("%1 has no cell %2,%3").arg(name).arg(row).arg(col));
        const QRect r = view->visualRect(index);
        if (!view->viewport()->rect().contains(r.center()))
            return fail(QStringLiteral("cell %2,%3 of %1 is not visible").arg(name).arg(row).arg(col));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        return true;
    }));
    return *this;
}

DialogScript &DialogScript::type(const QString &name, const QString &text)
{
    m_steps.append(withControl(name, [text](QWidget *, QWidget *w) {
        w->setFocus(Qt::MouseFocusReason);
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(w, ch.toLatin1());
            else   // what an input method delivers: text without a key code
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        return true;
    }));
    return *this;
}

DialogScript &DialogScript::key(const QString &name, int qtKey, Qt::KeyboardModifiers mods)
{
    m_steps.append([name, qtKey, mods](QWidget *dialog) {
        QWidget *w = name.isEmpty() ? QApplication::focusWidget() : findControl(dialog, name);
        if (!w)
            w = dialog;
        QTest::keyClick(w, Qt::Key(qtKey), mods);
        return true;
    });
    return *this;
}

DialogScript &DialogScript::setText(const QString &name, const QString &text)
{
    m_steps.append(withControl(name, [name, text](QWidget *, QWidget *w) {
        auto *edit = qobject_cast<QLineEdit *>(w);
        if (!edit)
            return fail(QStringLiteral("%1 is not a line edit").arg(name));
        edit->setText(text);
        return true;
    }));
    return *this;
}

DialogScript &DialogScript::focus(const QString &name)
{
    m_steps.append(withControl(name, [](QWidget *, QWidget *w) {
        w->setFocus(Qt::MouseFocusReason);
        return true;
    }));
    return *this;
}

DialogScript &DialogScript::closeBox()
{
    m_steps.append([](QWidget *dialog) {
        // The window system's close request, as the title bar's close box sends it.
        if (QWindow *win = dialog->windowHandle()) {
            QCloseEvent ev;
            QCoreApplication::sendEvent(win, &ev);
        } else {
            dialog->close();
        }
        return true;
    });
    return *this;
}

DialogScript &DialogScript::check(std::function<void(QWidget *)> fn)
{
    m_steps.append([fn](QWidget *dialog) {
        fn(dialog);
        return true;
    });
    return *this;
}

// --- Driver ---------------------------------------------------------------------

struct DialogDriver::State {
    std::deque<DialogScript> scripts;
    size_t started = 0;
    QList<QPointer<QWidget>> running;   // dialogs whose script is executing, innermost last
    // The dialog being waited on, and until when.
    QPointer<QWidget> activating;
    QDeadlineTimer activationDeadline;
    QPointer<QWidget> unanswered;
    QDeadlineTimer unansweredDeadline;
    // Context of the pending tick; deleting it cancels the tick.
    std::unique_ptr<QObject> guard = std::make_unique<QObject>();
    std::weak_ptr<State> self;

    // Every tick is a fresh zero-delay call, so a nested dialog's event loop
    // gets its own ticks while an outer script waits in its click.
    void arm()
    {
        std::weak_ptr<State> weak = self;
        QTimer::singleShot(0, guard.get(), [weak] {
            if (auto s = weak.lock())
                s->tick();
        });
    }

    bool isRunning(QWidget *w) const
    {
        for (const auto &p : running)
            if (p == w)
                return true;
        return false;
    }

    void tick()
    {
        arm();
        QWidget *top = QApplication::activeModalWidget();
        if (!top || !top->isVisible() || isRunning(top)) {
            unanswered = nullptr;
            return;
        }
        if (started >= scripts.size()) {
            // A modal dialog with no script left would wait for an operator
            // forever, also one opened from inside a running script's click.
            if (unanswered != top) {
                unanswered = top;
                unansweredDeadline.setRemainingTime(kUnansweredMs);
            } else if (unansweredDeadline.hasExpired()) {
                fail(QStringLiteral("modal dialog %1 (%2) opened with no script to answer it")
                         .arg(top->objectName(), top->windowTitle()));
                unanswered = nullptr;
                top->close();
            }
            return;
        }
        unanswered = nullptr;
        // A dialog shown again is the platform's focus window already: no
        // activation is on its way, and its script runs at once.
        const bool activationComing = QGuiApplication::focusWindow() != top->windowHandle();
        if (!top->isActiveWindow() && activationComing) {
            if (activating != top) {
                activating = top;
                activationDeadline.setRemainingTime(kActivationMs);
                return;
            }
            if (!activationDeadline.hasExpired())
                return;
        }
        activating = nullptr;
        DialogScript &script = scripts[started++];
        QPointer<QWidget> dialog(top);
        running.append(dialog);
        for (const auto &step : script.m_steps) {
            if (!dialog)
                break;
            if (!step(dialog)) {
                if (dialog && dialog->isVisible())
                    dialog->close();
                break;
            }
            // Let work the step posted (deferred messages, focus moves) run before the next one.
            if (dialog && dialog->isVisible())
                QCoreApplication::processEvents();
        }
        running.removeAll(dialog);
        running.removeAll(QPointer<QWidget>());
    }
};

DialogDriver::DialogDriver() : m_state(std::make_shared<State>())
{
    m_state->self = m_state;
    m_state->arm();
}

DialogDriver::~DialogDriver()
{
    m_state->guard.reset();
    if (m_state->started < m_state->scripts.size())
        ADD_FAILURE() << "DialogDriver: " << (m_state->scripts.size() - m_state->started)
                      << " script(s) never found a dialog to answer";
}

DialogScript &DialogDriver::next()
{
    m_state->scripts.emplace_back();
    return m_state->scripts.back();
}

int DialogDriver::done() const { return static_cast<int>(m_state->started); }

} // namespace qvtest
