// Store link speed and memory: a one-row SelectData round trip against
// qv71-storesim on loopback, and a 100,000-row reply framed, parsed and loaded
// into the grid control.
#include "BenchUtil.h"
#include "core/ReplyGrid.h"
#include "core/StoreLink.h"
#include "core/StoreProtocol.h"
#include "core/basSOCKET.h"
#include "platform/Big5.h"
#include "platform/FlexGrid.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <malloc.h>
#include <vector>

// --- Heap accounting: every malloc of the process (Qt's included) is counted,
// so the peak of live bytes during a parse can be read.
extern "C" {
// These are glibc's own allocators; the replacements below call them, so that every allocation of
// the process passes through the counters.
void *__libc_malloc(size_t);
void __libc_free(void *);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
}

namespace {
// g_live holds the usable bytes now allocated. g_peak holds the highest g_live seen since it was
// last stored.
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

// Adds the block's usable size and then raises g_peak to the new total. On failure
// compare_exchange_weak reloads peak, so the loop ends once our value is stored or another thread
// has stored a higher one.
void countUp(void *p)
{
    if (!p)
        return;
    // The usable size can exceed the size requested. Counting that same size on allocation and on
    // free keeps the two in balance.
    const long long now = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) + static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
void countDown(void *p)
{
    if (p)
        g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
} // namespace

extern "C" {
void *malloc(size_t n)
{
    void *p = __libc_malloc(n);
    countUp(p);
    return p;
}
void free(void *p)
{
    countDown(p);
    __libc_free(p);
}
void *calloc(size_t a, size_t b)
{
    void *p = __libc_calloc(a, b);
    countUp(p);
    return p;
}
// The old usable size is read before the call, because realloc may free p. On success, or when n
// is 0, the old size is taken off and the new block counted. On a failure with n > 0, p stays
// allocated, so the counters do not change.
void *realloc(void *p, size_t n)
{
    const long long old = p ? static_cast<long long>(malloc_usable_size(p)) : 0;
    void *q = __libc_realloc(p, n);
    if (q || n == 0) {
        g_live.fetch_sub(old);
        countUp(q);
    }
    return q;
}
void *memalign(size_t a, size_t n)
{
    void *p = __libc_memalign(a, n);
    countUp(p);
    return p;
}
// Goes through memalign so that the block is counted.
void *aligned_alloc(size_t a, size_t n) { return memalign(a, n); }
int posix_memalign(void **out, size_t a, size_t n)
{
    void *p = memalign(a, n);
    // On failure *out is left as it was.
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}

using namespace qv;
using qvbench::NoPrompt;
using qvbench::storesimProgram;

namespace {

// Starts the store simulator with a one-row OCHECK table, reads its port, and logs in. It then
// times each SelectData separately, so that the median and 90th percentile can be reported.
void BM_SelectDataRoundTrip(benchmark::State &state)
{
    NoPrompt quiet;
    Prompt::setHandler(&quiet);
    QTemporaryDir dir;
    const QString init = dir.filePath("init.sql");
    {
        QFile f(init);
        f.open(QIODevice::WriteOnly);
        f.write("CREATE TABLE OCHECK (CheckNo TEXT, Amt INT); INSERT INTO OCHECK VALUES ('A001', 350);");
    }
    QProcess sim;
    // With port 0 the simulator picks a port, which it prints as "PORT n" on a line.
    sim.start(storesimProgram(), {"--port", "0", "--password", "pw", "--init-sql", init});
    quint16 port = 0;
    QByteArray out;
    QDeadlineTimer deadline(20000);
    // Ends at 20 seconds, when the port is read, or after 200 ms without new output.
    while (!port && !deadline.hasExpired() && sim.waitForReadyRead(200)) {
        out += sim.readAllStandardOutput();
        if (out.startsWith("PORT ") && out.contains('\n'))
            port = quint16(out.mid(5, out.indexOf('\n') - 5).toUInt());
    }
    if (!port) {
        state.SkipWithError("qv71-storesim did not start");
        return;
    }
    StoreLink link;
    link.connectToStore("127.0.0.1", port, "QV71", "pw");
    if (!link.waitForLogin(100)) {
        state.SkipWithError("login failed");
        return;
    }
    ReplyTable grid(1);
    std::vector<double> micros;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const bool ok = SelectData("QV71", "SELECT CheckNo, Amt FROM OCHECK", grid, link, 0);
        // The time of a failing call is still recorded before the loop stops.
        micros.push_back(double(t.nsecsElapsed()) / 1000.0);
        if (!ok) {
            state.SkipWithError("SelectData failed");
            break;
        }
    }
    // For 2000 sorted samples, the median is at index 1000 and the 90th percentile at index 1800.
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    }
    link.close();
    sim.kill();
    sim.waitForFinished();
    Prompt::setHandler(nullptr);
}
BENCHMARK(BM_SelectDataRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Builds a header line and rows that are parted by ';', with fields parted by tabs, and ends with
// ";RECORD_n". Row 1 reads ";A000001\t靠窗1\t2\t10\t2024/05/01". buildReply then frames the whole
// text.
QByteArray bigReply(int rows)
{
    QString data = QStringLiteral("CheckNo\tTblName\tQty\tAmt\tOpDate");
    data.reserve(rows * 48);
    for (int i = 1; i <= rows; ++i)
        data += QStringLiteral(";A%1\t靠窗%2\t%3\t%4\t2024/05/01").arg(i, 6, 10, QLatin1Char('0')).arg(i % 50).arg(i % 7 + 1).arg(i * 10);
    data += QStringLiteral(";RECORD_%1").arg(rows);
    return StoreProtocol::buildReply("QV71", "SELECT", "00", rows, data);
}

// Each round uses a new link and grid. The peak counter restarts at the current live bytes, so
// peak_x_reply is the largest extra heap in any round divided by the size of the reply.
void BM_Parse100kRowReply(benchmark::State &state)
{
    NoPrompt quiet;
    Prompt::setHandler(&quiet);
    const int rows = int(state.range(0));
    const QByteArray reply = bigReply(rows);
    double worstRatio = 0;
    for (auto _ : state) {
        StoreLink link;
        FlexGrid grid(1, 1, 1, 0);
        FlexGridReply target(grid);
        // The reset comes before the base is read.
        resetTCPReplyValues();
        const long long base = g_live.load();
        g_peak.store(base);
        // What SelectData does once the bytes are in: frame, decode, fill the
        // reply values, cut the records and load them.
        link.receiveBytes(reply);
        if (qEnvironmentVariableIsSet("QV_BENCH_DEBUG"))
            fprintf(stderr, "after receive: live %.2f peak %.2f\n", double(g_live.load() - base) / reply.size(), double(g_peak.load() - base) / reply.size());
        // Reads gTCP.gsTCPData, which receiveBytes has just filled.
        loadSelectRows(gTCP.gsTCPData, 0, target);
        if (qEnvironmentVariableIsSet("QV_BENCH_DEBUG"))
            fprintf(stderr, "after load: live %.2f peak %.2f\n", double(g_live.load() - base) / reply.size(), double(g_peak.load() - base) / reply.size());
        worstRatio = std::max(worstRatio, double(g_peak.load() - base) / double(reply.size()));
        // rows + 1 counts the grid's header row.
        if (grid.rows() != rows + 1) {
            state.SkipWithError("wrong row count");
            break;
        }
        benchmark::DoNotOptimize(grid);
    }
    resetTCPReplyValues();
    state.counters["reply_MB"] = double(reply.size()) / 1e6;
    state.counters["peak_x_reply"] = worstRatio;
    Prompt::setHandler(nullptr);
}
// Five rounds of 100,000 rows, reported in milliseconds.
BENCHMARK(BM_Parse100kRowReply)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
