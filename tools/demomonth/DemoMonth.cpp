/*
 * Copies the demo generator script out of the program's resources into the folder and runs it with
 * python3 for the date and time of `at`. useDemoMonth then names the folder in QV71SQ_DEMO_DATA,
 * but only when that run succeeded.
 */
#include "DemoMonth.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

namespace qv::demo {

QString makeDemoMonth(const QString &folder, const QDateTime &at)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make the folder ") + folder;
    QFile gen(QStringLiteral(":/demomonth/gen_demo.py"));
    QSaveFile script(QDir(folder).filePath(QStringLiteral("gen_demo.py")));
    // QSaveFile writes the script whole or not at all, so a failed write never leaves a partial
    // generator for python3 to run.
    if (!gen.open(QIODevice::ReadOnly) || !script.open(QIODevice::WriteOnly) || script.write(gen.readAll()) < 0
        || !script.commit())
        return QStringLiteral("cannot write the demo generator into ") + folder;
    QProcess run;
    run.start(QStringLiteral("python3"), {script.fileName(), QStringLiteral("--end"), at.date().toString(QStringLiteral("yyyy/MM/dd")),
                                          QStringLiteral("--out"), folder, QStringLiteral("--at"),
                                          at.time().toString(QStringLiteral("HH:mm:ss"))});
    if (!run.waitForStarted(30000))
        return QStringLiteral("python3 could not be started: ") + run.errorString();
    // A run that takes more than two minutes, crashes or exits with a nonzero code is killed, and
    // its trimmed standard error becomes the message.
    if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        run.kill();
        return QStringLiteral("the demo month could not be made: ") + QString::fromUtf8(run.readAllStandardError()).trimmed();
    }
    return {};
}

QString useDemoMonth(const QString &folder, const QDateTime &at)
{
    const QString error = makeDemoMonth(folder, at);
    if (error.isEmpty())
        qputenv("QV71SQ_DEMO_DATA", QFile::encodeName(folder));
    return error;
}

} // namespace qv::demo
