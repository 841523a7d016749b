/*
 * Routes a store reply by its command name: four kinds refill one of the window's grids, QSTORE
 * goes to the status text box, and any other switches to page 0. Grid replies are split at
 * character 3 and tab by DataDisp, then checked against the expected record count, with the
 * outcome said on the status panel. Each function reports its own exceptions through ShowError and
 * returns false.
 */
#include "StoreReplyDisplay.h"

#include "StoreProtocol.h"
#include "basBase.h"

namespace qv {

bool DataDisp(const QString &psData, ReplyGrid &pFG)
{
    try {
        // Split before clearing, so a reply that throws while being split leaves the old rows in
        // place.
        QList<QStringList> rows = splitEtxRecords(psData);
        pFG.clearDataRows();
        pFG.addRows(std::move(rows));
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQVSQ_DataDisp"), e);
        return false;
    }
}

bool ProcessMsg(const QString &fvReplyCmd, const QString &psData, qint32 pnCount, const ReplyDisplayTargets &t)
{
    try {
        auto say = [&](const QString &text) {
            if (t.dispElaMsg)
                t.dispElaMsg(text);
        };
        ReplyGrid *grid = nullptr;
        if (fvReplyCmd == QLatin1String("Q_OCHECK"))
            grid = t.fg1;
        else if (fvReplyCmd == QLatin1String("Q_MCHECK"))
            grid = t.fg3;
        else if (fvReplyCmd == QLatin1String("Q_INVOICE"))
            grid = t.fgINV;
        else if (fvReplyCmd == QLatin1String("Q_PRODRPT"))
            grid = t.fgProdRPT;
        else if (fvReplyCmd == QLatin1String("QSTORE")) {
            if (t.setTxtMsg)
                t.setTxtMsg(psData);
            return true;
        } else {
            if (t.showPage0)
                t.showPage0();
            return true;
        }
        // A grid kind whose target was never set shows nothing.
        if (!grid)
            return false;
        if (!DataDisp(psData, *grid)) {
            say(QStringLiteral("收到資料有誤"));
            grid->clearDataRows();
            return false;
        }
        grid->autoSizeColumns();
        // The grid must hold one row more than pnCount: for 5 records, 6 rows. Columns are sized
        // even when the count is wrong.
        if (grid->rowCount() != pnCount + 1) {
            say(QStringLiteral("筆數不對"));
            return false;
        }
        say(QStringLiteral("總筆數：") + QString::number(pnCount));
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQVSQ_ProcessMsg"), e);
        return false;
    }
}

} // namespace qv
