#pragma once
// How long a store login may take, from the text of a "seconds" box such as
// txtTrySec: counted in tenths of a second for the 0.1 s wait steps.

#include <QString>

namespace qv {

// The box's leading number × 10, rounded up ("2.55" → 26, "3秒" → 30);
// 0, no leading number or a negative one → 70 (seven seconds).
int LoginWaitTenths(const QString &psText);

} // namespace qv
