#pragma once
// Small readings the receipt window's bills, slips and tickets all make.

#include "core/Globals.h"
#include "platform/UserSettings.h"

#include <QString>
#include <QVariant>

namespace qv {

// A switch stored as "Y" / anything else.
inline bool isY(const QString &v) { return v == QLatin1String("Y"); }

// A per-user print setting of the receipt window ([QV3/KP]).
inline QString regKP(const QString &key) { return GetSetting(QStringLiteral("QV3"), QStringLiteral("KP"), key); }
inline QString regKP(const char *key) { return regKP(QString::fromLatin1(key)); }

// The amount format, "#,##0" when the shop sets none.
inline QString amtFmt() { return gBase.gsAmtFmt.isEmpty() ? QStringLiteral("#,##0") : gBase.gsAmtFmt; }

// A caller's preview argument: True, "True" in any case, or -1.
inline bool previewAsked(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return v.isValid() && v.toInt() == -1;
}

} // namespace qv
