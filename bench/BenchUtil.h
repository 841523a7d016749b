#pragma once
// Small helpers the benches share: the storesim program, a quiet prompt
// answerer and the process's peak resident memory.

#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace qvbench {

// qv71-storesim: $QV71_STORESIM, else the build's tools/storesim (benches sit
// one or two folders below the build folder), else from PATH.
inline QString storesimProgram()
{
    const QString env = qEnvironmentVariable("QV71_STORESIM");
    if (!env.isEmpty())
        return env;
    QDir d(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 4; ++up) {
        const QString c = d.filePath(QStringLiteral("tools/storesim/qv71-storesim"));
        if (QFileInfo::exists(c))
            return c;
        if (!d.cdUp())
            break;
    }
    return QStringLiteral("qv71-storesim");
}

// A quiet answerer: a bench never shows a box.
class NoPrompt : public qv::PromptHandler {
public:
    qv::PromptAnswer answer(const qv::PromptRequest &) override { return {}; }
};

// Peak resident memory of the process so far, in MB (VmHWM).
inline double peakRssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace qvbench
