// An order ticket of a large open order (500 item lines, every fifth an
// add-on) in the sorted listing with the service-charge block, from SQLite
// into a captured port, so the half-second pause after ESC @ is not slept.
#include "BenchFixtures.h"

#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "platform/PrinterCatalog.h"
#include "platform/PrinterPort.h"
#include "platform/RawPrinter.h"
#include "platform/UserSettings.h"
#include "receipt/frmTM88II.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qv;

static void BM_OrderTicketSorted500(benchmark::State &state)
{
    qvbench::TempProgram prog;
    const QTemporaryDir &dir = prog.dir;
    // These three settings select the sorted listing with the order total and the service-charge
    // block. They are written before the order ticket is printed.
    SaveSetting("QV3", "KP", "ChkOrderSort", "Y");
    SaveSetting("QV3", "KP", "chkPrintOrderTotal", "Y");
    SaveSetting("QV3", "KP", "chkPrintOrderSVC", "Y");
    // When the database cannot be opened, the benchmark reports an error and returns before any
    // data is written.
    if (!OpenHQWith(qvbench::sqliteFile(dir.filePath("hq.db")), true, false)) {
        state.SkipWithError("no database");
        return;
    }
    // A single order header, B1 at table A3. The ticket is looked up by this OrderPID and time.
    gADO.gcnHQ.execute("INSERT INTO ORDERH (OrderDate, OrderPID, AreaNo, TblNo, TblName, TblSeq, CustTotal, Remark) "
                       "VALUES ('2026/11/30', 'B1', 1, 3, 'A3', 1, 4, '')");
    gADO.gcnHQ.begin();
    for (int i = 0; i < 500; ++i) {
        // i % 5 == 4 marks i = 4, 9, ..., 499, which gives 100 add-on lines of type A1 among the
        // 500.
        const bool addOn = i % 5 == 4;
        // All lines share OrderTime 20:00:00, which matches the time passed to TM_LPTorder. TypeNo
        // cycles 0 to 9, and the FileDate seconds cycle 00 to 59.
        gADO.gcnHQ.execute("INSERT INTO ORDERI (OrderDate, OrderPID, OrderTime, ListNo, TypeNo, ItemName, ItemType, "
                           "PriceCap, Price, Qty, Amt, ServType, OrderUserID, Remark, FileDate) VALUES ('2026/11/30', "
                           "'B1', '20:00:00', ?, ?, ?, ?, '', 100, 1, 100, '', 'U1', '', ?)",
                           {i, i % 10, addOn ? QStringLiteral("加料%1").arg(i) : QStringLiteral("菜品%1").arg(i),
                            addOn ? "A1" : "N", QStringLiteral("2026/11/30 20:00:%1").arg(i % 60, 2, 10, QChar('0'))});
    }
    gADO.gcnHQ.commit();
    // An empty file is created and registered as LPT1 in the ini, so the port name resolves to it
    // while output goes to the capture.
    const QString file = dir.filePath("lpt1.prn");
    QFile(file).open(QIODevice::WriteOnly);
    WriteIni(gBase.gsIniFile, "PARAM", "LPT1", file);
    PortCapture pauses;
    frmTM88II &w = frmTM88II::instance();
    qint64 bytes = 0;
    for (auto _ : state) {
        // Capture is switched on only around the call and switched off right after, so nothing
        // printed outside the timed ticket is captured.
        PrinterPort::setCapture(&pauses);
        const bool ok = w.TM_LPTorder("B1", "20:00:00", "LPT1").toBool();
        PrinterPort::setCapture(nullptr);
        // SkipWithError does not leave the loop, so later iterations still run and record bytes.
        if (!ok)
            state.SkipWithError("ticket failed");
        // Only the last iteration's byte count survives. Clearing the capture keeps each ticket's
        // bytes separate.
        bytes = pauses.bytes().size();
        pauses.clear();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["peak_MB"] = qvbench::peakRssMb();
    // Teardown order: the form is unloaded before the database it read from is closed.
    frmTM88II::unload();
    CloseHQ();
}
BENCHMARK(BM_OrderTicketSorted500)->Unit(benchmark::kMillisecond);

// The invoice port bill of a 300-line bill in the summed listing with item
// remarks on, so every row runs its remark query, into a captured port.
// The bill of 300 summed item lines (every third with a remark) on a fresh SQLite file.
static bool billOf300(const QTemporaryDir &dir)
{
    if (!OpenHQWith(qvbench::sqliteFile(dir.filePath("hq.db")), true, false))
        return false;
    // The check total of 30,000 equals the 300 lines of 100 each that are inserted below.
    gADO.gcnHQ.execute("INSERT INTO OCHECK (CheckDate, CheckNo, BillTime, CustTotal, OrderAmt, Service, Tax, Discount, "
                       "DeductAmt, CheckAmt, CashAmt, PayType, PayAmt1, PayAmt2, PayAmt3, PayAmt4, CustNo, VIPNo, ServID, "
                       "UserID, Remark, DelMark) VALUES ('2026/11/30', '261130-0300', '21:00:00', 4, 30000, 0, 0, 0, 0, "
                       "30000, 30000, '', 0, 0, 0, 0, '', '', 'S1', 'U1', '', '')");
    // The header links order B1 to check 261130-0300. The lines carry the same RefCheckNo, so both
    // lookups find them.
    gADO.gcnHQ.execute("INSERT INTO ORDERH (OrderDate, OrderPID, AreaNo, TblNo, TblName, TblSeq, CheckNo, CustTotal, Remark) "
                       "VALUES ('2026/11/30', 'B1', 1, 3, 'A3', 1, '261130-0300', 4, '')");
    gADO.gcnHQ.begin();
    // Multiples of 3 get the remark 少辣, which is 100 of the 300 lines. With chkCheckPrintRemark
    // on, these are the rows whose remark query returns text.
    for (int i = 0; i < 300; ++i)
        gADO.gcnHQ.execute("INSERT INTO ORDERI (OrderDate, OrderPID, OrderTime, ListNo, TypeNo, ItemName, ItemType, "
                           "PriceCap, Price, Qty, Amt, ServType, OrderUserID, RefCheckNo, RefKPType, Remark, FileDate, "
                           "TblName, TblSeq) VALUES ('2026/11/30', 'B1', '20:00:00', ?, ?, ?, 'N', '', 100, 1, 100, '', "
                           "'U1', '261130-0300', 'K1', ?, '2026/11/30 20:00:00', 'A3', 1)",
                           {i, i % 10, QStringLiteral("菜品%1").arg(i), i % 3 == 0 ? QStringLiteral("少辣") : QString()});
    gADO.gcnHQ.commit();
    return true;
}

// The mall-barcode bill of the same 300 summed lines with the tax-free split,
// as one captured raw job of pass-through blocks.
static void BM_DriverBillMallSummed300(benchmark::State &state)
{
    qvbench::TempProgram prog;
    SaveSetting("QV3", "KP", "chkCheckPrintRemark", "Y");
    SaveSetting("QV3", "WS", "chkCountItem", "Y");
    if (!billOf300(prog.dir)) {
        state.SkipWithError("no database");
        return;
    }
    // The summed listing is switched on only after the database opens, and it is cleared at the
    // end so it does not leak into later benchmarks.
    gShop.gvSumOrderItems = "Y";
    SetParamValue("PrintCheckBarCode", "SCB-A1");
    SetParamValue("PrintCheckNTAmt", "Y");
    SetParamValue("StoreCodeNT", "T01");
    // The override makes TM Bill the only printer in the catalog, and it is reset with
    // std::nullopt during teardown.
    PrinterCatalog::setOverride(PrinterSet {{"TM Bill"}, "TM Bill", {}});
    RawCapture raw;
    frmTM88II &w = frmTM88II::instance();
    qint64 bytes = 0, blocks = 0;
    for (auto _ : state) {
        // blocks counts the raw buffers of one bill and bytes counts what was sent. Both are taken
        // from the last iteration before clearing.
        RawPrinter::setCapture(&raw);
        const bool ok = w.PrintCheckBarCode("TM Bill", "261130-0300").toBool();
        RawPrinter::setCapture(nullptr);
        if (!ok)
            state.SkipWithError("bill failed");
        bytes = raw.sentBytes().size();
        blocks = raw.buffers().size();
        raw.clear();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["blocks"] = double(blocks);
    state.counters["peak_MB"] = qvbench::peakRssMb();
    frmTM88II::unload();
    PrinterCatalog::setOverride(std::nullopt);
    gShop.gvSumOrderItems.clear();
    CloseHQ();
}
BENCHMARK(BM_DriverBillMallSummed300)->Unit(benchmark::kMillisecond);

static void BM_PortBillINVSummed300(benchmark::State &state)
{
    qvbench::TempProgram prog;
    const QTemporaryDir &dir = prog.dir;
    SaveSetting("QV3", "KP", "chkCheckPrintRemark", "Y");
    // This differs from the mall bill by also setting chkCheckInvNo and by printing through the
    // LPT1 port file instead of a raw job.
    SaveSetting("QV3", "KP", "chkCheckInvNo", "Y");
    SaveSetting("QV3", "WS", "chkCountItem", "Y");
    if (!billOf300(dir)) {
        state.SkipWithError("no database");
        return;
    }
    gShop.gvSumOrderItems = "Y";
    const QString file = dir.filePath("lpt1.prn");
    QFile(file).open(QIODevice::WriteOnly);
    WriteIni(gBase.gsIniFile, "PARAM", "LPT1", file);
    PortCapture port;
    frmTM88II &w = frmTM88II::instance();
    qint64 bytes = 0;
    for (auto _ : state) {
        PrinterPort::setCapture(&port);
        // Same check number as billOf300. The call fails if that setup did not run on this
        // database.
        const bool ok = w.TM_LPTCheckINV("LPT1", "261130-0300").toBool();
        PrinterPort::setCapture(nullptr);
        if (!ok)
            state.SkipWithError("bill failed");
        bytes = port.bytes().size();
        port.clear();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["peak_MB"] = qvbench::peakRssMb();
    frmTM88II::unload();
    gShop.gvSumOrderItems.clear();
    CloseHQ();
}
BENCHMARK(BM_PortBillINVSummed300)->Unit(benchmark::kMillisecond);
