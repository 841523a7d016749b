#pragma once
// Page 2 (多店現況): live status of all stores, automatic query and the
// messages to the stores (one store, the stores of this page, the broadcast).

#include "LiveStatusQuery.h"
#include "MainPageGroup.h"

#include <memory>

class QTimer;

namespace qv {

class RemoteControl;

class LiveStatusPage : public MainPageGroup {
    Q_OBJECT
public:
    explicit LiveStatusPage(fmQV71SQ &form);
    ~LiveStatusPage() override;

    QList<int> pages() const override { return {2}; }
    QWidget *buildPage(int page) override;
    // Page 2 loads through the all-store query, run by the switch itself.
    void loadPage(int page, const QString &opDate, const QString &storeName) override;
    // Connects the message and remote-control buttons of the other pages
    // (the window calls it once its pages are built).
    void wireOtherPages();
    // fgStore shows the store names only, the column as wide as the widest name.
    void showStoreNames();

    // One run over the stores. A second run while one goes on is refused.
    void cmdQry_Click();
    void cmdCancel_Click();
    // Times cmdQry_Click was called (start-up and page switch tests read it).
    int queryRuns() const { return m_queryRuns; }

    void chkAutoQuery_Click();
    void TimerAutoQuery_Timer();
    int timerTicks() const { return m_tickCount; }
    // Option boxes write their value back to the per-user settings.
    void chkSelectStore_Click();
    void chkdNotCalcMonthAmt_Click();
    // False when the text is not a number (the focus stays in the box).
    bool txtTrySec_Validate();

    // Messages.
    void cmdSendMsg_Click();   // to the connected store
    void cmdEditMsg_Click();
    void cmdUDP_Click();       // UMSG datagram to the broadcast address
    void cmdSendMsg1_Click();  // to the stores of this page
    void cmdEditMsg1_Click();

    // The UMSG datagram of a message (Big5).
    static QByteArray umsgDatagram(const QString &text);

    RemoteControl &remote() const { return *m_remote; }
    FlexGrid &fgTmpBatch() const { return *m_fgTmpBatch; }

    FlexGridView *fgStore = nullptr, *fgList = nullptr;
    QPushButton *cmdQry = nullptr, *cmdCancel = nullptr, *cmdSendMsg1 = nullptr, *cmdEditMsg1 = nullptr;
    QCheckBox *chkAutoQuery = nullptr, *chkSelectStore = nullptr, *chkdNotCalcMonthAmt = nullptr;
    QLineEdit *txtTrySec = nullptr, *txtQryTime = nullptr, *txtDisconnectCnt = nullptr;
    QLabel *lblMsg = nullptr;
    QTimer *TimerAutoQuery = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Steps shared by the query run and the message run.
    bool fillStoreLines();
    bool loginTo(int row, int waitTenths, QString *refusal);
    void countOffline();
    LiveStatus::Row askStore(const QString &sql);
    void runQuery();
    void runMessages();

    std::unique_ptr<FlexGrid> m_fgTmpBatch;
    std::unique_ptr<RemoteControl> m_remote;
    int m_queryRuns = 0;
    int m_tickCount = 0;
};

} // namespace qv
