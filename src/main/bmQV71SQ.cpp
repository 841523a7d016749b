#include "bmQV71SQ.h"

#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/StoreLink.h"
#include "core/fdQV3.h"
#include "fmQV71SQ.h"
#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramInfo.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace qv {

QWidget *gfmMain = nullptr;

namespace {
EndProgramHandler &endHandler()
{
    static EndProgramHandler h;
    return h;
}

bool g_ending = false;
int g_exitCode = 0;
bool g_closed = false;

// What must end while Qt still runs: nothing of it is left to a static
// destructor, which would run after Qt's SQL connection registry is gone.
// The single-instance lock is not part of it: the system frees it only when
// the process is gone, so no second copy starts beside this one while it
// still unwinds.
void closeEverything()
{
    if (g_closed)
        return;
    g_closed = true;
    if (auto *w = qobject_cast<fmQV71SQ *>(gfmMain))
        w->link().close();
    gADO.gcnHQ.close();
    std::fflush(nullptr);
}
} // namespace

void setEndProgramHandler(EndProgramHandler handler) { endHandler() = std::move(handler); }

void EndProgram(int code)
{
    if (endHandler())
        endHandler()(code);
    if (g_ending)
        return;
    g_ending = true;
    g_exitCode = code;
    // First, so that every wait the steps below wake (and every one started
    // later) ends as cancelled, and every round stops before its next store.
    ProgramEnd::begin();
    closeEverything();
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    // Every running event loop ends, modal windows' included; one started
    // from here on returns at once.
    QCoreApplication::exit(code);
}

int RunProgram()
{
    // Ended during start-up, before the event loop ran.
    const int rc = g_ending ? g_exitCode : QApplication::exec();
    closeEverything();
    return g_ending ? g_exitCode : rc;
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
        // reported and the program goes on without them (a server that does
        // not answer is opened, and the options read, by the first action
        // that needs it). A server database without the program's tables
        // ends the program after its message: nothing else is tried against it.
        const HQOpen opened = OpenHQAtStart(LoadShopOptions);
        // A signal while the start-up waited on the database cut that wait
        // short: the program ends at once, without a window.
        if (opened == HQOpen::NoTables || ProgramEnd::asksNothing()) {
            EndProgram(0);
            return true;
        }
        auto *w = new fmQV71SQ();
        w->setAttribute(Qt::WA_DeleteOnClose);
        gfmMain = w;
        if (!g_ending) // not when the start-up already ended the program
            w->show();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("sub_Main"), e);
    }
    return true;
}

} // namespace qv
