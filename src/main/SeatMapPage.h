#pragma once
// Page 4 (入座): the seat map with its area tabs, the 63 table buttons and
// the refresh timer.

#include "MainPageGroup.h"
#include "TableButton.h"

#include <array>

class QTabBar;
class QTimer;

namespace qv {

class SeatMapPage : public MainPageGroup {
    Q_OBJECT
public:
    static constexpr int kTableButtons = 63;

    explicit SeatMapPage(fmQV71SQ &form);

    QList<int> pages() const override { return {4}; }
    QWidget *buildPage(int page) override;
    void loadPage(int page, const QString &opDate, const QString &storeName) override;

    // Draws the table buttons of the area fvAreaNo for the connected store.
    void DispTBLInfo();
    // The area tab at index became current: its area number from fgArea, then the map.
    void tabArea_Switch(int index);
    // Redraws the map every fvTblRefreshSec + 1 ticks.
    void Timer1_Timer();
    // A table button: the table's first open order in the order-items window.
    void cmdTBL_Click(int index);
    // Stops the refresh (disabled, interval 0).
    void stopTimer();

    QTabBar *tabArea = nullptr;
    std::array<TableButton *, kTableButtons> cmdTBL{};
    std::array<QLabel *, 5> imgStatus{};
    QTimer *Timer1 = nullptr;
    FlexGrid fgArea{0, 2, 0, 0};
    FlexGrid fgTblINFO{0, 0, 0, 0}; // no fixed rows: row 0 is the first table

private:
    bool m_fillingTabs = false; // the loader sets the tabs; no switch meanwhile
};

} // namespace qv
