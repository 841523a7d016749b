// Printer ports and raw jobs: which names are ports, what reaches a file, a
// tty and a printer that does not read, and what the capture backends keep.
#include "platform/PrinterPort.h"
#include "platform/RawPrinter.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace qv;

TEST(PrinterPortName, OnlyLptAndComOneToNinetyNine)
{
    // Accepted names are LPT or COM in any case with a number from 1 to 99, no leading zero and at
    // most one trailing colon; the result is upper case without the colon. Spaces, extensions,
    // PRN, paths and the empty string give an empty result.
    const struct { const char *in, *out; } cases[] = {
        {"LPT1", "LPT1"}, {"lpt1:", "LPT1"}, {"Com3:", "COM3"}, {"COM99", "COM99"}, {"LPT0", ""},
        {"COM100", ""}, {"LPT01", ""}, {"LPT1::", ""}, {"LPT", ""}, {"PRN", ""}, {"/dev/lp0", ""},
        {"LPT1.txt", ""}, {" LPT1", ""}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrinterPort::portName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(PrinterPortFile, AMappedFileIsEmptiedAndGetsTheBytesUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lpt1.prn");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts with other content so that the check below shows open truncates the file
    // rather than appending to it.
    f.write("old ticket that must go");
    f.close();
    PrinterPort p;
    ASSERT_TRUE(p.open("lpt1:", path)) << p.error().toStdString();
    // ESC, a bare LF and a CR LF: all seven bytes must arrive with no line-ending translation.
    EXPECT_TRUE(p.write(QByteArray("\x1b@a\nb\r\n", 7)));
    p.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x1b@a\nb\r\n", 7));
}

TEST(PrinterPortFile, RefusedNamesAndMissingDevicesOpenNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.prn");
    PrinterPort p;
    // A name that is not a port is refused before the path is touched, so no file is created.
    EXPECT_FALSE(p.open("PRN", path));
    EXPECT_FALSE(QFile::exists(path)); // nothing created
    // An empty path and a path in a missing folder fail too, leaving the port closed, so write
    // returns false.
    EXPECT_FALSE(p.open("LPT1", ""));
    EXPECT_FALSE(p.open("LPT1", dir.filePath("missing/lp0")));
    EXPECT_FALSE(p.isOpen());
    EXPECT_FALSE(p.write("x"));
}

TEST(PrinterPortDevice, APrinterThatIsOffFailsInsteadOfHanging)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("lp0");
    // A named pipe gives a device whose reading side the test controls.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PrinterPort p;
    // Nobody reading: the open itself fails at once.
    EXPECT_FALSE(p.open("LPT1", fifo));
    // A reader that never reads: the write gives up after the time limit.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The 200 ms limit keeps the test short. The 4 MiB write (4 << 20 bytes) is more than the pipe
    // buffers, so it cannot complete while the reader never reads.
    PrinterPort::setWriteTimeoutMs(200);
    ASSERT_TRUE(p.open("LPT1", fifo));
    EXPECT_FALSE(p.write(QByteArray(4 << 20, 'x')));
    EXPECT_FALSE(p.error().isEmpty());
    // The limit is static, so it is set back to 0 before other tests run.
    PrinterPort::setWriteTimeoutMs(0);
    p.close();
    ::close(reader);
}

TEST(PrinterPortDevice, ATtyIsRawSoLineFeedsStayLineFeeds)
{
    // A pseudo-terminal pair: the port opens the slave side and the test reads what comes out of
    // the master.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    PrinterPort p;
    ASSERT_TRUE(p.open("COM1", slave)) << p.error().toStdString();
    ASSERT_TRUE(p.write(QByteArray("a\nb\n")));
    char buf[16] = {};
    // The wait lets the bytes reach the master; a tty left in cooked mode could turn each LF into
    // CR LF on output.
    usleep(50000);
    const ssize_t n = ::read(master, buf, sizeof buf);
    EXPECT_EQ(QByteArray(buf, int(n)), QByteArray("a\nb\n"));
    p.close();
    ::close(master);
}

TEST(PrinterPortCapture, KeepsOpenWritesPauseAndCloseAndScriptsFailures)
{
    PortCapture cap;
    // With a capture set, a port records events instead of opening its path, which is why /nowhere
    // opens.
    PrinterPort::setCapture(&cap);
    {
        PrinterPort p;
        ASSERT_TRUE(p.open("lpt2", "/nowhere"));
        p.write("\x1b@");
        p.pause(500);
        p.write("x");
    } // closed by its end
    // Five events in order: open, write, pause, write, close. The close comes from p's destructor
    // at the end of the block.
    ASSERT_EQ(cap.events.size(), 5);
    EXPECT_EQ(cap.events[0].kind, PortEvent::Open);
    EXPECT_EQ(cap.events[0].name, "LPT2");
    EXPECT_EQ(cap.events[2].kind, PortEvent::Pause);
    EXPECT_EQ(cap.events[2].ms, 500);
    EXPECT_EQ(cap.events[4].kind, PortEvent::Close);
    // bytes() joins the data of every write event.
    EXPECT_EQ(cap.bytes(), QByteArray("\x1b@x"));
    cap.clear();
    cap.failOpen = true;
    PrinterPort p;
    EXPECT_FALSE(p.open("LPT1", "/x"));
    // With failWriteAt at 1 the first write passes and the second fails, and the failed bytes are
    // not kept.
    cap.failWriteAt = 1;
    ASSERT_TRUE(p.open("LPT1", "/x"));
    EXPECT_TRUE(p.write("a"));
    EXPECT_FALSE(p.write("b"));
    EXPECT_EQ(cap.bytes(), QByteArray("a"));
    // The capture is static state, so it is detached before cap goes out of scope.
    PrinterPort::setCapture(nullptr);
}

TEST(RawPrinterCapture, AJobIsSentWholeAtItsEndAndAnAbortedOneNotAtAll)
{
    RawCapture cap;
    RawPrinter::setCapture(&cap);
    RawPrinter a, b;
    // A printer with no started job has handle 0, and byHandle(0) finds no printer.
    EXPECT_EQ(a.handle(), 0);
    EXPECT_FALSE(a.start("", "t")); // no queue
    ASSERT_TRUE(a.start("TM88", "t"));
    ASSERT_TRUE(b.start("TM88", "t"));
    EXPECT_NE(a.handle(), 0);
    // Each started job gets its own nonzero handle, and byHandle maps that handle back to its
    // printer.
    EXPECT_NE(a.handle(), b.handle());
    EXPECT_EQ(RawPrinter::byHandle(a.handle()), &a);
    EXPECT_EQ(RawPrinter::byHandle(0), nullptr);
    a.write("one");
    b.write("two");
    // abort drops b's job: its bytes are not sent and its handle no longer finds it.
    b.abort();
    EXPECT_EQ(RawPrinter::byHandle(b.handle()), nullptr);
    // The handle is saved before end so the lookup afterwards uses the job's own value.
    const int ha = a.handle();
    EXPECT_TRUE(a.end());
    EXPECT_EQ(RawPrinter::byHandle(ha), nullptr);
    // Only a's bytes reach the capture, and only when its job ends.
    EXPECT_EQ(cap.sentBytes(), QByteArray("one"));
    // refuse makes the capture reject the whole job: end returns false, sets an error, and the
    // sent bytes stay as they were.
    cap.refuse = true;
    ASSERT_TRUE(a.start("TM88", "t"));
    a.write("three");
    EXPECT_FALSE(a.end());
    EXPECT_FALSE(a.error().isEmpty());
    EXPECT_EQ(cap.sentBytes(), QByteArray("one"));
    RawPrinter::setCapture(nullptr);
}
