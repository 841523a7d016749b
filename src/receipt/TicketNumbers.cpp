/*
 * Draws the next order-slip number through getXXNo; when the draw fails, the audit text and the
 * shop's slip code are written to the application log and 0 is returned.
 */
#include "TicketNumbers.h"

#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/fdQV3.h"
#include "platform/ProgramInfo.h"

namespace qv {

qint64 nextOrderSlipNo(const QString &auditText)
{
    qint64 no = 0;
    QString noText;
    if (!getXXNo(QStringLiteral("O"), gShop.gvKPNoCode, no, noText)) {
        gADO.gvMsg = auditText + gShop.gvKPNoCode;
        WriteAPLog(ProgramInfo::name(), QStringLiteral("GetNextXXNo"), gADO.gvMsg);
        no = 0;
    }
    return no;
}

} // namespace qv
