// Loaded into the real QV71SQ executable (LD_PRELOAD) by the exit tests. It
// drives one way out through the program's own windows, as an operator would,
// chosen by QV71SQ_EXIT_WAY: exit-button, close-box, invoice-exit,
// wrong-password; any other value only answers the windows that come up.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

QWidget *shown(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

// Clicks after the current step returned, so a modal window that opens does
// not hold up the next step.
void clickLater(QWidget *top, const char *button)
{
    if (!top)
        return;
    if (auto *b = top->findChild<QAbstractButton *>(QLatin1String(button)))
        QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
}

void step()
{
    static const QByteArray way = qgetenv("QV71SQ_EXIT_WAY");
    static bool started = false;
    static bool invoiceAsked = false;
    QTimer::singleShot(100, qApp, step);

    // The windows that come up on the way out.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            QAbstractButton *b = box->button(QMessageBox::Yes);
            if (!b)
                b = box->button(QMessageBox::Ok);
            if (b)
                QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
            return;
        }
    }
    if (QWidget *pad = shown("frmANumKey")) {
        if (auto *t = pad->findChild<QLineEdit *>(QStringLiteral("txtDisp")))
            t->setText(QStringLiteral("0"));
        clickLater(pad, "cmdEnter");
        return;
    }
    if (QWidget *msg = shown("frmMsg")) {
        QCoreApplication::postEvent(msg, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        return;
    }

    QWidget *main = shown("fmQV71SQ");
    if (!main)
        return;
    if (way == "invoice-exit") {
        if (QWidget *inv = shown("fmQV0214")) {
            if (!started) {
                started = true;
                clickLater(inv, "cmdExit");
            }
        } else if (!invoiceAsked) {
            invoiceAsked = true;
            clickLater(main, "cmdInvWindow");
        }
        return;
    }
    if (started)
        return;
    started = true;
    if (way == "exit-button")
        clickLater(main, "cmdExit");
    else if (way == "close-box")
        QMetaObject::invokeMethod(main, [main] { main->close(); }, Qt::QueuedConnection);
    else if (way == "wrong-password")
        clickLater(main, "cmdSet");
}

void install() { QTimer::singleShot(100, qApp, step); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
