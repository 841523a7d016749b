/*
 * Defines the text preview window. Its page stamp draws the company name and the print time on one
 * line, the report title below them and the page number at the foot.
 */
#include "preview/frmVSP7.h"

#include "core/basBase.h"
#include "platform/Clock.h"
#include "platform/PrintDoc.h"

namespace qv {

frmVSP7::frmVSP7(QWidget *parent)
    : PreviewWindow(Parts{QStringLiteral("frmVSP7"), QStringLiteral("frmVSP7_vsp_EndDoc"), false, false,
                          QStringLiteral("#;"), QStringLiteral("標楷體"), 0, 10, false},
                    parent)
{
    setObjectName(QStringLiteral("frmVSP7"));
    try {
        setWindowTitle(QStringLiteral("報表預覽畫面"));
        loadDefaults(false);
    } catch (const std::exception &e) {
        ShowErrorRet(QStringLiteral("Form_Load"), e);
    }
}

void frmVSP7::stampPage(int n, int m)
{
    PrintDoc &v = m_vsp;
    // The font is set in full on every page, so the shrinking below starts from 12 pt, not bold.
    v.setFontName(QStringLiteral("標楷體"));
    v.setFontSize(12);
    v.setFontBold(false);
    const QString printed = QStringLiteral("列印時間: ") + Clock::now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    // The company name shares its line with the print time: centred, or on
    // narrow paper as far left as keeps it clear of the time, at a smaller
    // size (down to 6 pt) where it is still too long for that.
    PrintFont timeFont = v.font();
    timeFont.size = 8;
    const FontMeasure &timeM = v.metrics().measure(timeFont);
    const int left = v.marginLeft(), right = v.pageWidth() - v.marginRight();
    // The left edge of the time, less a gap of one 8 pt line height.
    const int timeLeft = right - qRound(timeM.width(printed)) - timeM.height;
    // Steps down 0.5 pt while the name would reach into that gap. 6 pt is the floor, reached after
    // twelve steps from 12 pt.
    while (v.font().size - 0.5 >= 6 && left + v.metrics().measure(v.font()).width(gBase.gsCustName) > timeLeft)
        v.setFontSize(v.font().size - 0.5);
    const int nameWidth = qRound(v.metrics().measure(v.font()).width(gBase.gsCustName));
    const int centred = left + (right - left - nameWidth) / 2;
    v.setCurrentY(400);
    // For example: left 1000, right 11000, a name 6000 wide. Centred, it runs from 3000 to 9000.
    // With timeLeft 8500 it is drawn left-aligned at min(3000, 2500) = 2500, and never left of the
    // margin.
    if (centred + nameWidth <= timeLeft) {
        v.setTextAlign(1);
    } else {
        v.setTextAlign(0);
        v.setCurrentX(qMax(left, qMin(centred, timeLeft - nameWidth)));
    }
    v.text(gBase.gsCustName);
    v.setFontSize(8);
    v.setTextAlign(2);
    v.text(printed);
    v.setFontSize(15);
    v.setFontBold(true);
    v.setTextAlign(7);
    v.setCurrentX(v.marginLeft());
    v.setCurrentY(700);
    v.text(fvHeader);
    v.setFontSize(8);
    v.setFontBold(false);
    v.setTextAlign(8);
    v.setCurrentX(v.marginLeft());
    // The page number sits 150 units below the bottom margin.
    v.setCurrentY(v.pageHeight() - v.marginBottom() + 150);
    v.text(QStringLiteral("頁次:%1/%2").arg(n).arg(m));
}

} // namespace qv
