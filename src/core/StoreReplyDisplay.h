#pragma once
// Display of replies that name their page (Q_OCHECK, Q_MCHECK, Q_INVOICE,
// Q_PRODRPT, QSTORE): records separated by character 3, fields by tab.

#include "ReplyGrid.h"

#include <QString>
#include <functional>

namespace qv {

// Replaces the data rows of pFG by the records of psData.
bool DataDisp(const QString &psData, ReplyGrid &pFG);

inline bool DataDisp(const QString &psData, FlexGrid &pFG)
{
    FlexGridReply grid(pFG);
    return DataDisp(psData, grid);
}

// The window's controls ProcessMsg writes to.
struct ReplyDisplayTargets {
    ReplyGrid *fg1 = nullptr;        // bills
    ReplyGrid *fg3 = nullptr;        // monthly revenue
    ReplyGrid *fgINV = nullptr;      // invoices
    ReplyGrid *fgProdRPT = nullptr;  // production
    std::function<void(const QString &)> setTxtMsg;   // store status text box
    std::function<void()> showPage0;                  // tabPage to page 0
    std::function<void(const QString &)> dispElaMsg;  // status panel
};

// Shows a reply of kind fvReplyCmd; pnCount is the number of records expected.
bool ProcessMsg(const QString &fvReplyCmd, const QString &psData, qint32 pnCount, const ReplyDisplayTargets &t);

} // namespace qv
