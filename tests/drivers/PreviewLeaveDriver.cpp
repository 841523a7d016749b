// Loaded into qv71-reportdemo (LD_PRELOAD) by the demo tests. It leaves every
// report preview the demo shows, one after the other, as an operator would:
// QV71_PREVIEW_LEAVE "exit" presses 離開 (cmdExit), "esc" presses Esc. Each
// preview left is written to the error stream as "left <title>".
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

bool isPreview(const QWidget *w)
{
    for (const QMetaObject *m = w->metaObject(); m; m = m->superClass())
        if (qstrcmp(m->className(), "qv::PreviewWindow") == 0)
            return true;
    return false;
}

void step()
{
    static const QByteArray way = qgetenv("QV71_PREVIEW_LEAVE");
    static QList<QPointer<QWidget>> done;
    QTimer::singleShot(200, qApp, step);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !isPreview(w) || done.contains(w))
            continue;
        done << w;
        std::fprintf(stderr, "left %s\n", w->windowTitle().toUtf8().constData());
        std::fflush(stderr);
        if (way == "esc") {
            QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        } else if (auto *b = w->findChild<QAbstractButton *>(QStringLiteral("cmdExit"))) {
            QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
        }
        return; // one preview a step
    }
}

void install() { QTimer::singleShot(200, qApp, step); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
