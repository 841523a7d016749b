#pragma once
// The receipt-printing window: a component used through its public methods.
// The first call loads the window (its load handler reads the print settings
// once); a preview that the user closes unloads it, so the next call reads
// the settings afresh. It is never shown for printing.

#include "OrderService.h"
#include "TM88Settings.h"
#include "bill/BillLoader.h"

#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "platform/RawPrinter.h"

#include <QVariant>
#include <QWidget>

#include <functional>

class QEventLoop;
class QLabel;

namespace qv {

template <class W>
class LoadedWindow;

class ElasticPanel;
struct InvoiceBillVariant;
struct OrderSheetProfile;
struct PageBillRun;
class PageRun;
class PrintView;

// One bill call as the dispatcher hands it to a bill variant: a missing change
// text stays missing (an invalid variant), a missing reprint mark is "".
struct BillCall {
    QVariant printer, checkNo, preview, changeMsg;
    QString rePrintFlag;
};
using BillVariant = std::function<QVariant(const BillCall &)>;

// The bill variants the dispatcher chooses among besides the page bill; the
// bill forms that print them fill their slots. An empty slot answers False.
struct BillVariants {
    BillVariant PrintCheckS1INV, PrintCheckS1INV_S, PrintCheckKoruS, PrintCheckVSPDC, PrintCheckBarCode;
};

struct PortBillProfile;
class PortRun;
struct DriverBillProfile;

// The barcode screen's font size from the KoruBarCodeFontSize parameter (found:
// the parameter had a value): its leading number, 25 outside 7 to 50.
double koruBarcodeFontSize(bool found, const QString &value);

class frmTM88II : public QWidget, public TM88Settings {
    Q_OBJECT
public:
    // The loaded window (loaded by this call when it is not).
    static frmTM88II &instance();
    static bool isLoaded();
    // Unloads the window with its print control (tests; closing a preview).
    static void unload();

    // Controls.
    PrintDoc vsp;
    FlexGrid fgTmp {1, 6};
    QLabel *imgLogo = nullptr;
    ElasticPanel *elaSBar = nullptr;
    ElasticPanel *elaMsg = nullptr;

    // Work values that outlive a reload of the window.
    static inline QString fvTicketNo;
    static inline QString fvOrderTimeHM;
    static inline QVariant KPortSlipNo;
    // The bill work variables: each bill fills them, the page heads read them.
    static inline BillWork fvBill;
    static inline BillVariants billVariants;
    // The classic bill's item grid for the bill being printed; every page head
    // puts its column headings over it.
    QString fvCheckRowFormat;

    // --- bills on the page printer (Bills.cpp) ---
    // Chooses the bill variant and prints the page bill itself when none applies.
    QVariant PrintCheckS1(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvPreview,
                          const QVariant &pvChangeMsg = QVariant(), const QVariant &pvRePrintFlag = QVariant());
    // The classic multi-page bill.
    QVariant PrintCheck(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvPreview);
    // The invoice bills (InvoiceBills.cpp); the first two fill the dispatcher's slots.
    QVariant PrintCheckS1INV(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvPreview,
                             const QVariant &pvChangeMsg = QVariant(), const QVariant &pvRePrintFlag = QVariant());
    QVariant PrintCheckS1INV_S(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvPreview,
                               const QVariant &pvChangeMsg = QVariant(), const QVariant &pvRePrintFlag = QVariant());
    QVariant PrintCheckS1_NF(const QVariant &pvCPrinter, const QVariant &pvCheckNo,
                             const QVariant &pvChangeMsg = QVariant(), const QVariant &pvRePrintFlag = QVariant());
    static void fillInvoiceBillSlots(BillVariants &v);
    void Check_HeadS1();
    void Check_Head();
    void Check_Tail();

    // --- bills as ESC/POS bytes (EscBills.cpp) ---
    // The port bill (or the English / invoice port bill a setting asks for).
    QVariant TM_LPTCheck(const QVariant &pvLPTport, const QVariant &pvCheckNo, const QVariant &pvChangeMsg = QVariant(),
                         const QVariant &pvRePrintFlag = QVariant());
    // The invoice bill and the English bill on a port (LPTn / COMn only).
    QVariant TM_LPTCheckINV(const QVariant &pvLPTport, const QVariant &pvCheckNo, const QVariant &pvChangeMsg = QVariant(),
                            const QVariant &pvRePrintFlag = QVariant());
    QVariant TM_LPTCheckENG(const QVariant &pvLPTport, const QVariant &pvCheckNo, const QVariant &pvChangeMsg = QVariant(),
                            const QVariant &pvRePrintFlag = QVariant());
    // The customer bill through the driver pass-through (the dispatcher's KORU slot).
    QVariant PrintCheckKoruS(const BillCall &call);
    // The customer variant's bill with its payment barcodes, and the bill with
    // mall barcodes, through the driver pass-through (the dispatcher's slots).
    QVariant PrintCheckVSPDC(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvChangeMsg = QVariant(),
                             const QVariant &pvRePrintFlag = QVariant());
    QVariant PrintCheckBarCode(const QVariant &pvCPrinter, const QVariant &pvCheckNo,
                               const QVariant &pvChangeMsg = QVariant(), const QVariant &pvRePrintFlag = QVariant());
    // Caption and QR data of the parameter row PrintMKTQRCode on the printer "CPrinter".
    void PrintMKTQRCode();

    // --- printer check and driver pass-through ---
    QVariant IsPrinterInstalled(const QVariant &pvPrinter);
    // A document on the print control's device: StartDoc opens the raw job the
    // pass-through blocks go into, EndDoc sends it (a refused job is reported
    // under procName, false).
    void StartDoc();
    bool EndDoc(const QString &procName = QStringLiteral("frmTM88II_EndDoc"));
    void KillDoc();
    // The device context of the started document: its job handle, 0 without.
    int hDC() const { return m_raw.handle(); }
    void EscText(int pnHDC, const QString &psText);
    void EscTextLF(int pnHDC, const QString &psText);

    // --- service charge and port tickets ---
    QVariant CalcOrderService(const QVariant &pvOPDate, const QVariant &pvOrderPID, const QVariant &pvAreaNo,
                              const QVariant &pvTblNo, const QVariant &pvTblName, QVariant &pvService,
                              QVariant &pvOrderAmt, QVariant &pvDeductAmt);
    QVariant TM_LPTorder(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvLPTport,
                         const QVariant &pvCopy = QVariant(), const QVariant &pvOrderDate = QVariant());
    QVariant TM_LPTKPort(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvKPort,
                         const QVariant &pvLPTport, const QVariant &pvPrintList, const QVariant &pvPrintItem);
    QVariant TM_LptKLIST(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvLPTport);

    // --- slips (Slips.cpp) ---
    QVariant PrintSeatNote(const QVariant &pvTblName, const QVariant &pvTblSeq, const QVariant &pvOrderTime,
                           const QVariant &pvVIPNo, const QVariant &pvVIPName, const QVariant &pvCustMark);
    QVariant TM_LPTtogo(const QVariant &pvTblName, const QVariant &pvTblSeq, const QVariant &pvOrderTime,
                        const QVariant &pvLPTport);
    QVariant PrintToGo(const QVariant &pvTblName, const QVariant &pvTblSeq, const QVariant &pvOrderTime,
                       const QVariant &pvPreview);
    QVariant PrintPack(const QVariant &pvTblName, const QVariant &pvTblSeq, const QVariant &pvOrderTime,
                       const QVariant &pvPreview);
    QVariant TM_LPTpack(const QVariant &pvTblName, const QVariant &pvTblSeq, const QVariant &pvOrderTime,
                        const QVariant &pvLPTport);

    void OpenDrawer(const QVariant &pvControlCode);

    // --- tickets and lists on the page printer (PageTickets.cpp) ---
    QVariant PrintOrder(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvPreview,
                        const QVariant &pvCopy = QVariant());
    QVariant PrintKB(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvKPort,
                     const QVariant &pvPreview);
    QVariant RePrintOrder(const QVariant &pvOrderPID, const QVariant &pvOrderDate, const QVariant &pvItemSum = QVariant(),
                          const QVariant &pvSplitRemark = QVariant());
    QVariant PrintTblList(const QVariant &pvCPrinter, const QVariant &pvItemDscp, const QVariant &pvTblList);
    QVariant PrintOrderS1(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvPreview,
                          const QVariant &pvCopy = QVariant(), const QVariant &pvOrderDate = QVariant(),
                          const QVariant &pvPrinter = QVariant());
    QVariant PrintOrder_MO(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvPreview,
                           const QVariant &pvCopy = QVariant(), const QVariant &pvOrderDate = QVariant(),
                           const QVariant &pvPrinter = QVariant());

    // Shows the window modally over its previewed document; closing it unloads the window.
    void ShowPreview();

    // Whether the print settings are held (read again when the load could
    // not read them). Every print call starts with it: false prints nothing,
    // the failure said once.
    bool settingsReady();

    // The print control's error event.
    void vsp_Error(const QString &description);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    friend class LoadedWindow<frmTM88II>;
    frmTM88II();
    QVariant orderSheet(const OrderSheetProfile &p, const QVariant &pvOrderPID, const QVariant &pvOrderTime,
                        const QVariant &pvPreview, const QVariant &pvCopy, const QVariant &pvOrderDate,
                        const QVariant &pvPrinter);
    void Form_Load();
    QVariant invoiceBill(const InvoiceBillVariant &v, const QVariant &pvCPrinter, const QVariant &pvCheckNo,
                         const QVariant &pvPreview, const QVariant &pvChangeMsg, const QVariant &pvRePrintFlag);
    // A bill on the page printer inside its call's run: the printer and preview
    // mode, the bill read by profile p (keepsCheckAmt false: the window's bill
    // amount stays), the document drawn by draw, then printed or shown.
    bool pageBill(PageRun &run, const BillCall &call, bool preview, const BillLoadProfile &p, bool keepsCheckAmt,
                  const std::function<void(PageBillRun &)> &draw);

    PrintView *m_view = nullptr;
    QEventLoop *m_closeLoop = nullptr;
    SettingsRead m_settings;
    RawPrinter m_raw;
    bool portBill(const PortBillProfile &p, const QString &port, const QString &checkNo, const QVariant &changeMsg,
                  const QString &rePrint);
    // A port bill called on its own: refused while another bill is written.
    QVariant guardedPortBill(const PortBillProfile &p, const QVariant &pvLPTport, const QVariant &pvCheckNo,
                             const QVariant &pvChangeMsg, const QVariant &pvRePrintFlag);
    // Builds the bill whole, then writes it to the checked port; false when not found or failed.
    bool writePortBill(PortRun &run, const PortBillProfile &p, const QString &port, const QString &checkNo,
                       const QVariant &changeMsg, const QString &rePrint);
    bool driverBill(const DriverBillProfile &p, const QString &printer, const QString &checkNo, const QString &rePrint);
    bool m_escBillBusy = false; // a bill is being written: a second one is refused
};

} // namespace qv
