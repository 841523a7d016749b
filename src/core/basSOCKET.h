#pragma once
// The store command channel: the shared reply values and the three
// synchronous senders every page uses to talk to the connected store.

#include "ReplyGrid.h"
#include "StoreLink.h"

#include <QString>
#include <QVariant>

namespace qv {

struct TCPReplyValues {
    bool gbTCPReply = false;   // a complete reply came since it was last cleared
    QString gsTCPCmd;          // Command of the last reply ("TCPCNT" while logging in)
    QString gsTCPCode;         // MsgCode of the last reply; "00" is success
    qint32 glTCPCount = 0;     // RecCount of the last reply
    QString gsTCPData;         // Data of the last reply
    QString gsTCPBuffer;       // characters 1-18 of the last reply (its data is in gsTCPData)
    QString gvETX = QString(QChar(3));
    int giConnectTimeOut = 60; // reply time-out in seconds, 1 to 3276
};
extern TCPReplyValues gTCP;

// Back to the start values (tests).
void resetTCPReplyValues();

// The reply wait in steps of 0.1 s: giConnectTimeOut × 10, which must fit a
// 16-bit count; throws AppError (overflow) otherwise.
int replyWaitSteps();

// Adds the rows of SELECT reply data to the grid (its data rows already removed)
// and sets its column count: what SelectData does with a "00" reply.
void loadSelectRows(const QString &data, int pbWithHead, ReplyGrid &pFG);

// Runs one query and loads the answer into pFG; the header record becomes a row
// too when pbWithHead is not 0. False on time-out, error reply, empty data or failure.
bool SelectData(const QString &pvAppID, const QString &pvSQL, ReplyGrid &pFG, StoreLink &pSock, int pbWithHead,
                const QString &pvCode = QStringLiteral("00"));

inline bool SelectData(const QString &pvAppID, const QString &pvSQL, FlexGrid &pFG, StoreLink &pSock, int pbWithHead,
                       const QString &pvCode = QStringLiteral("00"))
{
    FlexGridReply grid(pFG);
    return SelectData(pvAppID, pvSQL, grid, pSock, pbWithHead, pvCode);
}

// Runs one statement that changes the store's data. pvExtra is accepted and ignored.
bool UpdateData(const QString &pvAppID, const QString &pvSQL, const QVariant &pvExtra, StoreLink &pSock,
                const QString &pvCode = QStringLiteral("00"));

// Sends any command with "00"; on a "00" reply pvReply gets its data, else it is left as it was.
bool SEND_TCPCMD(const QString &pvAppID, const QString &pvCmd, const QString &pvData, QString &pvReply,
                 StoreLink &pSock);

} // namespace qv
