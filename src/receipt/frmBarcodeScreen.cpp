/*
 * Shows a payment barcode page in a modal preview window with a print button and an exit button.
 * instance() keeps one window and builds a new one if the old one was deleted. ShowBarcode clears
 * the print choice, runs Form_Load once, and has PaymentBarcodePage draw into m_vsp. It then runs
 * the dialog and returns true only when the print button closed it. Closing from the frame clears
 * m_loaded, so the page setup is applied again on the next use.
 */
#include "receipt/frmBarcodeScreen.h"

#include "core/basBaseForms.h"
#include "core/AppError.h"
#include "core/Globals.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "platform/PrintView.h"
#include "receipt/PaymentBarcodePage.h"

#include <QCloseEvent>
#include <QFrame>
#include <QPointer>
#include <QPushButton>

namespace qv {

namespace {
// Positions are kept in twips; the screen has 15 twips a pixel.
constexpr int px(int twips) { return (twips + 7) / 15; }
} // namespace

frmBarcodeScreen &frmBarcodeScreen::instance()
{
    // The QPointer turns null once the window is deleted, so the next call builds a new window
    // instead of returning a dangling one.
    static QPointer<frmBarcodeScreen> s;
    if (!s)
        s = new frmBarcodeScreen;
    return *s;
}

frmBarcodeScreen::frmBarcodeScreen()
{
    setObjectName(QStringLiteral("frmBarcodeScreen"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(px(11820), px(8115));

    m_vsFrame = new QFrame(this);
    m_vsFrame->setObjectName(QStringLiteral("vsFrame"));
    m_vsFrame->setGeometry(0, 0, px(11820), px(975));
    m_cmdPrint = new QPushButton(QStringLiteral("&P 列印帳單"), m_vsFrame);
    m_cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    m_cmdPrint->setGeometry(px(8280), px(105), px(1920), px(765));
    m_cmdExit = new QPushButton(QStringLiteral("離開"), m_vsFrame);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setGeometry(px(10470), px(105), px(1260), px(765));
    // Neither button is the dialog's auto-default, so Enter does not fall through to the first
    // button on its own.
    for (QPushButton *b : {m_cmdPrint, m_cmdExit})
        b->setAutoDefault(false);
    EnterPressesFocusedButton(this);

    m_elaMin = new QFrame(this);
    m_elaMin->setObjectName(QStringLiteral("elaMin"));
    m_elaMin->setGeometry(0, px(975), px(11820), px(7140));
    m_view = new PrintView(m_elaMin);
    m_view->setObjectName(QStringLiteral("vsp"));
    m_view->setGeometry(px(45), px(75), px(11670), px(7020));
    m_view->setDocument(&m_vsp);

    connect(m_cmdPrint, &QPushButton::clicked, this, &frmBarcodeScreen::cmdPrint_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmBarcodeScreen::cmdExit_Click);
}

void frmBarcodeScreen::ensureLoaded()
{
    // Form_Load is guarded so that repeated ShowBarcode calls do not redo the page setup.
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void frmBarcodeScreen::Form_Load()
{
    try {
        setWindowTitle(QStringLiteral("報表預覽畫面"));
        m_vsp.setPreview(true);
        // The page is only ever seen on screen: landscape keeps a long symbol at
        // a large font size on the page instead of running past its edge.
        m_vsp.setPaperSize(QPageSize(QPageSize::A4));
        m_vsp.setOrientation(PageOrientation::Landscape);
        m_view->setPage(1);
        m_view->setZoom(80);
        m_view->setZoomMode(3);
    } catch (const std::exception &e) {
        ShowErrorRet(QStringLiteral("Form_Load"), e);
    }
}

bool frmBarcodeScreen::ShowBarcode(const QVariant &pvBarCodeFontSize, const QVariant &pvBarcode,
                                   const QVariant &pvCheckAmt, const QVariant &pvCheckNo)
{
    // Cleared first, so a drawing failure, the exit button or a frame close all return false.
    fvPrintChosen = false;
    ensureLoaded();
    try {
        PaymentBarcodeArgs args;
        args.fontSize = pvBarCodeFontSize;
        args.setting = pvBarcode.toString();
        args.amount = pvCheckAmt;
        args.checkNo = pvCheckNo;
        args.today = gBase.gsToday;
        args.posId = gShop.gsPOSID;
        PaymentBarcodePage::draw(m_vsp, args);
    } catch (const std::exception &e) {
        // A half-drawn page is never shown: the next call starts a new one.
        m_vsp.startDoc();
        m_vsp.endDoc();
        ShowError(QStringLiteral("frmBarcodeScreen_ShowBarcode"), e);
        return false;
    }
    m_view->setPage(1);
    // exec blocks until either button hides the dialog or it is closed; cmdPrint_Click sets the
    // flag before hiding.
    exec();
    return fvPrintChosen;
}

void frmBarcodeScreen::cmdPrint_Click()
{
    fvPrintChosen = true;
    hide();
}

void frmBarcodeScreen::cmdExit_Click() { hide(); }

void frmBarcodeScreen::closeEvent(QCloseEvent *e)
{
    // Closing from the frame unloads the window: the next use loads it again.
    m_loaded = false;
    // The base close handling still runs after the reload mark is cleared.
    QDialog::closeEvent(e);
}

} // namespace qv
