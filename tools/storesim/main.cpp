// qv71-storesim: a store's command service on a loopback port, for the tests
// and the demo. Prints "PORT <n>" (and "UDP <n>") once it listens.
//
// Lines on standard input: "tcpcls" sends the shut-down notice to every
// client, "raw <hex>" writes the given bytes to every client in one write,
// "quit" sends the notice and ends.

#include "StoreSim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

// Runs the store simulator as a command-line program: reads the options into a storesim::Options,
// checks them, starts a StoreSim, and prints the ports it got so a parent process can connect. Bad
// arguments end with status 2 and a failed start with status 1. The event loop then serves clients
// and also watches standard input for control lines. Those lines are built up in a buffer that
// persists across reads and go to the same StoreSim, so tcpcls, raw and quit reach every client
// connected at that moment.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qv71-storesim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Store command service over TCP on a loopback address, backed by SQLite"));
    p.addHelpOption();
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("TCP listening address, a loopback one (127.0.0.1 unless given)"), QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port (0 = pick one)"), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption udp(QStringLiteral("udp-port"), QStringLiteral("UDP port for the UMSG broadcast (0 = pick one)"), QStringLiteral("n"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("SQLite store database"), QStringLiteral("file"), QStringLiteral(":memory:"));
    const QCommandLineOption init(QStringLiteral("init-sql"), QStringLiteral("SQL run once at start (may be given more than once)"), QStringLiteral("file"));
    const QCommandLineOption pwd(QStringLiteral("password"), QStringLiteral("login password"), QStringLiteral("text"));
    const QCommandLineOption pwdFile(QStringLiteral("password-file"), QStringLiteral("login password kept in a file: read at start (first line, over --password), rewritten when UPDPWD changes it"), QStringLiteral("file"));
    const QCommandLineOption kind(QStringLiteral("dbkind"), QStringLiteral("database kind announced at login (JET or SQL)"), QStringLiteral("kind"), QStringLiteral("SQL"));
    const QCommandLineOption tag(QStringLiteral("tag"), QStringLiteral("store tag announced at login"), QStringLiteral("text"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"), QStringLiteral("delay before every reply"), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption fault(QStringLiteral("fault"), QStringLiteral("refuse-login | never-answer (the login is still answered) | silent (nothing is ever answered, the login included) | skip-one (the first request after the login is never answered) | skip-two (the first two) | ignore-qstore (QSTORE is never answered) | close-mid-reply | split-random (pieces of 1-8 bytes) | garbage | refuse-updpwd | updpwd-no-reply (takes the password, never answers); several joined by commas"), QStringLiteral("kind"));
    const QCommandLineOption chunk(QStringLiteral("chunk"), QStringLiteral("send replies in pieces of n bytes, 1 ms apart"), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("append every request received, byte-exact, to this file"), QStringLiteral("file"));
    const QCommandLineOption logSecrets(QStringLiteral("log-secrets"), QStringLiteral("keep passwords in the request log (masked otherwise)"));
    const QCommandLineOption qstore(QStringLiteral("qstore-text"), QStringLiteral("status text of QSTORE"), QStringLiteral("text"));
    const QCommandLineOption dbtype(QStringLiteral("announce-dbtype"), QStringLiteral("add a DBType_ record to SELECT replies"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("random seed of the faults"), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption ports(QStringLiteral("ports"), QStringLiteral("listen on n ports (--port and the ones after it, or free ones for --port 0), all on one database; prints PORTS <list>"), QStringLiteral("n"), QStringLiteral("1"));
    p.addOptions({address, ports, port, udp, db, init, pwd, pwdFile, kind, tag, delay, fault, chunk, log, logSecrets, qstore, dbtype, seed});
    p.process(app);

    storesim::Options o;
    // Trimmed so that stray spaces around the value do not make the loopback check below fail.
    o.address = p.value(address).trimmed();
    // Two stores of one name told apart by address need a second loopback
    // address; nothing is ever served beyond this machine.
    if (!QHostAddress(o.address).isLoopback()) {
        std::fprintf(stderr, "not a loopback address: %s\n", qPrintable(o.address));
        return 2;
    }
    o.port = quint16(p.value(port).toUInt());
    // Without --udp-port the value stays -1, which means no broadcast listener; an explicit 0 lets
    // the system pick the port.
    o.udpPort = p.isSet(udp) ? p.value(udp).toInt() : -1;
    o.db = p.value(db);
    o.initSql = p.values(init);
    o.password = p.value(pwd);
    o.passwordFile = p.value(pwdFile);
    if (!o.passwordFile.isEmpty()) {
        QFile f(o.passwordFile);
        if (f.open(QIODevice::ReadOnly)) {
            // Only the first line is used, with both LF and CR stripped so that a CRLF file gives
            // the same password; a readable file always wins over --password.
            o.password = QString::fromUtf8(f.readLine()).remove(u'\n').remove(u'\r');
        } else if (!QFile::exists(o.passwordFile)) {
            // A new file starts with the --password value.
            QFile out(o.passwordFile);
            // If this file cannot be created, the program carries on with the --password value and
            // reports nothing.
            if (out.open(QIODevice::WriteOnly))
                out.write(o.password.toUtf8() + '\n');
        } else {
            // The file exists but cannot be opened for reading; this is treated as a fatal
            // argument error rather than falling back to --password.
            std::fprintf(stderr, "cannot read the password file %s\n", qPrintable(o.passwordFile));
            return 2;
        }
    }
    o.dbKind = p.value(kind);
    o.tag = p.value(tag);
    o.delayMs = p.value(delay).toInt();
    o.fault = p.value(fault);
    o.chunk = p.value(chunk).toInt();
    o.log = p.value(log);
    o.logSecrets = p.isSet(logSecrets);
    o.qstoreText = p.value(qstore);
    o.announceDBType = p.isSet(dbtype);
    o.seed = p.value(seed).toUInt();
    // Clamped to 1..1000: a value of 0 or a non-number (toInt gives 0) becomes 1, and 5000 becomes
    // 1000.
    o.ports = qBound(1, p.value(ports).toInt(), 1000);
    static const QStringList faults{QString(), QStringLiteral("refuse-login"), QStringLiteral("never-answer"), QStringLiteral("silent"),
                                    QStringLiteral("close-mid-reply"), QStringLiteral("split-random"), QStringLiteral("garbage"),
                                    QStringLiteral("skip-one"), QStringLiteral("skip-two"), QStringLiteral("ignore-qstore"),
                                    QStringLiteral("refuse-updpwd"), QStringLiteral("updpwd-no-reply")};
    // Empty parts are dropped, so "garbage,,skip-one" and a trailing comma are accepted, and an
    // absent --fault gives an empty list that passes the check below.
    const QStringList asked = o.fault.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // One unknown name rejects the whole value: "garbage,foo" prints the full string "garbage,foo"
    // and exits with 2.
    if (std::any_of(asked.cbegin(), asked.cend(), [](const QString &f) { return !faults.contains(f); })) {
        std::fprintf(stderr, "unknown fault: %s\n", qPrintable(o.fault));
        return 2;
    }

    storesim::StoreSim sim(o);
    QString error;
    // Exit status 1 separates a failed start (listen or database) from the status 2 used for bad
    // arguments.
    if (!sim.start(&error)) {
        std::fprintf(stderr, "qv71-storesim: %s\n", error.toUtf8().constData());
        return 1;
    }
    // PORT is always printed; PORTS only appears when more than one port was asked for, and UDP
    // only when --udp-port was given.
    std::printf("PORT %u\n", unsigned(sim.port()));
    if (o.ports > 1) {
        QStringList list;
        for (quint16 n : sim.ports())
            list << QString::number(n);
        std::printf("PORTS %s\n", qPrintable(list.join(u' ')));
    }
    if (o.udpPort >= 0)
        std::printf("UDP %u\n", unsigned(sim.udpPort()));
    // Flushed at once because stdout to a pipe is block-buffered, and a parent waiting for the
    // PORT line would otherwise stall.
    std::fflush(stdout);

    // Standard input is read with ::read on the raw descriptor, so stdio buffering never hides
    // bytes from the notifier.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        // Disabling the notifier stops it firing again at end of input; the servers stay up.
        if (n <= 0) {
            input.setEnabled(false); // standard input closed: keep serving
            return;
        }
        // Bytes are kept until a newline arrives, so a command split over two reads still runs
        // once; a last line with no newline never runs.
        pending.append(buf, n);
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            // trimmed() also removes a trailing CR, so "quit\r\n" matches.
            const QByteArray line = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            if (line == "tcpcls") {
                sim.sendTcpcls();
            } else if (line.startsWith("raw ")) {
                // The hex text becomes raw bytes sent as one write, e.g. "raw 0a0b" sends the two
                // bytes 0x0a 0x0b.
                sim.sendToAll(QByteArray::fromHex(line.mid(4)));
            } else if (line == "quit") {
                sim.sendTcpcls();
                // One pass of the event loop lets the queued shut-down notices go out before the
                // loop is asked to stop.
                QCoreApplication::processEvents();
                app.quit();
            }
        }
    });
    return app.exec();
}
