/*
 * Answers which printers exist, which is the default and what paper one uses, either from a
 * process-wide PrinterSet given to setOverride or from QPrinterInfo. Each query checks the
 * override first, so once it is set no system printer is looked at until it is reset.
 */
#include "platform/PrinterCatalog.h"

#include <QPrinterInfo>

namespace qv {

namespace {
// Function-local static, created on first use and shared by every method.
std::optional<PrinterSet> &override_()
{
    static std::optional<PrinterSet> o;
    return o;
}
} // namespace

QStringList PrinterCatalog::names()
{
    if (override_())
        return override_()->names;
    return QPrinterInfo::availablePrinterNames();
}

QString PrinterCatalog::defaultName()
{
    if (override_())
        return override_()->defaultName;
    return QPrinterInfo::defaultPrinterName();
}

bool PrinterCatalog::contains(const QString &exactName)
{
    if (exactName.isEmpty())
        return false;
    // Exact, case-sensitive match; an empty name is never found.
    return names().contains(exactName, Qt::CaseSensitive);
}

QPageSize PrinterCatalog::defaultPaper(const QString &name)
{
    // A printer missing from the override's paper table gets A4.
    if (override_())
        return override_()->paper.value(name, QPageSize(QPageSize::A4));
    QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // An unknown printer or an invalid default size also falls back to A4.
    QPageSize size = info.isNull() ? QPageSize() : info.defaultPageSize();
    return size.isValid() ? size : QPageSize(QPageSize::A4);
}

void PrinterCatalog::setOverride(std::optional<PrinterSet> set) { override_() = std::move(set); }

bool PrinterCatalog::overridden() { return override_().has_value(); }

} // namespace qv
