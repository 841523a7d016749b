/*
 * Names the day's export files and writes grids to CSV. checksFile and invoicesFile sit in the
 * program folder, monthFile and slipFile sit in DatFolder, and cardLogName is a bare name the
 * caller places. saveGridFile leaves the writing to the grid. writeCardLog builds the CSV text
 * itself so it can append to an existing log.
 */
#include "DayRecordExport.h"

#include "core/AppError.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basBaseText.h"
#include "platform/Big5.h"
#include "platform/ProgramInfo.h"

#include <QDir>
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
    QString error;
    QList<Big5Miss> refused;
    // When no characters were refused, the file path is added to the error text. Otherwise the
    // error goes out with the true flag and without the path.
    if (!grid.saveGrid(file, QLatin1Char(','), true, &error, TypedTextShown(grid), &refused))
        throw refused.isEmpty() ? AppError(errFileIO, error + QStringLiteral(": ") + file) : AppError(errFileIO, error, true);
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
    // As delimitedText writes the rows, the typed-text cells shown as a file shows them.
    const FlexGrid::CellText shown = TypedTextShown(grid);
    QString text;
    for (int r = first; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.cols(); ++c) {
            if (c)
                text += u',';
            // Fixed rows are written as stored, and only data rows pass through the shown-text
            // conversion.
            FlexGrid::appendDelimitedCell(text, r >= grid.fixedRows() ? shown(r, c, grid.textMatrix(r, c)) : grid.textMatrix(r, c),
                                          QLatin1Char(','));
        }
        text += QLatin1String("\r\n");
    }
    const Big5Result enc = Big5::encodeForFile(text);
    // Encoding happens before any write, so a character Big5 cannot hold aborts with the file
    // unchanged. The misses are listed from the first written row.
    if (!enc.ok())
        throw AppError(errFileIO, Big5::missMessage(QDir::toNativeSeparators(file), grid.big5Misses(first, 0, shown)), true);
    // The whole file is rewritten in one go: the old bytes, kept as read, followed by the new
    // encoded rows.
    writeFileAtomic(file, bytes + enc.bytes);
}

} // namespace qv::DayRecordExport
