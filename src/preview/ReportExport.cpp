/*
 * Writes a FlexGrid as CSV or XLSX for the preview window's exports and sorts failures into
 * CannotOpen, WriteError or TextRefused through the optional error and why outputs. saveCsv hands
 * the work to the grid. saveNewWorkbook builds a workbook with libxlsxwriter in a temporary file
 * and renames it over the target. appendToWorkbook opens an existing xlsx with libzip, finds the
 * REPORT sheet through workbook.xml and its relationships, and splices inline-string rows into
 * that sheet's XML.
 */
#include "preview/ReportExport.h"

#include "platform/FlexGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>

namespace qv::ReportExport {

namespace {

// Both outputs are optional; null pointers are skipped.
void fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The output could not be opened or created.
bool cannotOpen(QString *error, SaveFailure *why, const QString &text)
{
    fail(error, text);
    if (why)
        *why = SaveFailure::CannotOpen;
    return false;
}

// The output was open, but writing into it failed.
bool writeError(QString *error, SaveFailure *why, const QString &text)
{
    fail(error, text);
    if (why)
        *why = SaveFailure::WriteError;
    return false;
}

// Text fit for an XML text node: markup escaped, characters XML cannot hold dropped.
QString xmlText(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        switch (u) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

// The destructor discards the archive unless z was cleared after a successful zip_close, so every
// early return leaves the file on disk unchanged.
struct Zip {
    zip_t *z = nullptr;
    ~Zip()
    {
        if (z)
            zip_discard(z);
    }
    // False when the entry is absent, cannot be opened, or yields fewer bytes than its stat size.
    bool read(const QString &name, QByteArray *out) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        const QByteArray n = name.toUtf8();
        if (zip_stat(z, n.constData(), 0, &st) != 0)
            return false;
        zip_file_t *f = zip_fopen(z, n.constData(), 0);
        if (!f)
            return false;
        out->resize(qsizetype(st.size));
        const zip_int64_t got = zip_fread(f, out->data(), st.size);
        zip_fclose(f);
        return got == zip_int64_t(st.size);
    }
};

} // namespace

// Bijective base 26 from a 0-based column: 0 gives A and 25 gives Z; 26 gives n=27, (26)%26 → A,
// then n=1 → A, so AA; 701 gives ZZ.
QString columnName(int col)
{
    QString name;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

bool saveCsv(const FlexGrid &grid, const QString &path, QString *error, SaveFailure *why)
{
    QList<Big5Miss> refused;
    const bool saved = grid.saveGrid(path, QLatin1Char(','), true, error, {}, &refused);
    if (why)
        *why = saved ? SaveFailure::None : refused.isEmpty() ? SaveFailure::WriteError : SaveFailure::TextRefused;
    return saved;
}

bool saveNewWorkbook(const FlexGrid &grid, const QString &path, QString *error, SaveFailure *why)
{
    if (why)
        *why = SaveFailure::None;
    // Written beside the target and renamed over it, so a failure keeps the old file.
    const QString tmp = path + QStringLiteral(".~tmp");
    QFile::remove(tmp);
    const QByteArray tmpName = QFile::encodeName(tmp);
    lxw_workbook *wb = workbook_new(tmpName.constData());
    if (!wb)
        return cannotOpen(error, why, QStringLiteral("無法開啟輸出檔:") + path);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "REPORT");
    // A cell the writer refuses (too long, beyond the last column) stops the export.
    lxw_error cellRc = LXW_NO_ERROR;
    QString refused;
    // After the first refused cell, later puts are skipped; refused names that cell, e.g. grid row
    // 0, column 2 is C2.
    auto put = [&](int r, int c, const QString &text) {
        if (cellRc != LXW_NO_ERROR)
            return;
        cellRc = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), nullptr);
        if (cellRc != LXW_NO_ERROR)
            refused = columnName(c) + QString::number(r + 1);
    };
    // Row 1 holds headers F0, F1, and so on; grid row r goes to sheet row r+2, and cells that are
    // empty after trimming stay blank.
    for (int c = 0; c < grid.cols(); ++c)
        put(0, c, QStringLiteral("F%1").arg(c));
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c) {
            const QString cell = grid.textMatrix(r, c).trimmed();
            if (!cell.isEmpty())
                put(r + 1, c, cell);
        }
    // The workbook is closed even after a refused cell so its handle is released.
    const lxw_error rc = workbook_close(wb);
    if (cellRc != LXW_NO_ERROR) {
        QFile::remove(tmp);
        return writeError(error, why, QStringLiteral("儲存格 %1 無法寫入: %2")
                                          .arg(refused, QString::fromUtf8(lxw_strerror(cellRc))));
    }
    if (rc != LXW_NO_ERROR) {
        QFile::remove(tmp);
        const QString text = QStringLiteral("無法開啟輸出檔:") + path + QStringLiteral(" (") +
                             QString::fromUtf8(lxw_strerror(rc)) + u')';
        // Failures creating files count as CannotOpen, any other close error as WriteError.
        if (rc == LXW_ERROR_CREATING_XLSX_FILE || rc == LXW_ERROR_CREATING_TMPFILE)
            return cannotOpen(error, why, text);
        return writeError(error, why, text);
    }
    if (std::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmp);
        return cannotOpen(error, why, QStringLiteral("無法開啟輸出檔:") + path);
    }
    return true;
}

// New rows start after the last used row, with no header row.
bool appendToWorkbook(const FlexGrid &grid, const QString &path, QString *error, SaveFailure *why)
{
    if (why)
        *why = SaveFailure::None;
    int zerr = 0;
    Zip zip;
    zip.z = zip_open(QFile::encodeName(path).constData(), 0, &zerr);
    if (!zip.z)
        return cannotOpen(error, why, QStringLiteral("無法開啟輸出檔:") + path);
    // Find the sheet REPORT: workbook -> relationship -> part name.
    QByteArray workbook, rels;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), &workbook) ||
        !zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels))
        return cannotOpen(error, why, QStringLiteral("無法開啟輸出檔:") + path);
    QString relId;
    // Matched by name without case; the id attribute is found by local name, so its namespace
    // prefix does not matter.
    for (QXmlStreamReader x(workbook); !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet" &&
            x.attributes().value(QStringLiteral("name")).compare(QStringLiteral("REPORT"), Qt::CaseInsensitive) == 0) {
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == u"id")
                    relId = a.value().toString();
            break;
        }
    }
    QString part;
    for (QXmlStreamReader x(rels); !relId.isEmpty() && !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship" &&
            x.attributes().value(QStringLiteral("Id")) == relId) {
            const QString target = x.attributes().value(QStringLiteral("Target")).toString();
            // Relative targets sit under xl/, e.g. "worksheets/sheet1.xml" becomes
            // "xl/worksheets/sheet1.xml".
            part = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            break;
        }
    }
    QByteArray sheet;
    if (part.isEmpty() || !zip.read(part, &sheet))
        return writeError(error, why, path + QStringLiteral(": 活頁簿沒有 REPORT 工作表"));
    QString xml = QString::fromUtf8(sheet);

    // The last row in use, and the prefix the sheet writes its elements with.
    int lastRow = 0, rowCount = 0;
    for (QXmlStreamReader x(sheet); !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"row") {
            ++rowCount;
            lastRow = qMax(lastRow, x.attributes().value(QStringLiteral("r")).toInt());
        }
        if (x.hasError())
            return writeError(error, why, path + QStringLiteral(": REPORT 工作表無法讀取"));
    }
    // At least the row-element count, so rows without r still count; rows r=1 and r=3 give 3.
    lastRow = qMax(lastRow, rowCount);
    static const QRegularExpression open(QStringLiteral("<(\\w+:)?sheetData\\s*/>")),
        close(QStringLiteral("</(\\w+:)?sheetData>")),
        dimension(QStringLiteral("<(\\w+:)?dimension\\b[^>]*/>"));
    auto m = close.match(xml);
    auto e = open.match(xml);
    if (!m.hasMatch() && !e.hasMatch())
        return writeError(error, why, path + QStringLiteral(": REPORT 工作表沒有資料區"));
    // The prefix captured from the sheetData tag is reused on every new element so they stay in
    // the sheet's namespace.
    const QString p = m.hasMatch() ? m.captured(1) : e.captured(1);
    QString rows;
    for (int r = 0; r < grid.rows(); ++r) {
        const int rowNo = lastRow + 1 + r;
        rows += QStringLiteral("<%1row r=\"%2\">").arg(p).arg(rowNo);
        for (int c = 0; c < grid.cols(); ++c) {
            rows += QStringLiteral("<%1c r=\"%2%3\" t=\"inlineStr\"><%1is><%1t xml:space=\"preserve\">%4</%1t></%1is></%1c>")
                        .arg(p, columnName(c))
                        .arg(rowNo)
                        .arg(xmlText(grid.textMatrix(r, c).trimmed()));
        }
        rows += QStringLiteral("</%1row>").arg(p);
    }
    // Rows go just before the first closing sheetData tag, or an empty self-closed one is
    // expanded.
    if (m.hasMatch())
        xml.insert(m.capturedStart(), rows);
    else
        xml.replace(e.capturedStart(), e.capturedLength(), QStringLiteral("<%1sheetData>%2</%1sheetData>").arg(p, rows));
    xml.remove(dimension); // optional; a stale one would hide the new rows from some readers

    const QByteArray data = xml.toUtf8();
    // The buffer is not copied; data lives until zip_close reads it at the function's end.
    zip_source_t *src = zip_source_buffer(zip.z, data.constData(), zip_uint64_t(data.size()), 0);
    if (!src || zip_file_add(zip.z, part.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        // A source that zip_file_add rejected is still owned here, so it is freed.
        if (src)
            zip_source_free(src);
        return writeError(error, why, path + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(zip.z)));
    }
    // libzip writes a temporary file and renames it over the workbook.
    if (zip_close(zip.z) != 0) {
        const QString text = QStringLiteral("無法開啟輸出檔:") + path + QStringLiteral(" (") +
                             QString::fromUtf8(zip_strerror(zip.z)) + u')';
        const int ze = zip_error_code_zip(zip_get_error(zip.z));
        if (ze == ZIP_ER_TMPOPEN || ze == ZIP_ER_OPEN || ze == ZIP_ER_RENAME)
            return cannotOpen(error, why, text);
        return writeError(error, why, text);
    }
    // zip_close already freed the handle; clearing it keeps the destructor from discarding it.
    zip.z = nullptr;
    return true;
}

} // namespace qv::ReportExport
