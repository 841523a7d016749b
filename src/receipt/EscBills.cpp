// The bills of the receipt window written as ESC/POS bytes: the port bill, the
// customer bill through the driver pass-through and the QR slip. The bill core
// builds the bytes; here are the checks, the channel and the error path.
#include "frmTM88II.h"
#include "PageTickets.h"

#include "ReceiptKit.h"

#include "PortTickets.h"
#include "bill/BillEsc.h"
#include "bill/BillSql.h"
#include "bill/DriverBill.h"
#include "bill/PortBill.h"
#include "BarcodeComposer.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/RawPrinter.h"

#include <QCoreApplication>

namespace qv {

namespace {

// One bill at a time: a call that arrives while a bill is written (from the
// events it lets run) is refused.
class EscBillGuard {
public:
    // m_taken is true only when the flag was clear on entry, and only then is the flag set. A
    // refused nested call logs instead and leaves the running bill's flag alone.
    EscBillGuard(bool &busy, const QString &proc) : m_busy(busy), m_taken(!busy)
    {
        if (m_taken)
            m_busy = true;
        else
            LogError(proc, Failure {errInvalidCall, QStringLiteral("帳單列印中, 未受理")});
    }
    // Clears the flag only for the holder, so the flag drops when the bill that took it returns or
    // throws.
    ~EscBillGuard()
    {
        if (m_taken)
            m_busy = false;
    }
    bool taken() const { return m_taken; }

private:
    bool &m_busy;
    bool m_taken;
};

// Load profile shared by the driver bills and the KoruS bill: page payment cap, invoice numbers
// and card captions as set, and the ESC item queries, summed or plain.
BillLoadProfile escProfile(const TM88Settings &s)
{
    BillLoadProfile p;
    p.payCap = kPayCapPage;
    p.invoices = isY(s.fvChkCheckInvNo);
    p.cardTypeCaption = isY(gShop.gvUseCardType);
    p.items = isY(gShop.gvSumOrderItems) ? ItemQuery::EscSummed : ItemQuery::EscPlain;
    p.firstOrderFromHeads = false; // the first order's row is read with its table
    return p;
}

// An invalid QVariant means no reprint flag and gives an empty string.
QString reprintText(const QVariant &v) { return v.isValid() ? v.toString() : QString(); }

// A document on the printer outside preview mode: the raw job the driver bills
// and the QR slip pass their blocks through.
void startRawDoc(frmTM88II &w, const QString &printer)
{
    // Preview is turned off whatever the window's setting, then the document is opened with
    // StartDoc.
    w.vsp.setDevice(printer);
    w.vsp.setPreview(false);
    w.StartDoc();
}

// The open raw job of a handle; none open is a run-time error.
RawPrinter &rawJob(int handle)
{
    // The job is looked up by the print control's device handle; a failed lookup throws errFileIO,
    // so the caller's catch kills the document.
    RawPrinter *job = RawPrinter::byHandle(handle);
    if (!job)
        throw AppError(errFileIO, QStringLiteral("沒有開啟的列印工作"));
    return *job;
}

} // namespace

// Port bill dispatcher. The guard is taken before the option checks, so the ENG and INV variants
// run through portBill under this call's guard rather than guardedPortBill. ENG is tested before
// INV.
QVariant frmTM88II::TM_LPTCheck(const QVariant &pvLPTport, const QVariant &pvCheckNo, const QVariant &pvChangeMsg,
                                const QVariant &pvRePrintFlag)
{
    if (!settingsReady())
        return false;
    const QString proc = kPortBillLPT.procName;
    EscBillGuard guard(m_escBillBusy, proc);
    if (!guard.taken())
        return false;
    const QString port = pvLPTport.toString();
    // run.check must pass for the port before any variant is chosen.
    PortRun run({proc, false});
    if (!run.check(port))
        return false;
    const QString rePrint = reprintText(pvRePrintFlag);
    if (isY(fvPrintCheckENG))
        return portBill(kPortBillENG, port, pvCheckNo.toString(), pvChangeMsg, rePrint);
    if (isY(fvPrintCheckINV))
        return portBill(kPortBillINV, port, pvCheckNo.toString(), pvChangeMsg, rePrint);
    // With neither option, the plain LPT profile is written with the run already checked.
    return writePortBill(run, kPortBillLPT, port, pvCheckNo.toString(), pvChangeMsg, rePrint);
}

QVariant frmTM88II::TM_LPTCheckINV(const QVariant &pvLPTport, const QVariant &pvCheckNo, const QVariant &pvChangeMsg,
                                   const QVariant &pvRePrintFlag)
{
    if (!settingsReady())
        return false;
    return guardedPortBill(kPortBillINV, pvLPTport, pvCheckNo, pvChangeMsg, pvRePrintFlag);
}

QVariant frmTM88II::TM_LPTCheckENG(const QVariant &pvLPTport, const QVariant &pvCheckNo, const QVariant &pvChangeMsg,
                                   const QVariant &pvRePrintFlag)
{
    if (!settingsReady())
        return false;
    return guardedPortBill(kPortBillENG, pvLPTport, pvCheckNo, pvChangeMsg, pvRePrintFlag);
}

// Takes the guard itself, for the ENG and INV entry points when they are called directly.
QVariant frmTM88II::guardedPortBill(const PortBillProfile &p, const QVariant &pvLPTport, const QVariant &pvCheckNo,
                                    const QVariant &pvChangeMsg, const QVariant &pvRePrintFlag)
{
    EscBillGuard guard(m_escBillBusy, p.procName);
    if (!guard.taken())
        return false;
    return portBill(p, pvLPTport.toString(), pvCheckNo.toString(), pvChangeMsg, reprintText(pvRePrintFlag));
}

// Writes only when PrinterPort::portName resolves the text to a port; an empty result is shown as
// a file error and nothing is opened.
bool frmTM88II::portBill(const PortBillProfile &p, const QString &port, const QString &checkNo, const QVariant &changeMsg,
                         const QString &rePrint)
{
    PortRun run({p.procName, false});
    if (PrinterPort::portName(port).isEmpty()) {
        // Only a printer port is written to; a file name never is.
        ShowError(p.procName, Failure {errFileIO, QStringLiteral("連接埠無法使用:") + port});
        return false;
    }
    return writePortBill(run, p, port, checkNo, changeMsg, rePrint);
}

// Opens and initialises the port, then builds the whole bill in EscOut with left alignment (ESC a
// 0) before a byte is sent. An unfound bill still sends the alignment and returns false.
bool frmTM88II::writePortBill(PortRun &run, const PortBillProfile &p, const QString &port, const QString &checkNo,
                              const QVariant &changeMsg, const QString &rePrint)
{
    try {
        run.open(port);
        run.init();
        EscOut o(EscOut::Channel::Port);
        o.cmd({27, 97, 0});
        BillData d;
        const bool found = loadBill(portBillLoad(p, *this), checkNo, d, fvBill);
        if (found) {
            EscBillRun r {*this, fvBill, d, checkNo, rePrint,
                          changeMsg.isValid() ? std::optional<QString>(changeMsg.toString()) : std::nullopt,
                          Clock::now(), firstOrderRow(d.items, checkNo)};
            PortBillRun b {p, r, std::nullopt};
            portBillSections(o, b);
        }
        // Characters that could not be mapped are logged under the profile's procedure name; the
        // bill still goes out.
        if (!o.unmappable().isEmpty())
            logUnmappable(p.procName, o.unmappable());
        // Every piece passes through one PortSink, which is sent in a single call.
        PortSink sink;
        for (const QByteArray &piece : o.pieces())
            sink.raw(piece);
        run.send(sink);
        return found;
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

// Customer bill of the customer variant, written through the print driver as one raw job: head,
// items, totals, barcodes, payments, then an optional cut.
QVariant frmTM88II::PrintCheckKoruS(const BillCall &call)
{
    if (!settingsReady())
        return false;
    const QString proc = QStringLiteral("frmTM88II_PrintCheckKoruS");
    EscBillGuard guard(m_escBillBusy, proc);
    if (!guard.taken())
        return false;
    // A barcode setting that cannot be read (said once) prints no bill without it.
    QString setting;
    // A failed read returns false before the printer is checked or a document opened.
    if (readParam(QStringLiteral("KoruBarCode"), setting) == ParamRead::Failed)
        return false;
    setting = setting.toUpper();
    // The split is by position after uppercasing: characters 1 to 3 are the kind, 5 on the code;
    // e.g. CS6-12345 gives CS6 and 12345.
    const QString kind = setting.left(3), code = setting.mid(4);

    const QString printer = call.printer.toString();
    if (!printerInstalled(*this, printer))
        return false;
    try {
        startRawDoc(*this, printer);
        // The handle is taken right after StartDoc, before events run, and is used later to find
        // the job.
        const int h = hDC();
        QCoreApplication::processEvents();
        EscOut o(EscOut::Channel::Driver, kCustomerBillWidth);
        // ESC @ resets the printer; ESC a then gives right alignment (2) when fvChkPrintCheck58R
        // is Y, else left (0).
        o.cmd({27, 64});
        o.cmd({27, 97, isY(fvChkPrintCheck58R) ? 2 : 0});
        const QString checkNo = call.checkNo.toString();
        BillData d;
        if (!loadBill(escProfile(*this), checkNo, d, fvBill)) {
            // Nothing of an unfound bill is printed: the job is dropped.
            KillDoc();
            return false;
        }
        EscBillRun r {*this, fvBill, d, checkNo, call.rePrintFlag, std::nullopt, Clock::now(),
                      firstOrderRow(d.items, checkNo)};
        customerBillHead(o, r);
        escBillItems(o, r, kCustomerBillItems);
        customerBillTotals(o, r);
        // Its own quantity lookup: the bill's item sum, or 1.0 without a row.
        customerBillBarcodes(o, r, kind, code, [&checkNo] {
            const QList<DbRow> rows = readRows(billsql::itemQtySum(checkNo));
            return rows.isEmpty() ? 1.0 : billNumber(rows.first(), "Qty");
        });
        customerBillPayments(o, r);
        // GS V 1 cuts the paper only when fvChkPrintCheck455Cut is Y.
        if (isY(fvChkPrintCheck455Cut))
            o.cmd({29, 86, 1});
        if (!o.unmappable().isEmpty())
            logUnmappable(proc, o.unmappable());
        // The job is found only after the whole bill is built, so a throw while building leaves
        // nothing written to it.
        RawPrinter &job = rawJob(h);
        for (const QByteArray &piece : o.pieces())
            job.write(piece);
        // EndDoc's result is the return value, so a job that fails to end reports false.
        const bool sent = EndDoc();
        QCoreApplication::processEvents();
        return sent;
    } catch (const std::exception &e) {
        KillDoc();
        ShowError(proc, e);
        return false;
    }
}

// Driver bill with the VSPDC profile; the change message is dropped.
QVariant frmTM88II::PrintCheckVSPDC(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvChangeMsg,
                                    const QVariant &pvRePrintFlag)
{
    if (!settingsReady())
        return false;
    Q_UNUSED(pvChangeMsg) // the driver bills print no change message
    return driverBill(kDriverBillVSPDC, pvCPrinter.toString(), pvCheckNo.toString(), reprintText(pvRePrintFlag));
}

QVariant frmTM88II::PrintCheckBarCode(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvChangeMsg,
                                      const QVariant &pvRePrintFlag)
{
    if (!settingsReady())
        return false;
    Q_UNUSED(pvChangeMsg)
    return driverBill(kDriverBillBarCode, pvCPrinter.toString(), pvCheckNo.toString(), reprintText(pvRePrintFlag));
}

// Shared body of the driver bills. It is refused while another bill holds the guard or another
// document is open. The whole bill is built in EscOut before any block enters the job.
bool frmTM88II::driverBill(const DriverBillProfile &p, const QString &printer, const QString &checkNo,
                           const QString &rePrint)
{
    EscBillGuard guard(m_escBillBusy, p.procName);
    if (!guard.taken())
        return false;
    if (m_raw.isStarted()) {
        // Another document is open on the print control: its job is not ours to end.
        LogError(p.procName, Failure {errInvalidCall, QStringLiteral("列印文件開啟中, 未受理")});
        return false;
    }
    QString setting;
    // The customer variant's profile reads the KoruBarCode parameter and stops on a failed read;
    // other profiles use the window's barcode setting.
    if (p.barcodes == DriverBillProfile::Barcodes::Koru) {
        if (readParam(QStringLiteral("KoruBarCode"), setting) == ParamRead::Failed)
            return false;
        setting = setting.toUpper();
    } else {
        setting = fvPrintCheckBarCode;
    }
    QString kind, code;
    // An empty setting leaves kind and code empty for the barcode part.
    if (!setting.isEmpty())
        BarcodeComposer::splitSetting(setting, kind, code);

    // The printer is checked only after the setting is read, so a failed parameter read returns
    // before any printer check.
    if (!printerInstalled(*this, printer))
        return false;
    try {
        startRawDoc(*this, printer);
        // A missing job throws here, before any bytes are built, and the catch kills the document.
        RawPrinter &job = rawJob(hDC());
        QCoreApplication::processEvents();
        EscOut o(EscOut::Channel::Driver);
        o.cmd({27, 64});
        o.cmd({27, 97, 0});
        BillData d;
        const bool found = loadBill(escProfile(*this), checkNo, d, fvBill);
        if (found) {
            // The driver bills print no change message.
            EscBillRun r {*this, fvBill, d, checkNo, rePrint, std::nullopt, Clock::now(), firstOrderRow(d.items, checkNo)};
            PortBillRun pb {p.port, r, std::nullopt};
            DriverBillRun b {p, pb, setting, kind, code};
            driverHead(o, b);
            driverItems(o, b);
            driverTotals(o, b);
            driverBarcodes(o, b);
            driverPayments(o, b);
            driverClosing(o, b);
        }
        if (!o.unmappable().isEmpty())
            logUnmappable(p.procName, o.unmappable());
        // The whole bill is known: its blocks go into the job, which is one raw job on the queue.
        for (const QByteArray &piece : o.pieces())
            job.write(piece);
        // The print control's document ends first, then the raw job; a failed raw end is shown
        // with its error text and returns false, even for a found bill.
        vsp.endDoc();
        if (!m_raw.end()) {
            ShowError(p.procName, Failure {errFileIO, m_raw.error()});
            return false;
        }
        QCoreApplication::processEvents();
        // An unfound bill still ends a job holding only the reset and alignment bytes, and returns
        // false.
        return found;
    } catch (const std::exception &e) {
        KillDoc();
        ShowError(p.procName, e);
        return false;
    }
}

// Prints the QR slip from the parameter row qrSlipParam reads; no row prints nothing. The loaded
// window instance prints on the printer named CPrinter. An uninstalled printer throws into the
// catch, which kills the document and shows the error.
void frmTM88II::PrintMKTQRCode()
{
    const QString proc = QStringLiteral("frmTM88II_PrintMKTQRCode");
    frmTM88II &w = instance(); // the loaded window prints, whichever was called
    try {
        const QList<DbRow> rows = readRows(billsql::qrSlipParam());
        if (rows.isEmpty())
            return;
        const QString caption = billText(rows.first(), "ParamName");
        const QString value = billText(rows.first(), "ParamValue");
        const QString printer = QStringLiteral("CPrinter");
        if (!w.IsPrinterInstalled(printer).toBool())
            throw AppError(errFileIO, QStringLiteral("沒有安裝印表機:") + printer);
        startRawDoc(w, printer);
        // The job is found through the loaded window's handle, the one that StartDoc just opened.
        RawPrinter &job = rawJob(w.hDC());
        EscOut o(EscOut::Channel::Driver);
        qrSlip(o, caption, value);
        if (!o.unmappable().isEmpty())
            logUnmappable(proc, o.unmappable());
        for (const QByteArray &piece : o.pieces())
            job.write(piece);
        w.EndDoc();
    } catch (const std::exception &e) {
        w.KillDoc();
        ShowError(proc, e);
    }
}

} // namespace qv
