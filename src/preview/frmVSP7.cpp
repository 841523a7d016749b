#include "preview/frmVSP7.h"

#include "core/basBase.h"
#include "platform/Clock.h"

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
    v.setFontName(QStringLiteral("標楷體"));
    v.setFontSize(12);
    v.setFontBold(false);
    v.setTextAlign(1);
    v.setCurrentY(400);
    v.text(gBase.gsCustName);
    v.setFontSize(8);
    v.setTextAlign(2);
    v.text(QStringLiteral("列印時間: ") + Clock::now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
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
    v.setCurrentY(v.pageHeight() - v.marginBottom() + 150);
    v.text(QStringLiteral("頁次:%1/%2").arg(n).arg(m));
}

} // namespace qv
