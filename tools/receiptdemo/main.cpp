// qv71-receiptdemo: runs one method of the receipt-printing window by name on
// the demo data and lists the bytes the printer got.
//
//   qv71-receiptdemo TM_LPTorder 1130011 20:56:21 LPT1 [copy] [orderdate]
//   qv71-receiptdemo TM_LPTKPort 1130011 20:56:21 K1 LPT1 Y Y
//   qv71-receiptdemo TM_LptKLIST 1130011 20:56:21 COM1
//   qv71-receiptdemo CalcOrderService "" 1130011 1 7 A07
//
// Everything lives in the demo folder DAT/receiptdemo beside the program
// folder: the demo database (built on first use), QV71SQ.INI mapping LPT1 and
// COM1 to the files LPT1.PRN and COM1.PRN there, and registry.ini holding the
// per-user print settings (QV3/KP ...) the window reads.

#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"
#include "receipt/EscListing.h"
#include "receipt/frmTM88II.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace qv;

namespace {

// Message boxes become lines on the error stream.
class ConsolePrompt : public PromptHandler {
public:
    PromptAnswer answer(const PromptRequest &r) override
    {
        if (r.kind == PromptRequest::Message)
            std::fprintf(stderr, "[message] %s\n", r.text.toUtf8().constData());
        return {};
    }
};

int usage()
{
    std::fprintf(stderr,
                 "usage: qv71-receiptdemo METHOD ARGS...\n"
                 "  TM_LPTorder OrderPID OrderTime Port [Copy] [OrderDate]\n"
                 "  TM_LPTKPort OrderPID OrderTime KPort Port PrintList PrintItem\n"
                 "  TM_LptKLIST OrderPID OrderTime Port\n"
                 "  CalcOrderService OPDate OrderPID AreaNo TblNo TblName\n"
                 "Ports: LPT1 and COM1 write to files in the demo folder.\n");
    return 2;
}

QString hexDump(const QByteArray &b)
{
    QString out;
    for (qsizetype i = 0; i < b.size(); i += 16) {
        out += QStringLiteral("%1  ").arg(i, 6, 16, QLatin1Char('0'));
        out += QString::fromLatin1(b.mid(i, 16).toHex(' ')) + u'\n';
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();

    const QString folder = DatFolder() + QStringLiteral("/receiptdemo");
    QDir().mkpath(folder);
    gBase.gsIniFile = folder + QStringLiteral("/QV71SQ.INI");
    gBase.gsLogFile = folder + QStringLiteral("/QV71SQ.LOG");
    gBase.gsErrFile = folder + QStringLiteral("/QV71SQ.ERR");
    gBase.gsToday = Clock::today().toString(QStringLiteral("yyyy/MM/dd"));
    const QString lpt1 = folder + QStringLiteral("/LPT1.PRN"), com1 = folder + QStringLiteral("/COM1.PRN");
    for (const QString &f : {lpt1, com1}) {
        QFile file(f);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.close();
    }
    WriteIni(gBase.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("LPT1"), lpt1);
    WriteIni(gBase.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("COM1"), com1);
    UserSettings::setFilePath(folder + QStringLiteral("/registry.ini"));

    DbParams p;
    p.kind = DbKind::SQLite;
    p.file = folder + QStringLiteral("/QV71HQ.DB");
    if (!OpenHQWith(p, true, true)) {
        std::fprintf(stderr, "cannot open the demo database %s\n", p.file.toUtf8().constData());
        return 1;
    }
    LoadShopOptions();
    ConsolePrompt prompt;
    Prompt::setHandler(&prompt);

    const QString method = args[0];
    const auto arg = [&](int i) { return i < args.size() ? QVariant(args[i]) : QVariant(); };
    frmTM88II &w = frmTM88II::instance();
    QVariant result;
    QString port;
    if (method == QLatin1String("TM_LPTorder") && args.size() >= 4) {
        port = args[3];
        result = w.TM_LPTorder(arg(1), arg(2), arg(3), arg(4), arg(5));
    } else if (method == QLatin1String("TM_LPTKPort") && args.size() >= 7) {
        port = args[4];
        result = w.TM_LPTKPort(arg(1), arg(2), arg(3), arg(4), arg(5), arg(6));
    } else if (method == QLatin1String("TM_LptKLIST") && args.size() >= 4) {
        port = args[3];
        result = w.TM_LptKLIST(arg(1), arg(2), arg(3));
    } else if (method == QLatin1String("CalcOrderService") && args.size() >= 6) {
        QVariant svc, amt, deduct;
        result = w.CalcOrderService(arg(1), arg(2), arg(3), arg(4), arg(5), svc, amt, deduct);
        std::printf("service %s, order amount %s, deduction %s\n", svc.toString().toUtf8().constData(),
                    amt.toString().toUtf8().constData(), deduct.toString().toUtf8().constData());
    } else {
        return usage();
    }
    std::printf("%s -> %s\n", method.toUtf8().constData(), result.toBool() ? "True" : "False");
    if (!port.isEmpty()) {
        const QString device = PortDevice(port);
        QFile f(device);
        if (!device.isEmpty() && f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            std::printf("%lld bytes in %s (ticket number %s)\n\n%s\n\n%s", qlonglong(bytes.size()),
                        device.toUtf8().constData(), frmTM88II::fvTicketNo.toUtf8().constData(),
                        escListing(bytes).toUtf8().constData(), hexDump(bytes).toLatin1().constData());
        }
    }
    frmTM88II::unload();
    CloseHQ();
    return result.toBool() ? 0 : 1;
}
