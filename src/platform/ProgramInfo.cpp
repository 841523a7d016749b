/*
 * Gives the program's folder and name, computed at each call: a value set by setOverride wins,
 * then for the folder the QV71SQ_HOME variable, then the executable's own path.
 */
#include "ProgramInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qv {
namespace {
QString g_folder, g_name;
}

QString ProgramInfo::folder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    const QString home = qEnvironmentVariable("QV71SQ_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    return QCoreApplication::applicationDirPath();
}

QString ProgramInfo::name()
{
    if (!g_name.isEmpty())
        return g_name;
    // Only the last suffix goes: "a.b.exe" gives "a.b".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void ProgramInfo::setOverride(const QString &folder, const QString &name)
{
    // An empty value falls back to the default at the next call.
    g_folder = folder;
    g_name = name;
}

} // namespace qv
