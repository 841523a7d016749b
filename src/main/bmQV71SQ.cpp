#include "bmQV71SQ.h"

#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "fmQV71SQ.h"
#include "platform/Clock.h"
#include "platform/ProgramInfo.h"
#include "platform/SingleInstance.h"

#include <QDir>

namespace qv {

QWidget *gfmMain = nullptr;

bool Main()
{
    static SingleInstance instance(ProgramInfo::folder() + '/' + ProgramInfo::name());
    if (!instance.acquire())
        return false;
    try {
        QDir::setCurrent(ProgramInfo::folder());
        InitGlobal(ProgramInfo::name() + QStringLiteral(".INI"), ProgramInfo::folder());
        gBase.gsToday = Clock::today().toString(QStringLiteral("yyyy/MM/dd"));
        // The shared database and the shop options kept in it; a failure is
        // reported and the program goes on without them.
        if (OpenHQ())
            LoadShopOptions();
        auto *w = new fmQV71SQ();
        w->setAttribute(Qt::WA_DeleteOnClose);
        gfmMain = w;
        w->show();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("sub_Main"), e);
    }
    return true;
}

} // namespace qv
