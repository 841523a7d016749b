#include "StoreLink.h"

#include "AppError.h"
#include "basBase.h"
#include "basSOCKET.h"
#include "platform/ProgramEnd.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <algorithm>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace qv {

namespace {

// The shared values the windows read after a reply.
void publishReply(const StoreReply &r)
{
    gTCP.gsTCPBuffer = r.head;
    gTCP.gsTCPData = r.data;
    gTCP.gsTCPCode = r.code;
    gTCP.glTCPCount = r.count;
    gTCP.gsTCPCmd = r.command;
    gTCP.gbTCPReply = true;
}

const QString kTCPCNT = QStringLiteral("TCPCNT");
const QString kTCPCLS = QStringLiteral("TCPCLS");

QString upperCommand(const QString &command) { return command.trimmed().toUpper(); }

// Work that holds the program (the password change) lists each store's answer
// itself; a box would stop that work until someone answers it.
bool underHold() { return !ProgramEnd::refusal().isEmpty(); }

} // namespace

StoreLink::StoreLink(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, &StoreLink::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &StoreLink::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &StoreLink::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &StoreLink::onError);
}

StoreLink::~StoreLink()
{
    m_socket->disconnect(this);
    m_socket->abort();
}

quint16 StoreLink::portFor(const QString &remark, const QString &defaultPort)
{
    const QString r = remark.trimmed();
    bool digits = r.size() == 4;
    for (QChar c : r)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return digits ? r.toUShort() : defaultPort.trimmed().toUShort();
}

bool StoreLink::isConnected() const
{
    return m_reloginDue || m_socket->state() == QAbstractSocket::ConnectedState;
}

void StoreLink::connectToStore(const QString &host, quint16 port, const QString &appId, const QString &password)
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        dropConnection();
    // No store is reached any more once the program ends.
    if (ProgramEnd::ending())
        return;
    m_appId = appId;
    m_password = password;
    m_hostIP = host;
    m_port = port;
    m_reloginDue = false;
    resetLogin();
    gTCP.gsTCPCode.clear();
    setMode(QStringLiteral("Login.."));
    emit loginStarted(host);
    m_socket->connectToHost(host, port);
}

void StoreLink::onConnected()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    gTCP.gsTCPCmd = kTCPCNT;
    QByteArray login;
    try {
        login = StoreProtocol::buildRequest(m_appId, kTCPCNT, QStringLiteral("00"), m_password);
    } catch (const AppError &e) {
        ShowError(QStringLiteral("fmQVSQ_Winsock1_Connect"), e);
        return;
    }
    m_loginId = m_nextId++;
    // A login wait that is already running takes this request as its own.
    m_queue.append(Entry{m_loginId, kTCPCNT, m_waiting && m_waitId == 0 ? EntryState::Waiting : EntryState::Unwaited});
    m_socket->write(login);
}

bool StoreLink::waitForLogin(int tenths)
{
    m_cancelled = false;
    if (ProgramEnd::ending()) {
        m_cancelled = true;
        m_socket->abort();
        return false;
    }
    if (m_loggedIn)
        return true;
    if (m_waiting)
        return false;
    if (m_socket->state() == QAbstractSocket::UnconnectedState && !m_loginId)
        return false;
    if (!m_ownLogin)
        m_loginWaitTenths = tenths;
    if (Entry *e = findEntry(m_loginId))
        e->state = EntryState::Waiting;
    m_waiting = true;
    m_waitId = 0;
    const bool answered = waitFor([this] { return m_loginAnswered; }, tenths);
    m_waiting = false;
    if (m_cancelled) {
        dropConnection();
        return false;
    }
    if (!answered) {
        if (Entry *e = findEntry(m_loginId))
            e->state = EntryState::Abandoned;
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            m_socket->abort(); // still connecting: nobody waits for it any more
    }
    return m_loggedIn;
}

void StoreLink::close()
{
    m_reloginDue = false;
    dropConnection();
    m_loggedIn = false;
    m_hostIP.clear();
    setMode(QStringLiteral("DisConnect."));
    emit closed();
    wake();
}

StoreLink::Outcome StoreLink::request(const QString &appId, const QString &command, const QString &code,
                                      const QString &data, int tenths, StoreReply *reply)
{
    m_cancelled = false;
    if (ProgramEnd::ending()) {
        m_cancelled = true;
        return Outcome::Cancelled;
    }
    if (m_waiting)
        throw AppError(errNotConnected, QStringLiteral("分店尚未回覆前一個要求, 請等候回覆後再送出."));
    if (!isConnected())
        throw AppError(errNotConnected, QStringLiteral("尚未連線到分店, 無法送出要求."));
    const QByteArray bytes = StoreProtocol::buildRequest(appId, command, code, data);
    if (m_reloginDue && !loginAgain())
        return m_cancelled ? Outcome::Cancelled : Outcome::Disconnected;

    const quint64 id = m_nextId++;
    m_queue.append(Entry{id, upperCommand(command), EntryState::Waiting});
    m_waitId = id;
    m_answer.reset();
    m_waiting = true;
    m_socket->write(bytes);
    const bool answered = waitFor([this] { return m_answer.has_value(); }, tenths);
    m_waiting = false;
    m_waitId = 0;
    if (!answered) {
        if (m_cancelled) {
            dropConnection();
            return Outcome::Cancelled;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return Outcome::Disconnected;
        dropAfterTimeOut();
        return Outcome::TimedOut;
    }
    // A reply that came in the same read after this one may have overwritten the
    // shared values; the waiting sender reads its own answer.
    const StoreReply &r = *m_answer;
    publishReply(r);
    if (reply)
        *reply = r;
    m_answer.reset();
    return Outcome::Reply;
}

// Replies carry no request number, so once a request went unanswered nothing
// later on that connection could be told apart from its late answer: the
// connection goes, and the next request logs in again first.
void StoreLink::dropAfterTimeOut()
{
    dropConnection();
    m_reloginDue = true;
}

void StoreLink::dropConnection()
{
    m_socket->abort();
    m_framer.clear();
    dropOutstanding();
}

void StoreLink::resetLogin()
{
    m_loggedIn = false;
    m_loginAnswered = false;
    m_loginId = 0;
}

// The link's own login to the same store with the same password and login
// wait. Silent: the window still shows the connection it had. A failed login
// closes the link as the close button does.
bool StoreLink::loginAgain()
{
    m_reloginDue = false;
    resetLogin();
    m_ownLogin = true;
    m_socket->connectToHost(m_hostIP, m_port);
    const bool in = waitForLogin(m_loginWaitTenths > 0 ? m_loginWaitTenths : 70);
    m_ownLogin = false;
    if (in && m_socket->state() == QAbstractSocket::ConnectedState)
        return true;
    if (m_cancelled) {
        dropConnection();
        return false;
    }
    // The store by its tag and port: its address is kept from the log, as the
    // administrator lock keeps it from the screen.
    WriteLog(QStringLiteral("逾時後重新登入分店失敗: 埠 %1").arg(m_port)
             + (m_storeTag.isEmpty() ? QString() : QStringLiteral(" ") + m_storeTag));
    close();
    return false;
}

bool StoreLink::waitFor(const std::function<bool()> &done, int tenths)
{
    m_cancelled = false;
    QCoreApplication::processEvents();
    if (ProgramEnd::ending()) {
        m_cancelled = !done();
        return !m_cancelled;
    }
    if (done() || tenths <= 0)
        return done();
    QEventLoop loop;
    ProgramEnd::wakeOnEnd(loop);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may end the wait early
    bool timedOut = false;
    connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QEventLoop *outer = m_loop;
    m_loop = &loop;
    deadline.start(tenths * 100);
    // Ends on the reply, at the deadline, when the connection is gone and no
    // reply can come any more, or when the program ends: from then on a new
    // loop returns at once without taking events, so the deadline could never
    // fire and the wait would spin.
    while (!done() && !timedOut && !ProgramEnd::ending() && m_socket->state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    m_loop = outer;
    m_cancelled = !done() && ProgramEnd::ending();
    return done();
}

void StoreLink::wake()
{
    if (m_loop)
        m_loop->quit();
}

void StoreLink::onReadyRead() { receiveBytes(m_socket->readAll()); }

void StoreLink::receiveBytes(const QByteArray &bytes)
{
    try {
        const QList<QByteArray> frames = m_framer.feed(bytes);
        if (m_framer.takeOverflow())
            WriteLog(QStringLiteral("分店回覆過長且無結束字元, 已捨棄"));
        for (const QByteArray &f : frames)
            handleFrame(f);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQVSQ_Winsock1_DataArrival"), e);
    }
    wake();
}

void StoreLink::handleFrame(const QByteArray &frame)
{
    StoreReply r = StoreReply::parse(frame);
    if (r.invalidBytes > 0)
        WriteLog(QStringLiteral("分店回覆含有%1個非Big5位元組: %2").arg(r.invalidBytes).arg(r.command));
    const QString cmd = upperCommand(r.command);

    // Match the reply to the oldest request sent. Replies come back in order;
    // a request that timed out and got no answer of its command is let go.
    bool answersLogin = false;
    if (cmd != kTCPCLS || (!m_queue.isEmpty() && m_queue.first().command == kTCPCLS)) {
        // A login given up on and never answered with its command is let go.
        while (!m_queue.isEmpty() && m_queue.first().state == EntryState::Abandoned && m_queue.first().command != cmd)
            m_queue.removeFirst();
        if (!m_queue.isEmpty()) {
            const Entry e = m_queue.takeFirst();
            if (e.state == EntryState::Abandoned) {
                WriteLog(QStringLiteral("逾時後才收到的分店回覆已捨棄: ") + r.command);
                emit lateReplyDiscarded(r.command);
                return;
            }
            if (e.id == m_waitId && m_waitId != 0)
                m_answer = r;
            answersLogin = e.id == m_loginId;
        }
    }
    if (answersLogin && m_ownLogin) {
        // The link's own login again: same store, so no reply values, no
        // message and no signal; only whether it was accepted counts.
        m_loginAnswered = true;
        m_loggedIn = r.ok() && cmd == kTCPCNT;
        return;
    }
    apply(r, answersLogin);
}

void StoreLink::apply(const StoreReply &r, bool answersLogin)
{
    publishReply(r);
    emit statusCleared();

    const QString cmd = upperCommand(r.command);
    const bool accepted = r.ok() && cmd == kTCPCNT;
    if (answersLogin || accepted)
        m_loginAnswered = true;

    if (!r.ok()) {
        if (answersLogin)
            emit loginRefused(r.data);
        if (!m_queryRunning && !underHold())
            Prompt::msgBox(errorReplyText(r.data), vbInformation);
        emit replyReceived(r);
        return;
    }
    if (accepted) {
        m_storeDBType = r.data.left(3);
        if (m_storeDBType == QLatin1String("JET")) {
            gBase.gsDBNow = QStringLiteral("now()");
            gBase.gsDateQuote = QStringLiteral("#");
        } else {
            gBase.gsDBNow = QStringLiteral("getDate()");
            gBase.gsDateQuote = QStringLiteral("'");
        }
        const qsizetype us = r.data.indexOf(QLatin1Char('_'));
        m_storeTag = us < 0 ? QString() : r.data.mid(us + 1);
        m_loggedIn = true;
        setMode(QStringLiteral("Connected.  "));
        emit loginAccepted(m_storeDBType, m_storeTag);
    } else if (cmd == kTCPCLS) {
        if (!underHold())
            Prompt::msgBox(QStringLiteral("遠端TCP通訊服務程式已關閉"), vbExclamation);
        emit storeClosing();
    } else {
        setMode(QStringLiteral("DataRCV"));
    }
    emit replyReceived(r);
}

QString StoreLink::errorReplyText(const QString &data)
{
    // Only blanks count as no text: tabs or line breaks are shown as they are.
    if (std::all_of(data.cbegin(), data.cend(), [](QChar c) { return c == QLatin1Char(' '); }))
        return QStringLiteral("無資料");
    if (!data.contains(QLatin1String("sctime"), Qt::CaseInsensitive))
        return data;
    return data + QStringLiteral("\r\n") + QStringLiteral("店內資料庫需更新!");
}

void StoreLink::onDisconnected()
{
    // A partial reply can never be finished on another connection.
    m_framer.clear();
    dropOutstanding();
    wake();
}

void StoreLink::onError(QAbstractSocket::SocketError error)
{
    WriteLog(QStringLiteral("WinsockERROR: %1, (%2)").arg(m_socket->errorString()).arg(int(error)));
    emit socketError(int(error), m_socket->errorString());
    wake();
}

void StoreLink::setMode(const QString &mode)
{
    m_mode = mode;
    emit modeChanged(mode);
}

void StoreLink::dropOutstanding()
{
    m_queue.clear();
    m_loginId = 0;
}

StoreLink::Entry *StoreLink::findEntry(quint64 id)
{
    if (!id)
        return nullptr;
    for (Entry &e : m_queue)
        if (e.id == id)
            return &e;
    return nullptr;
}

} // namespace qv
