#pragma once
// The demo month of the demo programs: the one ./run.sh makes for its stores and
// the shared database, made by the same generator for the moment a program starts.

#include <QDateTime>
#include <QString>

namespace qv::demo {

// Writes demo_S01.sql .. demo_S03.sql of the month that ends on the day of `at`
// into folder (that day open, its records before `at`). Needs python3. Returns
// an empty text, or what went wrong.
QString makeDemoMonth(const QString &folder, const QDateTime &at);

// Makes that month in folder and names it in QV71SQ_DEMO_DATA, from where the
// shared database's demo rows are read (demoStoreText).
QString useDemoMonth(const QString &folder, const QDateTime &at);

} // namespace qv::demo
