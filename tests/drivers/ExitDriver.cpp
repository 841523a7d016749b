// Loaded into the real QV71SQ executable (LD_PRELOAD) by the exit tests. It
// drives one way out through the program's own windows, as an operator would,
// chosen by QV71SQ_EXIT_WAY: exit-button, close-box, invoice-exit,
// wrong-password, sigterm / sigint / sighup (the signal is sent to the
// process, as kill(1) does), or ignored-sighup (SIGHUP, then 結束 a second
// later); any other value only answers the windows that come up.
//
// With QV71SQ_EXIT_DURING the way out is taken while store work runs: "query"
// (多店現況 → 查詢), "broadcast" (編輯訊息, then 傳送訊息 to every store),
// "round" (物料庫存 → 各店即時庫存, a round over every store) or "upload"
// (the invoice window's 電子發票轉檔 for March 2024, its file saved under the
// proposed name and then sent to the InvELogFTP server; the work counts as
// started once the file is written), "autoquery" (the all-store query that
// AutoQuery=Y starts by itself: work as soon as the window is shown) or
// "password" (the administrator lock opened with QV71SQ_EXIT_PASSWORD, then
// 變更連線密碼 to QV71SQ_EXIT_NEW_PASSWORD for every store; the work counts as
// started once its 是 is answered; with QV71SQ_EXIT_REPORT, the invoice window
// is opened first and that button of it is pressed while the change runs, or
// with the value "close-box" the main window's close box: the work counts as
// started then), "hq-report" (the 發票 page's 列印, a report
// on the shared database) or "start" (the way out is due from the start, while
// the program still starts up). With QV71SQ_EXIT_WHEN_FILE the way out
// waits until that file's text differs from what it held at start. The way out is
// taken QV71SQ_EXIT_AFTER_MS (1500 by default; 0 without work) after the work was started and,
// with QV71SQ_EXIT_AT_STORE, once the window's heading names that store.
// With QV71SQ_EXIT_GO_FILE the step that starts the work (for "password" with
// a report: the report's) says "WAITING-GO" and waits until that file exists.
// With QV71SQ_EXIT_BOXES_STAND=1 a message box that comes up once the work
// has started is left standing, as by an operator who has walked away
// ("STANDS <text>" once for each).
// With QV71SQ_EXIT_CHANGE_REFUSED the change also counts as started when,
// after 變更連線密碼 was pressed, a confirmation box holding that text came
// up (a change refused before its first question); the lock is opened only
// once the window is free (a start's own work done).
// With QV71SQ_EXIT_QUESTION the first question of the password change
// ("要直接修改各分店的連線密碼嗎?") is not answered: "stands" leaves it
// standing, "close" closes it by its close box; either way the work counts as
// started then ("QUESTION <stands|close>").
// The way "sigkill" kills the process (SIGKILL), as a power cut ends it. With
// QV71SQ_EXIT_AFTER_SURE the way out waits until a confirmation box holding
// that text was answered; each confirmation box's first line is said
// ("SURE <line>").
//
// The way "sigterm-later" sends SIGTERM from a thread of its own
// QV71SQ_EXIT_SIGNAL_AFTER_MS (1000 by default) after the work was started,
// so that it comes while the program is held outside its event loop (a
// database it waits on). With QV71SQ_EXIT_AGAIN=1 the 結束 that was pressed
// is pressed again right after the exit question was answered Yes.
//
// On standard output: "BUSY <1|0>" when the way out is taken (whether the
// store work still ran), "WAY-OUT <ms>" when the exit question is answered Yes
// (steady clock, milliseconds; for a signal, when it is sent), "ASKED 1" each time
// the exit question comes up, and "LOCK <1|0>" when the event loop ends:
// whether the single-instance lock was still held then. With
// QV71SQ_EXIT_LINGER_MS the process stays that long after the program has
// returned from main (as a slow end of a process would), saying "LINGER" first.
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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
// Set once the question of the password change at every store was answered Yes.
bool g_changeStarted = false;
// Set once the work was started.
bool g_workStarted = false;
// Set once the confirmation box QV71SQ_EXIT_AFTER_SURE names was answered.
bool g_sureSeen = false;
// Set once 變更連線密碼 was pressed.
bool g_setPwdPressed = false;

// Whether the test said go (always, without QV71SQ_EXIT_GO_FILE); says once that it waits.
bool goGiven()
{
    static const QString file = qEnvironmentVariable("QV71SQ_EXIT_GO_FILE");
    static bool said = false;
    if (file.isEmpty() || QFileInfo::exists(file))
        return true;
    if (!said) {
        said = true;
        std::printf("WAITING-GO\n");
        std::fflush(stdout);
    }
    return false;
}

// SIGTERM from a thread of its own, after a while: the main thread may be
// held by then.
void signalLater()
{
    static bool armed = false;
    if (armed)
        return;
    armed = true;
    const int ms = qEnvironmentVariableIsSet("QV71SQ_EXIT_SIGNAL_AFTER_MS")
                       ? qEnvironmentVariableIntValue("QV71SQ_EXIT_SIGNAL_AFTER_MS")
                       : 1000;
    std::thread([ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        std::printf("WAY-OUT %lld\n", static_cast<long long>(steadyMs()));
        std::fflush(stdout);
        ::kill(::getpid(), SIGTERM);
    }).detach();
}

// A press of the button as the mouse gives it, after what is queued now.
void pressLater(QAbstractButton *b)
{
    if (!b)
        return;
    const QPoint at = b->rect().center();
    QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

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
    if (during == "autoquery" || during == "start")
        return true;
    if (during == "hq-report") {
        if (!goGiven())
            return false;
        clickLater(main, "Command1");
        return true;
    }
    if (during == "password") {
        static const QByteArray report = qgetenv("QV71SQ_EXIT_REPORT");
        if (stage == 0 && !report.isEmpty()) {
            // The invoice window first: the main window is disabled while the change runs.
            QWidget *inv = shown("fmQV0214");
            if (!inv) {
                clickLater(main, "cmdInvWindow");
                return false;
            }
            if (auto *day = child<QLineEdit>(inv, "txtOpDate"))
                day->setText(QStringLiteral("2024/03/05"));
        }
        static qint64 lockPressedAt = 0;
        if (stage == 0) {
            if (!main->isEnabled())
                return false;
            clickLater(main, "cmdSet"); // the administrator lock, answered on its keypad
            lockPressedAt = steadyMs();
            stage = 1;
        } else if (stage == 1) {
            auto *change = child<QAbstractButton>(main, "cmdSetPWD");
            if (change && change->isVisible()) {
                clickLater(main, "cmdSetPWD");
                g_setPwdPressed = true;
                stage = 2;
            } else if (steadyMs() - lockPressedAt > 3000 && main->isEnabled() && !QApplication::activeModalWidget()) {
                // The press came as the start's own work took the window (a
                // slow machine): the lock stayed shut; press it again.
                stage = 0;
            }
        } else if (stage == 2 && g_changeStarted && !report.isEmpty()) {
            if (main->isEnabled() || !goGiven())
                return false;
            if (report == "close-box")
                QMetaObject::invokeMethod(main, [main] { main->close(); }, Qt::QueuedConnection);
            else
                clickLater(shown("fmQV0214"), report.constData());
            stage = 3;
            return true;
        }
        return g_changeStarted && report.isEmpty();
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
    // The change's first question left unanswered is the work under way.
    if (during == "password" && qEnvironmentVariableIsSet("QV71SQ_EXIT_QUESTION"))
        return g_changeStarted;
    if (during == "round" || during == "password")
        return !main->isEnabled();
    if (during == "hq-report" || during == "start")
        return true; // the way out comes from a thread while the work holds the program
    if (during == "query" || during == "autoquery") {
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
    else if (way() == "ignored-sighup") {
        // SIGHUP, which the program was started with ignored; then 結束.
        ::kill(::getpid(), SIGHUP);
        QTimer::singleShot(1000, main, [main] { clickLater(main, "cmdExit"); });
    } else if (way() == "sigkill") {
        ::kill(::getpid(), SIGKILL);
    } else if (way() == "sigterm" || way() == "sigint" || way() == "sighup") {
        std::printf("WAY-OUT %lld\n", static_cast<long long>(steadyMs()));
        std::fflush(stdout);
        ::kill(::getpid(), way() == "sigterm" ? SIGTERM : way() == "sigint" ? SIGINT : SIGHUP);
    }
}

// The text of the file the way out waits on.
QByteArray watchedText()
{
    QFile f(qEnvironmentVariable("QV71SQ_EXIT_WHEN_FILE"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether a lock file in the runtime folder is locked (by this process too:
// a lock of another open file is refused).
void reportLock()
{
    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    bool held = false;
    for (const QString &name : runtime.entryList({QStringLiteral("qv71-*.lock")}, QDir::Files)) {
        const int fd = ::open(QFile::encodeName(runtime.filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            held = true;
        ::close(fd);
    }
    std::printf("LOCK %d\n", held ? 1 : 0);
    std::fflush(stdout);
}

void linger()
{
    const int ms = qEnvironmentVariableIntValue("QV71SQ_EXIT_LINGER_MS");
    std::printf("LINGER\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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
    static const QByteArray watchedAtStart = watchedText();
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
            static const bool stand = qgetenv("QV71SQ_EXIT_BOXES_STAND") == "1";
            if (stand && g_workStarted) {
                if (!box->property("qvStands").toBool()) {
                    box->setProperty("qvStands", true);
                    std::printf("STANDS %s\n", box->text().toUtf8().constData());
                    std::fflush(stdout);
                }
                continue;
            }
            if (box->text() == QStringLiteral("發票電子檔轉檔完成!!"))
                g_fileWritten = true;
            QAbstractButton *b = box->button(QMessageBox::Yes);
            if (!b)
                b = box->button(QMessageBox::Ok);
            if (box->text() == QStringLiteral("確定要離開嗎?")) {
                std::printf("ASKED 1\n");
                std::fflush(stdout);
            }
            if (b && box->text() == QStringLiteral("確定要離開嗎?")) {
                std::printf("WAY-OUT %lld\n", static_cast<long long>(steadyMs()));
                std::fflush(stdout);
            }
            if (b)
                QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
            // 結束 once more, as a hasty hand presses it right after 是.
            static bool again = qgetenv("QV71SQ_EXIT_AGAIN") == "1";
            if (b && again && box->text() == QStringLiteral("確定要離開嗎?")) {
                again = false;
                QWidget *main = shown("fmQV71SQ");
                pressLater(child<QAbstractButton>(way() == "invoice-exit" ? shown("fmQV0214") : main, "cmdExit"));
            }
            return;
        }
    }
    if (QWidget *pad = shown("frmANumKey")) {
        if (auto *t = child<QLineEdit>(pad, "txtDisp"))
            t->setText(qEnvironmentVariableIsSet("QV71SQ_EXIT_PASSWORD") ? qEnvironmentVariable("QV71SQ_EXIT_PASSWORD")
                                                                         : QStringLiteral("0"));
        clickLater(pad, "cmdEnter");
        return;
    }
    if (QWidget *pad = shown("frmNumKey")) {
        if (auto *t = child<QLineEdit>(pad, "txtDisp"))
            t->setText(qEnvironmentVariable("QV71SQ_EXIT_NEW_PASSWORD"));
        clickLater(pad, "cmdEnter");
        return;
    }
    static const QByteArray question = qgetenv("QV71SQ_EXIT_QUESTION");
    QWidget *sure = shown("frmSure");
    const auto *sureText = sure ? child<QLabel>(sure, "elaMsg") : nullptr;
    const bool firstQuestion = sureText && sureText->text().contains(QStringLiteral("要直接修改各分店的連線密碼嗎"));
    if (sure && firstQuestion && !question.isEmpty()) {
        if (!g_changeStarted) {
            std::printf("QUESTION %s\n", question.constData());
            std::fflush(stdout);
            if (question == "close")
                QMetaObject::invokeMethod(sure, [sure] { sure->close(); }, Qt::QueuedConnection);
        }
        g_changeStarted = true; // left unanswered; the way out is taken meanwhile
    } else if (sure) {
        static const QString refusedWith = qEnvironmentVariable("QV71SQ_EXIT_CHANGE_REFUSED");
        if (firstQuestion || (g_setPwdPressed && !refusedWith.isEmpty() && sureText && sureText->text().contains(refusedWith)))
            g_changeStarted = true;
        if (sureText && !sure->property("qvSaid").toBool()) {
            sure->setProperty("qvSaid", true);
            std::printf("SURE %s\n", sureText->text().section(QLatin1Char('\r'), 0, 0).toUtf8().constData());
            std::fflush(stdout);
            static const QString afterSure = qEnvironmentVariable("QV71SQ_EXIT_AFTER_SURE");
            if (!afterSure.isEmpty() && sureText->text().contains(afterSure))
                g_sureSeen = true;
        }
        clickLater(sure, "cmdOK");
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
        g_workStarted = workStarted;
        workAt = steadyMs();
        if (workStarted && way() == "sigterm-later") {
            wayTaken = true;
            signalLater();
        }
        return;
    }
    if (steadyMs() - workAt < afterMs)
        return;
    if (!atStore.isEmpty()) {
        auto *head = child<QLabel>(main, "lblHead_0");
        if (!head || head->text() != atStore)
            return;
    }
    if (qEnvironmentVariableIsSet("QV71SQ_EXIT_WHEN_FILE") && watchedText() == watchedAtStart)
        return;
    if (qEnvironmentVariableIsSet("QV71SQ_EXIT_AFTER_SURE") && !g_sureSeen)
        return;
    wayTaken = true;
    takeWayOut(main);
}

void install()
{
    // Due while the program still starts up: nothing of it is seen before.
    if (way() == "sigterm-later" && qgetenv("QV71SQ_EXIT_DURING") == "start")
        signalLater();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, reportLock);
    if (qEnvironmentVariableIsSet("QV71SQ_EXIT_LINGER_MS"))
        std::atexit(linger);
    QTimer::singleShot(100, qApp, step);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
