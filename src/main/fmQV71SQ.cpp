/*
 * The main window of the program. It holds a header, a status line, the shared StoreLink and a tab
 * widget whose pages are built by six page groups, each owning its page numbers through pages().
 * Start-up runs the constructor, buildWindow, wireLink and Form_Load, then InitForm and
 * runInitForm, which read the settings into fv fields and lay out the grids. Every page change
 * goes through selectPage and tabPage_Switch: these connect to the store chosen in fgIP, wait for
 * its login and ask the owning group to load the page. The store-work counter, the switching flag,
 * running rounds and the link's wait together make up storeWorkBusy.
 */
#include "fmQV71SQ.h"
#include "LoginWait.h"

#include "DayRecordPages.h"
#include "invoice/fmQV0214.h"
#include "LiveStatusPage.h"
#include "OperatorPages.h"
#include "SeatMapPage.h"
#include "StockPages.h"
#include "StoreListPage.h"
#include "StoreListSource.h"
#include "StoreRound.h"
#include "bmQV71SQ.h"

#include "core/StoreLink.h"
#include "dialogs/fmOrderI.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmFgDate.h"
#include "dialogs/frmMsg.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBaseForms.h"
#include "core/basBase.h"
#include "core/basSOCKET.h"
#include "core/Formats.h"
#include "platform/Clock.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/StatusPanel.h"
#include "platform/UserSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVersionNumber>

#include <cmath>

namespace qv {

namespace {

// The date picker window, opened without a starting date.
bool pickWithCalendar(QDate &picked)
{
    // Uses the one shared frmFgDate; if PickDate returns false, picked is left unchanged.
    frmFgDate &dlg = frmFgDate::instance();
    if (!dlg.PickDate())
        return false;
    picked = dlg.DATEPICKED;
    return true;
}

fmQV71SQ::DatePicker &datePicker()
{
    // Holds the current picker, starting as the calendar; tests can replace it through
    // setDatePicker.
    static fmQV71SQ::DatePicker picker = pickWithCalendar;
    return picker;
}

QVersionNumber programVersion()
{
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    // A version string that does not parse falls back to 1.0.0, so the header tooltip and status
    // caption still show numbers.
    return v.isNull() ? QVersionNumber(1, 0, 0) : v;
}

const QString kApp = QStringLiteral("QV71");

// Twips to screen pixels.
int px(int twips) { return int(std::lround(twips / FlexGrid::twipsPerPixel())); }

} // namespace

QStringList fmQV71SQ::pageCaptions()
{
    // buildWindow takes captions.at(p) for each page number, so this list must be in page order
    // with at least kPageCount entries.
    return QStringLiteral("設定|店況|多店現況|帳單|入座|月營收|發票|物料庫存|生產日報|作業人員|Setup|單品|產銷查詢|IC查詢")
        .split(u'|');
}

// Passing an empty picker restores the calendar picker.
void fmQV71SQ::setDatePicker(DatePicker picker) { datePicker() = picker ? std::move(picker) : DatePicker(pickWithCalendar); }

void fmQV71SQ::pauseEvents(int ms)
{
    // Once the program is ending, the pause returns at once instead of running a loop.
    if (ProgramEnd::ending())
        return;
    QEventLoop loop;
    // A program end that starts during the pause quits the loop early.
    ProgramEnd::wakeOnEnd(loop);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

fmQV71SQ::fmQV71SQ(QWidget *parent)
    : QMainWindow(parent), m_fgTmp(std::make_unique<FlexGrid>(0, 0, 0, 0))
{
    setObjectName(QStringLiteral("fmQV71SQ"));
    setWindowTitle(QStringLiteral("fmQVSQ"));
    EnterPressesFocusedButton(this);
    m_fgTmp->setName(QStringLiteral("fgTmp"));
    m_link = new StoreLink(this);
    m_link->setObjectName(QStringLiteral("Winsock1"));
    // The page groups must exist before buildWindow, which asks each of them for its page widgets
    // through ownerOf.
    m_storeList = std::make_unique<StoreListPage>(*this);
    m_dayRecords = std::make_unique<DayRecordPages>(*this);
    // The invoice window's exit ends the program the way this window's exit does.
    fmQV0214::setExitHandler([] { EndProgram(0); });
    m_liveStatus = std::make_unique<LiveStatusPage>(*this);
    m_seatMap = std::make_unique<SeatMapPage>(*this);
    m_stock = std::make_unique<StockPages>(*this);
    m_operators = std::make_unique<OperatorPages>(*this);
    buildWindow();
    wireLink();
    // Comes after buildWindow because it links widgets that only exist once every page is built.
    m_liveStatus->wireOtherPages();
    resize(1180, 760);
    // Runs last, so every widget and every link connection already exists when the settings are
    // applied.
    Form_Load();
}

fmQV71SQ::~fmQV71SQ()
{
    // The pages' widgets go with the window; the link must not report into them.
    m_link->disconnect(this);
}

MainPageGroup *fmQV71SQ::ownerOf(int page) const
{
    // Returns the first group whose pages() contains the page. buildWindow dereferences the
    // result, so every page from 0 to kPageCount - 1 must be owned by some group.
    for (MainPageGroup *g : std::initializer_list<MainPageGroup *>{m_storeList.get(), m_dayRecords.get(),
                                                                    m_liveStatus.get(), m_seatMap.get(), m_stock.get(),
                                                                    m_operators.get()})
        if (g->pages().contains(page))
            return g;
    return nullptr;
}

void fmQV71SQ::buildWindow()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto *lay = new QVBoxLayout(central);

    auto *head = new QHBoxLayout;
    const QStringList headText{QStringLiteral("QVSQ"), QStringLiteral("分店連線查詢"), QString()};
    // Label 0 shows QVSQ or the store name, label 1 the title at 18 points, and label 2 the date.
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(headText.at(i), central);
        l->setObjectName(QStringLiteral("lblHead_%1").arg(i));
        QFont f = l->font();
        f.setPointSize(i == 1 ? 18 : 14);
        f.setBold(true);
        l->setFont(f);
        m_lblHead[size_t(i)] = l;
    }
    head->addWidget(m_lblHead[0], 2);
    head->addWidget(m_lblHead[1], 2, Qt::AlignCenter);
    head->addWidget(m_lblHead[2], 2, Qt::AlignRight);
    lay->addLayout(head);

    auto *status = new QHBoxLayout;
    m_lblStatus = new QLabel(central);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblMode = new QLabel(QStringLiteral("作業模式"), central);
    m_lblMode->setObjectName(QStringLiteral("lblMode"));
    m_lblMode->setMinimumWidth(110);
    m_elaMsg = new ElasticPanel(central);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    // The filter turns a mouse press on the panel into elaMsg_Click.
    m_elaMsg->installEventFilter(this);
    m_cmdExit = new QPushButton(QStringLiteral("&Z結束"), central);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    status->addWidget(m_lblStatus);
    status->addWidget(m_lblMode);
    status->addWidget(m_elaMsg, 1);
    status->addWidget(m_cmdExit);
    lay->addLayout(status);
    connect(m_cmdExit, &QPushButton::clicked, this, &fmQV71SQ::cmdExit_Click);

    m_tabPage = new QTabWidget(central);
    m_tabPage->setObjectName(QStringLiteral("tabPage"));
    const QStringList captions = pageCaptions();
    // Each tab's widget is built by the group that owns that page number.
    for (int p = 0; p < kPageCount; ++p)
        m_tabPage->addTab(ownerOf(p)->buildPage(p), captions.at(p));
    // Every change of page goes through the switch first.
    m_tabPage->tabBar()->installEventFilter(this);
    // The tab widget itself is filtered too, so Ctrl+Tab from inside a page also passes through
    // selectPage.
    m_tabPage->installEventFilter(this);
    lay->addWidget(m_tabPage, 1);
    setCentralWidget(central);

    m_pupFGMenu = new QMenu(this);
    m_pupFGMenu->setObjectName(QStringLiteral("pupFGMenu"));
    QAction *reset = m_pupFGMenu->addAction(QStringLiteral("重設瀏覽視窗"));
    reset->setObjectName(QStringLiteral("mnuFGReset"));
    connect(reset, &QAction::triggered, this, &fmQV71SQ::mnuFGReset_Click);
    // Only grids that exist at this point get the reset menu.
    for (FlexGridView *v : central->findChildren<FlexGridView *>())
        offerResetMenu(v);
}

void fmQV71SQ::offerResetMenu(QWidget *grid)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, mapped from grid to screen coordinates.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint &pos) { m_pupFGMenu->popup(grid->mapToGlobal(pos)); });
}

void fmQV71SQ::wireLink()
{
    using Lamp = StoreListPage::Lamp;
    // The lamps follow the link: login started shows Wait, accepted shows Go, and closed shows
    // Error and resets the header.
    connect(m_link, &StoreLink::loginStarted, this, [this] { m_storeList->showLamp(Lamp::Wait); });
    connect(m_link, &StoreLink::loginAccepted, this, [this] { m_storeList->showLamp(Lamp::Go); });
    connect(m_link, &StoreLink::closed, this, [this] {
        m_storeList->showLamp(Lamp::Error);
        m_lblHead[0]->setText(QStringLiteral("QVSQ"));
    });
    connect(m_link, &StoreLink::modeChanged, this, [this](const QString &mode) { m_lblMode->setText(mode); });
    // While work holds the program its stores' replies leave the status line
    // alone: it says why the window cannot be closed.
    connect(m_link, &StoreLink::statusCleared, this, [this] {
        // Set by setWaitNote or by ProgramEnd, that text stays on the status line until the work
        // ends.
        if (waitReason().isEmpty())
            m_elaMsg->setCaption(QString());
    });
}

bool fmQV71SQ::fbQryRunning() const { return m_link->queryRunning(); }
void fmQV71SQ::setQryRunning(bool on) { m_link->setQueryRunning(on); }
QString fmQV71SQ::fvStoreDBType() const { return m_link->storeDBType(); }
QString fmQV71SQ::fvStoreTag() const { return m_link->storeTag(); }
// Read from the Go lamp's visibility relative to its own parent. It therefore follows the lamp
// signals, not the link directly, and does not depend on whether the window is shown.
bool fmQV71SQ::loggedIn() const { return m_storeList->shpGo->isVisibleTo(m_storeList->shpGo->parentWidget()); }

// --- Start-up ------------------------------------------------------------------

void fmQV71SQ::Form_Load()
{
    try {
        const QString exe = ProgramInfo::folder() + u'/' + ProgramInfo::name();
        // The file-date tooltip appears only when the program file is found.
        if (FileExists(exe))
            m_lblHead[0]->setToolTip(QStringLiteral("檔案日期:")
                                     + QFileInfo(exe).lastModified().toString(QStringLiteral("yyyy/M/d H:mm:ss")));
        const QVersionNumber v = programVersion();
        m_lblHead[1]->setToolTip(QStringLiteral("V%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion()));
        m_lblHead[2]->setText(Clock::today().toString(QStringLiteral("yyyy/MM/dd")));
        m_lblStatus->setText(gBase.gsUserID);
        m_lblMode->clear();
        // Only the major and minor numbers appear: version 1.2.3 gives "V12版".
        m_elaMsg->setCaption(QStringLiteral("V%1%2版").arg(v.majorVersion()).arg(v.minorVersion()));
        // Lets the header paint before InitForm's slower loading.
        QCoreApplication::processEvents();
        InitForm();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Form_Load"), e);
    }
}

void fmQV71SQ::setPageAvailable(int page, bool available)
{
    // The tab bar would move off a disabled current page on its own, past the
    // switch; going to page 0 first keeps every change of page in the switch.
    if (!available && page == currentPage() && page != PageSetup)
        selectPage(PageSetup);
    m_tabPage->setTabEnabled(page, available);
}
bool fmQV71SQ::isPageAvailable(int page) const { return m_tabPage->isTabEnabled(page); }
int fmQV71SQ::currentPage() const { return m_tabPage->currentIndex(); }

void fmQV71SQ::InitForm()
{
    try {
        runInitForm();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("InitForm"), e);
    }
}

void fmQV71SQ::runInitForm()
{
    const QString ini = gBase.gsIniFile;
    const QString param = QStringLiteral("Param");
    auto key = [&](const char *k) { return GetIni(ini, param, QString::fromLatin1(k)); };
    LiveStatusPage &live = *m_liveStatus;
    DayRecordPages &day = *m_dayRecords;
    StoreListPage &list = *m_storeList;
    StockPages &stock = *m_stock;

    // 1. seat-map layout
    fvTblTop0 = 350;
    fvTblLeft0 = 480;
    fvTblStepY = 1340;
    fvTblStepX = 1600;
    fvTblColor1 = 0xFFFFC0;
    fvTblColor2 = 0x80C0FF;
    fvTblColor3 = 0xC0C0FF;
    fvTblColor4 = 0xFFC0C0;

    // 2. font size
    fvFontSize = int(Val(key("FontSize")));
    // A FontSize under 8, 0 included, becomes 14.
    if (fvFontSize < 8)
        fvFontSize = 14;
    for (FlexGridView *v : {live.fgList, live.fgStore, list.fgIP}) {
        QFont f = v->grid().font();
        f.setPointSize(fvFontSize);
        v->grid().setFont(f);
    }
    {
        QFont f = day.txtMsg->font();
        f.setPointSize(fvFontSize);
        day.txtMsg->setFont(f);
    }

    // 3-5. table buttons, pictures, seat-map timer
    for (QPushButton *b : m_seatMap->cmdTBL)
        b->setFixedSize(px(1100), px(950));
    m_seatMap->imgStatus[0]->clear();
    m_seatMap->imgStatus[1]->clear();
    fvTblFontSize = 14;
    fvTblRefreshSec = 30;
    m_seatMap->stopTimer();

    // 6. common connection password; an emptied setting keeps the one read before
    const QString pwd = key("TCP_VNC_PWD");
    if (!pwd.isEmpty())
        fvTCPVNCPwd = DecryptFromIni(pwd);

    // 7. dates
    const QString today = Clock::today().toString(QStringLiteral("yyyy/MM/dd"));
    m_lblHead[2]->setText(QStringLiteral("日期:") + today);
    list.txtOpDate->setText(today);

    // 8. pages
    setPageAvailable(PageInvoice, key("TAB_INV").toUpper() == QLatin1String("Y"));
    setPageAvailable(PageStock, true);
    setPageAvailable(PageProdReport, true);
    // The admin page stays off until MgtSet("OPEN").
    setPageAvailable(PageAdmin, false);
    selectPage(PageSetup);

    // 9. store list
    list.fgIP->grid().setRows(1);
    const QString provider = key("DBProvider").toUpper();
    // The same rule as StoreListDbSettings::databaseMode: PGSQL or SQL read the table, and
    // anything else reads ip.txt.
    if (provider == QLatin1String("PGSQL") || provider == QLatin1String("SQL")) {
        LoadData();
        list.showFileButtons(false);
    } else {
        list.loadFromFile();
        list.showFileButtons(true);
    }

    // 10. store grid layout
    FlexGrid &ip = list.fgIP->grid();
    ip.setColWidth(0, 2000);
    ip.setColWidth(1, 2500);
    ip.setColWidth(2, 900);
    // Columns after the address, password and first columns are sized to their content.
    if (ip.cols() > 3)
        ip.autoSize(3, ip.cols() - 1);
    // The first data row, if there is one, becomes the chosen store.
    if (ip.rows() > ip.fixedRows())
        ip.setRow(ip.fixedRows());

    // 11. card log
    FlexGrid &card = day.fgVCardLog->grid();
    card.setRows(1);
    card.setFixedRows(1);
    card.setFormatString(QStringLiteral("店別|交易別|卡號|交易日|交易金額|點數|參考單號|工作站|人員|備註|交易時間"));
    for (int c = 0; c < card.cols(); ++c) {
        card.setFixedAlignment(c, FlexGrid::AlignCenter);
        card.setColAlignment(c, FlexGrid::AlignLeft);
    }
    // Column 4 (amount) and column 5 (points) are right-aligned; column 3 (date) and column 10
    // (time) are centred.
    card.setColAlignment(4, FlexGrid::AlignRight);
    card.setColAlignment(5, FlexGrid::AlignRight);
    card.setColAlignment(3, FlexGrid::AlignCenter);
    card.setColAlignment(10, FlexGrid::AlignCenter);
    card.autoSize(0, card.cols() - 1);

    // 12. invoices
    day.fgINV->grid().setFormatString(QStringLiteral(
        "序號|作廢|發票號碼|客戶統編|帳單號|發票月份|日期|類別|消費金額|服務費|發票金額|作業人員|備註說明|POSID|建檔時間|更修時間"));

    // 13. whole-row multiple selection
    stock.fgProdRPT->grid().setRows(stock.fgProdRPT->grid().fixedRows());
    for (FlexGridView *v : {day.fg1, day.fg3, day.fgINV, stock.fgProdRPT})
        v->grid().setSelectionMode(FlexGrid::SelectionListBox);

    // 14. all-store status list
    FlexGrid &fl = live.fgList->grid();
    fl.setRows(1);
    fl.setFixedRows(1);
    fl.setFormatString(QStringLiteral("分店名|IP|PWD|客/單數|結帳金額|未買單|當月累計營收|支出|狀態"));
    for (int c = 0; c < fl.cols(); ++c) {
        fl.setFixedAlignment(c, FlexGrid::AlignCenter);
        fl.setColAlignment(c, FlexGrid::AlignRight);
    }
    fl.setColAlignment(0, FlexGrid::AlignLeft);
    fl.setColAlignment(8, FlexGrid::AlignLeft);
    // Column 1 (IP) and column 2 (PWD) stay hidden in the all-store status list.
    fl.setColHidden(1, true);
    fl.setColHidden(2, true);
    fl.autoSize(0, fl.cols() - 1);

    // 15. store names only
    live.showStoreNames();

    // 16. not connected
    list.showLamp(StoreListPage::Lamp::Error);

    // 17. store protocol values
    fvPortNo = key("PORTNO");
    // An empty PORTNO gives 3501; a store's four-digit remark still overrides it through portFor.
    if (fvPortNo.isEmpty())
        fvPortNo = QStringLiteral("3501");
    fvAPID = key("APID");
    if (fvAPID.isEmpty())
        fvAPID = QStringLiteral("QV71");
    // Kept as written up to 32767 seconds: a limit too large for the wait is
    // reported when a request is sent. A replaced value leaves a trace.
    const QString ctoText = key("ConnectTimeOut");
    // The value is rounded first: "2.6" becomes 3. A result of 0 or 40000 falls back to 60, and
    // only a non-empty text is logged.
    const double cto = std::nearbyint(Val(ctoText));
    const bool ctoValid = cto >= 1 && cto <= 32767;
    gTCP.giConnectTimeOut = ctoValid ? int(cto) : 60;
    if (!ctoValid && !ctoText.isEmpty())
        WriteLog(QStringLiteral("ConnectTimeOut=") + ctoText + QStringLiteral(" 不是 1 到 32767 的秒數, 改用 60"));
    // Character code 3 (ETX) is used as the end-of-message marker.
    gTCP.gvETX = QString(QChar(3));
    gTCP.gbTCPReply = false;

    // 18-19
    selectPage(PageSetup);
    list.txtVNC_Port->setText(QStringLiteral("5901"));

    // 20. per-user options
    const QString prog = ProgramInfo::name();
    // chkSelectStore, TrySec and chkdNotCalcMonthAmt are stored under the program's name, but
    // chkInputVNCPwd and chkAppend under the fixed key QV71SQ.
    live.chkSelectStore->setChecked(Val(GetSetting(kApp, prog, QStringLiteral("chkSelectStore"), QStringLiteral("0"))) != 0);
    live.txtTrySec->setText(GetSetting(kApp, prog, QStringLiteral("TrySec"), QStringLiteral("7")));
    list.chkInputVNCPwd->setChecked(GetSetting(kApp, QStringLiteral("QV71SQ"), QStringLiteral("chkInputVNCPwd")) == QLatin1String("Y"));
    day.chkAppend->setChecked(GetSetting(kApp, QStringLiteral("QV71SQ"), QStringLiteral("chkAppend")) == QLatin1String("Y"));
    live.chkdNotCalcMonthAmt->setChecked(Val(GetSetting(kApp, prog, QStringLiteral("chkdNotCalcMonthAmt"))) != 0);

    // 21. automatic query: page 2 and its all-store query before the rest
    fvAutoQuery = key("AutoQuery").toUpper();
    if (fvAutoQuery != QLatin1String("Y"))
        fvAutoQuery = QStringLiteral("N");
    // From the event loop, once the window is shown: stores that do not
    // answer must not keep the window away (nor the ways out with it). A
    // password change a kill cut off is finished first, once a start: every
    // store is reached with the password it holds only after it.
    const bool autoQuery = fvAutoQuery == QLatin1String("Y");
    // InitForm can run again through mnuFGReset, but the cut-off password change is finished only
    // once per window.
    const bool checkCutChange = !m_cutChangeChecked;
    m_cutChangeChecked = true;
    // A zero-delay timer runs only once the event loop is going, after the window is shown.
    if (autoQuery || checkCutChange)
        QTimer::singleShot(0, this, [this, autoQuery, checkCutChange] {
            if (checkCutChange && !ProgramEnd::asksNothing())
                m_operators->finishCutChange();
            if (autoQuery && !ProgramEnd::ending())
                selectPage(PageLiveStatus);
        });

    // 22
    day.chkSaleAmtNoService->setChecked(
        GetSetting(kApp, prog, QStringLiteral("chkSaleAmtNoService"), QStringLiteral("N")).toUpper() == QLatin1String("Y"));

    // 23
    MgtSet(QStringLiteral("LOCK"));

    // 24. broadcast aim; nothing is sent from here. The address is a setting
    // so a test or a demo can keep the datagram on loopback.
    fvUDPHost = key("BroadcastAddr").trimmed();
    if (fvUDPHost.isEmpty())
        fvUDPHost = QStringLiteral("255.255.255.255");
    fvUDPPort = 1001;
    const QString kx = key("KXMENUPort").trimmed();
    bool numeric = false;
    const double kxPort = kx.toDouble(&numeric);
    // A numeric KXMENUPort from 0 to 65535 replaces 1001, and a fraction is truncated: "3000.7"
    // gives 3000. Text that is not a number, or 70000, keeps 1001.
    if (numeric && kxPort >= 0 && kxPort <= 65535)
        fvUDPPort = quint16(kxPort);

    // 25. the order-items window, loaded and hidden
    fmOrderI::instance();

    // 26. all-store stock result
    FlexGrid &sc = stock.fgStoreSC->grid();
    sc.setRows(1);
    sc.setFixedRows(1);
    sc.setFixedCols(0);
    sc.setFormatString(QStringLiteral("店名|最後盤點日|盤點時間|盤點庫存|進貨|轉出|銷貨|目前庫存|備註"));
    for (int c = 0; c < sc.cols(); ++c) {
        sc.setFixedAlignment(c, FlexGrid::AlignCenter);
        // Column 0 is left-aligned, columns 1 and 2 (date and time) are centred, and the counts
        // are right-aligned.
        sc.setColAlignment(c, c == 0 ? FlexGrid::AlignLeft : c <= 2 ? FlexGrid::AlignCenter : FlexGrid::AlignRight);
    }

    // 27. all-store product result
    FlexGrid &sp = stock.fgStoreProd->grid();
    sp.setRows(1);
    sp.setFixedRows(1);
    sp.setFixedCols(0);
    sp.setFormatString(QStringLiteral("店名|最後盤點日|盤點庫存|進貨|客戶訂單|轉出|銷貨|客戶提貨|目前庫存|備註"));
    for (int c = 0; c < sp.cols(); ++c) {
        sp.setFixedAlignment(c, FlexGrid::AlignCenter);
        sp.setColAlignment(c, c == 0 ? FlexGrid::AlignLeft : c == 1 ? FlexGrid::AlignCenter : FlexGrid::AlignRight);
    }

    // 28
    stock.lblMatName->clear();
}

// --- Public methods -------------------------------------------------------------

void fmQV71SQ::MgtSet(const QString &pvMode)
{
    try {
        // Any mode other than OPEN or LOCK is ignored and changes nothing.
        const bool open = pvMode == QLatin1String("OPEN");
        if (!open && pvMode != QLatin1String("LOCK"))
            return;
        m_adminOpen = open;
        m_storeList->cmdSetPWD->setVisible(open);
        setPageAvailable(PageOperators, open);
        setPageAvailable(PageAdmin, open);
        FlexGrid &ip = m_storeList->fgIP->grid();
        // The address and password columns of fgIP are shown only while the admin mode is open.
        ip.setColHidden(1, !open);
        ip.setColHidden(2, !open);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_MgtSet"), e);
    }
}

void fmQV71SQ::cmdSet_Click()
{
    // Refused while any store work, page switch, round or link wait is in progress.
    if (storeWorkBusy())
        return;
    try {
        // Read at every attempt, so a password just changed counts at once.
        const QString expected =
            DecryptFromIni(GetIni(gBase.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("TCP_VNC_PWD")));
        QString entered;
        // Cancelling the password entry locks the admin mode again.
        if (!frmANumKey::instance().EnterPWD(entered)) {
            MgtSet(QStringLiteral("LOCK"));
            return;
        }
        // A wrong password shows the message, closes the store link and ends the program.
        if (entered != expected) {
            gADO.gvMsg = QStringLiteral("輸入密碼錯誤. 程式將強制結束!!");
            frmMsg::instance().SHOWMSG(gADO.gvMsg, 20);
            cmdClose_Click();
            EndProgram(0);
            return;
        }
        MgtSet(QStringLiteral("OPEN"));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdSet_Click"), e);
    }
}

void fmQV71SQ::setWaitNote(const QString &why)
{
    // Kept so that waitReason can return it while ProgramEnd has no refusal of its own.
    m_waitNote = why;
    m_elaMsg->setCaption(why);
}

QString fmQV71SQ::waitReason() const
{
    // ProgramEnd's refusal text takes precedence over the window's own note.
    const QString held = ProgramEnd::refusal();
    return held.isEmpty() ? m_waitNote : held;
}

bool fmQV71SQ::storeWorkBusy() const
{
    return m_storeWork > 0 || m_switching || StoreRound::running(*this) || m_link->isWaiting();
}

void fmQV71SQ::beginStoreWork()
{
    // The counter nests: the button is disabled at the first begin and enabled again at the last
    // end. An extra end at zero does nothing.
    if (m_storeWork++ == 0)
        m_storeList->cmdSet->setEnabled(false);
}

void fmQV71SQ::endStoreWork()
{
    if (m_storeWork > 0 && --m_storeWork == 0)
        m_storeList->cmdSet->setEnabled(true);
}

bool fmQV71SQ::getPayType(QString &pvPay1Cap, QString &pvPay2Cap, QString &pvPay3Cap, QString *pvPay4Cap)
{
    return m_dayRecords->getPayType(pvPay1Cap, pvPay2Cap, pvPay3Cap, pvPay4Cap);
}

void fmQV71SQ::DispTBLInfo() { m_seatMap->DispTBLInfo(); }

void fmQV71SQ::LoadData() { m_storeList->LoadData(); }

// --- Closing ----------------------------------------------------------------------

void fmQV71SQ::closeEvent(QCloseEvent *event)
{
    // Closing the window goes the same way as the 結束 button, so the same refusal and question
    // apply.
    m_elaMsg->setCaption(QString());
    cmdExit_Click();
    // The window never closes by itself; the program ends only on Yes.
    event->ignore();
}

void fmQV71SQ::cmdExit_Click()
{
    m_elaMsg->setCaption(QString());
    // Work that must not be cut refuses every way out until it is done; said on
    // the status line, since a box would stop that work until answered.
    if (const QString busy = waitReason(); !busy.isEmpty()) {
        DispElaMsg(m_elaMsg, busy);
        return;
    }
    // Asked once: a second 結束 while it is open or the end is under way does nothing.
    if (ProgramEnd::askToEnd([] {
            return Prompt::msgBox(QStringLiteral("確定要離開嗎?"), vbYesNo | vbInformation, Prompt::appTitle()) == vbYes;
        }))
        EndProgram(0);
}

void fmQV71SQ::elaMsg_Click() { m_elaMsg->setCaption(QString()); }

void fmQV71SQ::mnuFGReset_Click()
{
    try {
        m_elaMsg->setCaption(QString());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("mnuFGReset_Click"), e);
        return;
    }
    // Deletes the saved grid format file Fg<name>.Fmt in the program folder, then lays out every
    // grid again through InitForm. If clearing the caption fails, neither step runs.
    QFile::remove(ProgramInfo::folder() + QStringLiteral("/Fg") + ProgramInfo::name() + QStringLiteral(".Fmt"));
    InitForm();
}

// --- Store connection ----------------------------------------------------------------

void fmQV71SQ::readCommonPassword()
{
    // A blank setting keeps the password read before.
    const QString pwd = GetIni(gBase.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("TCP_VNC_PWD"));
    if (!pwd.isEmpty())
        fvTCPVNCPwd = DecryptFromIni(pwd);
}

void fmQV71SQ::cmdConnect_Click()
{
    try {
        m_lblHead[0]->setText(QStringLiteral("QVSQ"));
        readCommonPassword();
        const FlexGrid &ip = m_storeList->fgIP->grid();
        // The current row must be a data row; the header row or an empty grid only gives a status
        // message.
        const int r = ip.row();
        if (r < 1 || r >= ip.rows()) {
            DispElaMsg(m_elaMsg, QStringLiteral("請先選取要連接的分店.."));
            return;
        }
        fvHostIP = ip.textMatrix(r, 1).trimmed();
        fvStoreName = ip.textMatrix(r, 0);
        m_lblHead[0]->setText(fvStoreName);
        // A common password, when set, replaces the store's own password in column 2.
        fvLoginPwd = fvTCPVNCPwd.isEmpty() ? ip.textMatrix(r, 2) : fvTCPVNCPwd;
        // Column 5 is the remark: a four-digit remark is the port, and otherwise fvPortNo is used.
        const quint16 port = StoreLink::portFor(ip.textMatrix(r, 5), fvPortNo);
        // Remembered so that tabPage_Switch can tell apart stores that share an address but differ
        // by port.
        m_connectedPort = port;
        // Only starts the connection; the lamps report the progress of the login.
        m_link->connectToStore(fvHostIP, port, fvAPID, fvLoginPwd);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQVSQ_cmdConnect_Click"), e);
    }
}

void fmQV71SQ::cmdClose_Click()
{
    try {
        m_link->close();
        m_lblHead[0]->setText(QStringLiteral("QVSQ"));
        fvHostIP.clear();
        m_connectedPort = 0;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQVSQ_cmdClose_Click"), e);
    }
    // Outside the try block, so it still runs after a failed close.
    QApplication::restoreOverrideCursor();
}

// --- Page switching ------------------------------------------------------------------

bool fmQV71SQ::selectPage(int page)
{
    // A page that is out of range or disabled is refused without a switch.
    if (page < 0 || page >= kPageCount || !m_tabPage->isTabEnabled(page))
        return false;
    const int old = m_tabPage->currentIndex();
    // Selecting the current page does nothing, unless a switch is already waiting; then only page
    // 0 gets through below.
    if (page == old && !m_switching)
        return false;
    // A switch that waits lets events run; a second switch meanwhile is refused,
    // except one to page 0, which only resets the header (the all-store query
    // that a switch to page 2 starts must not lock the operator in).
    if (m_switching) {
        if (page != PageSetup)
            return false;
        // The overtaking switch resets the header and shows page 0 at once. m_switchOvertaken
        // tells the waiting switch not to set its own page afterwards.
        bool cancel = false;
        tabPage_Switch(old, page, cancel);
        m_tabPage->setCurrentIndex(page);
        m_switchOvertaken = true;
        return true;
    }
    m_switching = true;
    m_switchOvertaken = false;
    bool cancel = false;
    tabPage_Switch(old, page, cancel);
    // Cleared before the check so that a refused switch leaves the window free for the next one.
    m_switching = false;
    // The operator's later choice of page 0 stands.
    if (cancel || m_switchOvertaken)
        return false;
    m_tabPage->setCurrentIndex(page);
    return true;
}

void fmQV71SQ::tabPage_Switch(int, int newTab, bool &cancel)
{
    bool busy = false;
    try {
        m_stock->lblMessage->clear();
        m_seatMap->stopTimer();
        // The login wait for this switch comes from the TrySec box, in tenths of a second.
        const int limit = LoginWaitTenths(m_liveStatus->txtTrySec->text());

        // Page 0 needs no store or connection.
        if (newTab == PageSetup) {
            m_lblHead[0]->setText(QStringLiteral("QVSQ"));
            return;
        }
        // While a query is running every other page is refused.
        if (fbQryRunning()) {
            cancel = true;
            return;
        }
        const QString opDate = m_storeList->txtOpDate->text();
        // The all-store page drops the single-store connection, and queries on its own only when
        // AutoQuery is Y.
        if (newTab == PageLiveStatus) {
            if (loggedIn())
                cmdClose_Click();
            if (fvAutoQuery == QLatin1String("Y"))
                m_liveStatus->cmdQry_Click();
            return;
        }
        const FlexGrid &ip = m_storeList->fgIP->grid();
        const int r = ip.row();
        if (r < 1 || r >= ip.rows()) {
            DispElaMsg(m_elaMsg, QStringLiteral("請先選擇一家分店.."));
            cancel = true;
            return;
        }
        const QString host = ip.textMatrix(r, 1).trimmed();
        const QString storeName = ip.textMatrix(r, 0);
        // Stores may share an address and differ by port (the Remark column).
        const quint16 port = StoreLink::portFor(ip.textMatrix(r, 5), fvPortNo);
        // A different address or port for the chosen store drops the current link and waits one
        // second, with events running, before connecting again.
        if (loggedIn() && (fvHostIP != host || m_connectedPort != port)) {
            cmdClose_Click();
            pauseEvents(1000);
        }
        if (!loggedIn()) {
            cmdConnect_Click();
            gTCP.gsTCPCode.clear();
            // After the wait, loggedIn reads the Go lamp; without a login the switch is cancelled.
            m_link->waitForLogin(limit);
            if (!loggedIn()) {
                cancel = true;
                return;
            }
        }
        gADO.gvMsg = QStringLiteral("分店連線查詢作業中, 請稍候..");
        DispElaMsg(m_elaMsg, gADO.gvMsg);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Marks that the wait cursor was set, so it is restored only in that case.
        busy = true;
        // The admin page has nothing to load; other pages announce pageLoading before their group
        // loads them.
        if (newTab != PageAdmin) {
            emit pageLoading(newTab, opDate, storeName);
            ownerOf(newTab)->loadPage(newTab, opDate, storeName);
        }
        // The waiting message is cleared only after a successful load; after a failure it stays
        // beside ShowError's report.
        m_elaMsg->setCaption(QString());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("tabPage_Switch"), e);
    }
    if (busy)
        QApplication::restoreOverrideCursor();
}

void fmQV71SQ::txtOpDate_DblClick()
{
    try {
        QDate picked;
        // A cancelled picker leaves the business date as it was.
        if (!datePicker()(picked))
            return;
        m_storeList->txtOpDate->setText(DBDateDisp(picked.toString(QStringLiteral("yyyy/MM/dd"))));
        QCoreApplication::processEvents();
    } catch (const std::exception &) {
        // a failing step is passed over
    }
}

// --- Events ----------------------------------------------------------------------------

bool fmQV71SQ::eventFilter(QObject *watched, QEvent *event)
{
    // Returns false so that the press still reaches the panel itself.
    if (watched == m_elaMsg && event->type() == QEvent::MouseButtonPress) {
        elaMsg_Click();
        return false;
    }
    QTabBar *bar = m_tabPage ? m_tabPage->tabBar() : nullptr;
    if (bar && watched == bar) {
        // Every mouse press on the tab bar is consumed, and a left click on a tab goes through
        // selectPage. Wheel events are consumed too, so scrolling never changes the page.
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton) {
                const int idx = bar->tabAt(me->position().toPoint());
                if (idx >= 0)
                    selectPage(idx);
            }
            return true;
        }
        if (event->type() == QEvent::Wheel)
            return true;
    }
    if (bar && (watched == bar || watched == m_tabPage) && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        int step = 0;
        // Arrow keys count only on the tab bar; Ctrl+Tab and Ctrl+Shift+Tab (Backtab) work on the
        // bar or the tab widget.
        if (watched == bar && (ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Up))
            step = -1;
        else if (watched == bar && (ke->key() == Qt::Key_Right || ke->key() == Qt::Key_Down))
            step = 1;
        else if (ke->key() == Qt::Key_Tab && (ke->modifiers() & Qt::ControlModifier))
            step = 1;
        else if (ke->key() == Qt::Key_Backtab && (ke->modifiers() & Qt::ControlModifier))
            step = -1;
        if (step != 0) {
            // Disabled pages are skipped without wrapping at either end: from page 3 with page 4
            // disabled, Right goes to 5. The key is consumed even if selectPage refuses.
            for (int p = currentPage() + step; p >= 0 && p < kPageCount; p += step)
                if (isPageAvailable(p)) {
                    selectPage(p);
                    break;
                }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace qv
