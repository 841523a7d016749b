// QPainter output of PrintDoc pages: preview images, printers and PDF files.
#include "platform/PrintDoc.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include <unordered_map>

namespace qv {

namespace {

// Inner padding of a table cell in page units: X insets left- and right-aligned text, Y insets
// every line from the top of the row.
constexpr int kCellPadX = 50;
constexpr int kCellPadY = 25;

// The document's paper without margins: items carry their own page positions.
QPageLayout fullPageLayout(const QPageSize &paper, PageOrientation orientation)
{
    return QPageLayout(paper, orientation == PageOrientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0));
}

// True when the family has no bold face of its own (the Kai and Ming faces).
bool needsFakeBold(const QString &family)
{
    // The result for each family is kept for the rest of the process, so the font database is
    // queried once per family.
    static QHash<QString, bool> cache;
    auto it = cache.find(family);
    if (it == cache.end()) {
        bool bold = false;
        // A family counts as having bold if any style name contains Bold, in any case, or any
        // style weighs DemiBold or more.
        for (const QString &st : QFontDatabase::styles(family))
            if (st.contains(QLatin1String("Bold"), Qt::CaseInsensitive) || QFontDatabase::weight(family, st) >= QFont::DemiBold)
                bold = true;
        it = cache.insert(family, !bold);
    }
    return it.value();
}

struct FontCache {
    struct Entry {
        QFont font;
        QFontMetricsF metrics;
        double boldOffset; // > 0: strike the text twice to make it bold
    };
    std::unordered_map<int, Entry> fonts;
    // Entries are built lazily per style index. The returned reference stays valid across later
    // inserts, because unordered_map does not move its elements.
    const Entry &get(const PrintDoc &doc, int style)
    {
        auto it = fonts.find(style);
        if (it == fonts.end()) {
            const PrintFont &pf = doc.style(style).font;
            QFont f = qFontFor(pf);
            // Fake bold shifts the second stroke by one twenty-eighth of the font's em, and only
            // for bold fonts whose first family has no bold face.
            const double offset = pf.bold && needsFakeBold(f.families().value(0)) ? pf.em() / 28.0 : 0.0;
            it = fonts.emplace(style, Entry{f, QFontMetricsF(f), offset}).first;
        }
        return it->second;
    }
};

// Draws a run; faces without a bold form get bold by a second, slightly shifted
// stroke, which keeps the text a text (searchable in PDF files).
void drawRun(QPainter &p, const FontCache::Entry &e, const QPointF &at, const QString &text)
{
    p.drawText(at, text);
    if (e.boldOffset > 0)
        p.drawText(at + QPointF(e.boldOffset, 0), text);
}

QPen penFor(const PrintDoc &doc, const PrintItem &item)
{
    QPen pen(QColor::fromRgba(doc.style(item.style).color));
    // A width of zero or less becomes a cosmetic zero-width pen, one device pixel at any scale.
    // Flat caps keep line ends on their end points.
    pen.setWidthF(item.penWidth > 0 ? item.penWidth : 0);
    pen.setCosmetic(item.penWidth <= 0);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void drawRow(const PrintDoc &doc, const PrintItem &item, QPainter &p, FontCache &fonts)
{
    const TableRow &row = *item.row;
    // The shade is filled before the text and rules, so both are drawn on top of it.
    if (qAlpha(item.fill))
        p.fillRect(QRect(item.x, item.y, item.w, item.h), QColor::fromRgba(item.fill));
    const FontCache::Entry &entry = fonts.get(doc, item.style);
    const QFontMetricsF &fm = entry.metrics;
    p.setFont(entry.font);
    p.setPen(QColor::fromRgba(doc.style(item.style).color));
    // x advances by every column's width, hidden ones included, so the text of later columns stays
    // at its column's offset.
    int x = item.x;
    for (size_t i = 0; i < row.format->columns.size(); ++i) {
        const TableColumn &col = row.format->columns[i];
        if (!col.hidden() && i < size_t(row.cells.size())) {
            const QStringList lines = row.cells[qsizetype(i)].split(u'\n');
            for (qsizetype k = 0; k < lines.size(); ++k) {
                // Only centred and right-aligned cells need the width of the line.
                double tx = x + kCellPadX;
                // Worked example with a 2000-wide column and an 800-wide line: centred gives
                // x+600, right-aligned gives x+2000-50-800 = x+1150, and left-aligned gives x+50.
                if (col.align == '^')
                    tx = x + (col.width - fm.horizontalAdvance(lines[k])) / 2;
                else if (col.align == '>')
                    tx = x + col.width - kCellPadX - fm.horizontalAdvance(lines[k]);
                // Baseline of line k is the row top plus the top padding, k row line heights and
                // the font ascent.
                const double base = item.y + kCellPadY + k * row.lineHeight + fm.ascent();
                drawRun(p, entry, QPointF(tx, base), lines[k]);
            }
        }
        x += col.width;
    }
    if (item.flags & (PrintItem::Top | PrintItem::Bottom | PrintItem::Left | PrintItem::Right | PrintItem::Cols)) {
        p.setPen(penFor(doc, item));
        const int r = item.x + item.w, b = item.y + item.h;
        if (item.flags & PrintItem::Top)
            p.drawLine(item.x, item.y, r, item.y);
        if (item.flags & PrintItem::Bottom)
            p.drawLine(item.x, b, r, b);
        if (item.flags & PrintItem::Left)
            p.drawLine(item.x, item.y, item.x, b);
        if (item.flags & PrintItem::Right)
            p.drawLine(r, item.y, r, b);
        if (item.flags & PrintItem::Cols) {
            int cx = item.x;
            // Dividers go between columns only: three columns give two lines, and the outer edges
            // are left to Left and Right.
            for (size_t i = 0; i + 1 < row.format->columns.size(); ++i) {
                cx += row.format->columns[i].width;
                p.drawLine(cx, item.y, cx, b);
            }
        }
    }
}

} // namespace

void PrintDoc::renderPage(int pageNo, QPainter &p) const
{
    if (pageNo < 1 || pageNo > pageCount())
        return;
    FontCache fonts;
    // The pens, brushes and fonts set per item are undone by restore(), so the caller's painter
    // state is unchanged.
    p.save();
    for (const PrintItem &item : m_pages[size_t(pageNo - 1)].items) {
        switch (item.kind) {
        case PrintItem::Kind::Text: {
            // A driver's device font for control functions (the bell "C") is no
            // glyph on a page: it stays in the page model and is not drawn.
            if (style(item.style).font.name.compare(QLatin1String("control"), Qt::CaseInsensitive) == 0)
                break;
            const FontCache::Entry &entry = fonts.get(*this, item.style);
            p.setFont(entry.font);
            p.setPen(QColor::fromRgba(style(item.style).color));
            // The item's y is its top, so the stored ascent is added to reach the baseline
            // drawText expects.
            drawRun(p, entry, QPointF(item.x, item.y + item.ascent), item.text);
            break;
        }
        case PrintItem::Kind::Line:
            p.setPen(penFor(*this, item));
            p.drawLine(item.x, item.y, item.x + item.w, item.y + item.h);
            break;
        case PrintItem::Kind::Box:
            p.setPen(penFor(*this, item));
            p.setBrush(qAlpha(item.fill) ? QBrush(QColor::fromRgba(item.fill)) : QBrush(Qt::NoBrush));
            p.drawRect(item.x, item.y, item.w, item.h);
            // The brush is reset so a later Box without fill does not inherit this one.
            p.setBrush(Qt::NoBrush);
            break;
        case PrintItem::Kind::Picture:
            if (item.image)
                p.drawImage(QRect(item.x, item.y, item.w, item.h), *item.image);
            break;
        case PrintItem::Kind::Row:
            drawRow(*this, item, p, fonts);
            break;
        case PrintItem::Kind::Barcode:
            if (item.barcode) {
                const QColor ink = QColor::fromRgba(style(item.style).color);
                for (const QRectF &bar : item.barcode->bars)
                    p.fillRect(QRectF(item.x + bar.x() * item.w, item.y + bar.y() * item.h, bar.width() * item.w,
                                      bar.height() * item.h),
                               ink);
            }
            break;
        }
    }
    p.restore();
}

QImage PrintDoc::pageImage(int pageNo, double dpi) const
{
    // Page units are twips, 1440 per inch. At 96 dpi s is 1/15, so a 12240-twip width gives 816
    // pixels.
    const double s = dpi / 1440.0;
    // qMax keeps the image at least 1x1 even for a zero-sized page.
    QImage img(qMax(1, qCeil(pageWidth() * s)), qMax(1, qCeil(pageHeight() * s)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.scale(s, s);
    renderPage(pageNo, p);
    return img;
}

bool PrintDoc::printTo(QPrinter &printer, int from, int to) const
{
    m_error.clear();
    if (!pageRange(from, to))
        return false;
    // Full-page mode with a zero-margin layout puts the painter origin at the paper corner, where
    // the item positions are measured from.
    printer.setFullPage(true);
    printer.setDocName(m_docName.isEmpty() ? QStringLiteral("QV71SQ") : m_docName);
    printer.setPageLayout(fullPageLayout(m_paper, m_orientation));
    QPainter p;
    if (!p.begin(&printer)) {
        m_error = QStringLiteral("無法開啟印表機 %1").arg(printer.printerName());
        return false;
    }
    // Twips to printer dots. The scale is applied inside save/restore for each page, so it never
    // piles up across pages.
    const double s = printer.resolution() / 1440.0;
    for (int n = from; n <= to; ++n) {
        // A new page is started before every page but the first; if that fails the painter is
        // ended and the error is recorded.
        if (n > from && !printer.newPage()) {
            m_error = QStringLiteral("印表機 %1 無法換頁").arg(printer.printerName());
            p.end();
            return false;
        }
        p.save();
        p.scale(s, s);
        renderPage(n, p);
        p.restore();
    }
    // The job only counts as done if ending the painter succeeds.
    return p.end();
}

bool PrintDoc::exportPdf(const QString &path, int from, int to) const
{
    m_error.clear();
    if (!pageRange(from, to))
        return false;
    // QSaveFile replaces the target only on commit, so a failed export leaves any existing file at
    // path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("無法寫入 %1: %2").arg(path, file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        // Because one device unit is one twip, pages render without scaling, unlike printTo.
        writer.setResolution(1440); // one device unit per twip
        writer.setCreator(QStringLiteral("QV71SQ"));
        writer.setTitle(m_docName);
        writer.setPageLayout(fullPageLayout(m_paper, m_orientation));
        QPainter p;
        if (!p.begin(&writer)) {
            m_error = QStringLiteral("無法寫入 %1").arg(path);
            file.cancelWriting();
            return false;
        }
        for (int n = from; n <= to; ++n) {
            if (n > from)
                writer.newPage();
            renderPage(n, p);
        }
        p.end();
    }
    if (!file.commit()) {
        m_error = QStringLiteral("無法寫入 %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

namespace {
PrintDoc::PrinterChooser &printerChooser()
{
    // A function-local static keeps one chooser for the process, built on first use.
    static PrintDoc::PrinterChooser chooser;
    return chooser;
}
} // namespace

void PrintDoc::setPrinterChooser(PrinterChooser chooser) { printerChooser() = std::move(chooser); }

bool PrintDoc::printWithDialog(QWidget *parent, int from, int to)
{
    m_error.clear();
    // An installed chooser replaces the Qt dialog. It gets the printer list and the current
    // device; an empty answer or a failed setDevice cancels with false.
    if (printerChooser()) {
        const QString chosen = printerChooser()(printers(), m_device);
        if (chosen.isEmpty() || !setDevice(chosen))
            return false;
        return print(from, to);
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!m_device.isEmpty())
        printer.setPrinterName(m_device);
    QPrintDialog dialog(&printer, parent);
    // The dialog is limited to 1..pageCount, with at least 1 for an empty document; printTo is
    // then called with from and to as passed in.
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The choice is remembered as the device only for native printers, not for file output.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        m_device = printer.printerName();
    return printTo(printer, from, to);
}

bool PrintDoc::pageSetupDialog(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!m_device.isEmpty())
        printer.setPrinterName(m_device);
    printer.setPageLayout(fullPageLayout(m_paper, m_orientation));
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only the paper size and orientation are copied back; the dialog's margins are not kept,
    // since layouts are always rebuilt with zero margins.
    const QPageLayout layout = printer.pageLayout();
    setPaperSize(layout.pageSize());
    m_orientation = layout.orientation() == QPageLayout::Landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
    return true;
}

bool PrintDoc::printToDevice(int from, int to)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(m_device);
    // printTo is not attempted when the stored device name gives an invalid printer.
    if (!printer.isValid()) {
        m_error = QStringLiteral("印表機 %1 無法使用").arg(m_device);
        return false;
    }
    return printTo(printer, from, to);
}

} // namespace qv
