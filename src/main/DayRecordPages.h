#pragma once
// The store's day-record pages: store status (1), bills (3), monthly revenue
// (5), invoices (6), items sold (11) and the stored-value card log (13).

#include "HQEditMode.h"
#include "MainPageGroup.h"

#include <memory>

class QBoxLayout;
class QPlainTextEdit;

namespace qv {

class DayRecordPages : public MainPageGroup {
    Q_OBJECT
public:
    explicit DayRecordPages(fmQV71SQ &form);
    ~DayRecordPages() override;

    QList<int> pages() const override { return {1, 3, 5, 6, 11, 13}; }
    QWidget *buildPage(int page) override;
    void loadPage(int page, const QString &opDate, const QString &storeName) override;

    // The loaders of pages 1, 3, 5, 6, 11 and 13.
    void loadStoreStatus(const QString &opDate);
    void loadBills(const QString &opDate);
    void loadMonthRevenue(const QString &opDate);
    void loadInvoices(const QString &opDate);
    void loadItemsSold(const QString &opDate);
    void loadCardLog(const QString &opDate);

    // Names of the pay types 1 to 4 as the connected store calls them.
    bool getPayType(QString &pvPay1Cap, QString &pvPay2Cap, QString &pvPay3Cap, QString *pvPay4Cap);

    void chkAppend_Click();
    // Page 6: the invoice detail list of the query date, and the invoice window.
    void Command1_Click();
    void cmdInvWindow_Click();
    // The day Command1 prints (the page's query date).
    QString invoicePrintDate() const;
    void chkSaleAmtNoService_Click();

    // Page 3, the checks: status sums, the last check, a check's items and the
    // daily revenue report (DayRecordChecks.cpp).
    void fg1_Click();
    void cmdBottom_Click();
    void cmdCalc_Click();
    void cmdCalcChecks_Click();
    void cmdOrderI_Click();
    void cmdPrint_Click();
    // Page 5: the monthly revenue report.
    void cmdPrintDD_Click();
    // The business day the checks grid holds: the loader's date (or the day the
    // head-office edit mode bound it to); the daily report prints it.
    QString checksDay;

    QPlainTextEdit *txtMsg = nullptr;
    QLineEdit *txtSendMsg = nullptr;
    QPushButton *Command1 = nullptr, *cmdInvWindow = nullptr;
    QPushButton *cmdSendMsg = nullptr, *cmdUDP = nullptr, *cmdEditMsg = nullptr;
    FlexGridView *fg1 = nullptr, *fg3 = nullptr, *fgINV = nullptr, *fgS1List = nullptr, *fgVCardLog = nullptr;
    QCheckBox *chkAppend = nullptr, *chkSaleAmtNoService = nullptr;
    QPushButton *cmdBottom = nullptr, *cmdCalc = nullptr, *cmdCalcChecks = nullptr, *cmdOrderI = nullptr,
                *cmdPrint = nullptr, *cmdPrintDD = nullptr;

    // --- Edit mode, look-ups, exports (DayRecordTools.cpp) ---------------------
    // Ctrl alone + F5 (shift state 2) on fg1 / fgINV opens the head-office edit
    // mode of the processing day while the administrator lock is open. True
    // when the key was theirs.
    bool fg1_KeyDown(int keyCode, int shift);
    bool fgINV_KeyDown(int keyCode, int shift);
    HQEditMode &checksEdit() const { return *m_editChecks; }
    HQEditMode &invoicesEdit() const { return *m_editInvoices; }
    void cmdUpdateInvNo_Click();

    void cmdQryByPOS_Click();
    void cmdQryKPType_Click();
    void cmdQryItem_Click();

    void cmdSaveOCheck_Click();
    void cmdSaveInv_Click();
    void cmdSaveMCheck_Click();
    void cmdSaveSlip_Click();
    void cmdSaveVCardLog_Click();

    // The processing date: unseen, it follows the query date txtOpDate.
    QLineEdit *txtProcDate = nullptr;
    QPushButton *cmdQryByPOS = nullptr, *cmdQryKPType = nullptr, *cmdQryItem = nullptr;
    QPushButton *cmdSaveOCheck = nullptr, *cmdSaveInv = nullptr, *cmdSaveMCheck = nullptr, *cmdSaveSlip = nullptr,
                *cmdSaveVCardLog = nullptr;
    FlexGrid &fgTmpBatch() { return m_fgTmpBatch; }

private:
    void buildChecksActions(QWidget *page, QBoxLayout *lay);
    void buildMonthActions(QWidget *page, QBoxLayout *lay);
    void PrintCurDayRpt();
    void buildTools(int page, QWidget *widget, QBoxLayout *lay);
    void openEditMode(HQEditMode &mode, const QString &procName);
    void appendMsg(const QString &block);
    void saveGridExport(const FlexGrid &grid, const QString &file, const QString &message, const QString &procName);

    std::unique_ptr<HQEditMode> m_editChecks, m_editInvoices;
    FlexGrid m_fgTmpBatch{0, 0, 0, 0};
};

} // namespace qv
