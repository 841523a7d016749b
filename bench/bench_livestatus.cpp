// The live-status run over 200 stores on loopback, all online: one
// qv71-storesim process listens on 200 consecutive four-digit ports (one per
// store in the store list) with a demo store's month of records. Reports the
// whole run and the time per store.
#include "BenchUtil.h"
#include "core/Globals.h"
#include "core/basSOCKET.h"
#include "main/LiveStatusPage.h"
#include "main/fmQV71SQ.h"
#include "platform/Big5.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace qv;
using qvbench::NoPrompt;
using qvbench::storesimProgram;

namespace {

constexpr int kStores = 200;

// Starts the service on kStores ports from a random four-digit base; 0 when it could not.
quint16 startStores(QProcess &sim, const QStringList &initFiles)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const quint16 base = quint16(QRandomGenerator::global()->bounded(2000, 9999 - kStores));
        QStringList args{"--port", QString::number(base), "--ports", QString::number(kStores), "--password", "8527"};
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

void BM_LiveStatus200Stores(benchmark::State &state)
{
    NoPrompt quiet;
    Prompt::setHandler(&quiet);
    QTemporaryDir dir;
    ProgramInfo::setOverride(dir.path(), QStringLiteral("QV71SQ"));
    resetBaseSettings();
    gBase.gsErrFile = dir.filePath("QV71SQ.ERR");
    gBase.gsLogFile = dir.filePath("QV71SQ.LOG");
    gBase.gsIniFile = dir.filePath("QV71SQ.INI");
    UserSettings::setFilePath(dir.filePath("registry.ini"));

    const QString src = QStringLiteral(QV_SOURCE_DIR);
    const QString opDate = dir.filePath("opdate.sql");
    {
        QFile f(opDate);
        f.open(QIODevice::WriteOnly);
        f.write("INSERT OR REPLACE INTO xxPARAM (ParamID, ParamValue) VALUES ('OPDate', '2026/11/30');\n");
    }
    QProcess sim;
    const quint16 base = startStores(sim, {src + "/db/schema_sqlite.sql", src + "/db/seed_base.sql",
                                           src + "/db/demo_S01.sql", opDate});
    if (!base) {
        state.SkipWithError("qv71-storesim did not start on 200 ports");
        return;
    }
    QString list = QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n");
    for (int i = 0; i < kStores; ++i)
        list += QStringLiteral("分店%1,127.0.0.1,8527,,,%2\r\n").arg(i + 1, 3, 10, QChar(u'0')).arg(base + i);
    {
        QFile f(dir.filePath("ip.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(Big5::encode(list));
        QFile ini(gBase.gsIniFile);
        ini.open(QIODevice::WriteOnly);
        ini.write("[PARAM]\r\nConnectTimeOut=10\r\n");
    }

    {
        fmQV71SQ w;
        LiveStatusPage &live = w.liveStatus();
        live.txtTrySec->setText("3");
        std::vector<double> runs;
        QElapsedTimer t;
        for (auto _ : state) {
            t.start();
            live.cmdQry_Click();
            runs.push_back(double(t.nsecsElapsed()) / 1e6);
            const FlexGrid &g = live.fgList->grid();
            if (g.rows() != kStores + 2 || live.txtDisconnectCnt->text() != "0") {
                state.SkipWithError("not every store answered");
                break;
            }
        }
        if (!runs.empty()) {
            std::sort(runs.begin(), runs.end());
            const double median = runs[runs.size() / 2];
            state.counters["run_ms"] = median;
            state.counters["ms_per_store"] = median / kStores;
        }
    }
    sim.kill();
    sim.waitForFinished();
    UserSettings::setFilePath({});
    ProgramInfo::setOverride({}, {});
    Prompt::setHandler(nullptr);
}

} // namespace

BENCHMARK(BM_LiveStatus200Stores)->Unit(benchmark::kMillisecond)->Iterations(5);
