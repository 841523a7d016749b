/*
 * Opens the monthly revenue report in a preview window. ResetPage gets 15 mirror-grid columns, so
 * the save buttons appear. The header and program id are set before startDoc, then the store line
 * is printed and mirrored into fgList.
 */
#include "preview/MonthReport.h"

#include "platform/PrintDoc.h"
#include "platform/ProgramInfo.h"
#include "preview/PreviewWindow.h"

namespace qv {

void StartMonthReport(PreviewWindow &w, const QString &storeName)
{
    w.ResetPage(15);
    w.fvHeader = QStringLiteral("月營收金額報表");
    w.fvProgID = ProgramInfo::name();
    PrintDoc &v = w.vsp();
    v.setTableSeparators(QStringLiteral("|;"));
    v.startDoc();
    v.setCurrentY(v.currentY() + 200);
    v.setFontSize(10);
    const QString store = QStringLiteral("店別 : ") + storeName;
    v.paragraph(store);
    w.AddFGLine(store);
    v.setTextAlign(7);
}

} // namespace qv
