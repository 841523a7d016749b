// Text dump of PrintDoc pages: one line per item, fonts when they change.
#include "platform/PrintDoc.h"

namespace qv {

namespace {

// Wraps the text in double quotes and escapes it so each item stays on one dump line: a quote or
// backslash gets a leading backslash, a newline becomes \n and a tab becomes \t, so a"b prints as
// "a\"b".
QString quoted(const QString &s)
{
    QString out;
    // Reserves room for the text and its two quotes only; escapes can still make the string grow
    // past this.
    out.reserve(s.size() + 2);
    out += u'"';
    for (QChar c : s) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    out += u'"';
    return out;
}

// Masks off the alpha byte and pads to six hex digits, so 0x80ff0000 prints as #ff0000 and
// 0xff0000ff as #0000ff.
QString colour(QRgb c) { return u'#' + QString::number(c & 0xffffff, 16).rightJustified(6, u'0'); }

QString fontLine(const PrintStyle &st)
{
    QString s = QStringLiteral("FONT ") + st.font.name + u' ' + QString::number(st.font.size);
    if (st.font.bold)
        s += QStringLiteral(" bold");
    if (st.font.italic)
        s += QStringLiteral(" italic");
    if (st.font.underline)
        s += QStringLiteral(" underline");
    // Opaque black (0xff000000) adds nothing; any other RGB, or black that is not fully opaque,
    // adds a color= field.
    if ((st.color & 0xffffff) != 0 || qAlpha(st.color) != 255)
        s += QStringLiteral(" color=") + colour(st.color);
    return s;
}

QString rules(quint8 f)
{
    QStringList r;
    if (f & PrintItem::Top) r << QStringLiteral("top");
    if (f & PrintItem::Bottom) r << QStringLiteral("bottom");
    if (f & PrintItem::Left) r << QStringLiteral("left");
    if (f & PrintItem::Right) r << QStringLiteral("right");
    if (f & PrintItem::Cols) r << QStringLiteral("cols");
    // Flags are listed in a fixed order, top to cols, so equal flag sets give equal text; no flag
    // at all prints none.
    return r.isEmpty() ? QStringLiteral("none") : r.join(u',');
}

} // namespace

QString PrintDoc::dumpPage(int pageNo) const
{
    // An out-of-range page number gives an empty string, not a PAGE header.
    if (pageNo < 1 || pageNo > pageCount())
        return {};
    QString out;
    out += QStringLiteral("PAGE %1/%2\n").arg(pageNo).arg(pageCount());
    const PrintPage &pg = m_pages[size_t(pageNo - 1)];
    // -1 means no FONT line has been written yet on this page, so the first styled item always
    // writes one.
    int lastStyle = -1;
    auto font = [&](int st) {
        if (st == lastStyle)
            return;
        const QString line = fontLine(style(st));
        // Two different style indices with the same description write only one FONT line;
        // lastStyle still moves to the new index.
        if (lastStyle < 0 || fontLine(style(lastStyle)) != line)
            out += QStringLiteral("  ") + line + u'\n';
        lastStyle = st;
    };
    for (size_t i = 0; i < pg.items.size(); ++i) {
        // The OVERLAY marker goes before the item at overlayStart; a value that matches no item
        // index writes no marker.
        if (int(i) == pg.overlayStart)
            out += QStringLiteral("  OVERLAY\n");
        const PrintItem &it = pg.items[i];
        switch (it.kind) {
        case PrintItem::Kind::Text:
            // Only Text and Row items call font(); lines, boxes, pictures and barcodes never
            // change the last FONT line.
            font(it.style);
            out += QStringLiteral("  TEXT %1,%2 %3x%4 %5\n").arg(it.x).arg(it.y).arg(it.w).arg(it.h).arg(quoted(it.text));
            break;
        case PrintItem::Kind::Line:
            out += QStringLiteral("  LINE %1,%2 -> %3,%4 pen=%5\n")
                       .arg(it.x).arg(it.y).arg(it.x + it.w).arg(it.y + it.h).arg(it.penWidth);
            break;
        case PrintItem::Kind::Box:
            out += QStringLiteral("  BOX %1,%2 -> %3,%4 pen=%5%6\n")
                       .arg(it.x).arg(it.y).arg(it.x + it.w).arg(it.y + it.h).arg(it.penWidth)
                       .arg(qAlpha(it.fill) ? QStringLiteral(" fill=") + colour(it.fill) : QString());
            break;
        case PrintItem::Kind::Picture:
            out += QStringLiteral("  PICTURE %1,%2 -> %3,%4 image=%5x%6\n")
                       .arg(it.x).arg(it.y).arg(it.x + it.w).arg(it.y + it.h)
                       .arg(it.image ? it.image->width() : 0).arg(it.image ? it.image->height() : 0);
            break;
        case PrintItem::Kind::Barcode:
            out += QStringLiteral("  BARCODE %1 %2,%3 -> %4,%5 %6\n")
                       .arg(barcodeSymbologyName(it.barcode ? it.barcode->symbology : BarcodeSymbology::Code39))
                       .arg(it.x).arg(it.y).arg(it.x + it.w).arg(it.y + it.h).arg(quoted(it.text));
            break;
        case PrintItem::Kind::Row: {
            font(it.style);
            out += QStringLiteral("  ROW %1,%2 %3x%4 rules=%5%6%7\n")
                       .arg(it.x).arg(it.y).arg(it.w).arg(it.h).arg(rules(it.flags))
                       .arg(qAlpha(it.fill) ? QStringLiteral(" shade=") + colour(it.fill) : QString())
                       .arg((it.flags & PrintItem::Header) ? QStringLiteral(" header") : QString());
            QStringList cells;
            // Each format column gets one cell, and a row with fewer cells than columns prints ""
            // for the rest.
            const auto &cols = it.row->format->columns;
            for (size_t c = 0; c < cols.size(); ++c) {
                // A cell starts with its align character and width, so a right-aligned 1200-wide
                // column prints as >1200.
                QString cell = QChar(QLatin1Char(cols[c].align)) + QString::number(cols[c].width);
                if (cols[c].hidden())
                    cell += QStringLiteral(" hidden");
                cell += u' ' + quoted(c < size_t(it.row->cells.size()) ? it.row->cells[qsizetype(c)] : QString());
                cells << cell;
            }
            out += QStringLiteral("    ") + cells.join(QStringLiteral(" | ")) + u'\n';
            break;
        }
        }
    }
    return out;
}

QString PrintDoc::dump() const
{
    QString out = QStringLiteral("DOCUMENT pages=%1 page=%2x%3 metrics=%4\n")
                      .arg(pageCount()).arg(pageWidth()).arg(pageHeight()).arg(m_metrics->name());
    // The DOCUMENT header comes first, then every page in order, each with its own FONT tracking.
    for (int n = 1; n <= pageCount(); ++n)
        out += dumpPage(n);
    return out;
}

} // namespace qv
