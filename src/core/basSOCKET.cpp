/*
 * Sends SQL queries, data-changing statements and raw commands to the store through a StoreLink,
 * then reads the answer from the shared gTCP record. Each sender first turns the time-out setting
 * into a wait in tenths of a second. It then clears the reply fields it will test, sends, and
 * judges the result by the reply code "00". SelectData then loads the reply data into a ReplyGrid
 * through loadSelectRows. Exceptions are reported with ShowError and returned as false.
 */
#include "basSOCKET.h"

#include "AppError.h"
#include "basBase.h"

#include <climits>

namespace qv {

TCPReplyValues gTCP;

void resetTCPReplyValues() { gTCP = TCPReplyValues(); }

int replyWaitSteps()
{
    // Example: a time-out of 60 s gives 600 steps; 3277 s gives 32770, outside the 16-bit range,
    // and throws.
    const int steps = gTCP.giConnectTimeOut * 10;
    if (steps > 32767 || steps < -32768)
        throw AppError(errOverflow, QStringLiteral("溢位 (ConnectTimeOut 必須在 1 到 3276 秒之間)"));
    return steps;
}

void loadSelectRows(const QString &data, int pbWithHead, ReplyGrid &pFG)
{
    // Reserves one row more than the number of ';' in the data, capped at INT_MAX so the count
    // fits an int; for example "a;b;c" reserves 3.
    pFG.reserveMoreRows(int(qMin<qsizetype>(data.count(QLatin1Char(';')) + 1, INT_MAX)));
    splitSelectData(
        data, pbWithHead != 0, [&](int columns) { pFG.setColumnCount(columns); },
        [&](QList<QStringList> &&rows) { pFG.addRows(std::move(rows)); });
}

bool SelectData(const QString &pvAppID, const QString &pvSQL, ReplyGrid &pFG, StoreLink &pSock, int pbWithHead,
                const QString &pvCode)
{
    try {
        // The limit is checked before anything is sent, so a bad setting never
        // leaves an unanswered request behind.
        const int steps = replyWaitSteps();
        // Data and code are cleared before sending, so the checks below can only pass on what this
        // request's reply brings.
        gTCP.gsTCPData.clear();
        gTCP.gsTCPCode.clear();
        gTCP.gbTCPReply = false;
        if (pSock.request(pvAppID, QStringLiteral("SELECT"), pvCode, pvSQL, steps) != StoreLink::Outcome::Reply)
            return false;
        gTCP.gbTCPReply = false;
        // The grid's data rows go as soon as a reply came, so an error code or empty data leaves
        // the grid empty rather than holding the previous rows.
        pFG.clearDataRows();
        if (gTCP.gsTCPData.isEmpty() || gTCP.gsTCPCode != QLatin1String("00"))
            return false;
        loadSelectRows(gTCP.gsTCPData, pbWithHead, pFG);
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("basSOCKET_SelectData"), e);
        return false;
    }
}

bool UpdateData(const QString &pvAppID, const QString &pvSQL, const QVariant &pvExtra, StoreLink &pSock,
                const QString &pvCode)
{
    Q_UNUSED(pvExtra)
    try {
        const int steps = replyWaitSteps();
        gTCP.gbTCPReply = false;
        gTCP.gsTCPCode.clear();
        // The request outcome is not tested here. Success rests only on the reply code cleared
        // above, so a request that brings no reply leaves it empty and gives false.
        pSock.request(pvAppID, QStringLiteral("SERVER"), pvCode, pvSQL, steps);
        return gTCP.gsTCPCode == QLatin1String("00");
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("basSOCKET_UpdateData"), e);
        return false;
    }
}

bool SEND_TCPCMD(const QString &pvAppID, const QString &pvCmd, const QString &pvData, QString &pvReply,
                 StoreLink &pSock)
{
    try {
        const int steps = replyWaitSteps();
        gTCP.gsTCPData.clear();
        gTCP.gbTCPReply = false;
        if (pSock.request(pvAppID, pvCmd, QStringLiteral("00"), pvData, steps) != StoreLink::Outcome::Reply)
            return false;
        gTCP.gbTCPReply = false;
        if (gTCP.gsTCPCode != QLatin1String("00"))
            return false;
        // pvReply is written only here, after a "00" reply; every other path leaves it as the
        // caller passed it.
        pvReply = gTCP.gsTCPData;
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("basSOCKET_SEND_TCPCMD"), e);
        return false;
    }
}

} // namespace qv
