/*
 * A timed message window held as at most one heap instance at a time in g_instance: instance()
 * creates it, and unload() stops the timer, hides it, clears g_instance and schedules its
 * deletion, so the next use builds a new one. Each show calls startCount, which converts pvSeconds
 * with msgSeconds, resets the tick count and restarts the timer; Timer1_Timer unloads once the
 * ticks reach the seconds. A key press, a close, or, once enabled, a mouse press on the text or
 * frame unloads it at once. SHOWMSG runs it modally and unloads it afterwards; ShowGo shows it
 * without blocking, on top and disabled until the first tick.
 */
#include "frmMsg.h"

#include "platform/ProgramEnd.h"

#include "core/AppError.h"
#include "core/Globals.h"
#include "core/basBase.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qv {

namespace {
frmMsg *g_instance = nullptr;
// One tick length for every instance, changed only through setTickInterval.
int g_tickMs = 1000;
} // namespace

int msgSeconds(const QVariant &pvSeconds)
{
    // A missing or null value gives the default of three seconds.
    if (!pvSeconds.isValid() || pvSeconds.isNull())
        return 3;
    bool ok = false;
    double v = pvSeconds.toDouble(&ok);
    // When the direct conversion fails, the trimmed text is tried, so " 5 " gives 5.
    if (!ok) {
        const QString t = pvSeconds.toString().trimmed();
        v = t.toDouble(&ok);
        if (!ok)
            throw AppError(errTypeMismatch, QStringLiteral("Type mismatch"));
    }
    // Half to even: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v); // half to even under the default rounding mode
    // Anything outside the signed 16-bit range, or infinite, is an overflow: 40000 is refused.
    // Zero and negative values pass and close the window at its first tick.
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        throw AppError(errOverflow, QStringLiteral("Overflow"));
    return int(r);
}

// Zero or a negative interval restores 1000 ms.
void frmMsg::setTickInterval(int ms) { g_tickMs = ms > 0 ? ms : 1000; }

frmMsg &frmMsg::instance()
{
    // Created without a parent; it lives until unload schedules its deletion.
    if (!g_instance)
        g_instance = new frmMsg;
    return *g_instance;
}

bool frmMsg::isLoaded() { return g_instance != nullptr; }

frmMsg::frmMsg() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmMsg"));
    setWindowTitle(QStringLiteral("訊息"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_Frame1 = new QFrame(this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    m_Frame1->setFrameShape(QFrame::Box);
    outer->addWidget(m_Frame1);
    auto *lay = new QVBoxLayout(m_Frame1);
    auto *head = new QHBoxLayout;
    m_imgLogo = new QLabel(m_Frame1);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_lblCustName = new QLabel(m_Frame1);
    m_lblCustName->setObjectName(QStringLiteral("lblCustName"));
    head->addWidget(m_imgLogo);
    head->addWidget(m_lblCustName, 1);
    lay->addLayout(head);
    m_txtMsg = new QPlainTextEdit(m_Frame1);
    m_txtMsg->setObjectName(QStringLiteral("txtMsg"));
    m_txtMsg->setReadOnly(true);
    // Mouse presses on a QPlainTextEdit reach its viewport, not the edit itself, so the filter
    // watches the viewport.
    m_txtMsg->viewport()->installEventFilter(this);
    lay->addWidget(m_txtMsg, 1);
    m_lblMsg = new QLabel(m_Frame1);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lay->addWidget(m_lblMsg);
    m_Frame1->installEventFilter(this);
    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_Timer1, &QTimer::timeout, this, &frmMsg::Timer1_Timer);
    resize(420, 220);
    // The timer starts here with the default three seconds; every show restarts it through
    // startCount.
    Form_Load();
}

frmMsg::~frmMsg()
{
    // Clearing the pointer keeps isLoaded false after the window is deleted by any route.
    if (g_instance == this)
        g_instance = nullptr;
}

void frmMsg::Form_Load()
{
    m_lblCustName->setText(gBase.gsCustName);
    // The program carries no file description of its own.
    m_lblMsg->setText(QCoreApplication::instance() ? QCoreApplication::instance()->property("fileDescription").toString()
                                                   : QString());
    m_txtMsg->clear();
    m_Timer1->start(g_tickMs);
}

void frmMsg::startCount(const QVariant &pvSeconds)
{
    m_fiSeconds = msgSeconds(pvSeconds);
    m_fiTicks = 0;
    m_Timer1->start(g_tickMs);
}

void frmMsg::SHOWMSG(const QString &pvMsg, const QVariant &pvSeconds)
{
    if (ProgramEnd::asksNothing())
        return; // the program ends (or was asked to): no message is held up any more
    hide(); // a window still up from ShowGo is shown again, modally
    // The guard is needed because the window may have been deleted by the time exec returns.
    QPointer<frmMsg> self(this);
    try {
        startCount(pvSeconds);
        m_txtMsg->setPlainText(pvMsg);
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        setEnabled(true);
        exec();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmMsg_ShowMsg"), e);
    }
    // The window is unloaded when it is no longer visible: a second call after the timer or a key
    // press does nothing, and after an error in startCount, where exec never ran, it still
    // unloads.
    if (self && !self->isVisible())
        self->unload();
}

void frmMsg::ShowGo(const QString &pvMsg, const QVariant &pvSeconds)
{
    try {
        startCount(pvSeconds);
        m_txtMsg->setPlainText(pvMsg);
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // No keys or clicks until the first tick.
        setEnabled(false);
        setModal(false);
        show();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmMsg_ShowGo"), e);
    }
}

void frmMsg::Timer1_Timer()
{
    ++m_fiTicks;
    // With three seconds, ticks 1 and 2 re-enable and raise the window, and tick 3 closes it.
    if (m_fiTicks < m_fiSeconds) {
        setEnabled(true);
        activateWindow();
        setFocus();
        return;
    }
    hide();
    unload();
}

void frmMsg::unload()
{
    // Timer, key, click and close can all arrive; the flag makes every call after the first do
    // nothing, so deletion is scheduled only once.
    if (m_unloading)
        return;
    m_unloading = true;
    m_Timer1->stop();
    hide();
    if (g_instance == this)
        g_instance = nullptr;
    deleteLater();
}

void frmMsg::keyPressEvent(QKeyEvent *) { unload(); }

void frmMsg::closeEvent(QCloseEvent *e)
{
    // The close is accepted, then the window is unloaded and deleted, not only hidden.
    e->accept();
    unload();
}

bool frmMsg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == m_txtMsg->viewport() || watched == m_Frame1)) {
        // While disabled (after ShowGo, before the first tick) the click is still consumed but
        // does not close the window.
        if (isEnabled()) {
            hide();
            unload();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv
