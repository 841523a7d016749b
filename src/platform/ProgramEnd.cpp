#include "ProgramEnd.h"

#include <QEventLoop>
#include <QStringList>

namespace qv {

namespace {
bool g_ending = false;
QStringList g_holds; // reasons, innermost last
} // namespace

ProgramEnd &ProgramEnd::instance()
{
    static ProgramEnd *p = new ProgramEnd; // never destroyed: waits may still listen at exit
    return *p;
}

bool ProgramEnd::ending() { return g_ending; }

void ProgramEnd::begin()
{
    if (g_ending)
        return;
    g_ending = true;
    emit instance().started();
}

void ProgramEnd::wakeOnEnd(QEventLoop &loop)
{
    QObject::connect(&instance(), &ProgramEnd::started, &loop, &QEventLoop::quit);
}

ProgramEnd::Hold::Hold(const QString &reason) { g_holds.append(reason); }

ProgramEnd::Hold::~Hold()
{
    if (!g_holds.isEmpty())
        g_holds.removeLast();
}

QString ProgramEnd::refusal() { return g_holds.isEmpty() ? QString() : g_holds.last(); }

void ProgramEnd::resetForTests()
{
    g_ending = false;
    g_holds.clear();
}

} // namespace qv
