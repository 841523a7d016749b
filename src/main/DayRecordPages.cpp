/*
 * Builds and fills the store's day-record pages of the main form. buildPage lays out each page's
 * grids and buttons and then lets buildTools add its tools. loadPage routes a page number to its
 * loader, which resets the grid's heading and fills it through SelectData with the form's APID and
 * link, using LoaderSql statements for the given business day. The shared scratch grid fgTmp is
 * emptied before each query here, so a query with no reply cannot leave an earlier query's rows
 * behind. Two check boxes save their state as settings when toggled.
 */
#include "DayRecordPages.h"

#include "fmQV71SQ.h"

#include "PageLoaderSql.h"
#include "StoreListPage.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basSOCKET.h"
#include "invoice/fmQV0214.h"
#include "platform/ProgramInfo.h"
#include "platform/UserSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

DayRecordPages::DayRecordPages(fmQV71SQ &form) : MainPageGroup(form) {}

DayRecordPages::~DayRecordPages() = default;

// Page numbers without a case get an empty page holding only what buildTools adds. The widgets are
// made before buildTools runs, because the tools of pages 3 and 6 bind to fg1 and fgINV.
QWidget *DayRecordPages::buildPage(int index)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_%1").arg(index));
    auto *lay = new QVBoxLayout(page);
    switch (index) {
    case 1: {
        txtMsg = new QPlainTextEdit(page);
        txtMsg->setObjectName(QStringLiteral("txtMsg"));
        lay->addWidget(txtMsg, 1);
        auto *bar = new QHBoxLayout;
        txtSendMsg = textBox(page, QStringLiteral("txtSendMsg"));
        cmdSendMsg = button(page, QStringLiteral("cmdSendMsg"), QStringLiteral("傳送訊息"));
        cmdUDP = button(page, QStringLiteral("cmdUDP"), QStringLiteral("廣播"));
        cmdEditMsg = button(page, QStringLiteral("cmdEditMsg"), QStringLiteral("編輯訊息"));
        bar->addWidget(txtSendMsg, 1);
        bar->addWidget(cmdSendMsg);
        bar->addWidget(cmdUDP);
        bar->addWidget(cmdEditMsg);
        lay->addLayout(bar);
        break;
    }
    case 3:
        fg1 = grid(page, QStringLiteral("fg1"));
        lay->addWidget(fg1);
        buildChecksActions(page, lay);
        break;
    case 5:
        chkSaleAmtNoService = check(page, QStringLiteral("chkSaleAmtNoService"), QStringLiteral("營業淨額不含服務費"));
        lay->addWidget(chkSaleAmtNoService);
        fg3 = grid(page, QStringLiteral("fg3"));
        lay->addWidget(fg3);
        buildMonthActions(page, lay);
        // Toggling only saves the setting; the net-amount change is applied when loadMonthRevenue
        // next fills the grid.
        connect(chkSaleAmtNoService, &QCheckBox::toggled, this, &DayRecordPages::chkSaleAmtNoService_Click);
        break;
    case 6:
    {
        fgINV = grid(page, QStringLiteral("fgINV"));
        lay->addWidget(fgINV);
        auto *bar = new QHBoxLayout;
        Command1 = button(page, QStringLiteral("Command1"), QStringLiteral("&P 列印"));
        cmdInvWindow = button(page, QStringLiteral("cmdInvWindow"), QStringLiteral("發票作業"));
        bar->addWidget(Command1);
        bar->addWidget(cmdInvWindow);
        bar->addStretch();
        lay->addLayout(bar);
        connect(Command1, &QPushButton::clicked, this, &DayRecordPages::Command1_Click);
        connect(cmdInvWindow, &QPushButton::clicked, this, &DayRecordPages::cmdInvWindow_Click);
        break;
    }
    case 11:
        fgS1List = grid(page, QStringLiteral("fgS1List"));
        lay->addWidget(fgS1List);
        break;
    case 13:
        chkAppend = check(page, QStringLiteral("chkAppend"), QStringLiteral("附加在檔案之後"));
        lay->addWidget(chkAppend);
        fgVCardLog = grid(page, QStringLiteral("fgVCardLog"));
        lay->addWidget(fgVCardLog);
        connect(chkAppend, &QCheckBox::toggled, this, &DayRecordPages::chkAppend_Click);
        break;
    default:
        break;
    }
    buildTools(index, page, lay);
    return page;
}

// Starts from built-in names, so a query that returns nothing still yields all captions, then
// overwrites each name whose code comes back. pvPay4Cap is optional and left alone when null.
// Returns false only after an exception was shown.
bool DayRecordPages::getPayType(QString &pvPay1Cap, QString &pvPay2Cap, QString &pvPay3Cap, QString *pvPay4Cap)
{
    try {
        pvPay1Cap = QStringLiteral("信用卡");
        pvPay2Cap = QStringLiteral("簽帳");
        pvPay3Cap = QStringLiteral("公司招待");
        if (pvPay4Cap)
            *pvPay4Cap = QStringLiteral("其它");
        const QString sql = LoaderSql::payTypeCaptions();
        FlexGrid &tmp = form().fgTmp();
        // A reply that never comes leaves the default names, not an earlier query's rows.
        tmp.setRows(0);
        SelectData(form().fvAPID, sql, tmp, form().link(), 0);
        // Codes are trimmed before comparing, so a padded "1 " still names pay type 1; unknown
        // codes are ignored and a repeated code keeps its last row.
        for (int r = tmp.fixedRows(); r < tmp.rows(); ++r) {
            const QString code = tmp.textMatrix(r, 0).trimmed();
            const QString dscp = tmp.textMatrix(r, 1);
            if (code == QLatin1String("1"))
                pvPay1Cap = dscp;
            else if (code == QLatin1String("2"))
                pvPay2Cap = dscp;
            else if (code == QLatin1String("3"))
                pvPay3Cap = dscp;
            else if (code == QLatin1String("4") && pvPay4Cap)
                *pvPay4Cap = dscp;
        }
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("getPayType"), e);
        return false;
    }
}

// The store name is not used by these loaders.
void DayRecordPages::loadPage(int page, const QString &opDate, const QString &)
{
    switch (page) {
    case 1: loadStoreStatus(opDate); break;
    case 3: loadBills(opDate); break;
    case 5: loadMonthRevenue(opDate); break;
    case 6: loadInvoices(opDate); break;
    case 11: loadItemsSold(opDate); break;
    case 13: loadCardLog(opDate); break;
    default: break;
    }
}

void DayRecordPages::loadStoreStatus(const QString &opDate)
{
    // The reply lands in the global message buffer, which is cleared first; the text box changes
    // only when SEND_TCPCMD reports success, so a failed request leaves the earlier status shown.
    QString &msg = gADO.gvMsg;
    msg.clear();
    // The status command always goes out under the tool's own id.
    if (SEND_TCPCMD(QStringLiteral("QV71"), QStringLiteral("QSTORE"), opDate, msg, form().link()))
        txtMsg->setPlainText(msg);
}

void DayRecordPages::loadBills(const QString &opDate)
{
    FlexGrid &g = fg1->grid();
    headerOnly(g, QStringLiteral("營業日期|帳單日期|班別|帳單號碼|時間|客數|")
                      + QStringLiteral("消費額|服務費|加計|折扣額|結帳金額|現金金額|付款別|客戶編號|會員編號|")
                      + QStringLiteral("作業人員|備註說明|POSID|建檔時間|更修時間|序號"));
    // Set to the requested day before the query, so the daily report names that day even when the
    // query returns no rows.
    checksDay = opDate;
    SelectData(form().fvAPID, LoaderSql::bills(opDate), g, form().link(), 0);
    g.autoSize(0, g.cols() - 1);
}

void DayRecordPages::loadMonthRevenue(const QString &opDate)
{
    FlexGrid &g = fg3->grid();
    headerOnly(g, QStringLiteral("序號|營業日期|結帳人員|客/單數|營業淨額|服務費|稅金|折扣額|POS收支合計")
                      + QStringLiteral("|現金金額|1金額1|2金額2|3金額3|其它金額|備註|建檔時間|更修時間"));
    // Hidden: 序號, 服務費, 稅金 and 折扣額; they still take part in the net-amount step and the totals
    // below.
    for (int c : {0, 5, 6, 7})
        g.setColHidden(c, true);

    FlexGrid &tmp = form().fgTmp();
    // Rows of an earlier query must not name the columns when this one gets no reply.
    tmp.setRows(0);
    SelectData(form().fvAPID, LoaderSql::payTypeNames(), tmp, form().link(), 1);
    // Codes 1 to 3 rename columns 10 to 12 (1金額1, 2金額2, 3金額3); other codes are skipped, and with
    // no reply the default headings stay.
    for (int r = 1; r < tmp.rows(); ++r) {
        const QString code = tmp.textMatrix(r, 0);
        const int col = code == QLatin1String("1") ? 10 : code == QLatin1String("2") ? 11 : code == QLatin1String("3") ? 12 : -1;
        if (col >= 0)
            g.setTextMatrix(0, col, tmp.textMatrix(r, 1));
    }

    QString first, last;
    // monthOf turns opDate into the two bounds first and last that the month query takes.
    LoaderSql::monthOf(opDate, first, last);
    SelectData(form().fvAPID, LoaderSql::monthRevenue(first, last), g, form().link(), 0);
    // Only with data rows: a heading-only grid gets no total row.
    if (g.rows() > 1) {
        // Net amount minus service charge, row by row: 營業淨額 1000 with 服務費 100 shows 900.
        if (chkSaleAmtNoService->isChecked())
            for (int r = 1; r < g.rows(); ++r)
                g.setTextMatrix(r, 4, ToText(g.valueMatrix(r, 4) - g.valueMatrix(r, 5)));
        const int lastData = g.rows() - 1;
        QStringList total(g.cols());
        total[1] = QStringLiteral("總計");
        // With the 17 headings above, columns 3 to 13 are summed (客/單數 through 其它金額); column 0, 備註
        // and the two time columns stay empty. Column 4 is summed after the net-amount step.
        for (int c = 3; c <= g.cols() - 4; ++c)
            total[c] = ToText(g.sum(1, c, lastData, c));
        g.appendRow(total);
    }
    g.autoSize(0, g.cols() - 1);
}

void DayRecordPages::loadInvoices(const QString &opDate)
{
    FlexGrid &g = fgINV->grid();
    headerOnly(g, QStringLiteral("序號|營業日|作廢|發票號碼|客戶統編|帳單號") + QStringLiteral("|發票月份|日期|服務費|發票金額")
                      + QStringLiteral("|備註說明|建檔時間|更修時間"));
    SelectData(form().fvAPID, LoaderSql::invoices(opDate), g, form().link(), 0);
    g.autoSize(0, g.cols() - 1);
}

void DayRecordPages::loadItemsSold(const QString &opDate)
{
    FlexGrid &g = fgS1List->grid();
    headerOnly(g, QStringLiteral("類別|品項|數量|當日小計"));
    SelectData(form().fvAPID, LoaderSql::itemsSold(opDate), g, form().link(), 0);
    g.autoSize(0, g.cols() - 1);
}

void DayRecordPages::loadCardLog(const QString &opDate)
{
    FlexGrid &g = fgVCardLog->grid();
    // Only the heading rows are kept; unlike the other loaders no heading text is set, so the
    // grid's existing heading stays.
    g.setRows(g.fixedRows()); // a request without answer shows no earlier store's rows
    SelectData(form().fvAPID, LoaderSql::cardLog(opDate), g, form().link(), 0);
    g.autoSize(0, g.cols() - 1);
}

// The processing date, which follows the query date (txtProcDate is built with the page tools).
QString DayRecordPages::invoicePrintDate() const
{
    // txtProcDate is null until page 1's tools are built; until then the query date field is read
    // directly.
    return txtProcDate ? txtProcDate->text() : form().storeList().txtOpDate->text();
}

void DayRecordPages::Command1_Click()
{
    // The invoice window reports its own failures; nothing of it goes to the store.
    try {
        fmQV0214::instance().PrintINVDetail(invoicePrintDate());
    } catch (const std::exception &) {
    }
}

void DayRecordPages::cmdInvWindow_Click()
{
    // The shared instance is shown, raised above other windows and given focus.
    fmQV0214 &w = fmQV0214::instance();
    w.show();
    w.raise();
    w.activateWindow();
}

void DayRecordPages::chkAppend_Click()
{
    // Stored as Y or N under the QV71SQ section, while chkSaleAmtNoService uses the program's name
    // as its section.
    SaveSetting(QStringLiteral("QV71"), QStringLiteral("QV71SQ"), QStringLiteral("chkAppend"),
                chkAppend->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

void DayRecordPages::chkSaleAmtNoService_Click()
{
    SaveSetting(QStringLiteral("QV71"), ProgramInfo::name(), QStringLiteral("chkSaleAmtNoService"),
                chkSaleAmtNoService->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

} // namespace qv
