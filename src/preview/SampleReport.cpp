/*
 * Draws a sample month of restaurant takings on a frmPrint preview: a header table, one row per
 * day and a totals row. The header and each day's row are also mirrored to the preview's grid
 * through AddFGLine. ShowSampleReport opens a window that deletes itself on close, builds the
 * report into it and shows it.
 */
#include "preview/SampleReport.h"

#include "core/Formats.h"
#include "preview/MonthReport.h"
#include "preview/frmPrint.h"

#include <QDate>
#include <QLocale>

namespace qv {

void BuildSampleReport(frmPrint &w, int days)
{
    StartMonthReport(w, QStringLiteral("範例店"));
    PrintDoc &v = w.vsp();
    const QString head = QStringLiteral("營業日期|客/單數|營業淨額|POS收支合計|現金金額|信用卡|簽帳|公司招待|其它金額|備註");
    w.AddFGLine(head);
    TableOptions opt;
    opt.headerShade = PrintDoc::bgrColor(0xFFFF);
    v.addTable(QStringLiteral("^1050|^900|^1200|^1300|^1100|^1100|^1000|^800|^1000|^800;"), head, QString(), opt);
    opt.append = true;
    static const QString weekdays = QStringLiteral("一二三四五六日");
    // Running totals, in the same order as vals: guests, net, total, cash, card, sign, comp,
    // other.
    double sums[8] = {};
    const QDate first(2024, 5, 1);
    for (int i = 0; i < days; ++i) {
        const QDate d = first.addDays(i);
        // Deterministic figures that look like a restaurant's days.
        const int guests = 80 + (i * 37) % 60;
        const int net = guests * (420 + (i * 13) % 90);
        const int card = net * (20 + i % 15) / 100;
        const int sign = (i % 7 == 5) ? 1200 : 0;
        const int comp = (i % 11 == 3) ? 800 : 0;
        const int other = (i % 5 == 0) ? 300 : 0;
        const int total = net + other;
        // Cash is what remains, so the cash, card, sign, comp and other columns add up to total.
        // For day 0: guests 80, net 80×420 = 33600, card 20% = 6720, sign and comp 0, other 300,
        // total 33900, cash 33900-6720-300 = 26880.
        const int cash = total - card - sign - comp - other;
        const double vals[8] = {double(guests), double(net), double(total), double(cash),
                                double(card), double(sign), double(comp), double(other)};
        for (int k = 0; k < 8; ++k)
            sums[k] += vals[k];
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so minus one indexes weekdays. The
        // memo reads 颱風 on days 0, 9, 18 and so on.
        const QString row = d.toString(QStringLiteral("MM/dd")) + u'(' + weekdays[d.dayOfWeek() - 1] + u')' +
                            QStringLiteral("|%1|%2|%3|%4|%5|%6|%7|%8|%9;")
                                .arg(guests).arg(net).arg(total).arg(cash).arg(card).arg(sign).arg(comp).arg(other)
                                .arg(i % 9 == 0 ? QStringLiteral("颱風") : QString());
        v.addTable(QStringLiteral("<1050|>900|>1200|>1300|>1100|>1100|>1000|>800|>1000|<800;"), head, row, opt);
        w.AddFGLine(row);
    }
    // Guests print as a plain whole number and money columns go through FormatAmt. The trailing
    // empty cell leaves the memo blank, and this row is not mirrored to the grid.
    QString totals = QStringLiteral("合計|") + QString::number(sums[0], 'f', 0);
    for (int k = 1; k < 8; ++k)
        totals += u'|' + FormatAmt(sums[k]);
    totals += QStringLiteral("|;");
    v.addTable(QStringLiteral("<1050|>900|>1200|>1300|>1100|>1100|>1000|>800|>1000|<800;"), QString(), totals);
    v.endDoc();
}

frmPrint *ShowSampleReport(QWidget *parent, int days)
{
    auto *w = new frmPrint(parent);
    // The window frees itself when closed, so the returned pointer is valid only until then.
    w->setAttribute(Qt::WA_DeleteOnClose);
    BuildSampleReport(*w, days);
    w->Show(0);
    return w;
}

} // namespace qv
