#include "DayRecordExport.h"

#include "core/AppError.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basBaseText.h"
#include "platform/Big5.h"
#include "platform/ProgramInfo.h"

#include <QFile>
#include <QFileInfo>

namespace qv::DayRecordExport {

QString checksFile(const QDate &today)
{
    return ProgramInfo::folder() + QStringLiteral("/QVSQ_") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("帳單.CSV");
}

QString invoicesFile(const QDate &today)
{
    return ProgramInfo::folder() + QStringLiteral("/QVSQ_") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("發票.CSV");
}

QString monthFile(const QDate &day)
{
    return DatFolder() + QStringLiteral("/日結記錄檔_") + day.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".CSV");
}

QString slipFile(const QDate &day)
{
    return DatFolder() + QStringLiteral("/收支檔_") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".CSV");
}

QString cardLogName(const QDate &day) { return QStringLiteral("ICLog_") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv"); }

void saveGridFile(const FlexGrid &grid, const QString &file)
{
    // The columns that may hold a card number: a check's customer number, a remark.
    QList<int> cards;
    for (int c = 0; c < grid.cols(); ++c) {
        const QString heading = grid.rows() > 0 ? grid.textMatrix(0, c) : QString();
        if (heading == QStringLiteral("客戶編號") || heading == QStringLiteral("備註說明"))
            cards << c;
    }
    QString error;
    const auto shown = [&cards](int, int c, const QString &text) { return cards.contains(c) ? MaskCardText(text) : text; };
    if (!grid.saveGrid(file, QLatin1Char(','), true, &error, shown))
        throw AppError(errFileIO, error + QStringLiteral(": ") + file);
}

void writeCardLog(const FlexGrid &grid, const QString &file, bool append)
{
    QByteArray bytes;
    int first = 0;
    if (append && QFileInfo::exists(file)) {
        QFile old(file);
        if (!old.open(QIODevice::ReadOnly))
            throw AppError(errFileIO, old.errorString() + QStringLiteral(": ") + file);
        bytes = old.readAll();
        first = 1; // the heading line is in the file already
    }
    const Big5Result enc = Big5::encodeChecked(grid.delimitedText(first, QLatin1Char(',')));
    if (!enc.ok())
        throw AppError(errFileIO, QStringLiteral("Big5 has no form for: ") + enc.unmappable);
    writeFileAtomic(file, bytes + enc.bytes);
}

} // namespace qv::DayRecordExport
