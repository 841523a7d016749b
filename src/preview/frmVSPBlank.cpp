/*
 * Defines the blank report preview. It has no page stamp of its own, mirrors rows split on "|",
 * and offers one shared window.
 */
#include "preview/frmVSPBlank.h"

#include "core/basBase.h"

#include <QPointer>

namespace qv {

frmVSPBlank::frmVSPBlank(QWidget *parent)
    : PreviewWindow(Parts{QStringLiteral("frmVSPBlank"), QString(), true, true, QStringLiteral("|;"),
                          QStringLiteral("細明體"), 0, 10, false, true},
                    parent)
{
    setObjectName(QStringLiteral("frmVSPBlank"));
    try {
        setWindowTitle(QStringLiteral("報表預覽畫面"));
        loadDefaults(false);
    } catch (const std::exception &e) {
        ShowErrorRet(QStringLiteral("Form_Load"), e);
    }
}

frmVSPBlank &frmVSPBlank::instance()
{
    // QPointer turns null once the window is deleted, so the next call builds a new window instead
    // of returning a dead one.
    static QPointer<frmVSPBlank> window;
    if (!window)
        window = new frmVSPBlank;
    return *window;
}

} // namespace qv
