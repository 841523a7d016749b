#pragma once
// The main window: header, status panel and the fourteen pages of tabPage.
// The window is a shell: the store link and one object per page group hold
// the work; the shell starts up (Form_Load, InitForm), switches pages, shows
// the link's state and ends the program.
//
// Control arrays are single controls named with the index after "_":
// lblHead_0..lblHead_2, cmdTBL_0..cmdTBL_62, imgStatus_0..imgStatus_4.

#include <QDate>
#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QMenu;

namespace qv {

class ElasticPanel;
class StoreLink;
class FlexGrid;
class MainPageGroup;
class StoreListPage;
class DayRecordPages;
class LiveStatusPage;
class SeatMapPage;
class StockPages;
class OperatorPages;

class fmQV71SQ : public QMainWindow {
    Q_OBJECT
public:
    enum Page {
        PageSetup = 0, PageStoreStatus = 1, PageLiveStatus = 2, PageChecks = 3, PageSeatMap = 4,
        PageMonthRevenue = 5, PageInvoice = 6, PageStock = 7, PageProdReport = 8, PageOperators = 9,
        PageAdmin = 10, PageItems = 11, PageProdQuery = 12, PageCardLog = 13,
    };
    static constexpr int kPageCount = 14;
    static QStringList pageCaptions();

    // Creates the window and runs its load handler (start-up included).
    explicit fmQV71SQ(QWidget *parent = nullptr);
    ~fmQV71SQ() override;

    // --- Public methods of the window -------------------------------------
    void MgtSet(const QString &pvMode);
    // The administrator lock: true while it is open ("OPEN"), false at start
    // and after "LOCK". Functions meant for administrators read it here.
    bool adminOpen() const { return m_adminOpen; }
    bool getPayType(QString &pvPay1Cap, QString &pvPay2Cap, QString &pvPay3Cap, QString *pvPay4Cap = nullptr);
    void DispTBLInfo();
    void LoadData();

    // --- Handlers ------------------------------------------------------------
    void Form_Load();
    void InitForm();
    void cmdExit_Click();
    void elaMsg_Click();
    void mnuFGReset_Click();
    void cmdConnect_Click();
    void cmdClose_Click();
    // The page switch, run before a page is shown; cancel keeps the old page.
    void tabPage_Switch(int previousTab, int newTab, bool &cancel);
    void txtOpDate_DblClick();
    // 管理設定: asks for the administrator password and opens the lock; a wrong
    // entry ends the program. Refused while the window works with the stores.
    void cmdSet_Click();

    // True while a store round, a store wait, a page switch or a password or
    // operator action over the stores runs; cmdSet is disabled meanwhile.
    bool storeWorkBusy() const;
    // Brackets such an action (nests).
    void beginStoreWork();
    void endStoreWork();
    struct StoreWorkGuard {
        explicit StoreWorkGuard(fmQV71SQ &f) : form(f) { form.beginStoreWork(); }
        ~StoreWorkGuard() { form.endStoreWork(); }
        StoreWorkGuard(const StoreWorkGuard &) = delete;
        StoreWorkGuard &operator=(const StoreWorkGuard &) = delete;
        fmQV71SQ &form;
    };

    // Work that keeps 結束 waiting without holding a signal's end (the start's
    // recovery of a cut password change): while a note is set it stands on the
    // status line, and 結束 and the close box are refused with it, no box.
    void setWaitNote(const QString &why);
    // ProgramEnd's refusal, else the note; "" when 結束 may ask.
    QString waitReason() const;

    // Makes a page current through the switch (clicks and start-up come here).
    // True when the page changed.
    bool selectPage(int page);
    int currentPage() const;
    bool isPageAvailable(int page) const;

    // Reads the common store password ([PARAM] TCP_VNC_PWD) into fvTCPVNCPwd;
    // an empty setting keeps the one read before.
    void readCommonPassword();

    // --- Window variables (read and written by the page groups) ---------------
    QString fvTCPVNCPwd, fvLoginPwd, fvAPID, fvHostIP, fvPortNo, fvStoreName, fvAutoQuery;
    int fvFontSize = 0;
    bool fbQryCancel = false;
    QString fvBroadcastMsg, fvAreaNo;
    int fvTblTop0 = 0, fvTblLeft0 = 0, fvTblStepY = 0, fvTblStepX = 0;
    quint32 fvTblColor1 = 0, fvTblColor2 = 0, fvTblColor3 = 0, fvTblColor4 = 0;
    int fvTblFontSize = 0, fvTblRefreshSec = 0, fvTblTimerCnt = 0;
    std::array<QString, 64> fsTblName;
    QString fvCheckNo;
    // The broadcast socket's aim (UDPsockS), set at start-up.
    QString fvUDPHost;
    quint16 fvUDPPort = 0;

    // fbQryRunning: an all-store loop runs (kept by the store link, whose reply
    // handler stays quiet meanwhile).
    bool fbQryRunning() const;
    void setQryRunning(bool on);
    // Values the store link keeps of the last login.
    QString fvStoreDBType() const;
    QString fvStoreTag() const;

    // --- Parts --------------------------------------------------------------
    StoreLink &link() const { return *m_link; }
    StoreListPage &storeList() const { return *m_storeList; }
    DayRecordPages &dayRecords() const { return *m_dayRecords; }
    LiveStatusPage &liveStatus() const { return *m_liveStatus; }
    SeatMapPage &seatMap() const { return *m_seatMap; }
    StockPages &stock() const { return *m_stock; }
    OperatorPages &operators() const { return *m_operators; }
    ElasticPanel *elaMsg() const { return m_elaMsg; }
    QTabWidget *tabPage() const { return m_tabPage; }
    QLabel *lblHead(int i) const { return m_lblHead.at(size_t(i)); }
    QLabel *lblStatus() const { return m_lblStatus; }
    QLabel *lblMode() const { return m_lblMode; }
    FlexGrid &fgTmp() const { return *m_fgTmp; }

    // The green lamp: the current connection's login was accepted.
    bool loggedIn() const;

    // The date picker the double-click on txtOpDate opens: true and the picked
    // day when one was picked. frmFgDate unless a test puts its own in place
    // (nullptr restores frmFgDate).
    using DatePicker = std::function<bool(QDate &picked)>;
    static void setDatePicker(DatePicker picker);

    // Waits with the window's events running (the one-second pause after a
    // disconnect); never sleeps the thread.
    static void pauseEvents(int ms);

signals:
    // The switch runs the loader of a page (none for page 10) with the business
    // date and the chosen store's name.
    void pageLoading(int page, const QString &opDate, const QString &storeName);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void wireLink();
    MainPageGroup *ownerOf(int page) const;
    void offerResetMenu(QWidget *grid);
    void setPageAvailable(int page, bool available);
    void runInitForm();

    std::unique_ptr<FlexGrid> m_fgTmp;
    StoreLink *m_link = nullptr;
    std::unique_ptr<StoreListPage> m_storeList;
    std::unique_ptr<DayRecordPages> m_dayRecords;
    std::unique_ptr<LiveStatusPage> m_liveStatus;
    std::unique_ptr<SeatMapPage> m_seatMap;
    std::unique_ptr<StockPages> m_stock;
    std::unique_ptr<OperatorPages> m_operators;

    std::array<QLabel *, 3> m_lblHead{};
    QLabel *m_lblStatus = nullptr, *m_lblMode = nullptr;
    ElasticPanel *m_elaMsg = nullptr;
    QPushButton *m_cmdExit = nullptr;
    QTabWidget *m_tabPage = nullptr;
    QMenu *m_pupFGMenu = nullptr;
    bool m_switching = false;
    bool m_adminOpen = false;
    int m_storeWork = 0;
    bool m_switchOvertaken = false; // page 0 was chosen while a switch still ran
    quint16 m_connectedPort = 0; // port of the open connection, beside fvHostIP
    QString m_waitNote;
    bool m_cutChangeChecked = false; // the record of a cut password change is looked for once a start
};

} // namespace qv
