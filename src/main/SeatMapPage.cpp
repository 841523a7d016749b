#include "SeatMapPage.h"

#include "fmQV71SQ.h"
#include "PageLoaderSql.h"
#include "SeatMapSql.h"
#include "StoreListPage.h"

#include "core/AppError.h"
#include "core/basADOFG.h"
#include "core/basADODB.h"
#include "core/Formats.h"
#include "core/basBase.h"
#include "core/basSOCKET.h"
#include "dialogs/fmOrderI.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <cmath>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

// Resources of a static library are registered by hand, outside any namespace.
static void initSeatMapResources() { Q_INIT_RESOURCE(seatmap); }

namespace qv {

SeatMapPage::SeatMapPage(fmQV71SQ &form) : MainPageGroup(form)
{
    initSeatMapResources();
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
        cmdTBL[size_t(i)] = new TableButton(map);
        cmdTBL[size_t(i)]->setObjectName(QStringLiteral("cmdTBL_%1").arg(i));
        cmdTBL[size_t(i)]->hide();
        connect(cmdTBL[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdTBL_Click(i); });
    }
    for (int i = 0; i < 5; ++i) {
        imgStatus[size_t(i)] = label(page, QStringLiteral("imgStatus_%1").arg(i));
        imgStatus[size_t(i)]->hide();
    }
    // Occupied by several orders, and reserved or out of use.
    imgStatus[2]->setPixmap(QPixmap(QStringLiteral(":/seatmap/status2.png")));
    imgStatus[3]->setPixmap(QPixmap(QStringLiteral(":/seatmap/status3.png")));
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
    // Tabs added while the page is hidden leave the page's layout with the empty
    // bar's height (none), and the map then covers the tabs: the layout must ask again.
    tabArea->updateGeometry();
    f.fvAreaNo = ToText(Val(fgArea.textMatrix(0, 0)));
    DispTBLInfo();
    Timer1->setInterval(1000);
    Timer1->start();
}

void SeatMapPage::tabArea_Switch(int index)
{
    // A tab without an area row (a name holding "|" makes extra tabs) keeps the area drawn last.
    if (index >= 0 && index < fgArea.rows())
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
            TableButton *b = cmdTBL[size_t(i)];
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
            // A caption that does not fit at its size is drawn smaller rather than cut.
            b->fitCaption();
            b->show();
        }
        for (int k = qMax(tables, 0); k < kTableButtons; ++k) {
            cmdTBL[size_t(k)]->hide();
            f.fsTblName[size_t(k)] = QStringLiteral("X");
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("DispTBLInfo"), e);
    }
}

void SeatMapPage::Timer1_Timer()
{
    if (form().fvTblTimerCnt >= form().fvTblRefreshSec) {
        // The store link still waits for another request: this redraw is skipped, the count kept.
        if (form().link().isWaiting())
            return;
        DispTBLInfo();
        form().fvTblTimerCnt = 0;
    } else {
        ++form().fvTblTimerCnt;
    }
}

void SeatMapPage::cmdTBL_Click(int index)
{
    fmQV71SQ &f = form();
    // One request at a time: a click while the link waits for a reply is ignored.
    if (index < 0 || index >= kTableButtons || f.link().isWaiting())
        return;
    try {
        const QString tblName = f.fsTblName[size_t(index)];
        FlexGrid &tmp = f.fgTmp();
        tmp.setRows(0);
        SelectData(f.fvAPID, SeatMapSql::openOrders(tblName), tmp, f.link(), 0);
        if (tmp.rows() == 0) {
            gADO.gvMsg = QStringLiteral("No OrderH found..");
            DispElaMsg(f.elaMsg(), gADO.gvMsg);
            return;
        }
        const QString orderPID = tmp.textMatrix(0, 0);
        const QString custTotal = tmp.textMatrix(0, 1);
        const QString fileDate = tmp.textMatrix(0, 3);
        fmOrderI &items = fmOrderI::instance();
        // Emptied first, so an unanswered request never shows another order's items.
        FlexGrid &lines = items.fgOrder();
        lines.setRows(lines.fixedRows());
        SelectData(f.fvAPID, SeatMapSql::orderItems(orderPID), lines, f.link(), 0);
        items.txtOrderPID()->setText(orderPID);
        items.txtCustTotal()->setText(custTotal);
        items.lblTblName()->setText(tblName);
        items.lblOrderTime()->setText(Format(fileDate, QStringLiteral("MM/DD hh:mm")));
        items.ShowForm(orderPID, f.storeList().txtOpDate->text(), false);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("cmdTBL_Click"), e);
    }
}

void SeatMapPage::stopTimer()
{
    Timer1->stop();
    Timer1->setInterval(0);
}

} // namespace qv
