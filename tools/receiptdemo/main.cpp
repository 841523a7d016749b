// qv71-receiptdemo: runs one method of the receipt-printing window by name on
// the demo data and lists the bytes the printer got.
//
//   qv71-receiptdemo TM_LPTorder A5-2 18:05:30 LPT1 [copy] [orderdate]
//   qv71-receiptdemo TM_LPTKPort A5-2 18:05:30 K1 LPT1 Y Y
//   qv71-receiptdemo TM_LptKLIST A5-2 18:05:30 COM1
//   qv71-receiptdemo CalcOrderService "" A5-2 30 5 A5
//   qv71-receiptdemo PrintOrder A5-2 18:05:30 [copy] [--pdf file]
//   qv71-receiptdemo PrintKB A5-2 18:05:30 K1 [--pdf file]
//   qv71-receiptdemo RePrintOrder A5-2 2026/11/30 [N [remark]] [--pdf file]
//   qv71-receiptdemo PrintTblList "Demo Order 80mm" 牛肉麵 "A3|2|I001|20:41;" [--pdf file]
//   qv71-receiptdemo PrintOrderS1 A5-2 18:05:30 [copy [orderdate [printer]]] [--pdf file]
//   qv71-receiptdemo PrintOrder_MO A5-2 18:05:30 [copy [orderdate [printer]]] [--pdf file]
//
// The page methods preview in the receipt window (close it to finish); the
// reprint and the check list, which always print, show their job in a preview
// window instead of a printer. With --pdf the document goes to that PDF file. Their printers are the
// demo's own 80 mm printers "Demo Order 80mm", "Demo Kitchen 80mm" and
// "Demo Bar 80mm", named in registry.ini (QV3/KP OPrinter, KPrinter, BPrinter).
//   qv71-receiptdemo TM_LPTpack A5 2 18:05:30 LPT1
//   qv71-receiptdemo WP4X8.PrintOrder W8-1 19:02:00 [copy] [--pdf FILE | --preview]
//   qv71-receiptdemo WP4X8.PrintCheck "Demo Slip 4x8" W0001 [--pdf FILE | --preview]
//   qv71-receiptdemo PrintPack A5 2 18:05:30 --pdf pack.pdf
//   qv71-receiptdemo PrintCheckS1 "Demo Bill 80mm" 261130-9001 [change [reprint]] --pdf bill.pdf
//   qv71-receiptdemo PrintCheck "Demo Bill 80mm" 261130-9003 --preview
//   qv71-receiptdemo PrintCheckS1INV "Demo Bill 80mm" 261130-9001 [change [reprint]] --pdf inv.pdf
//   qv71-receiptdemo PrintCheckS1INV_S "Demo Bill 80mm" 261130-9001 [change [reprint]] --preview
//   qv71-receiptdemo PrintCheckS1_NF "Demo Bill 80mm" 2611309002 [change [reprint]] --pdf nf.pdf
//
// The bills read the demo bills (261130-9001, 2611309002, 261130-9003,
// 261130-9004); --preview shows them in the receipt window, --pdf writes them
// to a PDF file, and without either they go to the named printer.
//
// The page slips (PrintSeatNote, PrintToGo, PrintPack) go to the printer the
// per-user settings name (QV3/KP OPrinter, ToGoPrinter, PackPrinter); with
// --pdf FILE they are written to that PDF file instead, with --preview they are
// shown in the receipt window.
//
// Everything lives in the demo folder DAT/receiptdemo beside the program
// folder: the demo database (the demo month of the day, made at the first start
// of each day, with the open orders and bills above on top), QV71SQ.INI mapping LPT1 and
// COM1 to the files LPT1.PRN and COM1.PRN there, and registry.ini holding the
// per-user print settings (QV3/KP ...) the window reads.

#include "DemoMonth.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/PrintDoc.h"
#include "platform/PrintView.h"
#include "platform/PrinterCatalog.h"
#include "platform/RawPrinter.h"
#include "platform/Prompt.h"
#include "platform/QtTranslations.h"
#include "platform/UserSettings.h"
#include "receipt/EscListing.h"
#include "receipt/frmTM88II.h"
#include "receipt/frmWP4X8.h"

#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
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
                 "  PrintOrder OrderPID OrderTime [Copy] [--pdf file]\n"
                 "  PrintKB OrderPID OrderTime KPort [--pdf file]\n"
                 "  RePrintOrder OrderPID OrderDate [ItemSum [SplitRemark]] [--pdf file]\n"
                 "  PrintTblList Printer ItemDscp TblList [--pdf file]\n"
                 "  PrintOrderS1 OrderPID OrderTime [Copy [OrderDate [Printer]]] [--pdf file]\n"
                 "  PrintOrder_MO OrderPID OrderTime [Copy [OrderDate [Printer]]] [--pdf file]\n"
                 "  PrintSeatNote TblName TblSeq OrderTime VIPNo VIPName CustMark [--pdf FILE | --preview]\n"
                 "  TM_LPTtogo TblName TblSeq OrderTime Port\n"
                 "  PrintToGo TblName TblSeq OrderTime [--pdf FILE | --preview]\n"
                 "  TM_LPTpack TblName TblSeq OrderTime Port\n"
                 "  PrintPack TblName TblSeq OrderTime [--pdf FILE]\n"
                 "  PrintCheckS1 Printer CheckNo [ChangeMsg [RePrintFlag]] [--pdf FILE | --preview]\n"
                 "  PrintCheck Printer CheckNo [--pdf FILE | --preview]\n"
                 "  PrintCheckS1INV Printer CheckNo [ChangeMsg [RePrintFlag]] [--pdf FILE | --preview]\n"
                 "  PrintCheckS1INV_S Printer CheckNo [ChangeMsg [RePrintFlag]] [--pdf FILE | --preview]\n"
                 "  PrintCheckS1_NF Printer CheckNo [ChangeMsg [RePrintFlag]] [--pdf FILE]\n"
                 "  TM_LPTCheck Port CheckNo [ChangeMsg [RePrintFlag]]\n"
                 "  TM_LPTCheckINV Port CheckNo [ChangeMsg [RePrintFlag]]\n"
                 "  TM_LPTCheckENG Port CheckNo [ChangeMsg [RePrintFlag]]\n"
                 "  PrintCheckKoruS Printer CheckNo   (the bytes the printer driver would pass on)\n"
                 "  PrintCheckVSPDC Printer CheckNo [ChangeMsg [RePrintFlag]]   (driver bytes, as above)\n"
                 "  PrintCheckBarCode Printer CheckNo [ChangeMsg [RePrintFlag]] (driver bytes, as above)\n"
                 "  PrintMKTQRCode                    (on the printer CPrinter)\n"
                 "  WP4X8.PrintOrder OrderPID OrderTime [Copy] [--pdf FILE | --preview]\n"
                 "  WP4X8.PrintCheck Printer CheckNo [--pdf FILE | --preview]\n"
                 "Ports: LPT1 and COM1 write to files in the demo folder.\n"
                 "--param KEY=VALUE stores a shop parameter in the demo database first (empty VALUE: none).\n"
                 "--capture FILE writes the driver's pass-through buffers (count, then bytes) to FILE.\n");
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
    qv::installQtTranslations();
    QStringList args = app.arguments().mid(1);
    // --pdf FILE: page documents go to a PDF file instead of the preview or printer.
    QString pdf;
    bool preview = false;
    if (const qsizetype at = args.indexOf(QStringLiteral("--pdf")); at >= 0 && at + 1 < args.size()) {
        pdf = QFileInfo(args[at + 1]).absoluteFilePath();
        args.remove(at, 2);
    }
    if (args.removeAll(QStringLiteral("--preview")) > 0)
        preview = true;
    // --capture FILE: the driver bills' pass-through buffers as the printer driver would get them.
    QString capture;
    if (const qsizetype at = args.indexOf(QStringLiteral("--capture")); at >= 0 && at + 1 < args.size()) {
        capture = QFileInfo(args[at + 1]).absoluteFilePath();
        args.remove(at, 2);
    }
    // --param KEY=VALUE (repeated): shop parameters stored in the demo database before the run.
    QList<QPair<QString, QString>> params;
    for (qsizetype at; (at = args.indexOf(QStringLiteral("--param"))) >= 0 && at + 1 < args.size();) {
        const QString kv = args[at + 1];
        const qsizetype eq = kv.indexOf(u'=');
        if (eq <= 0)
            return usage();
        params.append({kv.left(eq), kv.mid(eq + 1)});
        args.remove(at, 2);
    }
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
    // The company title the bills head with; the operator's own once he set one.
    if (GetIni(gBase.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("CorpName")).isEmpty())
        WriteIni(gBase.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("CorpName"), QStringLiteral("鼎味小館股份有限公司"));
    gBase.gsCorpName = GetIni(gBase.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("CorpName"));
    UserSettings::setFilePath(folder + QStringLiteral("/registry.ini"));

    DbParams p;
    p.kind = DbKind::SQLite;
    p.file = folder + QStringLiteral("/QV71HQ.DB");
    // The demo month of the day, as ./run.sh makes it: a new database is built
    // with it, one of an earlier day takes it in place of its own.
    const QDateTime now = Clock::now();
    const QString monthEnd = now.date().toString(QStringLiteral("yyyy/MM/dd"));
    QTemporaryDir monthDir;
    const auto makeMonth = [&] {
        const QString error = monthDir.isValid() ? demo::useDemoMonth(monthDir.filePath(QStringLiteral("data")), now)
                                                 : QStringLiteral("no temporary folder");
        if (!error.isEmpty())
            std::fprintf(stderr, "the demo month could not be made: %s\n", error.toUtf8().constData());
        return error.isEmpty();
    };
    const bool fresh = !QFileInfo::exists(p.file);
    if (fresh && !makeMonth())
        return 1;
    if (!OpenHQWith(p, true, true)) {
        std::fprintf(stderr, "cannot open the demo database %s\n", p.file.toUtf8().constData());
        return 1;
    }
    // A month end that cannot be read is not a month never made: the demo
    // stops rather than make the month again over the records.
    QString madeFor;
    if (readParam(QStringLiteral("DemoMonthEnd"), madeFor) == ParamRead::Failed) {
        std::fprintf(stderr, "cannot read the demo database %s\n", p.file.toUtf8().constData());
        return 1;
    }
    if (madeFor != monthEnd) {
        if (!fresh && !makeMonth())
            return 1;
        try {
            gADO.gcnHQ.allOrNothing([fresh] {
                if (!fresh) {
                    // The month's records make way for the new month's; the shop options stay.
                    for (const char *table : {"OCHECK", "ORDERH", "ORDERI", "M_CHECK", "INVOICE", "InvELog", "vcardlog", "TK_I",
                                              "matrpt", "matio", "prodrpt", "prodI"})
                        gADO.gcnHQ.execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
                    gADO.gcnHQ.execute(QStringLiteral("UPDATE TBLINFO SET SeqCount = 0, Remark = ''"));
                    gADO.gcnHQ.runScript(demoStoreText());
                }
                // The open orders of the slips and the bills of the receipt window join it.
                gADO.gcnHQ.runScript(dbResourceText(QStringLiteral("demo_slips.sql")));
                gADO.gcnHQ.runScript(dbResourceText(QStringLiteral("demo_bills.sql")));
            });
        } catch (const std::exception &e) {
            std::fprintf(stderr, "the demo month could not be laid into %s: %s\n", p.file.toUtf8().constData(), e.what());
            return 1;
        }
        if (!SetParamValue(QStringLiteral("DemoMonthEnd"), monthEnd)) {
            std::fprintf(stderr, "cannot note the demo month in %s\n", p.file.toUtf8().constData());
            return 1;
        }
    }
    // The bills as a shop would have them (the tests keep the fixture as it is):
    // every start, so a demo database of an earlier version gets them too.
    {
        QFile sold(QStringLiteral(":/receiptdemo/demo_bills_sold.sql"));
        if (!sold.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "the demo bills are missing from the program\n");
            return 1;
        }
        gADO.gcnHQ.runScript(QString::fromUtf8(sold.readAll()));
    }
    for (const auto &[key, value] : params)
        if (!SetParamValue(key, value)) {
            std::fprintf(stderr, "cannot store the parameter %s\n", key.toUtf8().constData());
            return 1;
        }
    LoadShopOptions();
    ConsolePrompt prompt;
    Prompt::setHandler(&prompt);

    // The demo's 80 mm page printers: with --pdf the job is written to the file.
    const QPageSize roll(QSizeF(80, 297), QPageSize::Millimeter, QStringLiteral("80mm"));
    const QStringList demoPrinters = {QStringLiteral("Demo Order 80mm"), QStringLiteral("Demo Kitchen 80mm"),
                                      QStringLiteral("Demo Bar 80mm"), QStringLiteral("Demo Bill 80mm")};
    PrinterSet printers {PrinterCatalog::names() + demoPrinters, PrinterCatalog::defaultName(), {}};
    for (const QString &n : demoPrinters)
        printers.paper.insert(n, roll);
    // The bill printer of the 4 x 8 inch slip window.
    printers.names << QStringLiteral("Demo Slip 4x8");
    // The receipt printer the QR slip goes to; its raw jobs are listed, not sent.
    if (!printers.names.contains(QStringLiteral("CPrinter")))
        printers.names << QStringLiteral("CPrinter");
    PrinterCatalog::setOverride(printers);
    const QString method = args[0];
    // The reprint and the check list always print: without a PDF file their job is previewed.
    const bool jobPreview = method == QLatin1String("RePrintOrder") || method == QLatin1String("PrintTblList");
    PrintDoc::setPrintSink([&pdf, jobPreview](const PrintDoc &doc, const QString &device, int from, int to) {
        if (pdf.isEmpty() && jobPreview) {
            QDialog dlg;
            dlg.setWindowTitle(QStringLiteral("%1 (%2)").arg(doc.docName().isEmpty() ? QStringLiteral("QV71SQ") : doc.docName(), device));
            auto *lay = new QVBoxLayout(&dlg);
            auto *view = new PrintView(&dlg);
            view->setDocument(const_cast<PrintDoc *>(&doc)); // read only while shown
            lay->addWidget(view);
            dlg.resize(520, 720);
            dlg.exec();
            std::printf("%d page(s) for %s previewed\n", doc.pageCount(), device.toUtf8().constData());
            return true;
        }
        if (pdf.isEmpty()) {
            std::printf("%d page(s) for %s (no PDF file given)\n", doc.pageCount(), device.toUtf8().constData());
            return true;
        }
        const bool ok = doc.exportPdf(pdf, from, to);
        std::printf("%d page(s) for %s written to %s\n", doc.pageCount(), device.toUtf8().constData(),
                    pdf.toUtf8().constData());
        return ok;
    });
    const QString kp = QStringLiteral("KP");
    for (const auto &[key, name] : {std::pair {"OPrinter", 0}, std::pair {"KPrinter", 1}, std::pair {"BPrinter", 2},
                                    std::pair {"ToGoPrinter", 0}, std::pair {"PackPrinter", 0}})
        if (GetSetting(QStringLiteral("QV3"), kp, QLatin1String(key)).isEmpty())
            SaveSetting(QStringLiteral("QV3"), kp, QLatin1String(key), demoPrinters[name]);

    const bool pageMethod = jobPreview || method == QLatin1String("PrintOrder") || method == QLatin1String("PrintKB")
                            || method == QLatin1String("PrintOrderS1") || method == QLatin1String("PrintOrder_MO");
    if (((pageMethod && pdf.isEmpty()) || preview) && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "the preview needs a display: give --pdf FILE\n");
        return 2;
    }
    const auto arg = [&](int i) { return i < args.size() ? QVariant(args[i]) : QVariant(); };
    frmTM88II &w = frmTM88II::instance();
    w.vsp.setPreview(preview);
    QVariant result;
    QString port;
    RawCapture rawJobs;
    const bool rawMethod = method == QLatin1String("PrintCheckKoruS") || method == QLatin1String("PrintMKTQRCode")
                           || method == QLatin1String("PrintCheckVSPDC") || method == QLatin1String("PrintCheckBarCode");
    if (rawMethod)
        RawPrinter::setCapture(&rawJobs);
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
    } else if (method == QLatin1String("PrintOrder") && args.size() >= 3) {
        result = w.PrintOrder(arg(1), arg(2), pdf.isEmpty(), arg(3));
    } else if (method == QLatin1String("PrintKB") && args.size() >= 4) {
        result = w.PrintKB(arg(1), arg(2), arg(3), pdf.isEmpty());
    } else if (method == QLatin1String("RePrintOrder") && args.size() >= 3) {
        result = w.RePrintOrder(arg(1), arg(2), arg(3), arg(4));
    } else if (method == QLatin1String("PrintTblList") && args.size() >= 4) {
        result = w.PrintTblList(arg(1), arg(2), arg(3));
    } else if (method == QLatin1String("PrintOrderS1") && args.size() >= 3) {
        result = w.PrintOrderS1(arg(1), arg(2), pdf.isEmpty(), arg(3), arg(4), arg(5));
    } else if (method == QLatin1String("PrintOrder_MO") && args.size() >= 3) {
        result = w.PrintOrder_MO(arg(1), arg(2), pdf.isEmpty(), arg(3), arg(4), arg(5));
    } else if (method == QLatin1String("PrintSeatNote") && args.size() >= 7) {
        result = w.PrintSeatNote(arg(1), arg(2), arg(3), arg(4), arg(5), arg(6));
    } else if (method == QLatin1String("TM_LPTtogo") && args.size() >= 5) {
        port = args[4];
        result = w.TM_LPTtogo(arg(1), arg(2), arg(3), arg(4));
    } else if (method == QLatin1String("PrintToGo") && args.size() >= 4) {
        result = w.PrintToGo(arg(1), arg(2), arg(3), preview);
    } else if (method == QLatin1String("TM_LPTpack") && args.size() >= 5) {
        port = args[4];
        result = w.TM_LPTpack(arg(1), arg(2), arg(3), arg(4));
    } else if (method == QLatin1String("WP4X8.PrintOrder") && args.size() >= 3) {
        result = frmWP4X8::instance().PrintOrder(arg(1), arg(2), preview, arg(3));
    } else if (method == QLatin1String("WP4X8.PrintCheck") && args.size() >= 3) {
        result = frmWP4X8::instance().PrintCheck(arg(1), arg(2), preview);
    } else if (method == QLatin1String("PrintPack") && args.size() >= 4) {
        result = w.PrintPack(arg(1), arg(2), arg(3), false);
    } else if (method == QLatin1String("PrintCheckS1") && args.size() >= 3) {
        result = w.PrintCheckS1(arg(1), arg(2), preview, arg(3), arg(4));
    } else if (method == QLatin1String("PrintCheckS1INV") && args.size() >= 3) {
        result = w.PrintCheckS1INV(arg(1), arg(2), preview, arg(3), arg(4));
    } else if (method == QLatin1String("PrintCheckS1INV_S") && args.size() >= 3) {
        result = w.PrintCheckS1INV_S(arg(1), arg(2), preview, arg(3), arg(4));
    } else if (method == QLatin1String("PrintCheckS1_NF") && args.size() >= 3) {
        result = w.PrintCheckS1_NF(arg(1), arg(2), arg(3), arg(4));
    } else if (method == QLatin1String("TM_LPTCheck") && args.size() >= 3) {
        port = args[1];
        result = w.TM_LPTCheck(arg(1), arg(2), arg(3), arg(4));
    } else if (method == QLatin1String("TM_LPTCheckINV") && args.size() >= 3) {
        port = args[1];
        result = w.TM_LPTCheckINV(arg(1), arg(2), arg(3), arg(4));
    } else if (method == QLatin1String("TM_LPTCheckENG") && args.size() >= 3) {
        port = args[1];
        result = w.TM_LPTCheckENG(arg(1), arg(2), arg(3), arg(4));
    } else if (method == QLatin1String("PrintCheckKoruS") && args.size() >= 3) {
        result = w.PrintCheckKoruS(BillCall {arg(1), arg(2), false, QVariant(), QString()});
    } else if (method == QLatin1String("PrintCheckVSPDC") && args.size() >= 3) {
        result = w.PrintCheckVSPDC(arg(1), arg(2), arg(3), arg(4));
    } else if (method == QLatin1String("PrintCheckBarCode") && args.size() >= 3) {
        result = w.PrintCheckBarCode(arg(1), arg(2), arg(3), arg(4));
    } else if (method == QLatin1String("PrintMKTQRCode")) {
        w.PrintMKTQRCode();
        result = !rawJobs.sentBytes().isEmpty();
    } else if (method == QLatin1String("PrintCheck") && args.size() >= 3) {
        result = w.PrintCheck(arg(1), arg(2), preview);
    } else {
        return usage();
    }
    std::printf("%s -> %s\n", method.toUtf8().constData(), result.toBool() ? "True" : "False");
    if (!port.isEmpty()) {
        const QString device = PortDevice(port);
        QFile f(device);
        if (!device.isEmpty() && f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            // Only the order and kitchen tickets take a ticket number.
            const bool numbered = method == QLatin1String("TM_LPTorder") || method == QLatin1String("TM_LPTKPort");
            const QString ticket = numbered && !frmTM88II::fvTicketNo.isEmpty()
                                       ? QStringLiteral(" (ticket number %1)").arg(frmTM88II::fvTicketNo)
                                       : QString();
            std::printf("%lld bytes in %s%s\n\n%s\n\n%s", qlonglong(bytes.size()), device.toUtf8().constData(),
                        ticket.toUtf8().constData(), escListing(bytes).toUtf8().constData(),
                        hexDump(bytes).toLatin1().constData());
        }
    }
    if (rawMethod) {
        const QByteArray bytes = rawJobs.sentBytes();
        int blocks = 0;
        for (const RawJobEvent &e : rawJobs.events)
            blocks += e.kind == RawJobEvent::Write;
        std::printf("%lld bytes in %d pass-through blocks\n\n%s\n\n%s", qlonglong(bytes.size()), blocks,
                    escListing(bytes).toUtf8().constData(), hexDump(bytes).toLatin1().constData());
        if (!capture.isEmpty()) {
            // Written whole or not at all: an older capture is replaced only by a complete one.
            QSaveFile f(capture);
            bool ok = f.open(QIODevice::WriteOnly);
            for (const QByteArray &b : rawJobs.buffers())
                ok = ok && f.write(b) == b.size();
            ok = ok && f.commit();
            std::printf("\n%s: %s\n", ok ? "buffers written to" : "cannot write", capture.toUtf8().constData());
        }
        RawPrinter::setCapture(nullptr);
    }
    if (frmTM88II::isLoaded())
        frmTM88II::unload();
    if (frmWP4X8::isLoaded())
        frmWP4X8::unload();
    CloseHQ();
    return result.toBool() ? 0 : 1;
}
