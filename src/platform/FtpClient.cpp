#include "FtpClient.h"

#include "Big5.h"
#include "ProgramEnd.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QThread>

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>

#include <sys/socket.h>
#include <unistd.h>

namespace qv {
namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Follows the control connection to learn how far the session got; the
// commands themselves (the password among them) are never kept.
struct Progress {
    QByteArray lastCommand;
    bool loggedIn = false;
    bool dirChanged = false;
};

int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *p = static_cast<Progress *>(user);
    if (type == CURLINFO_HEADER_OUT) {
        const QByteArray line(data, qsizetype(size));
        const qsizetype sp = line.indexOf(' ');
        p->lastCommand = (sp < 0 ? line.trimmed() : line.left(sp)).toUpper();
    } else if (type == CURLINFO_HEADER_IN && size >= 4) {
        const QByteArray line(data, qsizetype(size));
        // The last line of a reply is "ddd text".
        if (line[3] != ' ')
            return 0;
        const QByteArray code = line.left(3);
        if (code == "230")
            p->loggedIn = true;
        if (p->lastCommand == "CWD" && code.startsWith('2'))
            p->dirChanged = true;
    }
    return 0;
}

// What the caller and the transfer's thread share. The caller may stop
// waiting for a transfer that does not stop; the thread then still owns it.
struct Shared {
    std::atomic<bool> cancel{false};
    std::mutex socketsMutex;
    std::set<curl_socket_t> sockets; // open, made by the library through onOpenSocket
    FtpOutcome out;

    // Sets the flag and shuts every socket of the session down: a blocking
    // wait for a reply (the 226 of a store, the answer to QUIT) returns at
    // once, and nothing more is sent. The descriptors stay open until the
    // library closes them, so none is reused meanwhile.
    void stop()
    {
        const std::lock_guard<std::mutex> lock(socketsMutex);
        cancel = true;
        for (curl_socket_t s : sockets)
            ::shutdown(s, SHUT_RDWR);
    }
};

curl_socket_t onOpenSocket(void *user, curlsocktype, curl_sockaddr *address)
{
    auto *shared = static_cast<Shared *>(user);
    const curl_socket_t s = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (s == CURL_SOCKET_BAD)
        return s;
    const std::lock_guard<std::mutex> lock(shared->socketsMutex);
    if (shared->cancel)
        ::shutdown(s, SHUT_RDWR);
    shared->sockets.insert(s);
    return s;
}

int onCloseSocket(void *user, curl_socket_t s)
{
    auto *shared = static_cast<Shared *>(user);
    const std::lock_guard<std::mutex> lock(shared->socketsMutex);
    shared->sockets.erase(s);
    return ::close(s);
}

// Called by the library while it waits or moves data, and inside its blocking
// waits for a reply (at least once a second): a non-zero answer aborts.
int onTransferInfo(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const Shared *>(user)->cancel.load() ? 1 : 0;
}

size_t onRead(char *buffer, size_t size, size_t nitems, void *user)
{
    auto *f = static_cast<QFile *>(user);
    const qint64 n = f->read(buffer, qint64(size * nitems));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

bool hasControl(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// Host part of the URL, or empty when the text is no host name or address.
QByteArray hostPart(const QString &host)
{
    const QString h = host.trimmed();
    if (h.isEmpty() || hasControl(h))
        return {};
    QHostAddress addr;
    QString bare = h;
    if (bare.startsWith('[') && bare.endsWith(']'))
        bare = bare.mid(1, bare.size() - 2);
    if (addr.setAddress(bare))
        return addr.protocol() == QAbstractSocket::IPv6Protocol ? '[' + bare.toLatin1() + ']' : bare.toLatin1();
    for (QChar c : h)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != '-' && c != '.' && c != '_')
            return {};
    return h.toLatin1();
}

QByteArray escaped(CURL *h, const QString &text)
{
    const QByteArray bytes = Big5::encode(text);
    char *e = curl_easy_escape(h, bytes.constData(), int(bytes.size()));
    QByteArray out(e);
    curl_free(e);
    return out;
}

using CurlPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// How long the end waits for a stopped transfer's thread.
constexpr int kStopWaitMs = 1000;

FtpOutcome cancelledOutcome() { return {FtpStep::Cancelled, QStringLiteral("cancelled: the program ends")}; }

// Runs the session to its end on the multi handle, or until cancel is set
// (the caller then wakes the multi handle's wait).
CURLcode perform(CURLM *multi, CURL *c, const std::atomic<bool> &cancel)
{
    if (curl_multi_add_handle(multi, c) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode rc = CURLE_OK;
    for (;;) {
        if (cancel) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            rc = CURLE_FAILED_INIT;
            while (CURLMsg *m = curl_multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE && m->easy_handle == c)
                    rc = m->data.result;
            break;
        }
        // Sleeps until the sockets or the library's own timers need it, or
        // until the caller wakes it; never longer than a second.
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
    }
    // Removed before its end, the connection is closed; when the transfer was
    // stopped its sockets are shut already, so no QUIT is sent or waited for.
    // The remote file stays as the server has it.
    curl_multi_remove_handle(multi, c);
    return rc;
}

// The whole session on the worker thread.
FtpOutcome transfer(const FtpRequest &rq, const QString &localFile, const QString &remoteName, CURLM *multi,
                    Shared &shared)
{
    const std::atomic<bool> &cancel = shared.cancel;
    CurlPtr h(curl_easy_init(), &curl_easy_cleanup);
    if (!h)
        return {FtpStep::Session, QStringLiteral("cannot create a session")};

    const QByteArray host = hostPart(rq.host);
    if (host.isEmpty())
        return {FtpStep::Login, QStringLiteral("no valid server address")};
    if (rq.port < 1 || rq.port > 65535)
        return {FtpStep::Login, QStringLiteral("port out of range")};
    // A line break in a name would end the FTP command early.
    if (hasControl(rq.user) || hasControl(rq.password))
        return {FtpStep::Login, QStringLiteral("control character in the login")};

    QString dir = rq.remoteDir;
    while (dir.size() > 1 && dir.endsWith('/'))
        dir.chop(1);
    const bool changeDir = !dir.isEmpty();
    if (hasControl(dir))
        return {FtpStep::ChangeDir, QStringLiteral("control character in the folder")};

    QFile file(localFile);
    const bool readable = !localFile.isEmpty() && file.open(QIODevice::ReadOnly);
    if (readable && (remoteName.isEmpty() || hasControl(remoteName)))
        return {FtpStep::Store, QStringLiteral("invalid remote file name")};

    // The folder goes in one CWD, as typed; "%2F" keeps its slashes.
    QByteArray url = "ftp://" + host + ':' + QByteArray::number(rq.port) + '/';
    if (changeDir)
        url += escaped(h.get(), dir) + '/';
    if (readable)
        url += escaped(h.get(), remoteName);

    Progress progress;
    char errbuf[CURL_ERROR_SIZE] = {0};
    const QByteArray user = Big5::encode(rq.user);
    const QByteArray password = Big5::encode(rq.password);
    CURL *c = h.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(rq.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(qMax(1, (rq.responseTimeoutMs + 999) / 1000)));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(rq.stallSeconds));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &progress);
    const QByteArray activeAddress = rq.activeAddress.toLatin1();
    if (!rq.passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, activeAddress.isEmpty() ? "-" : activeAddress.constData());
    if (readable) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(c, CURLOPT_READDATA, &file);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    } else {
        // Reach the server, log in and change the folder, store nothing.
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    }
    // The program's end aborts the transfer, the waits for a reply included.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onTransferInfo);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &shared);
    // The sockets are known, so that the end can shut them down under a
    // wait that only a reply would end.
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &shared);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &shared);
    // The connection ends with the transfer, under the abort above, instead
    // of in a connection cache with its QUIT outside of it.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    // A name still being resolved is not waited for when the transfer stops.
    curl_easy_setopt(c, CURLOPT_QUICK_EXIT, 1L);

    const CURLcode rc = perform(multi, c, cancel);
    if (rc != CURLE_OK && cancel)
        return cancelledOutcome();
    FtpOutcome out;
    if (rc != CURLE_OK)
        out.detail = QString::fromLocal8Bit(errbuf[0] ? errbuf : curl_easy_strerror(rc));
    if (rc != CURLE_OK && !progress.loggedIn)
        out.failed = FtpStep::Login;
    else if (changeDir && !progress.dirChanged)
        out.failed = FtpStep::ChangeDir;
    else if (rc != CURLE_OK || !readable)
        out.failed = FtpStep::Store;
    if (!readable && out.detail.isEmpty())
        out.detail = QStringLiteral("cannot read the local file");
    return out;
}

} // namespace

FtpOutcome FtpClient::put(const FtpRequest &rq, const QString &localFile, const QString &remoteName)
{
    if (ProgramEnd::ending())
        return cancelledOutcome();
    globalInit();
    // The multi handle lives as long as the thread that uses it.
    std::shared_ptr<CURLM> multi(curl_multi_init(), &curl_multi_cleanup);
    if (!multi)
        return {FtpStep::Session, QStringLiteral("cannot create a session")};

    // The transfer runs on a thread of its own while this one goes on taking
    // its events, so the ways out of the program stay open; the program's end
    // stops the transfer, which then ends at once.
    auto shared = std::make_shared<Shared>();
    std::unique_ptr<QThread> worker(QThread::create([shared, multi, rq, localFile, remoteName] {
        shared->out = transfer(rq, localFile, remoteName, multi.get(), *shared);
    }));
    worker->setObjectName(QStringLiteral("FtpTransfer"));
    QEventLoop loop;
    ProgramEnd::wakeOnEnd(loop);
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Ends with the transfer, or earlier only when the program ends (a loop
    // started after the application was told to exit returns at once).
    loop.exec();
    if (!worker->isFinished()) {
        shared->stop();
        curl_multi_wakeup(multi.get());
        // The sockets are shut, so the thread ends at once; should the library
        // still hold on, the program ends without it (the thread keeps what it
        // uses) rather than wait on a server.
        if (!worker->wait(QDeadlineTimer(kStopWaitMs))) {
            QObject::connect(worker.get(), &QThread::finished, worker.get(), &QObject::deleteLater);
            worker.release();
            return cancelledOutcome();
        }
    }
    return shared->out;
}

} // namespace qv
