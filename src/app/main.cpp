#include "main/bmQV71SQ.h"
#include "platform/Launcher.h"
#include "platform/ProgramEnd.h"
#include "platform/QtTranslations.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// With QV71SQ_QUIT_WHEN_SHOWN set, the program ends through its usual way out
// once the main window has been drawn, so that a start can be timed as a whole.
class QuitWhenShown : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed()) {
            window->removeEventFilter(this);
            // Queued, so that the exposed window is painted first.
            QTimer::singleShot(0, qApp, [] { qv::EndProgram(0); });
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    qv::Launcher::keepInheritedDescriptors();
    QApplication app(argc, argv);
    // A stop from outside (kill, Ctrl-C, a closed terminal) ends the program
    // through its own way out, without a question, status 0; work that must
    // not be cut finishes first.
    qv::ProgramEnd::endOnSignals([] { qv::EndProgram(0); });
    qv::installQtTranslations(); // Qt's own buttons and dialogs in the windows' language
    if (!qv::Main())
        return 0; // another instance runs: end silently
    // Only a value meaning yes ("1", "Y" or "y"); "0", "N" or an empty value keep it running.
    const QByteArray quitWhenShown = qgetenv("QV71SQ_QUIT_WHEN_SHOWN").trimmed();
    if ((quitWhenShown == "1" || quitWhenShown.toUpper() == "Y") && qv::gfmMain) {
        QWindow *window = qv::gfmMain->windowHandle();
        if (window && window->isExposed())
            QTimer::singleShot(0, qApp, [] { qv::EndProgram(0); });
        else if (window)
            window->installEventFilter(new QuitWhenShown(&app));
    }
    return qv::RunProgram();
}
