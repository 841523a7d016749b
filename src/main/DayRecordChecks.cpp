// The actions of the checks page (3) and the print button of the monthly
// revenue page (5); the work itself is in ChecksReports.
#include "DayRecordPages.h"

#include "ChecksReports.h"
#include "fmQV71SQ.h"

#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basSOCKET.h"
#include "dialogs/fmOrderI.h"
#include "platform/Clock.h"
#include "platform/StatusPanel.h"
#include "preview/frmPrint.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace qv {

// Adds the checks page's button bar and wires fg1's cell click plus each button. fg1 must already
// exist here, since its signal is connected.
void DayRecordPages::buildChecksActions(QWidget *page, QBoxLayout *lay)
{
    auto *bar = new QHBoxLayout;
    cmdBottom = button(page, QStringLiteral("cmdBottom"), QString());
    cmdBottom->setText(QStringLiteral("▼"));
    cmdCalc = button(page, QStringLiteral("cmdCalc"), QStringLiteral("從指定列累計加總"));
    cmdCalcChecks = button(page, QStringLiteral("cmdCalcChecks"), QStringLiteral("選取帳單累計加總"));
    cmdOrderI = button(page, QStringLiteral("cmdOrderI"), QStringLiteral("帳單明細"));
    cmdPrint = button(page, QStringLiteral("cmdPrint"), QStringLiteral("列印"));
    for (QPushButton *b : {cmdBottom, cmdCalc, cmdCalcChecks, cmdOrderI, cmdPrint})
        bar->addWidget(b);
    bar->addStretch(1);
    lay->addLayout(bar);
    connect(fg1, &FlexGridView::cellClicked, this, [this] { fg1_Click(); });
    connect(cmdBottom, &QPushButton::clicked, this, &DayRecordPages::cmdBottom_Click);
    connect(cmdCalc, &QPushButton::clicked, this, &DayRecordPages::cmdCalc_Click);
    connect(cmdCalcChecks, &QPushButton::clicked, this, &DayRecordPages::cmdCalcChecks_Click);
    connect(cmdOrderI, &QPushButton::clicked, this, &DayRecordPages::cmdOrderI_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &DayRecordPages::cmdPrint_Click);
}

void DayRecordPages::buildMonthActions(QWidget *page, QBoxLayout *lay)
{
    auto *bar = new QHBoxLayout;
    cmdPrintDD = button(page, QStringLiteral("cmdPrintDD"), QStringLiteral("列印"));
    bar->addWidget(cmdPrintDD);
    bar->addStretch(1);
    lay->addLayout(bar);
    connect(cmdPrintDD, &QPushButton::clicked, this, &DayRecordPages::cmdPrintDD_Click);
}

// Copies the check number from column 3 of the current row into fvCheckNo and shows it in the
// message label. Row 0 is the heading, so nothing happens without a selected data row.
void DayRecordPages::fg1_Click()
{
    try {
        const FlexGrid &g = fg1->grid();
        if (g.rows() < 2 || g.row() < 1)
            return;
        form().fvCheckNo = g.textMatrix(g.row(), 3);
        gADO.gvMsg = QStringLiteral("帳單號碼:") + form().fvCheckNo;
        form().elaMsg()->setCaption(gADO.gvMsg);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_fg1_Click"), e);
    }
}

// Selects the last row and scrolls it to the top. A grid holding only fixed rows has nothing to
// jump to.
void DayRecordPages::cmdBottom_Click()
{
    FlexGrid &g = fg1->grid();
    const int last = g.rows() - 1;
    if (last < g.fixedRows())
        return;
    g.setRow(last);
    g.setTopRow(last);
}

void DayRecordPages::cmdCalc_Click()
{
    try {
        // When calcFromRowMsg gives no message, gvMsg and the label keep their previous text.
        if (const auto msg = ChecksPage::calcFromRowMsg(fg1->grid(), fg1->grid().row())) {
            gADO.gvMsg = *msg;
            DispElaMsg(form().elaMsg(), gADO.gvMsg);
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdCalc_Click"), e);
    }
}

void DayRecordPages::cmdCalcChecks_Click()
{
    try {
        if (const auto msg = ChecksPage::calcChecksMsg(fg1->grid())) {
            gADO.gvMsg = *msg;
            DispElaMsg(form().elaMsg(), gADO.gvMsg);
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdCalcChecks_Click"), e);
    }
}

void DayRecordPages::cmdOrderI_Click()
{
    try {
        const FlexGrid &g = fg1->grid();
        const int r = g.row();
        // Row 0 is the heading, and a current row outside 1..rows-1 means no check is selected.
        if (r < 1 || r >= g.rows())
            return;
        const QString checkNo = g.textMatrix(r, 3);
        fmOrderI &items = fmOrderI::instance();
        FlexGrid &order = items.fgOrder();
        // Emptied first: a reply that never comes must not show the previous
        // check's items under this check's number.
        order.setRows(order.fixedRows());
        // The query goes out under the form's fvAPID on its link, for the check number taken from
        // column 3. Column 5 supplies the total shown.
        SelectData(form().fvAPID, ChecksPage::orderItemsSql(checkNo), order, form().link(), 0);
        items.txtOrderPID()->setText(checkNo);
        items.txtCustTotal()->setText(g.textMatrix(r, 5));
        items.lblTblName()->clear();
        items.lblOrderTime()->clear();
        // The table-name and order-time labels are cleared so no earlier check's values remain.
        // The window gets an empty first argument and the row's column 1 value.
        items.ShowForm(QString(), g.textMatrix(r, 1), true);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdOrderI_Click"), e);
    }
}

void DayRecordPages::cmdPrint_Click()
{
    try {
        PrintCurDayRpt();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("cmdPrint_Click"), e);
    }
}

void DayRecordPages::PrintCurDayRpt()
{
    try {
        // The unique_ptr frees the window if building the report throws. Only after success is
        // ownership released, and WA_DeleteOnClose then deletes it on close.
        auto w = std::make_unique<frmPrint>();
        w->setAttribute(Qt::WA_DeleteOnClose);
        // The print time is taken at this moment as hh:mm:ss. Pay-type captions are fetched
        // through getPayType with nullptr as its fourth argument.
        ChecksPage::buildDailyReport(*w, fg1->grid(), checksDay, Clock::now().toString(QStringLiteral("hh:mm:ss")),
                                     [this](QString &p1, QString &p2, QString &p3) { getPayType(p1, p2, p3, nullptr); });
        w.release()->Show(0);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("PrintCurDayRpt"), e);
    }
}

void DayRecordPages::cmdPrintDD_Click()
{
    // The wait cursor is pushed once and popped on each of the two paths, before the window is
    // shown or before the error is reported. This way it does not linger over either.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        auto w = std::make_unique<frmPrint>();
        w->setAttribute(Qt::WA_DeleteOnClose);
        // The monthly report is built from the fg3 grid under the form's store name.
        ChecksPage::buildMonthReport(*w, fg3->grid(), form().fvStoreName);
        QApplication::restoreOverrideCursor();
        w.release()->Show(0);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ShowError(QStringLiteral("fmQV71SQ_cmdPrintDD_Click"), e);
    }
}

} // namespace qv
