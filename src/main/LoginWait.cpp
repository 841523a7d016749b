/*
 * Reads the leading number of a seconds box and turns it into tenths of a second, rounded up, with
 * 70 as the fallback.
 */
#include "LoginWait.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace qv {

int LoginWaitTenths(const QString &psText)
{
    // Matches an optional sign and digits with an optional fraction, or a bare fraction. "3秒"
    // matches "3" and ".5" matches.
    static const QRegularExpression leading(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = leading.match(psText.trimmed());
    if (!m.hasMatch())
        return 70;
    bool ok = false;
    const double seconds = m.captured(0).toDouble(&ok);
    // The test !(seconds > 0) sends 0, negatives and NaN to the 70-tenth default.
    if (!ok || !(seconds > 0))
        return 70;
    // 1e-9 keeps "2.3" (22.999… in binary) at 23 tenths.
    const double tenths = std::ceil(seconds * 10.0 - 1e-9);
    // Very long digit runs are clamped so the int conversion cannot overflow.
    if (tenths >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(tenths);
}

} // namespace qv
