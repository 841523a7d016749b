#pragma once
// A workbook's text read back: one part of the file, and every cell of its
// first sheet row by row, for the tests of the files a preview saves.

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

namespace qvtest {

inline QByteArray zipEntry(const QString &path, const char *name)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, name, 0);
        out.resize(qsizetype(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    zip_discard(z);
    return out;
}

inline int columnIndex(QStringView ref)
{
    int n = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        n = n * 26 + (c.unicode() - 'A' + 1);
    }
    return n - 1;
}

// The text of every cell of the first sheet, row by row (shared or inline strings).
inline QList<QStringList> readSheet(const QString &path)
{
    QStringList shared;
    QXmlStreamReader s(zipEntry(path, "xl/sharedStrings.xml"));
    QString cur;
    bool inSi = false;
    while (!s.atEnd()) {
        s.readNext();
        if (s.isStartElement() && s.name() == u"si") {
            inSi = true;
            cur.clear();
        } else if (s.isStartElement() && s.name() == u"t" && inSi) {
            cur += s.readElementText();
        } else if (s.isEndElement() && s.name() == u"si") {
            shared << cur;
            inSi = false;
        }
    }
    QList<QStringList> rows;
    QXmlStreamReader x(zipEntry(path, "xl/worksheets/sheet1.xml"));
    int col = 0;
    QString type;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"row") {
            const int r = x.attributes().value(QStringLiteral("r")).toInt();
            while (rows.size() < r)
                rows << QStringList();
        } else if (x.isStartElement() && x.name() == u"c") {
            col = columnIndex(x.attributes().value(QStringLiteral("r")));
            type = x.attributes().value(QStringLiteral("t")).toString();
        } else if (x.isStartElement() && (x.name() == u"v" || x.name() == u"t")) {
            QString text = x.readElementText();
            if (type == u"s")
                text = shared.value(text.toInt());
            QStringList &row = rows.last();
            while (row.size() <= col)
                row << QString();
            row[col] = text;
        }
    }
    return rows;
}

} // namespace qvtest
