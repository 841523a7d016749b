#pragma once
// Set-ups several benches share: a temporary program folder with its settings,
// an HQ database on SQLite, the storesim stores on loopback and the timing of
// a report run. Kept apart from BenchUtil.h, which stays free of core.

#include "BenchUtil.h"

#include "core/Globals.h"
#include "core/basADODB.h"
#include "platform/Big5.h"
#include "platform/Database.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace qvbench {

// A SQLite database file.
inline qv::DbParams sqliteFile(const QString &file)
{
    qv::DbParams p;
    p.kind = qv::DbKind::SQLite;
    p.file = file;
    return p;
}

// The ini, error and log files and the user settings in a temporary folder,
// with a quiet prompt; everything is pointed back when the run ends. With
// ownProgramFolder the program folder is the temporary one too and the base
// settings start from their defaults.
struct TempProgram {
    NoPrompt quiet;
    QTemporaryDir dir;
    bool programFolder;
    explicit TempProgram(bool ownProgramFolder = false) : programFolder(ownProgramFolder)
    {
        qv::Prompt::setHandler(&quiet);
        if (programFolder) {
            qv::ProgramInfo::setOverride(dir.path(), QStringLiteral("QV71SQ"));
            qv::resetBaseSettings();
        }
        qv::gBase.gsIniFile = dir.filePath("QV71SQ.INI");
        qv::gBase.gsErrFile = dir.filePath("QV71SQ.ERR");
        qv::gBase.gsLogFile = dir.filePath("QV71SQ.LOG");
        qv::UserSettings::setFilePath(dir.filePath("registry.ini"));
    }
    ~TempProgram()
    {
        qv::UserSettings::setFilePath({});
        if (programFolder)
            qv::ProgramInfo::setOverride({}, {});
        qv::Prompt::setHandler(nullptr);
    }
    TempProgram(const TempProgram &) = delete;
    TempProgram &operator=(const TempProgram &) = delete;
};

// An HQ database on SQLite with the program folder, the error file and the
// settings in a temporary folder, open for the whole process (the report
// benches build it once and share it).
struct SqliteHq {
    QTemporaryDir dir;
    NoPrompt quiet;
    explicit SqliteHq(const QString &today)
    {
        qv::Prompt::setHandler(&quiet);
        QDir(dir.path()).mkpath(QStringLiteral("prog"));
        qv::ProgramInfo::setOverride(dir.filePath(QStringLiteral("prog")), QStringLiteral("QV71SQ"));
        qv::UserSettings::setFilePath(dir.filePath(QStringLiteral("settings.ini")));
        qv::gBase.gsErrFile = dir.filePath(QStringLiteral("QV71SQ.ERR"));
        qv::gBase.gsToday = today;
        qv::OpenHQWith(sqliteFile(dir.filePath(QStringLiteral("hq.db"))), true, false);
    }
};

// Times a report that ends in a preview, and counts its pages; make returns
// the preview window (owned by the caller) or null when the report failed.
template <class Make>
void runPreviewReport(benchmark::State &state, Make make)
{
    int pages = 0;
    for (auto _ : state) {
        auto *p = make();
        if (!p) {
            state.SkipWithError("report failed");
            break;
        }
        pages = p->vsp().pageCount();
        delete p;
    }
    state.counters["pages"] = pages;
}

// Starts qv71-storesim on `stores` consecutive ports from a random four-digit
// base, fed with initFiles; returns the base, or 0 when it could not start.
inline quint16 startStoresim(QProcess &sim, int stores, const QStringList &initFiles)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const quint16 base = quint16(QRandomGenerator::global()->bounded(2000, 9999 - stores));
        QStringList args{"--port", QString::number(base), "--ports", QString::number(stores), "--password", "8527"};
        for (const QString &f : initFiles)
            args << "--init-sql" << f;
        sim.start(storesimProgram(), args);
        QByteArray out;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && sim.state() != QProcess::NotRunning) {
            sim.waitForReadyRead(200);
            out += sim.readAllStandardOutput();
            if (out.contains("PORTS ") && out.endsWith('\n'))
                return base;
        }
        sim.kill();
        sim.waitForFinished();
    }
    return 0;
}

// The store list (ip.txt in the program folder) naming `stores` stores on
// loopback from port base up, and the connect time-out in the ini file.
inline void writeStoreList(const QTemporaryDir &dir, quint16 base, int stores)
{
    QString list = QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n");
    for (int i = 0; i < stores; ++i)
        list += QStringLiteral("分店%1,127.0.0.1,8527,,,%2\r\n").arg(i + 1, 3, 10, QChar(u'0')).arg(base + i);
    QFile f(dir.filePath("ip.txt"));
    f.open(QIODevice::WriteOnly);
    f.write(qv::Big5::encode(list));
    QFile ini(qv::gBase.gsIniFile);
    ini.open(QIODevice::WriteOnly);
    ini.write("[PARAM]\r\nConnectTimeOut=10\r\n");
}

// The median run and its share per store, from the runs' times in ms.
inline void reportMedianRun(benchmark::State &state, std::vector<double> runs, int stores)
{
    if (runs.empty())
        return;
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    state.counters["run_ms"] = median;
    state.counters["ms_per_store"] = median / stores;
}

} // namespace qvbench
