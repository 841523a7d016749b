#pragma once
// Small readings the receipt window's bills, slips and tickets all make.

#include "core/Globals.h"
#include "platform/UserSettings.h"

#include <QString>

namespace qv {

// A switch stored as "Y" / anything else.
inline bool isY(const QString &v) { return v == QLatin1String("Y"); }

// A per-user print setting of the receipt window ([QV3/KP]).
inline QString regKP(const QString &key) { return GetSetting(QStringLiteral("QV3"), QStringLiteral("KP"), key); }
inline QString regKP(const char *key) { return regKP(QString::fromLatin1(key)); }

// The amount format, "#,##0" when the shop sets none.
inline QString amtFmt() { return gBase.gsAmtFmt.isEmpty() ? QStringLiteral("#,##0") : gBase.gsAmtFmt; }

} // namespace qv
