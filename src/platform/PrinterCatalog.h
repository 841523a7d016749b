#pragma once
// The installed printers (CUPS queues) by their exact names. Tests replace the
// list so that printer checks can be exercised without a print server.

#include <QHash>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

struct PrinterSet {
    QStringList names;
    QString defaultName;
    // Paper of a printer when it is chosen; A4 when not given.
    QHash<QString, QPageSize> paper;
};

class PrinterCatalog {
public:
    static QStringList names();
    static QString defaultName();     // "" when there is none
    static bool contains(const QString &exactName); // case and blanks count
    static QPageSize defaultPaper(const QString &name);

    // Replaces the installed printers until reset with std::nullopt.
    static void setOverride(std::optional<PrinterSet> set);
    static bool overridden();
};

} // namespace qv
