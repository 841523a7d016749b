/*
 * Wires the shared bill dispatcher to the loaded window, sets up the print control and its preview
 * layout, and carries the window's document, printer check, pass-through and port-ticket entry
 * points. The constructor fills the empty variant slots, Form_Load reads the print settings
 * through m_settings and sets the page, and each ticket call first asks settingsReady before
 * handing a TicketContext to a free function. A document pairs the print control with a raw job
 * only when it is not previewed: StartDoc opens both, EndDoc closes both, KillDoc drops both.
 * Closing a preview quits its modal loop and unloads the window.
 */
#include "frmTM88II.h"

#include "PageRun.h"
#include "LoadedWindow.h"

#include "EscSink.h"
#include "PortTickets.h"

#include "core/basBase.h"
#include "platform/PrintView.h"
#include "platform/PrinterCatalog.h"
#include "platform/Prompt.h"
#include "platform/StatusPanel.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace qv {

frmTM88II &frmTM88II::instance() { return LoadedWindow<frmTM88II>::instance(); }

bool frmTM88II::isLoaded() { return LoadedWindow<frmTM88II>::isLoaded(); }

void frmTM88II::unload() { LoadedWindow<frmTM88II>::unload(); }

frmTM88II::frmTM88II()
{
    setObjectName(QStringLiteral("frmTM88II"));
    // A slot already set elsewhere is kept. Each lambda calls instance() at call time and captures
    // no pointer, so the slot still reaches a window that was unloaded and loaded again.
    if (!billVariants.PrintCheckKoruS)
        billVariants.PrintCheckKoruS = [](const BillCall &c) { return instance().PrintCheckKoruS(c); };
    if (!billVariants.PrintCheckVSPDC)
        billVariants.PrintCheckVSPDC = [](const BillCall &c) {
            // These two variants take the call's printer, check number, change text and reprint
            // mark; its preview value is not passed on, while the KORU slot gets the whole call.
            return instance().PrintCheckVSPDC(c.printer, c.checkNo, c.changeMsg, c.rePrintFlag);
        };
    if (!billVariants.PrintCheckBarCode)
        billVariants.PrintCheckBarCode = [](const BillCall &c) {
            return instance().PrintCheckBarCode(c.printer, c.checkNo, c.changeMsg, c.rePrintFlag);
        };
    setWindowTitle(QStringLiteral("TM88列印預覽視窗"));
    vsp.setObjectName(QStringLiteral("vsp"));
    auto *lay = new QVBoxLayout(this);
    m_view = new PrintView(this);
    m_view->setObjectName(QStringLiteral("vspView"));
    m_view->setDocument(&vsp);
    // The logo label stays hidden and outside the layout; it only holds the pixmap Form_Load
    // reads.
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->hide();
    elaSBar = new ElasticPanel(this);
    elaSBar->setObjectName(QStringLiteral("elaSBar"));
    elaMsg = new ElasticPanel(this);
    elaMsg->setObjectName(QStringLiteral("elaMsg"));
    lay->addWidget(m_view, 1);
    lay->addWidget(elaMsg);
    lay->addWidget(elaSBar);
    resize(520, 720);
}

void frmTM88II::Form_Load()
{
    // A logo that is missing or unreadable is passed over without a word.
    if (!gBase.gsPrintCheckLogo.isEmpty() && FileExists(gBase.gsPrintCheckLogo)) {
        QImageReader reader(gBase.gsPrintCheckLogo);
        const QImage img = reader.read();
        if (!img.isNull())
            imgLogo->setPixmap(QPixmap::fromImage(img));
    }
    try {
        // The settings are read before the page set-up, so the left margin takes fvTMXLT as the
        // load left it, cut to an int.
        m_settings.load([this] { return load(); });
        vsp.setOrientation(PageOrientation::Portrait);
        vsp.setTableBorder(10);
        vsp.setMarginLeft(int(fvTMXLT));
        vsp.setFontName(QStringLiteral("細明體"));
        // Printing is the default; a call that previews sets the mode itself.
        vsp.setPreview(false);
        vsp.setMarginRight(0);
        vsp.setMarginTop(0);
        vsp.setMarginBottom(0);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Form_Load"), e);
    }
}

bool frmTM88II::settingsReady()
{
    return m_settings.ready([this] { return load(); });
}

void frmTM88II::vsp_Error(const QString &description)
{
    try {
        // A failure of the message box is reported under its own name and not thrown out of the
        // print control's error event.
        Prompt::msgBox(description, vbOKOnly);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmTM88II_vsp_Error"), e);
    }
}

void frmTM88II::OpenDrawer(const QVariant &) {}

QVariant frmTM88II::IsPrinterInstalled(const QVariant &pvPrinter)
{
    try {
        // A throw from the catalog is reported and answers false, as an absent printer does.
        return PrinterCatalog::contains(pvPrinter.toString());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("IsPrinterInstalled"), e);
        return false;
    }
}

void frmTM88II::StartDoc()
{
    vsp.startDoc();
    // A previewed document has no raw job, so hDC stays 0 and EndDoc returns true right after
    // ending the print control's document.
    if (!vsp.preview())
        m_raw.start(vsp.device(), QStringLiteral("QV71SQ"));
}

bool frmTM88II::EndDoc(const QString &procName)
{
    // The print control's document ends first; the raw job is sent only afterwards, and only when
    // StartDoc opened one.
    vsp.endDoc();
    if (!m_raw.isStarted())
        return true;
    if (m_raw.end())
        return true;
    ShowError(procName, Failure {errFileIO, m_raw.error()});
    return false;
}

void frmTM88II::KillDoc()
{
    // The raw job is dropped before the print control's document ends, so nothing started for this
    // document is sent.
    m_raw.abort();
    vsp.endDoc();
}

void frmTM88II::EscText(int pnHDC, const QString &psText)
{
    // EscText and EscTextLF differ only in the flag passed to the sink and in the procedure name
    // each gives it.
    DriverSink::send(pnHDC, psText, false, QStringLiteral("frmTM88II_EscText"));
}

void frmTM88II::EscTextLF(int pnHDC, const QString &psText)
{
    DriverSink::send(pnHDC, psText, true, QStringLiteral("frmTM88II_EscTextLF"));
}

QVariant frmTM88II::CalcOrderService(const QVariant &pvOPDate, const QVariant &pvOrderPID, const QVariant &pvAreaNo,
                                     const QVariant &pvTblNo, const QVariant &pvTblName, QVariant &pvService,
                                     QVariant &pvOrderAmt, QVariant &pvDeductAmt)
{
    // The three out values are written only on success; on any false they keep what the caller
    // passed in.
    if (!settingsReady())
        return false;
    OrderServiceResult r;
    if (!qv::CalcOrderService(*this, pvOPDate, pvOrderPID, pvAreaNo, pvTblNo, pvTblName, r))
        return false;
    pvService = r.service;
    pvOrderAmt = r.orderAmt;
    pvDeductAmt = r.deductAmt;
    return true;
}

QVariant frmTM88II::TM_LPTorder(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvLPTport,
                                const QVariant &pvCopy, const QVariant &pvOrderDate)
{
    if (!settingsReady())
        return false;
    // The ticket number, order time and slip number are the static work values, so they carry over
    // when the window is unloaded and loaded again.
    TicketContext c {*this, fvTicketNo, fvOrderTimeHM, KPortSlipNo, fgTmp, elaMsg};
    return qv::TM_LPTorder(c, pvOrderPID, pvOrderTime, pvLPTport, pvCopy, pvOrderDate);
}

QVariant frmTM88II::TM_LPTKPort(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvKPort,
                                const QVariant &pvLPTport, const QVariant &pvPrintList, const QVariant &pvPrintItem)
{
    if (!settingsReady())
        return false;
    TicketContext c {*this, fvTicketNo, fvOrderTimeHM, KPortSlipNo, fgTmp, elaMsg};
    return qv::TM_LPTKPort(c, pvOrderPID, pvOrderTime, pvKPort, pvLPTport, pvPrintList, pvPrintItem);
}

QVariant frmTM88II::TM_LptKLIST(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvLPTport)
{
    if (!settingsReady())
        return false;
    TicketContext c {*this, fvTicketNo, fvOrderTimeHM, KPortSlipNo, fgTmp, elaMsg};
    return qv::TM_LptKLIST(c, pvOrderPID, pvOrderTime, pvLPTport);
}

void frmTM88II::ShowPreview()
{
    showModalPreview(*this, m_closeLoop);
}

void frmTM88II::closeEvent(QCloseEvent *e)
{
    e->accept();
    // A close while no preview waits has no loop to quit; the pointer is cleared either way.
    if (m_closeLoop)
        m_closeLoop->quit();
    m_closeLoop = nullptr;
    // Closing the preview unloads the window: the next call loads it afresh.
    if (LoadedWindow<frmTM88II>::isLoaded(this))
        unload();
}

} // namespace qv
