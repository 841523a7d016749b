// The stock queries that visit every store, over 200 stores on loopback: one
// qv71-storesim process listens on 200 consecutive four-digit ports (one per
// store of the store list), with a menu of 300 items and a day's figures for
// each. Reports the whole run and the time per store.
#include "BenchFixtures.h"
#include "core/Globals.h"
#include "dialogs/fmQryProdNow.h"
#include "main/LiveStatusPage.h"
#include "main/StockPages.h"
#include "main/StoreListPage.h"
#include "main/fmQV71SQ.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace qv;

namespace {

constexpr int kStores = 200;
constexpr int kItems = 300;

// A menu of kItems items with today's sales, production and transfers and yesterday's count.
QString storeData()
{
    const QString today = Clock::today().toString(QStringLiteral("yyyy/MM/dd"));
    const QString yesterday = Clock::today().addDays(-1).toString(QStringLiteral("yyyy/MM/dd"));
    QString sql;
    for (int i = 0; i < kItems; ++i) {
        const QString name = QStringLiteral("品項%1").arg(i, 3, 10, QChar(u'0'));
        sql += QStringLiteral("INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, KPType, Price1) VALUES (%1,%2,'%3','BK',30);\n")
                   .arg(i / 30 + 1).arg(i % 30 + 1).arg(name);
        sql += QStringLiteral("INSERT INTO ORDERI (OrderDate, OrderTime, ItemName, PriceType, Qty, KSMark, KPMark) "
                              "VALUES ('%1','1000','%2',1,%3,'','');\n").arg(today, name).arg(i % 7 + 1);
        sql += QStringLiteral("INSERT INTO prodrpt (ProdDate, ItemName, PCQty) VALUES ('%1','%2',%3);\n").arg(yesterday, name).arg(i % 11 + 1);
        for (int type = 1; type <= 3; ++type)
            sql += QStringLiteral("INSERT INTO prodI (OPDate, ItemName, PriceType, Qty, Remark) VALUES ('%1','%2',%3,%4,'');\n")
                       .arg(today, name).arg(type).arg(type + i % 3);
    }
    return sql;
}

// Starts the stores and the window, then times the query run by run.
void runOver200Stores(benchmark::State &state, const std::function<bool(fmQV71SQ &)> &query)
{
    qvbench::TempProgram prog(true);
    const QTemporaryDir &dir = prog.dir;

    const QString data = dir.filePath("stock.sql");
    {
        QFile f(data);
        f.open(QIODevice::WriteOnly);
        f.write(storeData().toUtf8());
    }
    QProcess sim;
    const quint16 base = qvbench::startStoresim(sim, kStores, {QStringLiteral(QV_SOURCE_DIR) + "/db/schema_sqlite.sql", data});
    if (!base) {
        state.SkipWithError("qv71-storesim did not start on 200 ports");
        return;
    }
    qvbench::writeStoreList(dir, base, kStores);
    {
        fmQV71SQ w;
        w.liveStatus().txtTrySec->setText("3");
        w.storeList().fgIP->grid().setRow(1);
        w.storeList().txtOpDate->setText(Clock::today().toString(QStringLiteral("yyyy/MM/dd")));
        std::vector<double> runs;
        QElapsedTimer t;
        for (auto _ : state) {
            t.start();
            const bool ok = query(w);
            runs.push_back(double(t.nsecsElapsed()) / 1e6);
            if (!ok) {
                state.SkipWithError("not every store answered");
                break;
            }
        }
        qvbench::reportMedianRun(state, runs, kStores);
    }
    sim.kill();
    sim.waitForFinished();
}

// Every store's current stock of a 300-item menu (the result window is not shown).
void BM_AllStoreStock200Stores(benchmark::State &state)
{
    runOver200Stores(state, [](fmQV71SQ &w) {
        const FlexGrid &g = fmQryProdNow::instance().fgList();
        return w.stock().queryAllStores() && g.rows() == kItems + 1 && g.cols() == 3 + 6 * kStores
               && !g.textMatrix(kItems, 2 + kStores).isEmpty();
    });
}

// One item at every store.
void BM_OneProduct200Stores(benchmark::State &state)
{
    runOver200Stores(state, [](fmQV71SQ &w) {
        StockPages &s = w.stock();
        FlexGrid &items = s.fgMenuItem->grid();
        items.setRows(1);
        items.appendRow({"1", "品項123"});
        items.setRow(1);
        s.cmdQryProdStock_Click();
        const FlexGrid &out = s.fgStoreProd->grid();
        return out.rows() == kStores + 1 && out.textMatrix(kStores, 9) == QStringLiteral("連線成功");
    });
}

} // namespace

BENCHMARK(BM_AllStoreStock200Stores)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneProduct200Stores)->Unit(benchmark::kMillisecond)->Iterations(5);
