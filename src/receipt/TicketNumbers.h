#pragma once
// Numbers of the order slips, shared by the port tickets, the page tickets
// and the 4 x 8 slip window.

#include <QString>

namespace qv {

// The next order-slip number ("O" under the shop's slip-number code). When
// none can be drawn the audit log gets auditText + the code, and the slip
// carries 0 so it still prints.
qint64 nextOrderSlipNo(const QString &auditText);

} // namespace qv
