/*
 * Raises a shared flag and lowers it from a zero-delay timer on the application's thread, holding
 * it only weakly meanwhile.
 */
#include "EventTurn.h"

#include <QCoreApplication>
#include <QTimer>

namespace qv {

void raiseForThisTurn(const std::shared_ptr<bool> &flag)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        *flag = false;
        return;
    }
    *flag = true;
    QTimer::singleShot(0, app, [raised = std::weak_ptr<bool>(flag)] {
        if (auto f = raised.lock())
            *f = false;
    });
}

} // namespace qv
