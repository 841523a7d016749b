/*
 * Reads comma-separated Big5 text files into a FlexGrid and writes the store list back. LoadCSV2FG
 * splits the raw bytes into lines itself and decodes each line with Big5::decodeChecked. It then
 * turns commas into the grid's column separator and adds the line as a row. LoadStoreList feeds it
 * the path that storeListPath finds. SaveStoreList checks every cell first and only then hands the
 * grid to gridCsvBytes and writeFileAtomic, so a refused save writes nothing.
 */
#include "basQVSQ.h"

#include "AppError.h"
#include "basADOFG.h"
#include "basBase.h"
#include "basBaseText.h"
#include "platform/Big5.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv {

QString storeListHeader()
{
    return QStringLiteral("店名|IP Address|密碼|TEL|ADSL|Remark");
}

QString storeListPath(const QString &folder)
{
    const QDir dir(folder);
    // Hidden files are listed too, so a hidden ip.txt is still found; the first case-insensitive
    // match in the listing wins.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &n : names)
        if (n.compare(QLatin1String("ip.txt"), Qt::CaseInsensitive) == 0)
            return dir.filePath(n);
    return dir.filePath(QStringLiteral("ip.txt"));
}

bool LoadCSV2FG(const QString &psFileName, FlexGrid &pFG, int pnFixedRows)
{
    if (!FileExists(psFileName)) {
        Prompt::msgBox(QStringLiteral("File Not Found:") + psFileName, vbOKOnly);
        return false;
    }
    // The grid's redraw flag is saved before any change and put back on both the success path and
    // the error path.
    const bool redraw = pFG.redraw();
    try {
        QFile f(QString(psFileName).replace(u'\\', u'/'));
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(errFileIO, psFileName + QStringLiteral(": ") + f.errorString());
        // The whole file is read before the grid is cleared, so an open or read failure leaves the
        // old rows in place.
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            throw AppError(errFileIO, psFileName + QStringLiteral(": ") + f.errorString());

        pFG.setRedraw(false);
        pFG.setRows(0);
        QList<int> badLines;
        const QChar sep = pFG.colSeparator();
        qsizetype pos = 0;
        int lineNo = 0;
        while (pos < bytes.size()) {
            qsizetype end = pos;
            // CR, LF and CR LF each end a line; a file that ends in a line break gives no empty
            // last row, but blank lines inside give empty rows.
            while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
                ++end;
            ++lineNo;
            Big5Text line = Big5::decodeChecked(bytes.mid(pos, end - pos));
            // Line numbers count from 1 and include the heading line.
            if (!line.ok())
                badLines.append(lineNo);
            QString text = line.text;
            text.replace(u',', sep);
            pFG.addItem(text);
            // A CR followed directly by LF is one break; LF followed by CR counts as two and adds
            // an empty row.
            if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
                ++end;
            pos = end + 1;
        }
        // Fixed rows are set after all rows exist, so the first pnFixedRows lines become headings.
        pFG.setFixedRows(pnFixedRows);
        pFG.setRedraw(redraw);
        if (!badLines.isEmpty()) {
            // The rows are loaded with a replacement mark; saving them back is refused,
            // so the original bytes are never overwritten unnoticed.
            QStringList nums;
            for (int n : badLines)
                nums << QString::number(n);
            Prompt::msgBox(QStringLiteral("%1: 第 %2 行不是有效的 Big5 文字").arg(psFileName, nums.join(u',')),
                           int(vbOKOnly) | vbExclamation);
        }
        return true;
    } catch (const std::exception &e) {
        pFG.setRedraw(redraw);
        ShowError(QStringLiteral("basQVSQ_LoadCSV2FG"), e);
        return false;
    }
}

bool LoadStoreList(FlexGrid &pFG, const QString &folder)
{
    return LoadCSV2FG(storeListPath(folder), pFG, 1);
}

QString SaveStoreList(const FlexGrid &pFG, const QString &folder)
{
    for (int r = 0; r < pFG.rows(); ++r)
        for (int c = 0; c < pFG.cols(); ++c) {
            QStringView t = pFG.textView(r, c);
            // A column the lock hides (address, password) is named, never quoted.
            const bool hidden = r >= pFG.fixedRows() && pFG.colHidden(c);
            // The row is the grid index with the heading row as 0; the column counts from 1.
            const QString where = QStringLiteral("第 %1 列第 %2 欄").arg(r).arg(c + 1);
            if (t.contains(u',') || t.contains(u'\r') || t.contains(u'\n'))
                throw AppError(errInvalidCall, where + QStringLiteral("含有逗號或換行, 分店清單檔無法存放")
                                                   + (hidden ? QString() : QStringLiteral(": ") + t.toString()));
            // A secret is stored as typed or not at all: a character that draws
            // nothing is not left out of it, as it is of other cells.
            if (hidden && !Big5::encodeChecked(t.toString()).ok())
                throw AppError(errInvalidCall, where + QStringLiteral("含有Big5沒有的字或看不見的字元, 分店清單檔無法存放"));
        }
    const QString path = storeListPath(folder);
    writeFileAtomic(path, gridCsvBytes(pFG, path));
    return path;
}

} // namespace qv
