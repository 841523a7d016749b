// Loaded into the real QV71SQ executable (LD_PRELOAD) by the exit tests. It
// drives one way out through the program's own windows, as an operator would,
// chosen by QV71SQ_EXIT_WAY: exit-button, close-box, invoice-exit,
// wrong-password; any other value only answers the windows that come up.
//
// With QV71SQ_EXIT_DURING the way out is taken while store work runs: "query"
// (多店現況 → 查詢), "broadcast" (編輯訊息, then 傳送訊息 to every store),
// "round" (物料庫存 → 各店即時庫存, a round over every store) or "upload"
// (the invoice window's 電子發票轉檔 for March 2024, its file saved under the
// proposed name and then sent to the InvELogFTP server; the work counts as
// started once the file is written). The way out is
// taken QV71SQ_EXIT_AFTER_MS (1500 by default; 0 without work) after the work was started and,
// with QV71SQ_EXIT_AT_STORE, once the window's heading names that store.
//
// On standard output: "BUSY <1|0>" when the way out is taken (whether the
// store work still ran), "WAY-OUT <ms>" when the exit question is answered Yes
// (steady clock, milliseconds), and "LOCK <1|0>" when the event loop ends:
// whether the single-instance lock was still held then.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QWidget *shown(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

template <class T> T *child(QWidget *top, const char *name)
{
    return top ? top->findChild<T *>(QLatin1String(name)) : nullptr;
}

// Clicks after the current step returned, so a modal window that opens does
// not hold up the next step.
void clickLater(QWidget *top, const char *button)
{
    if (auto *b = child<QAbstractButton>(top, button))
        QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
}

// A click on a page's tab, as the mouse gives it.
void clickTab(QWidget *main, int page)
{
    auto *tabs = child<QTabWidget>(main, "tabPage");
    if (!tabs)
        return;
    QTabBar *bar = tabs->tabBar();
    const QPoint at = bar->tabRect(page).center();
    QCoreApplication::postEvent(bar, new QMouseEvent(QEvent::MouseButtonPress, at, bar->mapToGlobal(at),
                                                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(bar, new QMouseEvent(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at),
                                                     Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

int currentPage(QWidget *main)
{
    auto *tabs = child<QTabWidget>(main, "tabPage");
    return tabs ? tabs->currentIndex() : -1;
}

const QByteArray &way()
{
    static const QByteArray w = qgetenv("QV71SQ_EXIT_WAY");
    return w;
}

// Set once the upload's file was written (its message answered).
bool g_fileWritten = false;

// Starts the store work step by step; true once it runs (the moment is kept).
bool startWork(QWidget *main)
{
    static const QByteArray during = qgetenv("QV71SQ_EXIT_DURING");
    static int stage = 0;
    if (during.isEmpty())
        return true;
    if (during == "query") {
        if (stage == 0) {
            clickTab(main, 2);
            stage = 1;
        } else if (stage == 1 && currentPage(main) == 2) {
            clickLater(main, "cmdQry");
            return true;
        }
        return false;
    }
    if (during == "broadcast") {
        if (stage == 0) {
            clickTab(main, 2);
            stage = 1;
        } else if (stage == 1 && currentPage(main) == 2) {
            clickLater(main, "cmdEditMsg1");
            stage = 2;
        } else if (stage == 2) {
            if (QWidget *edit = shown("fmMsgEdit")) {
                if (auto *t = child<QPlainTextEdit>(edit, "txtMsg"))
                    t->setPlainText(QStringLiteral("今日公休提早"));
                clickLater(edit, "cmdOK");
                stage = 3;
            }
        } else if (stage == 3 && !shown("fmMsgEdit")) {
            auto *send = child<QAbstractButton>(main, "cmdSendMsg1");
            if (send && !send->isHidden()) {
                clickLater(main, "cmdSendMsg1");
                return true;
            }
        }
        return false;
    }
    if (during == "upload") {
        QWidget *inv = shown("fmQV0214");
        if (stage == 0) {
            if (!inv) {
                clickLater(main, "cmdInvWindow");
                return false;
            }
            if (auto *b = child<QLineEdit>(inv, "txtDateB"))
                b->setText(QStringLiteral("2024/03/01"));
            if (auto *e = child<QLineEdit>(inv, "txtDateE"))
                e->setText(QStringLiteral("2024/03/31"));
            clickLater(inv, "cmdInvELog");
            stage = 1;
            return false;
        }
        return g_fileWritten;
    }
    if (during == "round") {
        if (stage == 0) {
            clickTab(main, 7);
            stage = 1;
        } else if (stage == 1 && currentPage(main) == 7 && main->isEnabled()) {
            clickLater(main, "cmdQryAllStore");
            return true;
        }
        return false;
    }
    return true;
}

// Whether the store work still runs: a round disables the window, a query
// its 查詢 button, a broadcast shows 中止查詢.
bool workRuns(QWidget *main)
{
    static const QByteArray during = qgetenv("QV71SQ_EXIT_DURING");
    if (during == "round")
        return !main->isEnabled();
    if (during == "query") {
        auto *b = child<QAbstractButton>(main, "cmdQry");
        return b && !b->isEnabled();
    }
    if (during == "broadcast") {
        auto *b = child<QAbstractButton>(main, "cmdCancel");
        return b && !b->isHidden();
    }
    if (during == "upload") {
        // The window holds its buttons until the upload's outcome is known.
        auto *b = child<QAbstractButton>(shown("fmQV0214"), "cmdInvELog");
        return b && !b->isEnabled();
    }
    return false;
}

void takeWayOut(QWidget *main)
{
    std::printf("BUSY %d\n", workRuns(main) ? 1 : 0);
    std::fflush(stdout);
    if (way() == "exit-button")
        clickLater(main, "cmdExit");
    else if (way() == "close-box")
        QMetaObject::invokeMethod(main, [main] { main->close(); }, Qt::QueuedConnection);
    else if (way() == "wrong-password")
        clickLater(main, "cmdSet");
    else if (way() == "invoice-exit")
        clickLater(shown("fmQV0214"), "cmdExit");
}

void reportLock()
{
    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const bool held = !runtime.entryList({QStringLiteral("qv71-*.lock")}, QDir::Files).isEmpty();
    std::printf("LOCK %d\n", held ? 1 : 0);
    std::fflush(stdout);
}

void step()
{
    static bool invoiceAsked = false;
    static bool workStarted = false;
    static bool wayTaken = false;
    static qint64 workAt = 0;
    static const int afterMs = qEnvironmentVariableIsSet("QV71SQ_EXIT_AFTER_MS")
                                   ? qEnvironmentVariableIntValue("QV71SQ_EXIT_AFTER_MS")
                                   : qEnvironmentVariableIsEmpty("QV71SQ_EXIT_DURING") ? 0 : 1500;
    static const QString atStore = qEnvironmentVariable("QV71SQ_EXIT_AT_STORE");
    QTimer::singleShot(100, qApp, step);

    // The windows that come up on the way out, and any other message.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto *files = qobject_cast<QFileDialog *>(w)) {
            QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection); // the proposed name
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            if (box->text() == QStringLiteral("發票電子檔轉檔完成!!"))
                g_fileWritten = true;
            QAbstractButton *b = box->button(QMessageBox::Yes);
            if (!b)
                b = box->button(QMessageBox::Ok);
            if (b && box->text() == QStringLiteral("確定要離開嗎?")) {
                std::printf("WAY-OUT %lld\n", static_cast<long long>(steadyMs()));
                std::fflush(stdout);
            }
            if (b)
                QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
            return;
        }
    }
    if (QWidget *pad = shown("frmANumKey")) {
        if (auto *t = child<QLineEdit>(pad, "txtDisp"))
            t->setText(QStringLiteral("0"));
        clickLater(pad, "cmdEnter");
        return;
    }
    if (QWidget *msg = shown("frmMsg")) {
        QCoreApplication::postEvent(msg, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        return;
    }

    QWidget *main = shown("fmQV71SQ");
    if (!main || wayTaken)
        return;
    // The invoice window is opened before anything else.
    if (way() == "invoice-exit" && !shown("fmQV0214")) {
        if (!invoiceAsked) {
            invoiceAsked = true;
            clickLater(main, "cmdInvWindow");
        }
        return;
    }
    if (!workStarted) {
        workStarted = startWork(main);
        workAt = steadyMs();
        return;
    }
    if (steadyMs() - workAt < afterMs)
        return;
    if (!atStore.isEmpty()) {
        auto *head = child<QLabel>(main, "lblHead_0");
        if (!head || head->text() != atStore)
            return;
    }
    wayTaken = true;
    takeWayOut(main);
}

void install()
{
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, reportLock);
    QTimer::singleShot(100, qApp, step);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
