#include "bmQV71SQ.h"

#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "fmQV71SQ.h"
#include "platform/Clock.h"
#include "platform/ProgramInfo.h"
#include "platform/SingleInstance.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace qv {

QWidget *gfmMain = nullptr;

namespace {
EndProgramHandler &endHandler()
{
    static EndProgramHandler h;
    return h;
}
} // namespace

void setEndProgramHandler(EndProgramHandler handler) { endHandler() = std::move(handler); }

void EndProgram(int code)
{
    if (endHandler())
        endHandler()(code);
    std::fflush(nullptr);
    // exit() rather than a return through the event loops: the end must be
    // immediate, yet the single-instance lock is still released.
    std::exit(code);
}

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
