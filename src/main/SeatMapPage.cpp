#include "SeatMapPage.h"

#include "fmQV71SQ.h"
#include "PageLoaderSql.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/basBase.h"
#include "core/basSOCKET.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

#include <cmath>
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
    // Emptied first: a request without answer must not leave the last store's rows.
    fgArea.setRows(fgArea.fixedRows());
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

namespace {
// A colour number &HBBGGRR as a colour.
QColor vbColor(quint32 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
int px(double twips) { return int(std::lround(twips / FlexGrid::twipsPerPixel())); }
} // namespace

void SeatMapPage::DispTBLInfo()
{
    try {
        fmQV71SQ &f = form();
        QCoreApplication::processEvents();
        // The area number goes into the statement unquoted: tableInfo refuses any non-number.
        fgTblINFO.setRows(fgTblINFO.fixedRows());
        const QString sql = LoaderSql::tableInfo(f.fvAreaNo.trimmed());
        SelectData(f.fvAPID, sql, fgTblINFO, f.link(), 0);
        // Only 63 buttons exist; further tables are not drawn.
        const int tables = qMin(fgTblINFO.rows(), kTableButtons);
        for (int i = 0; i < tables; ++i) {
            QPushButton *b = cmdTBL[size_t(i)];
            const QString name = fgTblINFO.textMatrix(i, 1);
            f.fsTblName[size_t(i)] = name;
            QFont font = b->font();
            font.setPointSize(11);
            const double top = fgTblINFO.valueMatrix(i, 2), left = fgTblINFO.valueMatrix(i, 3);
            const double seq = fgTblINFO.valueMatrix(i, 4);
            const QString remark = fgTblINFO.textMatrix(i, 6);
            const double guests = fgTblINFO.valueMatrix(i, 7), amount = fgTblINFO.valueMatrix(i, 8);
            QString amountText = QStringLiteral("$") + Format(amount, QStringLiteral("#,##0"));
            if (guests > 0)
                amountText += QStringLiteral("\n") + ToText(guests) + QStringLiteral("位");
            if (top == 0)
                b->move(px((i % 9) * f.fvTblStepX + f.fvTblLeft0), px((i / 9) * f.fvTblStepY + f.fvTblTop0));
            else
                b->move(px(left), px(top));
            QString caption = name;
            int state = -2; // any other value: picture and colour stay as last drawn
            if (seq == 0) {
                state = 0;
                font.setPointSize(f.fvTblFontSize > 0 ? f.fvTblFontSize : 14);
            } else if (seq == 1) {
                state = 1;
                caption += QStringLiteral("\n") + amountText;
            } else if (seq >= 2) {
                state = 2;
                caption += QStringLiteral("(") + ToText(seq) + QStringLiteral(")\n") + amountText;
            } else if (seq == -1) {
                state = 3;
                if (!remark.isEmpty())
                    caption += QStringLiteral("\n") + remark;
            }
            if (state >= 0) {
                const quint32 c = state == 0 ? f.fvTblColor1 : state == 1 ? f.fvTblColor2
                                : state == 2 ? f.fvTblColor3 : f.fvTblColor4;
                b->setStyleSheet(QStringLiteral("background-color: %1").arg(vbColor(c).name()));
                const QPixmap pic = imgStatus[size_t(state)]->pixmap();
                b->setIcon(pic.isNull() ? QIcon() : QIcon(pic));
                b->setProperty("TblState", state);
            }
            b->setFont(font);
            b->setText(caption);
            b->show();
        }
        for (int k = qMax(tables, 0); k < kTableButtons; ++k) {
            cmdTBL[size_t(k)]->hide();
            f.fsTblName[size_t(k)] = QStringLiteral("X");
        }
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
