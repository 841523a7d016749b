/*
 * Runs the live-status page: a round logs in to each listed store in turn, asks for its figures or
 * sends it the broadcast message, writes one result line per store and closes the link before the
 * next store. fillStoreLines copies the stores (all, or only the selected ones) from fgStore into
 * fgList. loginTo and askStore then work through the form's shared StoreLink and the gTCP globals,
 * one row at a time. The form's fbQryCancel and running flag are shared by every round, and a
 * round checks them between stores. A one-second timer repeats the query. Single messages go to
 * the current store by TCP or to the configured address by UDP.
 */
#include "LiveStatusPage.h"

#include "LoginWait.h"
#include "RemoteControl.h"
#include "DayRecordPages.h"
#include "StoreListPage.h"
#include "StoreRound.h"
#include "fmQV71SQ.h"

#include "core/AppError.h"
#include "core/StoreLink.h"
#include "core/StoreProtocol.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basBaseCipher.h"
#include "core/basBaseForms.h"
#include "core/basBaseSql.h"
#include "core/basSOCKET.h"
#include "dialogs/fmMsgEdit.h"
#include "dialogs/frmMsg.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramInfo.h"
#include "platform/StatusPanel.h"
#include "platform/UserSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTime>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace qv {

using namespace LiveStatus;

namespace {
// Application name under which the page's ticked boxes and the login wait are saved as user
// settings.
const QString kApp = QStringLiteral("QV71");

// The wait actually used, in seconds.
void saveTrySec(int tenths) { SaveSetting(kApp, ProgramInfo::name(), QStringLiteral("TrySec"), waitSecondsText(tenths)); }

// A round starts: the login wait read and kept, cancel offered, the run time
// and the count of stores not reached cleared; the wait in tenths.
int startRound(LiveStatusPage &p, fmQV71SQ &f)
{
    // The typed wait is turned into tenths once. That same value is saved (back as seconds text)
    // and returned, so the setting records the wait the round really uses.
    const int w = LoginWaitTenths(p.txtTrySec->text());
    saveTrySec(w);
    // Cleared at the start of every round: a cancel left over from an earlier round would
    // otherwise make stopped() end this one before its first store.
    f.fbQryCancel = false;
    f.setQryRunning(true);
    p.txtQryTime->clear();
    p.cmdCancel->setVisible(true);
    // Reset to "0" because countOffline adds one to whatever the box holds.
    p.txtDisconnectCnt->setText(QStringLiteral("0"));
    return w;
}

// A round stops before its next store when the operator cancels it or the
// program ends.
bool stopped(const fmQV71SQ &f) { return f.fbQryCancel || ProgramEnd::ending(); }

// One round over the stores, unless one is already running (false then, and
// nothing done); a fault is shown and the caller still tidies up after it.
bool runRound(fmQV71SQ &f, const QString &proc, const std::function<void()> &round)
{
    // A second round is refused while one runs. The caller then skips its tidy-up, which would
    // otherwise hide Cancel and clear the running flag of the round still in progress.
    if (f.fbQryRunning())
        return false;
    try {
        // Any std::exception from the round is shown here and swallowed, so true is still returned
        // and the caller resets the buttons and the running flag.
        round();
    } catch (const std::exception &e) {
        ShowError(proc, e);
    }
    return true;
}

} // namespace

// m_fgTmpBatch is an off-screen grid that receives each store query's answer in askStore. The
// remote-control part is wired later, in wireOtherPages.
LiveStatusPage::LiveStatusPage(fmQV71SQ &form)
    : MainPageGroup(form), m_fgTmpBatch(std::make_unique<FlexGrid>(0, 0, 0, 0)),
      m_remote(std::make_unique<RemoteControl>(form))
{
    m_fgTmpBatch->setName(QStringLiteral("fgTmpBatch"));
}

LiveStatusPage::~LiveStatusPage() = default;

QWidget *LiveStatusPage::buildPage(int)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_2"));
    auto *lay = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    cmdQry = button(page, QStringLiteral("cmdQry"), QStringLiteral("查詢"));
    cmdCancel = button(page, QStringLiteral("cmdCancel"), QStringLiteral("中止查詢"));
    // Hidden until startRound shows it for a running round.
    cmdCancel->setVisible(false);
    cmdEditMsg1 = button(page, QStringLiteral("cmdEditMsg1"), QStringLiteral("編輯訊息"));
    cmdSendMsg1 = button(page, QStringLiteral("cmdSendMsg1"), QStringLiteral("傳送訊息"));
    // Shown only after cmdEditMsg1 leaves a non-empty broadcast message.
    cmdSendMsg1->setVisible(false);
    chkAutoQuery = check(page, QStringLiteral("chkAutoQuery"), QStringLiteral("自動查詢"));
    chkSelectStore = check(page, QStringLiteral("chkSelectStore"), QStringLiteral("依選擇的分店查詢"));
    chkdNotCalcMonthAmt = check(page, QStringLiteral("chkdNotCalcMonthAmt"), QStringLiteral("不統計月累計"));
    // Seconds, default 7. It is both the login wait of each store and the number of one-second
    // timer ticks between automatic queries.
    txtTrySec = textBox(page, QStringLiteral("txtTrySec"), QStringLiteral("7"));
    txtTrySec->setMaximumWidth(60);
    txtQryTime = textBox(page, QStringLiteral("txtQryTime"));
    txtQryTime->setMaximumWidth(150);
    txtQryTime->setReadOnly(true);
    txtDisconnectCnt = textBox(page, QStringLiteral("txtDisconnectCnt"));
    txtDisconnectCnt->setMaximumWidth(60);
    txtDisconnectCnt->setReadOnly(true);
    for (QWidget *w : std::initializer_list<QWidget *>{cmdQry, cmdCancel, chkAutoQuery, chkSelectStore, chkdNotCalcMonthAmt})
        bar->addWidget(w);
    bar->addWidget(label(page, QStringLiteral("lblTrySec"), QStringLiteral("嘗試連線時間")));
    bar->addWidget(txtTrySec);
    bar->addWidget(label(page, QStringLiteral("lblTrySec2"), QStringLiteral("秒")));
    bar->addWidget(label(page, QStringLiteral("lblQryTime"), QStringLiteral("查詢時間")));
    bar->addWidget(txtQryTime);
    bar->addWidget(label(page, QStringLiteral("lblDisconnectCnt"), QStringLiteral("離線店數")));
    bar->addWidget(txtDisconnectCnt);
    bar->addStretch();
    bar->addWidget(cmdEditMsg1);
    bar->addWidget(cmdSendMsg1);
    lay->addLayout(bar);
    auto *grids = new QHBoxLayout;
    fgStore = grid(page, QStringLiteral("fgStore"));
    // One fixed header row. fillStoreLines reads column 0 as the name, 1 as the IP, 2 as the
    // store's password and 5 as its port.
    fgStore->grid().setRows(1);
    fgStore->grid().setCols(6);
    fgStore->grid().setFixedRows(1);
    // List-box selection lets several stores be picked for the "by selected store" run.
    fgStore->grid().setSelectionMode(FlexGrid::SelectionListBox);
    fgList = grid(page, QStringLiteral("fgList"));
    grids->addWidget(fgStore, 1);
    grids->addWidget(fgList, 4);
    lay->addLayout(grids);
    lblMsg = label(page, QStringLiteral("lblMsg"), QStringLiteral("當月累計營收金額不包含當前營業日的金額"));
    lay->addWidget(lblMsg);

    TimerAutoQuery = new QTimer(page);
    TimerAutoQuery->setObjectName(QStringLiteral("TimerAutoQuery"));
    // One tick per second. TimerAutoQuery_Timer counts ticks up to the txtTrySec value before it
    // queries.
    TimerAutoQuery->setInterval(1000);
    connect(TimerAutoQuery, &QTimer::timeout, this, &LiveStatusPage::TimerAutoQuery_Timer);
    connect(cmdQry, &QPushButton::clicked, this, &LiveStatusPage::cmdQry_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &LiveStatusPage::cmdCancel_Click);
    connect(cmdSendMsg1, &QPushButton::clicked, this, &LiveStatusPage::cmdSendMsg1_Click);
    connect(cmdEditMsg1, &QPushButton::clicked, this, &LiveStatusPage::cmdEditMsg1_Click);
    connect(chkAutoQuery, &QCheckBox::toggled, this, &LiveStatusPage::chkAutoQuery_Click);
    connect(chkSelectStore, &QCheckBox::toggled, this, &LiveStatusPage::chkSelectStore_Click);
    connect(chkdNotCalcMonthAmt, &QCheckBox::toggled, this, &LiveStatusPage::chkdNotCalcMonthAmt_Click);
    // Focus and key handling of the wait box go through eventFilter.
    txtTrySec->installEventFilter(this);
    return page;
}

// Connects the day-record page's message buttons to this page's handlers, so that page must
// already be built.
void LiveStatusPage::wireOtherPages()
{
    DayRecordPages &day = form().dayRecords();
    connect(day.cmdSendMsg, &QPushButton::clicked, this, &LiveStatusPage::cmdSendMsg_Click);
    connect(day.cmdEditMsg, &QPushButton::clicked, this, &LiveStatusPage::cmdEditMsg_Click);
    connect(day.cmdUDP, &QPushButton::clicked, this, &LiveStatusPage::cmdUDP_Click);
    m_remote->wire();
}

// The page has nothing to load when shown.
void LiveStatusPage::loadPage(int, const QString &, const QString &) {}

void LiveStatusPage::showStoreNames()
{
    FlexGrid &fs = fgStore->grid();
    // Only the name column stays visible. The IP, password and port stay in the grid for
    // fillStoreLines.
    for (int c = 1; c < fs.cols(); ++c)
        fs.setColHidden(c, true);
    // With no columns there is no column 0 to size.
    if (fs.cols() == 0)
        return;
    fs.autoSize(0, 0);
    // The page gives the list a fifth of its width; a long name widens it instead of being cut.
    const int nameWidth = int(std::lround(fs.colWidth(0) / FlexGrid::twipsPerPixel()));
    fgStore->setMinimumWidth(nameWidth + fgStore->verticalScrollBar()->sizeHint().width() + 2 * fgStore->frameWidth());
}

// --- The run over the stores ----------------------------------------------------------

bool LiveStatusPage::fillStoreLines()
{
    const FlexGrid &stores = fgStore->grid();
    FlexGrid &list = fgList->grid();
    // No store rows below the header: nothing to run, and the caller ends the round.
    if (stores.rows() <= stores.fixedRows())
        return false;
    // Keeps only the header row, which drops the previous round's lines and its totals line.
    list.setRows(1);
    for (int r = stores.fixedRows(); r < stores.rows(); ++r) {
        if (chkSelectStore->isChecked() && !stores.isSelected(r))
            continue;
        // A common password, when set, replaces every store's own password.
        const QString pwd = form().fvTCPVNCPwd.isEmpty() ? stores.textMatrix(r, 2) : form().fvTCPVNCPwd;
        QStringList line(kColCount);
        line[ColName] = stores.textMatrix(r, 0);
        line[ColIP] = stores.textMatrix(r, 1);
        line[ColPwd] = pwd;
        list.appendRow(line);
        // The port of this very row: a store is where its row says, not where its name is first listed.
        list.setRowData(list.rows() - 1, StoreLink::portFor(stores.textMatrix(r, 5), form().fvPortNo));
    }
    list.autoSize(0, list.cols() - 1);
    // False when no line was added. For example, with "by selected store" ticked and nothing
    // selected, the round ends before any login.
    return list.rows() > 1;
}

bool LiveStatusPage::loginTo(int row, int waitTenths, QString *refusal)
{
    fmQV71SQ &f = form();
    FlexGrid &list = fgList->grid();
    // The password sits in the form's shared field for the link's login.
    f.fvLoginPwd = list.textMatrix(row, ColPwd);
    const QString host = list.textMatrix(row, ColIP).trimmed();
    // The port stored as row data by fillStoreLines.
    const quint16 port = quint16(list.rowData(row).toUInt());
    f.storeList().showLamp(StoreListPage::Lamp::Wait);
    f.lblMode()->setText(QStringLiteral("Login.."));
    // Cleared before connecting, so the refusal text read below comes from this login and not from
    // the previous store's.
    gTCP.gsTCPCode.clear();
    gTCP.gsTCPData.clear();
    StoreLink &link = f.link();
    link.connectToStore(host, port, f.fvAPID, f.fvLoginPwd);
    const bool ok = link.waitForLogin(waitTenths);
    if (!ok && refusal)
        *refusal = gTCP.gsTCPData.isEmpty() ? QStringLiteral("連線失敗") : gTCP.gsTCPData;
    // A finished wait alone is not enough: the link must also report itself logged in.
    return ok && link.isLoggedIn();
}

void LiveStatusPage::countOffline()
{
    // The box text is read back as a number, so it must stay numeric. startRound sets it to "0".
    txtDisconnectCnt->setText(QString::number(qint64(Val(txtDisconnectCnt->text())) + 1));
}

Row LiveStatusPage::askStore(const QString &sql)
{
    // The nullopt result means no answer. An empty list means the store answered without a row.
    // LiveStatus::askStore calls this once per statement through its callback.
    StoreLink &link = form().link();
    // A store dropped by a cancel or by the program's end gets no more requests.
    if (!link.isConnected() || stopped(form()))
        return std::nullopt;
    FlexGrid &g = *m_fgTmpBatch;
    // Emptied first: a query that times out never shows the previous one's figures.
    g.setRows(0);
    // Only the first answer row (row 0) is used below.
    if (!SelectData(form().fvAPID, sql, g, link, 0, QStringLiteral("00")))
        return std::nullopt;
    // Answered without a row (a business date the store has not set): not a failure.
    QStringList row;
    if (g.rows() < 1)
        return row;
    for (int c = 0; c < g.cols(); ++c)
        row << g.textMatrix(0, c);
    return row;
}

void LiveStatusPage::cmdQry_Click()
{
    // Counted on every click, even when runRound refuses because a round is already running.
    ++m_queryRuns;
    fmQV71SQ &f = form();
    if (!runRound(f, QStringLiteral("fmQV71SQ_cmdQry_Click"), [this] { runQuery(); }))
        return;
    // Tidy-up after the round, however it ended. runQuery's early returns leave cmdQry disabled,
    // and it is enabled again here.
    cmdCancel->setVisible(false);
    cmdQry->setEnabled(true);
    f.setQryRunning(false);
}

void LiveStatusPage::runQuery()
{
    fmQV71SQ &f = form();
    FlexGrid &list = fgList->grid();
    const bool skipMonth = chkdNotCalcMonthAmt->isChecked();
    // The month column is hidden when month totals are skipped, and its cells are left unwritten
    // below.
    list.setColHidden(ColMonth, skipMonth);
    // Runs before fillStoreLines, which reads fvTCPVNCPwd.
    form().readCommonPassword();
    const int w = startRound(*this, f);
    cmdQry->setEnabled(false);

    if (!fillStoreLines())
        return;
    double netTotal = 0;
    // The line count is taken before the totals line is appended, so the loops never treat the
    // totals as a store.
    const int lines = list.rows();
    for (int r = 1; r < lines; ++r) {
        QString refusal;
        const bool in = loginTo(r, w, &refusal);
        // A cancel or program end during the login wait ends the round at once. That row gets no
        // status, and no totals or query time are written.
        if (stopped(f))
            return;
        if (!in) {
            list.setTextMatrix(r, ColStatus, refusal);
            countOffline();
        } else {
            list.setTextMatrix(r, ColStatus, QStringLiteral("連線成功"));
            // The store is asked through this page's askStore. The stop callback lets a cancel cut
            // the questions short, and an incomplete answer is marked in the status.
            const StoreLine s = LiveStatus::askStore([this](const QString &sql) { return askStore(sql); },
                                                     Clock::today(), gBase.gsDateQuote, skipMonth,
                                                     [&f] { return stopped(f); });
            list.setTextMatrix(r, ColGuests, s.guests);
            list.setTextMatrix(r, ColNet, s.net);
            list.setTextMatrix(r, ColUnpaid, s.unpaid);
            if (!skipMonth)
                list.setTextMatrix(r, ColMonth, s.month);
            list.setTextMatrix(r, ColExpense, s.expense);
            list.setTextMatrix(r, ColStatus, s.complete ? s.status : s.status + QStringLiteral(" (部分資料未回覆)"));
            // Only stores that were logged in add to the net total, using the numeric value rather
            // than the display text.
            netTotal += s.netValue;
        }
        if (stopped(f))
            return;
        list.autoSize(0, list.cols() - 1);
        // Called after each store, reached or not, before the next row's login.
        f.cmdClose_Click();
    }

    // Every store line, including those of unreached stores, goes to totalsLine together with the
    // summed net.
    QList<QStringList> rows;
    for (int r = 1; r < lines; ++r) {
        QStringList l;
        for (int c = 0; c < kColCount; ++c)
            l << list.textMatrix(r, c);
        rows << l;
    }
    list.appendRow(totalsLine(rows, netTotal, skipMonth));
    // The query time is set only when a round has gone through every store.
    txtQryTime->setText(DBDateDisp(Clock::today()) + QStringLiteral("  ") + Clock::now().toString(QStringLiteral("HH:mm")));
    list.autoSize(0, list.cols() - 1);
}

void LiveStatusPage::cmdCancel_Click()
{
    try {
        fmQV71SQ &f = form();
        // Seen by stopped() between stores, and by the auto-query code, which then leaves its
        // timer off.
        f.fbQryCancel = true;
        f.cmdClose_Click();
        f.setQryRunning(false);
        TimerAutoQuery->stop();
        // Lets the running round's pending events run so it sees the flag before Cancel returns.
        QCoreApplication::processEvents();
        fmQV71SQ::pauseEvents(500);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdCancel_Click"), e);
    }
}

// --- Automatic repetition ----------------------------------------------------------------

void LiveStatusPage::chkAutoQuery_Click()
{
    if (chkAutoQuery->isChecked()) {
        // The first query runs at once. The timer only repeats it.
        cmdQry->setVisible(false);
        cmdQry_Click();
        QCoreApplication::processEvents();
        // A cancel or an unticked box during the first run leaves the timer off.
        if (chkAutoQuery->isChecked() && !form().fbQryCancel)
            TimerAutoQuery->start(1000);
    } else {
        cmdQry->setVisible(true);
        TimerAutoQuery->stop();
        // Clears the clock text that each timer tick writes.
        form().lblMode()->clear();
    }
}

void LiveStatusPage::TimerAutoQuery_Timer()
{
    fmQV71SQ &f = form();
    // A round over the stores has the link; the next tick tries again. So
    // does work that holds the program (the password change), also between
    // its rounds: a query started then would hold it up until it was done.
    if (StoreRound::running(f) || !ProgramEnd::refusal().isEmpty())
        return;
    try {
        f.lblMode()->setText(Clock::now().toString(QStringLiteral("hh:mm:ss")));
        f.elaMsg()->setCaption(QString());
        QCoreApplication::processEvents();
        // Stopped during the tick so that neither processEvents nor a query run here lets another
        // tick start. It is re-armed below.
        TimerAutoQuery->stop();
        f.setEnabled(false);
        ++m_tickCount;
        // For example, "7" makes every seventh tick run a query; the ticks in between only show
        // the clock.
        if (m_tickCount >= Val(txtTrySec->text())) {
            m_tickCount = 0;
            QCoreApplication::processEvents();
            cmdQry_Click();
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_TimerAutoQuery_Timer"), e);
    }
    // Re-armed only while automatic repetition is still wanted.
    if (chkAutoQuery->isChecked() && !f.fbQryCancel)
        TimerAutoQuery->start(1000);
    // Re-enabled even after an error, because the catch above lets control reach here.
    f.setEnabled(true);
    QCoreApplication::processEvents();
}

void LiveStatusPage::chkSelectStore_Click()
{
    // Stored as "1" or "0".
    SaveSetting(kApp, ProgramInfo::name(), QStringLiteral("chkSelectStore"),
                chkSelectStore->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void LiveStatusPage::chkdNotCalcMonthAmt_Click()
{
    SaveSetting(kApp, ProgramInfo::name(), QStringLiteral("chkdNotCalcMonthAmt"),
                chkdNotCalcMonthAmt->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

bool LiveStatusPage::txtTrySec_Validate()
{
    try {
        const QString t = txtTrySec->text().trimmed();
        bool numeric = true;
        // Empty text counts as valid. Only non-empty text that fails to parse as a number is
        // refused.
        if (!t.isEmpty())
            t.toDouble(&numeric);
        if (numeric)
            return true;
        DispElaMsg(form().elaMsg(), QStringLiteral("必需為數字"));
        txtTrySec->selectAll();
        txtTrySec->setFocus();
        return false;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("txtTrySec_Validate"), e);
        // An error inside the check still lets the focus leave the box.
        return true;
    }
}

bool LiveStatusPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtTrySec) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Deferred until the focus event has been handled, so the selection is made after the
            // box's own focus handling.
            QTimer::singleShot(0, txtTrySec, [this] { SelectAllText(txtTrySec); });
            break;
        case QEvent::FocusOut:
            // Checked when the focus moves to another control, not when the window loses it.
            if (const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
                why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason)
                QTimer::singleShot(0, this, [this] { txtTrySec_Validate(); });
            break;
        case QEvent::KeyPress: {
            auto *ke = static_cast<QKeyEvent *>(event);
            // Key codes of the focus helper: Enter 13, Up 38, Down 40.
            const int code = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter ? 13
                             : ke->key() == Qt::Key_Up                                   ? 38
                             : ke->key() == Qt::Key_Down                                 ? 40
                                                                                         : 0;
            if (code) {
                KeyMoveFocus(code, txtTrySec);
                // The key is consumed, so the box itself never acts on Enter, Up or Down.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    // Every other event, and every other watched object, goes to the base class.
    return MainPageGroup::eventFilter(watched, event);
}

// --- Messages ------------------------------------------------------------------------------

QByteArray LiveStatusPage::umsgDatagram(const QString &text)
{
    // The text is checked for sendability before it is encoded. A refusal is handled by the
    // caller's catch.
    StoreProtocol::refuseUnsendable({{QStringLiteral("訊息"), text}});
    // The datagram is "UMSG", then the text, then the link's end marker, all encoded as Big5.
    return Big5::encode(QStringLiteral("UMSG") + text + gTCP.gvETX);
}

void LiveStatusPage::cmdEditMsg_Click()
{
    try {
        QString msg;
        // The day page's box is changed only when the editor returns true.
        if (fmMsgEdit::instance().ShowForm(msg))
            form().dayRecords().txtSendMsg->setText(msg);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdEditMsg_Click"), e);
    }
}

void LiveStatusPage::cmdEditMsg1_Click()
{
    try {
        // The broadcast message is edited in place in the form's field. Sending is offered only
        // while that field is non-empty.
        fmMsgEdit::instance().ShowForm(form().fvBroadcastMsg);
        cmdSendMsg1->setVisible(!form().fvBroadcastMsg.isEmpty());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdEditMsg1_Click"), e);
    }
}

void LiveStatusPage::cmdSendMsg_Click()
{
    try {
        const QString text = form().dayRecords().txtSendMsg->text();
        // Nothing is sent for an empty box.
        if (text.isEmpty())
            return;
        StoreProtocol::refuseUnsendable({{QStringLiteral("訊息"), text}});
        // The shared reply state is cleared so that an earlier reply cannot be taken for this one.
        gTCP.gsTCPData.clear();
        gTCP.gbTCPReply = false;
        StoreReply reply;
        const auto outcome = form().link().request(form().fvAPID, QStringLiteral("RTMSGF"), QStringLiteral("00"), text,
                                                   replyWaitSteps(), &reply);
        if (outcome == StoreLink::Outcome::Cancelled)
            return; // the program is ending: no answer to report
        QString result;
        // Every outcome other than a reply (a timeout or a dropped link) is reported as "waited
        // too long".
        if (outcome != StoreLink::Outcome::Reply)
            result = QStringLiteral("訊息傳送失敗-等待時間太長");
        else
            result = reply.code == QLatin1String("00") ? QStringLiteral("訊息傳送成功") : QStringLiteral("訊息傳送失敗");
        gTCP.gbTCPReply = false;
        DispElaMsg(form().elaMsg(), result);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdSendMsg_Click"), e);
    }
}

void LiveStatusPage::cmdUDP_Click()
{
    try {
        fmQV71SQ &f = form();
        const QString text = f.dayRecords().txtSendMsg->text();
        // Text of only spaces sends nothing.
        if (text.trimmed().isEmpty())
            return;
        QHostAddress to;
        // The configured host must parse as a literal address. A host name is not looked up and is
        // refused with the value shown.
        if (!to.setAddress(f.fvUDPHost))
            throw AppError(errInvalidCall, QStringLiteral("廣播位址設定不正確: ") + f.fvUDPHost);
        const QByteArray datagram = umsgDatagram(text);
        QUdpSocket sock;
        // A short or failed write is reported with the socket's error text.
        if (sock.writeDatagram(datagram, to, f.fvUDPPort) != datagram.size())
            throw AppError(errFileIO, sock.errorString());
        QCoreApplication::processEvents();
        frmMsg::instance().SHOWMSG(QStringLiteral("訊息已傳送出去"), 10);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdUDP_Click"), e);
    }
}

void LiveStatusPage::cmdSendMsg1_Click()
{
    fmQV71SQ &f = form();
    if (!runRound(f, QStringLiteral("fmQV71SQ_cmdSendMsg1_Click"), [this] { runMessages(); }))
        return;
    cmdCancel->setVisible(false);
    // The manual query button comes back only when automatic repetition is off.
    cmdQry->setVisible(!chkAutoQuery->isChecked());
    f.setQryRunning(false);
    // A cancelled broadcast also discards its message, so it is not offered again. Otherwise it
    // can be sent again.
    if (f.fbQryCancel) {
        cmdSendMsg1->setVisible(false);
        f.fvBroadcastMsg.clear();
    } else {
        cmdSendMsg1->setVisible(!f.fvBroadcastMsg.isEmpty());
    }
}

void LiveStatusPage::runMessages()
{
    fmQV71SQ &f = form();
    // With no message the round never starts, so no store is logged in to. The caller still tidies
    // up.
    if (f.fvBroadcastMsg.isEmpty()) {
        DispElaMsg(f.elaMsg(), QStringLiteral("無要傳送的訊息"));
        return;
    }
    // Refused before the first store is even logged in to.
    StoreProtocol::refuseUnsendable({{QStringLiteral("訊息"), f.fvBroadcastMsg}});
    const int w = startRound(*this, f);
    cmdQry->setVisible(false);
    cmdSendMsg1->setVisible(false);
    form().readCommonPassword();
    if (!fillStoreLines())
        return;
    FlexGrid &list = fgList->grid();
    // The row count is read on each pass. This loop appends no totals line.
    for (int r = 1; r < list.rows(); ++r) {
        QString refusal;
        const bool in = loginTo(r, w, &refusal);
        if (stopped(f))
            return;
        if (in) {
            list.setTextMatrix(r, ColStatus, QStringLiteral("連線成功"));
            gTCP.gsTCPCode.clear();
            StoreReply reply;
            // A link that dropped after login counts as a failed send without a request.
            StoreLink::Outcome o = StoreLink::Outcome::Disconnected;
            if (f.link().isConnected())
                o = f.link().request(f.fvAPID, QStringLiteral("RTMSGF"), QStringLiteral("00"), f.fvBroadcastMsg, w, &reply);
            // Sent only when the store replied with code "00".
            const bool sent = o == StoreLink::Outcome::Reply && reply.code == QLatin1String("00");
            list.setTextMatrix(r, ColStatus, sent ? QStringLiteral("訊息傳送成功") : QStringLiteral("訊息傳送失敗"));
        } else {
            // Unreached stores show their refusal text and add to the offline count, as in a query
            // round.
            list.setTextMatrix(r, ColStatus, refusal);
            countOffline();
        }
        if (stopped(f))
            return;
        list.autoSize(0, list.cols() - 1);
        f.cmdClose_Click();
    }
    // Written only when every listed store has been tried without a cancel.
    txtQryTime->setText(DBDateDisp(Clock::today()) + QStringLiteral("  ") + Clock::now().toString(QStringLiteral("HH:mm")));
}

} // namespace qv
