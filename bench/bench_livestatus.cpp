// The live-status run over 200 stores on loopback, all online: one
// qv71-storesim process listens on 200 consecutive four-digit ports (one per
// store in the store list) with a demo store's month of records. Reports the
// whole run and the time per store.
#include "BenchFixtures.h"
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

namespace {

constexpr int kStores = 200;

void BM_LiveStatus200Stores(benchmark::State &state)
{
    qvbench::TempProgram prog(true);
    const QTemporaryDir &dir = prog.dir;

    const QString src = QStringLiteral(QV_SOURCE_DIR);
    // The OPDate script is passed last, after the schema, base and demo scripts.
    const QString opDate = dir.filePath("opdate.sql");
    {
        // f is closed when this block ends, so the file is complete on disk before storesim is
        // started.
        QFile f(opDate);
        f.open(QIODevice::WriteOnly);
        f.write("INSERT OR REPLACE INTO xxPARAM (ParamID, ParamValue) VALUES ('OPDate', '2026/11/30');\n");
    }
    QProcess sim;
    // A base of 0 means storesim did not start. Otherwise the stores listen on base up to base +
    // 199.
    const quint16 base = qvbench::startStoresim(sim, kStores, {src + "/db/schema_sqlite.sql", src + "/db/seed_base.sql",
                                                              src + "/db/demo_S01.sql", opDate});
    if (!base) {
        state.SkipWithError("qv71-storesim did not start on 200 ports");
        return;
    }
    // The store list must point at the same ports the simulator opened.
    qvbench::writeStoreList(dir, base, kStores);

    {
        fmQV71SQ w;
        LiveStatusPage &live = w.liveStatus();
        live.txtTrySec->setText("3");
        std::vector<double> runs;
        QElapsedTimer t;
        for (auto _ : state) {
            t.start();
            // Each query is timed on its own in milliseconds, with the page and the simulator kept
            // alive across iterations.
            live.cmdQry_Click();
            runs.push_back(double(t.nsecsElapsed()) / 1e6);
            const FlexGrid &g = live.fgList->grid();
            // 202 grid rows and a disconnect count of 0 are required. Any other result marks the
            // run as an error and stops the loop.
            if (g.rows() != kStores + 2 || live.txtDisconnectCnt->text() != "0") {
                state.SkipWithError("not every store answered");
                break;
            }
        }
        // This runs after a break too, so the runs timed before a failure are still reported.
        qvbench::reportMedianRun(state, runs, kStores);
    }
    // The page is destroyed at the end of the block above, before the simulator is killed and
    // awaited.
    sim.kill();
    sim.waitForFinished();
}

} // namespace

BENCHMARK(BM_LiveStatus200Stores)->Unit(benchmark::kMillisecond)->Iterations(5);
