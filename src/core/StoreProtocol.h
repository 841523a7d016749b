#pragma once
// The store command protocol: request texts, reply framing and the record
// splitting of SELECT replies. Pure functions and one byte buffer, no socket,
// so the tests, the fuzzer and the store service all use the same code.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace qv {

namespace StoreProtocol {

constexpr char kETX = '\x03';
constexpr int kAppIdWidth = 4;
constexpr int kCommandWidth = 6;
constexpr int kCodeWidth = 2;
constexpr int kCountWidth = 6;

// Request: AppID(4) Command(6) MsgCode(2) Data ETX, Big5 on the wire.
// Throws AppError when the text cannot travel unchanged: an application id that
// is not 4 bytes or a command that is not 6 (every later field would shift), a
// character 3 inside the payload (it would end the message early), or a
// character without a Big5 form (it would reach the store as '?').
QByteArray buildRequest(const QString &appId, const QString &command, const QString &code, const QString &data);

// The broadcast datagram: "UMSG", the message text, character 3.
QByteArray buildBroadcast(const QString &text);

// Text typed for a store, each named by what it is ("訊息", "使用者名稱"): the one
// refusal naming each place (a line, in a text of several) and the codes of its
// characters without a Big5 form; empty when every character can travel.
// Checked before a store is contacted, so a refused text sends nothing at all.
QString unsendable(const QList<std::pair<QString, QString>> &texts);
// Throws that refusal as a plain AppError (the box shows it alone) when there is one.
void refuseUnsendable(const QList<std::pair<QString, QString>> &texts);

// Reply as built by a store service: AppID Command MsgCode RecCount(6 digits) Data ETX.
QByteArray buildReply(const QString &appId, const QString &command, const QString &code, qint64 count,
                      const QString &data);

// Reading of the RecCount field: its leading numeric part, 0 when there is none.
qint32 leadingNumber(QStringView text);

} // namespace StoreProtocol

// One complete reply, cut into its fields by fixed position (characters from 1:
// Command 5-10, MsgCode 11-12, RecCount 13-18, Data from 19).
struct StoreReply {
    QString head;          // characters 1-18 (fewer when the reply is shorter)
    QString appId;
    QString command;
    QString code;
    qint32 count = 0;
    QString data;
    int invalidBytes = 0;  // bytes that were not Big5 (shown as U+FFFD)

    bool ok() const { return code == QLatin1String("00"); }
    // The whole reply without its terminator; head and data are kept apart so
    // that a large reply is held once.
    QString text() const { return head + data; }
    static StoreReply parse(const QByteArray &frame);
    static StoreReply parseText(QString text);
};

// Gathers received bytes and cuts them into replies at each character 3.
// Framing is done on bytes, before any decoding: character 3 never occurs inside
// a Big5 double-byte character, so a piece may end anywhere. Bytes after a
// terminator stay held as the start of the next reply.
class ReplyFramer {
public:
    explicit ReplyFramer(qsizetype maxHeld = 256 * 1024 * 1024) : m_maxHeld(maxHeld) {}

    // Adds one received piece; returns the replies it completed (without their
    // terminators), oldest first. When the held text would pass maxHeld without a
    // terminator, it is dropped and overflowed() reports it once.
    QList<QByteArray> feed(const QByteArray &piece);

    void clear();
    qsizetype heldSize() const { return m_held.size() - m_start; }
    QByteArray held() const { return m_held.mid(m_start); }
    bool takeOverflow() { bool o = m_overflow; m_overflow = false; return o; }

private:
    QByteArray m_held;
    qsizetype m_start = 0;    // first byte of the unfinished reply in m_held
    qsizetype m_scanned = 0;  // bytes from m_start already known to hold no terminator
    qsizetype m_maxHeld;
    bool m_overflow = false;
};

// SELECT reply data cut into grid rows: records at ";", fields at tab. Record 0
// (the header) sets the column count and is a row only when withHead is set;
// "DBType_" records are never rows, nor is a last record beginning "RECORD_".
// Each row has exactly columnCount fields (extra fields dropped, missing ones "").
struct SelectRows {
    QStringList header;
    int columnCount = 0;
    QList<QStringList> rows;
};
SelectRows splitSelectData(const QString &data, bool withHead);

// The same rows handed over in batches as they are cut, so a large reply never
// exists as one list of rows next to the grid that receives it. Returns the
// column count (set it on the grid before the first batch arrives: it is also
// passed to onColumns first).
int splitSelectData(const QString &data, bool withHead, const std::function<void(int columns)> &onColumns,
                    const std::function<void(QList<QStringList> &&rows)> &onRows, int batchSize = 512);

// Records separated by character 3, fields by tab; the text after the last
// character 3 is no record.
QList<QStringList> splitEtxRecords(const QString &data);

} // namespace qv
