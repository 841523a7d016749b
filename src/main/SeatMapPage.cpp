#include "SeatMapPage.h"

#include "fmQV71SQ.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

SeatMapPage::SeatMapPage(fmQV71SQ &form) : MainPageGroup(form)
{
    fgArea.setName(QStringLiteral("fgArea"));
    fgTblINFO.setName(QStringLiteral("fgTblINFO"));
}

QWidget *SeatMapPage::buildPage(int)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_4"));
    auto *lay = new QVBoxLayout(page);
    tabArea = new QTabBar(page);
    tabArea->setObjectName(QStringLiteral("tabArea"));
    lay->addWidget(tabArea);
    // The buttons are placed by the seat map from the tables' positions.
    auto *map = new QWidget(page);
    map->setObjectName(QStringLiteral("picTables"));
    lay->addWidget(map, 1);
    for (int i = 0; i < kTableButtons; ++i) {
        cmdTBL[size_t(i)] = button(map, QStringLiteral("cmdTBL_%1").arg(i), QString());
        cmdTBL[size_t(i)]->hide();
    }
    for (int i = 0; i < 5; ++i) {
        imgStatus[size_t(i)] = label(page, QStringLiteral("imgStatus_%1").arg(i));
        imgStatus[size_t(i)]->hide();
    }
    Timer1 = new QTimer(page);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &SeatMapPage::Timer1_Timer);
    return page;
}

void SeatMapPage::DispTBLInfo() {}

void SeatMapPage::Timer1_Timer()
{
    if (form().fvTblTimerCnt >= form().fvTblRefreshSec) {
        DispTBLInfo();
        form().fvTblTimerCnt = 0;
    } else {
        ++form().fvTblTimerCnt;
    }
}

void SeatMapPage::stopTimer()
{
    Timer1->stop();
    Timer1->setInterval(0);
}

} // namespace qv
