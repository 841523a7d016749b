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

void fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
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

struct Zip {
    zip_t *z = nullptr;
    ~Zip()
    {
        if (z)
            zip_discard(z);
    }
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

QString columnName(int col)
{
    QString name;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

bool saveCsv(const FlexGrid &grid, const QString &path, QString *error)
{
    return grid.saveGrid(path, QLatin1Char(','), true, error);
}

bool saveNewWorkbook(const FlexGrid &grid, const QString &path, QString *error)
{
    // Written beside the target and renamed over it, so a failure keeps the old file.
    const QString tmp = path + QStringLiteral(".~tmp");
    QFile::remove(tmp);
    const QByteArray tmpName = QFile::encodeName(tmp);
    lxw_workbook *wb = workbook_new(tmpName.constData());
    if (!wb) {
        fail(error, QStringLiteral("無法開啟輸出檔:") + path);
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, "REPORT");
    for (int c = 0; c < grid.cols(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), QStringLiteral("F%1").arg(c).toUtf8().constData(), nullptr);
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c) {
            const QString cell = grid.textMatrix(r, c).trimmed();
            if (!cell.isEmpty())
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.toUtf8().constData(), nullptr);
        }
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        QFile::remove(tmp);
        fail(error, QStringLiteral("無法開啟輸出檔:") + path + QStringLiteral(" (") + QString::fromUtf8(lxw_strerror(rc)) + u')');
        return false;
    }
    if (std::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmp);
        fail(error, QStringLiteral("無法開啟輸出檔:") + path);
        return false;
    }
    return true;
}

bool appendToWorkbook(const FlexGrid &grid, const QString &path, QString *error)
{
    int zerr = 0;
    Zip zip;
    zip.z = zip_open(QFile::encodeName(path).constData(), 0, &zerr);
    if (!zip.z) {
        fail(error, QStringLiteral("無法開啟輸出檔:") + path);
        return false;
    }
    // Find the sheet REPORT: workbook -> relationship -> part name.
    QByteArray workbook, rels;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), &workbook) ||
        !zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels)) {
        fail(error, path + QStringLiteral(": 不是活頁簿檔案"));
        return false;
    }
    QString relId;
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
            part = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            break;
        }
    }
    QByteArray sheet;
    if (part.isEmpty() || !zip.read(part, &sheet)) {
        fail(error, path + QStringLiteral(": 活頁簿沒有 REPORT 工作表"));
        return false;
    }
    QString xml = QString::fromUtf8(sheet);

    // The last row in use, and the prefix the sheet writes its elements with.
    int lastRow = 0, rowCount = 0;
    for (QXmlStreamReader x(sheet); !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"row") {
            ++rowCount;
            lastRow = qMax(lastRow, x.attributes().value(QStringLiteral("r")).toInt());
        }
        if (x.hasError()) {
            fail(error, path + QStringLiteral(": REPORT 工作表無法讀取"));
            return false;
        }
    }
    lastRow = qMax(lastRow, rowCount);
    static const QRegularExpression open(QStringLiteral("<(\\w+:)?sheetData\\s*/>")),
        close(QStringLiteral("</(\\w+:)?sheetData>")),
        dimension(QStringLiteral("<(\\w+:)?dimension\\b[^>]*/>"));
    auto m = close.match(xml);
    auto e = open.match(xml);
    if (!m.hasMatch() && !e.hasMatch()) {
        fail(error, path + QStringLiteral(": REPORT 工作表沒有資料區"));
        return false;
    }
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
    if (m.hasMatch())
        xml.insert(m.capturedStart(), rows);
    else
        xml.replace(e.capturedStart(), e.capturedLength(), QStringLiteral("<%1sheetData>%2</%1sheetData>").arg(p, rows));
    xml.remove(dimension); // optional; a stale one would hide the new rows from some readers

    const QByteArray data = xml.toUtf8();
    zip_source_t *src = zip_source_buffer(zip.z, data.constData(), zip_uint64_t(data.size()), 0);
    if (!src || zip_file_add(zip.z, part.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        if (src)
            zip_source_free(src);
        fail(error, QStringLiteral("無法開啟輸出檔:") + path);
        return false;
    }
    // libzip writes a temporary file and renames it over the workbook.
    if (zip_close(zip.z) != 0) {
        fail(error, QStringLiteral("無法開啟輸出檔:") + path + QStringLiteral(" (") +
                        QString::fromUtf8(zip_strerror(zip.z)) + u')');
        return false;
    }
    zip.z = nullptr;
    return true;
}

} // namespace qv::ReportExport
