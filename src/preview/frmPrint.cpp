#include "preview/frmPrint.h"

#include "core/basBase.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"

#include <QPainter>
#include <QPointer>

namespace qv {

QImage builtInLogo()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x50, 0x90), 2));
    p.setBrush(QColor(0xE8, 0xEE, 0xF8));
    p.drawRoundedRect(QRectF(3, 2, 26, 28), 3, 3);
    p.setPen(QPen(QColor(0x30, 0x50, 0x90), 2));
    for (int y = 9; y <= 23; y += 5)
        p.drawLine(8, y, 24, y);
    return img;
}

frmPrint::frmPrint(QWidget *parent)
    : PreviewWindow(Parts{QStringLiteral("frmPrint"), QStringLiteral("frmPrint_vsp_EndDoc"), true, true,
                          QStringLiteral("#;"), QStringLiteral("標楷體"), 45, 9, true},
                    parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    Form_Load();
}

frmPrint &frmPrint::instance()
{
    static QPointer<frmPrint> window;
    if (!window)
        window = new frmPrint;
    return *window;
}

void frmPrint::Form_Load()
{
    try {
        setWindowTitle(QStringLiteral("報表預覽畫面"));
        m_logo = builtInLogo();
        m_logoSize = QSize(480, 480);
        if (FileExists(gBase.gsLogoFile)) {
            QImage pic(gBase.gsLogoFile);
            if (!pic.isNull()) {
                // The picture keeps its own size: pixels at its resolution (96 dpi when unknown).
                const double dpiX = pic.dotsPerMeterX() > 0 ? pic.dotsPerMeterX() * 0.0254 : 96.0;
                const double dpiY = pic.dotsPerMeterY() > 0 ? pic.dotsPerMeterY() * 0.0254 : 96.0;
                m_logo = pic;
                m_logoSize = QSize(qRound(pic.width() * 1440 / dpiX), qRound(pic.height() * 1440 / dpiY));
            }
        }
        loadDefaults(true);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmPrint_Form_Load"), e);
    }
}

void frmPrint::stampPage(int n, int m)
{
    stampReportFrame(m_vsp, n, m, fvHeader, fvProgID);
    m_vsp.drawPicture(m_logo, 800, 500, 800 + m_logoSize.width(), 500 + m_logoSize.height());
}

void stampReportFrame(PrintDoc &v, int n, int m, const QString &header, const QString &progId)
{
    v.setFontName(QStringLiteral("標楷體"));
    v.setFontSize(12);
    v.setFontBold(false);
    v.setTextAlign(1);
    v.setCurrentY(400);
    v.text(gBase.gsCustName);

    v.setFontSize(15);
    v.setFontBold(true);
    v.setTextAlign(7);
    v.setCurrentX(v.marginLeft());
    v.setCurrentY(700);
    v.text(header);

    v.setFontSize(8);
    v.setTextAlign(2);
    v.setCurrentY(v.marginTop() - 300);
    v.text(QStringLiteral("列印時間: ") + Clock::now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));

    v.setTextAlign(6);
    v.setCurrentX(v.marginLeft());
    v.setCurrentY(v.pageHeight() - v.marginBottom() + 150);
    v.text(QStringLiteral("程式編號:") + progId);
    v.setTextAlign(7);
    v.text(gBase.gsCustName);
    v.setTextAlign(8);
    v.text(QStringLiteral("頁次:%1/%2").arg(n).arg(m));
}

void frmPrint::CheckSysPrinter()
{
    static const QStringList receiptPrinters = {
        QStringLiteral("CPrinter"), QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
        QStringLiteral("P4"), QStringLiteral("P5"), QStringLiteral("P6"), QStringLiteral("P7"),
        QStringLiteral("PK"), QStringLiteral("PB"), QStringLiteral("PL1"), QStringLiteral("PL2"),
        QStringLiteral("PL3"), QStringLiteral("PL4"), QStringLiteral("PL5"), QStringLiteral("PL6"),
        QStringLiteral("PL7")};
    try {
        const QString device = m_vsp.device();
        if (!receiptPrinters.contains(device, Qt::CaseSensitive))
            return;
        const QString msg = QStringLiteral("系統預設印表機好像設錯了\r\n") + device + QStringLiteral(":不是A4印表機");
        // The confirmation window of the dialogs is not part of this folder; a plain
        // message box with the same text and title carries the warning.
        Prompt::msgBox(msg, vbOKOnly, QStringLiteral("訊息視窗"));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("CheckSysPrinter"), e);
    }
}

} // namespace qv
