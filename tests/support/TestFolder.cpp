/*
 * Points the program folder and name at a fresh temporary folder, resets the base settings and
 * aims the error, log and settings files into it. The destructor drops the override, unfixes the
 * clock and resets the settings again, so nothing carries over into the next test.
 */
#include "TestFolder.h"

#include "core/Globals.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/ProgramInfo.h"

#include <QFile>
#include <QStringList>

namespace qvtest {

TestFolder::TestFolder()
{
    qv::ProgramInfo::setOverride(m_dir.path(), QStringLiteral("QV71SQ"));
    qv::resetBaseSettings();
    qv::gBase.gsErrFile = m_dir.filePath("QV71SQ.ERR");
    qv::gBase.gsLogFile = m_dir.filePath("QV71SQ.LOG");
    qv::gBase.gsIniFile = m_dir.filePath("QV71SQ.INI");
}

TestFolder::~TestFolder()
{
    qv::ProgramInfo::setOverride({}, {});
    qv::Clock::setFixed({});
    qv::resetBaseSettings();
}

void TestFolder::writeBytes(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    // A file that cannot be opened is skipped silently, and readBytes likewise returns an empty
    // array for it.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void TestFolder::writeBig5(const QString &name, const QString &text) const
{
    writeBytes(name, qv::Big5::encode(text));
}

QByteArray TestFolder::readBytes(const QString &name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestFolder::writeIni(const QStringList &lines) const
{
    // E.g. {"A=1","B=2"} is written as "[PARAM]\r\nA=1\r\nB=2\r\n" in Big5, replacing any earlier
    // QV71SQ.INI, since the file is opened write-only.
    writeBig5(QStringLiteral("QV71SQ.INI"), QStringLiteral("[PARAM]\r\n") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TestFolder::fixClock(const QDateTime &t) { qv::Clock::setFixed(t); }

} // namespace qvtest
