#pragma once
// Page 2 (多店現況): live status of all stores, automatic query and the
// message to several stores.

#include "MainPageGroup.h"

class QTimer;

namespace qv {

class LiveStatusPage : public MainPageGroup {
    Q_OBJECT
public:
    explicit LiveStatusPage(fmQV71SQ &form);

    QList<int> pages() const override { return {2}; }
    QWidget *buildPage(int page) override;
    // Page 2 loads through the all-store query, run by the switch itself.
    void loadPage(int page, const QString &opDate, const QString &storeName) override;

    // The all-store query. Start-up with AutoQuery "Y" and the switch to page 2
    // run it; its loop arrives with the live-status work.
    void cmdQry_Click();
    // Times cmdQry_Click ran (start-up and page switch tests read it).
    int queryRuns() const { return m_queryRuns; }

    // Option boxes write their value back to the per-user settings.
    void chkSelectStore_Click();
    void chkdNotCalcMonthAmt_Click();

    FlexGridView *fgStore = nullptr, *fgList = nullptr;
    QPushButton *cmdQry = nullptr, *cmdCancel = nullptr;
    QCheckBox *chkAutoQuery = nullptr, *chkSelectStore = nullptr, *chkdNotCalcMonthAmt = nullptr;
    QLineEdit *txtTrySec = nullptr, *txtQryTime = nullptr, *txtDisconnectCnt = nullptr;
    QTimer *TimerAutoQuery = nullptr;

private:
    int m_queryRuns = 0;
};

} // namespace qv
