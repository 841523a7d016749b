#include "SeatMapPage.h"

#include "fmQV71SQ.h"
#include "PageLoaderSql.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/basBase.h"
#include "core/basSOCKET.h"
#include "platform/Prompt.h"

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
    connect(tabArea, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_fillingTabs && index >= 0)
            tabArea_Switch(index);
    });
    return page;
}

void SeatMapPage::loadPage(int page, const QString &, const QString &)
{
    if (page != 4)
        return;
    fmQV71SQ &f = form();
    SelectData(f.fvAPID, LoaderSql::areas(), fgArea, f.link(), 0);
    if (fgArea.rows() == 0) {
        Prompt::msgBox(QStringLiteral("分區主檔無資料, 無法作業"), vbOKOnly, Prompt::appTitle());
        f.close();
        return;
    }
    QString captions;
    for (int r = 0; r < fgArea.rows(); ++r)
        captions += fgArea.textMatrix(r, 1) + QStringLiteral(" | ");
    captions.chop(2);
    m_fillingTabs = true;
    while (tabArea->count() > 0)
        tabArea->removeTab(0);
    for (const QString &c : captions.split(QLatin1Char('|')))
        tabArea->addTab(c);
    tabArea->setCurrentIndex(0);
    m_fillingTabs = false;
    f.fvAreaNo = ToText(Val(fgArea.textMatrix(0, 0)));
    DispTBLInfo();
    Timer1->setInterval(1000);
    Timer1->start();
}

void SeatMapPage::tabArea_Switch(int index)
{
    form().fvAreaNo = fgArea.textMatrix(index, 0);
    DispTBLInfo();
}

void SeatMapPage::DispTBLInfo()
{
    try {
        fmQV71SQ &f = form();
        // The area number goes into the statement unquoted: tableInfo refuses any non-number.
        const QString sql = LoaderSql::tableInfo(f.fvAreaNo.trimmed());
        SelectData(f.fvAPID, sql, fgTblINFO, f.link(), 0);
        const int tables = qMin(fgTblINFO.rows() - fgTblINFO.fixedRows(), kTableButtons);
        for (int i = 0; i < tables; ++i) {
            const int r = fgTblINFO.fixedRows() + i;
            QPushButton *b = cmdTBL[size_t(i)];
            const double guests = fgTblINFO.valueMatrix(r, 7);
            const double amount = fgTblINFO.valueMatrix(r, 8);
            QString caption = fgTblINFO.textMatrix(r, 1);
            if (guests != 0 || amount != 0)
                caption += QStringLiteral("\n") + ToText(guests) + QStringLiteral("人\n") + Format(amount, QStringLiteral("#,##0"));
            b->setText(caption);
            // Positions are stored in twips.
            b->move(int(fgTblINFO.valueMatrix(r, 3) / 15), int(fgTblINFO.valueMatrix(r, 2) / 15));
            b->resize(96, 48);
            b->setProperty("occupied", guests != 0 || amount != 0);
            b->show();
        }
        for (int i = qMax(tables, 0); i < kTableButtons; ++i)
            cmdTBL[size_t(i)]->hide();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmTblInfo_Tbldefin"), e);
    }
}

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
