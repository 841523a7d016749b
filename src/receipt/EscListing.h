#pragma once
// A readable listing of ESC/POS bytes: commands in angle brackets by name
// ("<ESC ! 48>"), text decoded from Big5, a line per CR LF. Used to look at
// tickets (the demo tool, golden files under review).

#include <QByteArray>
#include <QString>

namespace qv {

QString escListing(const QByteArray &bytes);

} // namespace qv
