#pragma once
// The invoice window: a business date, a date range with a month chooser, an
// invoice-number range, remembered report options, the blank-invoice grid and
// the e-invoice test list, with the buttons of the invoice reports and files.
// One default instance, created hidden on first use; every statement runs on
// the shared head-office database.

#include "BillReports.h"
#include "InvDetailReport.h"

#include <QDate>
#include <QHash>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qv {

class ElasticPanel;
class FlexGridView;
class FlexGrid;
class frmVSPBlank;
class frmPrint;

class fmQV0214 : public QWidget {
    Q_OBJECT
public:
    // The default instance: created and loaded (Form_Load) on first use, hidden.
    static fmQV0214 &instance();
    static bool hasInstance();
    // Deletes the default instance (tests).
    static void dropInstance();

    // How a confirmed exit ends the program (the main window closes itself, so
    // its own handlers run). Without one every top-level window is closed.
    static void setExitHandler(std::function<void()> handler);

    // Reports (public operations). Each returns the preview it showed, or
    // nullptr when the report failed (the failure was reported).
    frmVSPBlank *PrintINVDetail(const QVariant &pvOPDate, const QVariant &pvDateE = QVariant());
    frmVSPBlank *PrintINVDetailD(const QVariant &pvOPDate, const QVariant &pvDateE = QVariant());
    // The monthly declaration file of the period, with the blank ranges of fgBlankInv.
    void PrintMonthTXT(const QDate &pvDateB, const QDate &pvDateE);
    frmVSPBlank *PrintINVDetail2(const QVariant &pvOPDate, const QVariant &pvDateE = QVariant());
    frmVSPBlank *PrintMonthRPT(const QVariant &pvDateB, const QVariant &pvDateE);
    frmPrint *PrintCardTypeSum(const QVariant &pvDateB, const QVariant &pvDateE);
    // Modal: returns when the preview is closed; false when the list failed.
    bool PrintInvList(const QString &pvOPDate);
    // The monthly invoice list per station and business day.
    frmPrint *PrintMonthList(const QVariant &pvDateB, const QVariant &pvDateE);
    // The triplicate detail list of the business days pvDateB..pvDateE ("YYYY/MM/DD");
    // nullptr when the period has no invoice ("沒有資料") or the list failed.
    frmVSPBlank *PrintINVDetailList3(const QVariant &pvDateB, const QVariant &pvDateE);
    // The food and room-charge lists: per station and business day over a period,
    // and per invoice of one business day. Modeless; nullptr when the list failed.
    frmPrint *PrintKTVMonthList(const QVariant &pvDateB, const QVariant &pvDateE);
    frmPrint *PrintKTVdetail(const QVariant &pvOPDate);
    // The roll's triplicate list in the old bill-printer form (modal).
    void Inv3Lmonth();
    // One page head of that list on ofPrint.
    void INVDetailList3_RH(const QVariant &pvDateB, const QVariant &pvDateE, frmVSPBlank &ofPrint, int pvPage);

    // Handlers.
    void Form_Load();
    void InitForm();
    void cmdExit_Click();
    void cboMonth_Click(int index);
    void chkOption_Click(QCheckBox *box);
    void txtDir_Change();
    void elaMsg_Click();
    void InvListDetail_Click();
    void cmdPrint_Click();
    void cmdPrintDetail_Click();
    void cmdPrintInv_Click();
    void cmdMonthRpt_Click();
    void cmdCardTypeSum_Click();
    void cmdMonthList_Click();
    void cmdPrintMonthCheck_Click();
    void cmdINVDetailRptList3_Click();
    void cmdSumList3_Click();
    void cmdQryInvNo_Click();
    // The triplicate list of the number range, A4 in two columns (modal).
    void cmdSumInv4_Click();
    // The entertainment-tax application of station WS01 (modal).
    void cmdMonthRpt2_Click();
    // The daily report with entertainment tax (modeless).
    void cmdInvListA_Click();
    // The department store's invoice list of this station (modal).
    void cmdSogoMonthRpt_Click();
    // Bill-printer reports (modal previews on the CPrinter queue): the day
    // summary full and short, the day's invoice list, repeated numbers of a
    // period, the roll's list, bills against invoices, the day by table type.
    void cmdPrintTM_Click();
    void cmdPrintTM_S_Click();
    void cmdDayListT88_Click();
    void cmdInvNoCheck_Click();
    void cmdSumInv_Click();
    void cmdInvCheck_Click();
    void cmdPrintTblType_Click();
    // The roll summed per station, the roll's triplicate lines (or the old
    // form when chkInv3Lmonth is ticked), the period's two-part invoices per
    // station and day, the period's voided invoices (savable from the preview).
    void cmdSumInv2_Click();
    void cmdSumInv3_Click();
    void cmdTM88MonthRpt_Click();
    void cmdVoidList_Click();
    // Proposes the next roll of 250 numbers in txtInvNoB..txtInvNoE.
    void cmdNextBatch_Click();
    void cmdLoadBlankInv_Click();
    void cmdSaveBlankInv_Click();
    // E-invoice buttons: the log file of the period (sent by FTP) or, in void
    // mode, the void-invoice files; the test file of fgTestFile's row; the check list.
    void cmdInvELog_Click();
    void cmdGenELogFile_Click();
    void cmdInvELogRpt_Click();
    // Declaration files: the monthly file, the export of WriteInvoice, the fee day list.
    void cmdMonthTXT_Click();
    void cmdMonthFile_Click();
    void cmdKTVSaveCSV_Click();
    // The check of a typed blank-grid number: true when accepted (the cell then
    // holds the upper-cased text, or is cleared by an empty entry).
    bool fgBlankInv_ValidateEdit(int row, int col, const QString &typed);
    // Date boxes: the check when the focus leaves (false keeps the focus) and the picker.
    bool txtDate_Validate(QLineEdit *box);
    void txtDate_DblClick(QLineEdit *box);
    void txtInvNo_DblClick(QLineEdit *box);

    // The store's blank-invoice file, or "" (with a message) for a store name
    // that cannot be part of a file name.
    static QString blankInvFilePath(const QString &storeName, QString *refusal = nullptr);
    // File bytes of the data rows (Big5, "first,last" CR LF each; AppError naming
    // a cell Big5 cannot carry and the file, path, it was meant for) and the reverse.
    static QByteArray blankInvBytes(const FlexGrid &g, const QString &path);
    static void loadBlankInvBytes(FlexGrid &g, const QByteArray &bytes);

    // Controls, named as the system names them.
    QWidget *control(const QString &name) const { return m_controls.value(name); }
    QLineEdit *txtOpDate = nullptr, *txtDateB = nullptr, *txtDateE = nullptr, *txtPOSID = nullptr;
    QLineEdit *txtInvNoB = nullptr, *txtInvNoE = nullptr, *txtDir1 = nullptr;
    QCheckBox *chkNoPageBreak = nullptr, *chkNoPageNo = nullptr, *chkInv3Lmonth = nullptr, *chkWithCheckNo = nullptr;
    QCheckBox *chkByPOSID = nullptr, *chkBlankInv = nullptr;
    QComboBox *cboMonth = nullptr;
    QTabWidget *tabPage = nullptr;
    FlexGridView *fgBlankInv = nullptr, *fgTestFile = nullptr, *fglist = nullptr, *fgCount = nullptr;
    ElasticPanel *elaMsg = nullptr;
    QLabel *lblHead0 = nullptr, *lblHead1 = nullptr, *lblHead2 = nullptr, *lblStatus = nullptr, *lblMode = nullptr;
    QLabel *lblPOSID = nullptr;
    QPushButton *cmdExit = nullptr, *cmdPrint = nullptr, *cmdInvListA = nullptr, *cmdMonthFile = nullptr;
    QPushButton *cmdInvELog = nullptr, *cmdInvELogRpt = nullptr, *cmdCardTypeSum = nullptr, *cmdKTVSaveCSV = nullptr;
    QPushButton *cmdGenELogFile = nullptr;
    QPushButton *cmdMonthTXT = nullptr;
    QPushButton *cmdMonthRpt = nullptr, *cmdPrintDetail = nullptr, *cmdPrintInv = nullptr;
    QPushButton *cmdMonthList = nullptr, *cmdSumList3 = nullptr, *cmdINVDetailRptList3 = nullptr;
    QPushButton *cmdPrintMonthCheck = nullptr;
    QPushButton *cmdSumInv4 = nullptr, *cmdMonthRpt2 = nullptr, *cmdSogoMonthRpt = nullptr;

    QString fvWriteInvoice;
    QString fvShiftReportByPOSID;
    // False while WriteInvoice could not be read: the month file reads it first.
    bool m_writeInvoiceRead = true;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A report of the business day in txtOpDate: "請選擇營業日期" without one,
    // else the report under the hourglass; failures reported under proc.
    // A report of the period txtDateB..txtDateE: a reversed period gets its
    // message, else the report under the hourglass; failures reported under proc.
    void printPeriod(const QString &proc, const std::function<void(const QVariant &start, const QVariant &end)> &print,
                     bool hourglass = true);
    void printBusinessDay(const QString &proc, const std::function<void(const QString &day)> &print);
    fmQV0214();
    void build();
    void connectBillReports();
    // One bill-printer report run: the frame's checks and messages, a new
    // blank preview on the printer, the body, the modal preview.
    void runBill(const QString &proc, const inv::BillFrame &frame,
                 const std::function<void(frmVSPBlank &, const inv::BillStart &)> &draw);
    frmVSPBlank *runDetail(const inv::InvDetailProfile &profile, const QVariant &dateB, const QVariant &dateE);
    void showMsg(const QString &text);
    // The period boxes, stored form or as dates; empty, with the message on
    // the panel, when the end lies before the start.
    std::optional<std::pair<QString, QString>> storedPeriod();
    std::optional<std::pair<QVariant, QVariant>> datedPeriod();
    // The blank-invoice grid's data rows (first and last number).
    QList<QPair<QString, QString>> blankRanges() const;
    QPushButton *addButton(QWidget *page, const QString &name, const QString &caption);
    QCheckBox *addCheck(QWidget *page, const QString &name, const QString &caption);
    QLineEdit *addBox(QWidget *page, const QString &name, const QString &text = {});
    QLabel *addLabel(QWidget *page, const QString &name, const QString &caption);
    // Names a new control, files it under that name and lays it out on the page.
    template <class W> W *place(QWidget *page, const QString &name, W *w);

    QHash<QString, QWidget *> m_controls;
    bool m_exiting = false;
    bool m_monthRunning = false;
};

} // namespace qv
