/*
 * Defines the form preview. Its pages get the shared report frame from stampReportFrame, with the
 * window's header and program id, but not the logo that frmPrint adds.
 */
#include "preview/fm0301Blank.h"

#include "core/basBase.h"
#include "preview/frmPrint.h"

namespace qv {

fm0301Blank::fm0301Blank(QWidget *parent)
    : PreviewWindow(Parts{QStringLiteral("fm0301Blank"), QStringLiteral("vsp_EndDoc"), true, false,
                          QStringLiteral("#;"), QStringLiteral("標楷體"), 0, 10, false},
                    parent)
{
    setObjectName(QStringLiteral("fm0301Blank"));
    // Load errors are reported through ShowErrorRet and do not escape the constructor.
    try {
        setWindowTitle(QStringLiteral("報表預覽畫面"));
        loadDefaults(false);
    } catch (const std::exception &e) {
        ShowErrorRet(QStringLiteral("Form_Load"), e);
    }
}

void fm0301Blank::stampPage(int n, int m) { stampReportFrame(m_vsp, n, m, fvHeader, fvProgID); }

} // namespace qv
