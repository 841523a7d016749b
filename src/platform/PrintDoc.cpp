#include "platform/PrintDoc.h"

#include "platform/Big5.h"
#include "platform/PrinterCatalog.h"

#include <QFile>
#include <QStringDecoder>

#include <cmath>

namespace qv {

namespace {

constexpr int kCellPadX = 50;
constexpr int kCellPadY = 25;
constexpr int kDefaultColumnWidth = 1440;

struct Rules {
    bool top = false, bottom = false, sides = false, cols = false, rows = false;
};

Rules rulesFor(int code)
{
    switch (code) {
    case 1: return {false, true, false, false, false};
    case 2: return {true, false, false, false, false};
    case 3: return {true, true, false, false, false};
    case 4: return {true, true, true, false, false};
    case 5: return {false, false, false, true, false};
    case 6: return {true, true, false, true, false};
    case 7: return {true, true, true, true, true};
    case 8: return {true, true, true, true, false};
    case 9: return {true, true, true, false, true};
    default: return {};
    }
}

// Splits text into lines at CR LF, LF or a lone CR.
QStringList splitLines(const QString &s)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\r' || c == u'\n') {
            out << s.mid(start, i - start);
            if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    out << s.mid(start);
    return out;
}

struct Fit {
    qsizetype take;  // characters on this line
    qsizetype next;  // where the next line starts
};

// The longest start of s that fits into avail twips, broken after a blank or
// next to an East-Asian character where possible; at least one character.
Fit fitText(const FontMeasure &m, QStringView s, double avail)
{
    double w = 0;
    qsizetype breakAt = -1, breakNext = -1;
    for (qsizetype i = 0; i < s.size();) {
        char32_t c = s[i].unicode();
        qsizetype len = 1;
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            len = 2;
        }
        const bool wide = isWideChar(c);
        if (c == ' ') {
            breakAt = i;
            breakNext = i + 1;
        } else if (wide && i > 0) {
            breakAt = i;
            breakNext = i;
        }
        const double cw = m.advance(c);
        if (w + cw > avail + 0.01) {
            if (c == ' ') {
                qsizetype n = i;
                while (n < s.size() && s[n] == u' ')
                    ++n;
                return {i, n};
            }
            if (breakAt > 0) {
                qsizetype n = breakNext;
                while (n < s.size() && s[n] == u' ')
                    ++n;
                return {breakAt, n};
            }
            const qsizetype take = i > 0 ? i : len;
            return {take, take};
        }
        w += cw;
        i += len;
        if (wide) {
            breakAt = i;
            breakNext = i;
        }
    }
    return {s.size(), s.size()};
}

// The format with each column at least as wide as in wider (same column count).
std::shared_ptr<const TableFormat> carryWidths(std::shared_ptr<const TableFormat> fmt,
                                               const std::shared_ptr<const TableFormat> &wider)
{
    if (!wider || !fmt || wider->columns.size() != fmt->columns.size())
        return fmt;
    std::shared_ptr<TableFormat> out;
    for (size_t i = 0; i < fmt->columns.size(); ++i) {
        if (wider->columns[i].width <= fmt->columns[i].width || fmt->columns[i].hidden())
            continue;
        if (!out)
            out = std::make_shared<TableFormat>(*fmt);
        out->columns[i].width = wider->columns[i].width;
    }
    return out ? out : fmt;
}

} // namespace

bool isFigureText(QStringView text)
{
    text = text.trimmed();
    // An amount keeps its unit: "-4,321,987元" is one figure.
    if (text.endsWith(u'元'))
        text.chop(1);
    bool digit = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = true;
        else if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || QStringView(u",.-+/:%$()").contains(c)))
            return false;
    }
    return digit;
}

// ---- format strings and table text -------------------------------------------------

int TableFormat::totalWidth() const
{
    int w = 0;
    for (const TableColumn &c : columns)
        w += c.width;
    return w;
}

TableFormat TableFormat::parse(const QString &text, QChar cellSep, QChar rowSep)
{
    TableFormat f;
    const qsizetype end = text.indexOf(rowSep);
    const QString row = end < 0 ? text : text.left(end);
    const QStringList descs = row.split(cellSep);
    for (qsizetype k = 0; k < descs.size(); ++k) {
        const QString desc = descs[k].trimmed();
        if (desc.isEmpty() && k == descs.size() - 1 && k > 0)
            break; // a separator after the last cell
        if (desc.isEmpty() && descs.size() == 1)
            break; // no format at all
        TableColumn col;
        bool digits = false, done = false;
        int width = 0;
        for (QChar ch : desc) {
            if (ch == u'<' || ch == u'^' || ch == u'>') {
                if (!digits)
                    col.align = char(ch.unicode());
            } else if (ch.isDigit() && ch.unicode() < 128 && !done) {
                digits = true;
                if (width < 10'000'000)
                    width = width * 10 + (ch.unicode() - '0');
            } else if (digits) {
                done = true;
            }
        }
        col.width = digits ? width : kDefaultColumnWidth;
        f.columns.push_back(col);
    }
    return f;
}

QList<QStringList> splitTableText(const QString &text, QChar cellSep, QChar rowSep)
{
    QList<QStringList> rows;
    if (text.isEmpty())
        return rows;
    QStringList parts = text.split(rowSep);
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    rows.reserve(parts.size());
    for (const QString &p : parts)
        rows << p.split(cellSep);
    return rows;
}

// ---- the document --------------------------------------------------------------------

struct PrintDoc::TableState {
    bool open = false;
    std::shared_ptr<const TableFormat> headerFormat;
    QList<QStringList> headerRows;
    std::optional<QColor> headerShade;
    int border = 0;
    bool hasLast = false;
    size_t lastPage = 0, lastItem = 0;
    bool segmentStart = true;
    // The table's format once a figure widened it; later rows of as many columns
    // keep those widths.
    std::shared_ptr<const TableFormat> widened;
    // Every row drawn so far, so that a widened column widens them too.
    struct Placed {
        size_t page, item;
        int hAlign, left, right; // how tableX placed it
    };
    std::vector<Placed> rows;
};

namespace {
PrintDoc::PrintSink &printSink()
{
    static PrintDoc::PrintSink sink;
    return sink;
}
} // namespace

PrintDoc::PrintDoc(QObject *parent) : QObject(parent), m_metrics(TextMetrics::fonts())
{
    m_device = PrinterCatalog::defaultName();
    if (!m_device.isEmpty())
        m_paper = PrinterCatalog::defaultPaper(m_device);
}

PrintDoc::~PrintDoc() = default;

void PrintDoc::setMetrics(std::shared_ptr<const TextMetrics> metrics)
{
    if (metrics)
        m_metrics = std::move(metrics);
    m_measure = nullptr;
}

QStringList PrintDoc::printers() { return PrinterCatalog::names(); }

bool PrintDoc::setDevice(const QString &exactName)
{
    if (!PrinterCatalog::contains(exactName))
        return false;
    m_device = exactName;
    m_paper = PrinterCatalog::defaultPaper(exactName);
    return true;
}

void PrintDoc::setPaperSize(const QPageSize &size)
{
    if (size.isValid())
        m_paper = size;
}

namespace {
// The paper upright, in twips.
QSize portraitTwips(const QPageSize &paper)
{
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    return QSize(qRound(mm.width() / 25.4 * 1440), qRound(mm.height() / 25.4 * 1440));
}
} // namespace

int PrintDoc::pageWidth() const
{
    const QSize t = portraitTwips(m_paper);
    return m_orientation == PageOrientation::Portrait ? t.width() : t.height();
}

int PrintDoc::pageHeight() const
{
    const QSize t = portraitTwips(m_paper);
    return m_orientation == PageOrientation::Portrait ? t.height() : t.width();
}

void PrintDoc::setFont(const PrintFont &f)
{
    m_style.font = f;
    m_styleIndex = -1;
    m_measure = nullptr;
}
void PrintDoc::setFontName(const QString &name) { PrintFont f = m_style.font; f.name = name; setFont(f); }
void PrintDoc::setFontSize(double points) { PrintFont f = m_style.font; f.size = points > 0 ? points : f.size; setFont(f); }
void PrintDoc::setFontBold(bool on) { PrintFont f = m_style.font; f.bold = on; setFont(f); }
void PrintDoc::setFontItalic(bool on) { PrintFont f = m_style.font; f.italic = on; setFont(f); }
void PrintDoc::setFontUnderline(bool on) { PrintFont f = m_style.font; f.underline = on; setFont(f); }

void PrintDoc::setColumns(int n)
{
    n = qBound(1, n, 8);
    if (n != m_columns && m_columns > 1 && m_overlayPage == 0) {
        // Leaving the columns: go on below the longest of them.
        setCurrentY(qMax(m_y, m_flowBottom));
        m_column = 0;
    }
    m_columns = n;
    if (m_column >= m_columns)
        m_column = m_columns - 1;
    m_x = bounds().left;
}

void PrintDoc::setCurrentColumn(int column)
{
    m_column = qBound(1, column, m_columns) - 1;
    m_y = m_marginTop;
    m_x = bounds().left;
    m_lineHeight = 0;
    m_lineAscent = 0;
    m_lineBaselineItems.clear();
}

void PrintDoc::setTableSeparators(const QString &seps)
{
    if (seps.size() >= 1)
        m_cellSep = seps[0];
    if (seps.size() >= 2)
        m_rowSep = seps[1];
}

void PrintDoc::setCurrentY(int twips)
{
    m_y = twips;
    if (m_overlayPage == 0)
        m_flowBottom = qMax(m_flowBottom, twips);
    m_lineHeight = 0;
    m_lineAscent = 0;
    m_lineBaselineItems.clear();
}

PrintDoc::ColumnBounds PrintDoc::bounds() const
{
    const int area = pageWidth() - m_marginLeft - m_marginRight;
    const int colW = qMax(1, (area - m_columnSpacing * (m_columns - 1)) / m_columns);
    const int left = m_marginLeft + m_column * (colW + m_columnSpacing);
    return {left, left + colW, m_marginTop};
}

const FontMeasure &PrintDoc::measure() const
{
    if (!m_measure)
        m_measure = &m_metrics->measure(m_style.font);
    return *m_measure;
}

int PrintDoc::lineHeight() const { return qMax(1, measure().height * m_lineSpacing / 100); }

int PrintDoc::styleIndex()
{
    if (m_styleIndex >= 0)
        return m_styleIndex;
    for (size_t i = 0; i < m_styles.size(); ++i)
        if (m_styles[i] == m_style)
            return m_styleIndex = int(i);
    m_styles.push_back(m_style);
    return m_styleIndex = int(m_styles.size() - 1);
}

PrintPage &PrintDoc::page()
{
    if (m_overlayPage > 0)
        return m_pages[size_t(m_overlayPage - 1)];
    return m_pages.back();
}

void PrintDoc::ensureOpen()
{
    if (m_open || m_overlayPage > 0)
        return;
    if (m_ended && !m_pages.empty())
        return; // drawn on the last page, like an overlay
    startDoc();
}

void PrintDoc::addItem(PrintItem item) { page().items.push_back(std::move(item)); }

// ---- document and pages ----------------------------------------------------------------

void PrintDoc::startDoc()
{
    m_pages.clear();
    m_pages.emplace_back();
    m_open = true;
    m_ended = false;
    m_overlayPage = 0;
    m_column = 0;
    m_table.reset();
    m_x = bounds().left;
    m_flowBottom = 0;
    setCurrentY(m_marginTop);
    emit newPageStarted(1);
}

void PrintDoc::newPage()
{
    if (m_overlayPage > 0)
        return;
    ensureOpen();
    if (!m_open)
        return;
    markTableEnd();
    emit pageFinished(pageCount());
    m_pages.emplace_back();
    m_column = 0;
    m_x = bounds().left;
    m_flowBottom = 0;
    setCurrentY(m_marginTop);
    emit newPageStarted(pageCount());
}

void PrintDoc::breakPage()
{
    if (m_column + 1 < m_columns) {
        ++m_column;
        m_x = bounds().left;
        setCurrentY(m_marginTop);
    } else {
        newPage();
    }
}

bool PrintDoc::roomFor(int height)
{
    if (m_overlayPage > 0 || !m_open)
        return true;
    if (m_y + height > bottomLimit() && m_y > m_marginTop) {
        breakPage();
        return false;
    }
    return true;
}

void PrintDoc::killDoc()
{
    if (m_overlayPage > 0)
        endOverlay();
    m_table.reset();
    m_pages.clear();
    m_open = false;
    m_ended = false;
}

void PrintDoc::endDoc()
{
    if (m_overlayPage > 0)
        endOverlay();
    if (!m_open) {
        if (m_ended)
            return;
        m_pages.clear(); // ended without being started: no pages
    }
    closeTable();
    if (m_pages.size() == 1 && m_pages.front().items.empty())
        m_pages.clear();
    m_open = false;
    m_ended = true;
    setCurrentY(m_y);
    if (!m_pages.empty())
        emit pageFinished(pageCount());
    emit docEnded();
    if (!m_preview && !m_pages.empty())
        print();
}

void PrintDoc::startOverlay(int pageNo)
{
    if (pageNo < 1 || pageNo > pageCount())
        return;
    m_overlayPage = pageNo;
    PrintPage &p = page();
    if (p.overlayStart < 0)
        p.overlayStart = int(p.items.size());
    setCurrentY(m_y);
}

void PrintDoc::endOverlay() { m_overlayPage = 0; }

// ---- text ------------------------------------------------------------------------------

void PrintDoc::text(const QString &s)
{
    ensureOpen();
    markTableEnd();
    const QStringList lines = splitLines(s);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            lineBreak();
        placeRun(lines[i]);
    }
}

void PrintDoc::paragraph(const QString &s)
{
    text(s);
    lineBreak();
}

void PrintDoc::lineBreak()
{
    const int h = m_lineHeight > 0 ? m_lineHeight : lineHeight();
    m_y += h + m_extraSpacing;
    if (m_overlayPage == 0)
        m_flowBottom = qMax(m_flowBottom, m_y);
    m_x = bounds().left;
    m_lineHeight = 0;
    m_lineAscent = 0;
    m_lineBaselineItems.clear();
}

// Text on the baseline codes shares one baseline: a taller run moves the runs
// already on the line down.
void PrintDoc::shiftBaseline(int newAscent)
{
    const int delta = newAscent - m_lineAscent;
    if (delta <= 0)
        return;
    PrintPage &p = page();
    for (size_t idx : m_lineBaselineItems)
        if (idx < p.items.size())
            p.items[idx].y += delta;
    m_lineAscent = newAscent;
}

void PrintDoc::placeRun(const QString &run)
{
    if (run.isEmpty())
        return;
    const FontMeasure &m = measure();
    const int h = lineHeight();
    const int hAlign = ((m_align % 3) + 3) % 3;
    const bool baseline = m_align / 3 == 2;
    QStringView rest(run);
    while (!rest.isEmpty()) {
        if (m_lineHeight == 0 && !roomFor(h))
            continue; // moved to the next column or page
        const ColumnBounds b = bounds();
        const int colW = b.right - b.left;
        const double avail = hAlign == 0 ? double(b.right - m_x) : double(colW);
        const Fit fit = fitText(m, rest, qMax(0.0, avail));
        if (fit.take < rest.size() && m_lineHeight > 0 && avail < colW) {
            lineBreak(); // the run goes on a line of its own rather than after what is there
            continue;
        }
        const QString piece = rest.left(fit.take).toString();
        const int w = qRound(m.width(piece));
        int x = m_x;
        if (hAlign == 1)
            x = b.left + (colW - w) / 2;
        else if (hAlign == 2)
            x = b.right - w;
        PrintItem item;
        item.kind = PrintItem::Kind::Text;
        item.style = styleIndex();
        item.x = x;
        item.w = w;
        item.h = h;
        item.ascent = m.ascent;
        item.text = piece;
        if (baseline) {
            if (m.ascent > m_lineAscent)
                shiftBaseline(m.ascent);
            item.y = m_y + m_lineAscent - m.ascent;
            m_lineBaselineItems.push_back(page().items.size());
        } else {
            item.y = m_y;
        }
        addItem(std::move(item));
        m_lineHeight = qMax(m_lineHeight, h);
        m_x = x + w;
        rest = rest.mid(fit.next);
        if (!rest.isEmpty())
            lineBreak();
    }
}

// ---- tables ----------------------------------------------------------------------------

std::shared_ptr<const TableFormat> PrintDoc::formatFor(const QString &text)
{
    if (m_lastFormat && text == m_lastFormatText && m_lastFormatSeps[0] == m_cellSep && m_lastFormatSeps[1] == m_rowSep)
        return m_lastFormat;
    m_lastFormat = std::make_shared<const TableFormat>(TableFormat::parse(text, m_cellSep, m_rowSep));
    m_lastFormatText = text;
    m_lastFormatSeps[0] = m_cellSep;
    m_lastFormatSeps[1] = m_rowSep;
    return m_lastFormat;
}

int PrintDoc::tableX(int width) const
{
    const ColumnBounds b = bounds();
    const int hAlign = ((m_align % 3) + 3) % 3;
    int x = b.left;
    if (hAlign == 1)
        x = b.left + (b.right - b.left - width) / 2;
    else if (hAlign == 2)
        x = b.right - width;
    return qMax(0, x);
}

QString PrintDoc::cellText(const QString &cell, int width) const
{
    QString s = cell;
    if (s.contains(u'\r')) {
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        s.replace(u'\r', u'\n');
    }
    if (width <= 0)
        return s;
    const FontMeasure &m = measure();
    const double avail = qMax(1, width - 2 * kCellPadX);
    if (!s.contains(u'\n') && (m.width(s) <= avail || isFigureText(s)))
        return s;
    QStringList out;
    for (const QString &line : s.split(u'\n')) {
        QStringView rest(line);
        if (rest.isEmpty())
            out << QString();
        while (!rest.isEmpty()) {
            const Fit fit = fitText(m, rest, avail);
            out << rest.left(fit.take).toString();
            rest = rest.mid(fit.next);
        }
    }
    return out.join(u'\n');
}

std::shared_ptr<const TableFormat> PrintDoc::fitFigures(std::shared_ptr<const TableFormat> fmt,
                                                        const QList<QStringList> &rows) const
{
    const FontMeasure &m = measure();
    std::shared_ptr<TableFormat> wider;
    for (const QStringList &cells : rows) {
        for (size_t i = 0; i < fmt->columns.size() && i < size_t(cells.size()); ++i) {
            const QString &cell = cells[qsizetype(i)];
            const TableColumn &col = (wider ? *wider : *fmt).columns[i];
            if (col.hidden() || !isFigureText(cell))
                continue;
            const int need = int(std::ceil(m.width(cell))) + 2 * kCellPadX;
            if (need <= col.width)
                continue;
            if (!wider)
                wider = std::make_shared<TableFormat>(*fmt);
            wider->columns[i].width = need;
        }
    }
    return wider ? wider : fmt;
}

void PrintDoc::markTableEnd()
{
    if (!m_table || !m_table->hasLast)
        return;
    if (rulesFor(m_table->border).bottom && m_table->lastPage < m_pages.size()) {
        auto &items = m_pages[m_table->lastPage].items;
        if (m_table->lastItem < items.size())
            items[m_table->lastItem].flags |= PrintItem::Bottom;
    }
    m_table->hasLast = false;
    m_table->segmentStart = true;
}

void PrintDoc::closeTable()
{
    markTableEnd();
    if (m_table)
        m_table->open = false;
}

namespace {
struct PreparedRow {
    std::shared_ptr<TableRow> row;
    int height = 0;
    bool header = false;
    std::optional<QColor> shade;
};
} // namespace

void PrintDoc::addTable(const QString &format, const QString &header, const QString &body, const TableOptions &opt)
{
    ensureOpen();
    if (m_lineHeight > 0)
        lineBreak(); // a table starts below text left on the line
    std::shared_ptr<const TableFormat> fmt = formatFor(format);
    const QList<QStringList> headerRows = splitTableText(header, m_cellSep, m_rowSep);
    const QList<QStringList> bodyRows = splitTableText(body, m_cellSep, m_rowSep);
    if (fmt->columns.empty()) {
        // No usable format: one default-width column per cell of the widest row.
        qsizetype n = 1;
        for (const auto &r : headerRows) n = qMax(n, r.size());
        for (const auto &r : bodyRows) n = qMax(n, r.size());
        auto f = std::make_shared<TableFormat>();
        f->columns.assign(size_t(n), TableColumn{'<', kDefaultColumnWidth});
        fmt = f;
    }
    // A figure widens its column for the rest of the table, heading repeats included.
    const bool continuing = opt.append && m_table && m_table->open;
    const std::shared_ptr<const TableFormat> given = fmt;
    if (continuing)
        fmt = carryWidths(fmt, m_table->widened);
    fmt = fitFigures(fmt, headerRows + bodyRows);
    const bool widened = fmt != given;
    if (continuing && widened) {
        m_table->widened = fmt;
        m_table->headerFormat = carryWidths(m_table->headerFormat, fmt);
        // The rows already drawn take the wider columns too, so the table stays
        // straight; their heights and text stay as they are.
        for (const TableState::Placed &placed : m_table->rows) {
            if (placed.page >= m_pages.size() || placed.item >= m_pages[placed.page].items.size())
                continue;
            PrintItem &it = m_pages[placed.page].items[placed.item];
            if (it.kind != PrintItem::Kind::Row || !it.row)
                continue;
            const std::shared_ptr<const TableFormat> wider = carryWidths(it.row->format, fmt);
            if (wider == it.row->format)
                continue;
            auto row = std::make_shared<TableRow>(*it.row);
            row->format = wider;
            it.row = row;
            it.w = wider->totalWidth();
            it.x = qMax(0, placed.hAlign == 1   ? placed.left + (placed.right - placed.left - it.w) / 2
                           : placed.hAlign == 2 ? placed.right - it.w
                                                : placed.left);
        }
    }

    const FontMeasure &m = measure();
    const int lineH = lineHeight();
    const int style = styleIndex();
    auto prepare = [&](const std::shared_ptr<const TableFormat> &f, const QStringList &cells, bool isHeader,
                       std::optional<QColor> shade) {
        PreparedRow p;
        auto row = std::make_shared<TableRow>();
        row->format = f;
        row->lineHeight = lineH;
        row->ascent = m.ascent;
        int lines = 1;
        row->cells.reserve(qsizetype(f->columns.size()));
        for (size_t i = 0; i < f->columns.size(); ++i) {
            const TableColumn &col = f->columns[i];
            const QString raw = i < size_t(cells.size()) ? cells[qsizetype(i)] : QString();
            if (col.hidden()) {
                row->cells << cellText(raw, 0);
                continue;
            }
            const QString t = cellText(raw, col.width);
            lines = qMax(lines, int(t.count(u'\n')) + 1);
            row->cells << t;
        }
        p.row = row;
        p.height = lines * lineH + 2 * kCellPadY;
        p.header = isHeader;
        p.shade = shade;
        return p;
    };
    auto emitRow = [&](const PreparedRow &p) {
        const Rules rules = rulesFor(m_table->border);
        PrintItem item;
        item.kind = PrintItem::Kind::Row;
        item.style = style;
        const int width = p.row->format->totalWidth();
        item.x = tableX(width);
        item.y = m_y;
        item.w = width;
        item.h = p.height;
        item.penWidth = m_penWidth;
        if (p.shade && p.shade->isValid())
            item.fill = p.shade->rgba();
        quint8 flags = p.header ? PrintItem::Header : 0;
        if ((m_table->segmentStart && rules.top) || rules.rows)
            flags |= PrintItem::Top;
        if (rules.sides)
            flags |= PrintItem::Left | PrintItem::Right;
        if (rules.cols)
            flags |= PrintItem::Cols;
        item.flags = flags;
        item.row = p.row;
        addItem(std::move(item));
        m_table->hasLast = true;
        m_table->lastPage = m_overlayPage > 0 ? size_t(m_overlayPage - 1) : m_pages.size() - 1;
        m_table->lastItem = page().items.size() - 1;
        const ColumnBounds b = bounds();
        m_table->rows.push_back({m_table->lastPage, m_table->lastItem, ((m_align % 3) + 3) % 3, b.left, b.right});
        m_table->segmentStart = false;
        m_y += p.height;
        if (m_overlayPage == 0)
            m_flowBottom = qMax(m_flowBottom, m_y);
    };
    auto repeatHeader = [&]() {
        for (const QStringList &h : m_table->headerRows)
            emitRow(prepare(m_table->headerFormat, h, true, m_table->headerShade));
    };
    auto emitBody = [&](const QStringList &cells) {
        const PreparedRow p = prepare(fmt, cells, false, opt.bodyShade);
        if (m_overlayPage == 0 && m_open && m_y + p.height > bottomLimit() && m_y > m_marginTop) {
            markTableEnd();
            breakPage();
            repeatHeader();
        }
        emitRow(p);
    };

    if (continuing) {
        if (m_table->headerRows.isEmpty() && !headerRows.isEmpty()) {
            m_table->headerRows = headerRows;
            m_table->headerFormat = fmt;
            m_table->headerShade = opt.headerShade;
        }
        m_table->border = m_tableBorder;
        for (const QStringList &cells : bodyRows)
            emitBody(cells);
    } else {
        closeTable();
        m_table = std::make_unique<TableState>();
        m_table->open = true;
        m_table->headerFormat = fmt;
        if (widened)
            m_table->widened = fmt;
        m_table->headerRows = headerRows;
        m_table->headerShade = opt.headerShade;
        m_table->border = m_tableBorder;
        // Keep the heading with the first row: break before it when both do not fit.
        std::vector<PreparedRow> heads;
        int need = 0;
        for (const QStringList &h : headerRows) {
            heads.push_back(prepare(fmt, h, true, opt.headerShade));
            need += heads.back().height;
        }
        if (!bodyRows.isEmpty())
            need += prepare(fmt, bodyRows.first(), false, opt.bodyShade).height;
        if (need > 0)
            roomFor(need);
        for (const PreparedRow &p : heads)
            emitRow(p);
        for (const QStringList &cells : bodyRows)
            emitBody(cells);
    }
    m_x = bounds().left;
}

std::vector<PlacedText> PrintDoc::placedText(int pageNo) const
{
    std::vector<PlacedText> out;
    if (pageNo < 1 || pageNo > pageCount())
        return out;
    const auto &items = m_pages[size_t(pageNo - 1)].items;
    for (size_t n = 0; n < items.size(); ++n) {
        const PrintItem &it = items[n];
        if (it.kind != PrintItem::Kind::Text && it.kind != PrintItem::Kind::Row)
            continue;
        // A run is as high as its font, or its line where the spacing is tighter.
        const FontMeasure &m = m_metrics->measure(style(it.style).font);
        if (it.kind == PrintItem::Kind::Text) {
            out.push_back({it.text, QRect(it.x, it.y, it.w, qMin(it.h, m.height)), QRect(), int(n), 0});
            continue;
        }
        // Cells are placed as the renderer places them: padded, aligned per column.
        const TableRow &row = *it.row;
        int x = it.x;
        for (size_t c = 0; c < row.format->columns.size(); ++c) {
            const TableColumn &col = row.format->columns[c];
            if (!col.hidden() && c < size_t(row.cells.size())) {
                const QRect cell(x, it.y, col.width, it.h);
                const QStringList lines = row.cells[qsizetype(c)].split(u'\n');
                for (qsizetype k = 0; k < lines.size(); ++k) {
                    const int w = qRound(m.width(lines[k]));
                    int tx = x + kCellPadX;
                    if (col.align == '^')
                        tx = x + (col.width - w) / 2;
                    else if (col.align == '>')
                        tx = x + col.width - kCellPadX - w;
                    const QRect box(tx, it.y + kCellPadY + int(k) * row.lineHeight, w, qMin(row.lineHeight, m.height));
                    out.push_back({lines[k], box, cell, int(n), int(k)});
                }
            }
            x += col.width;
        }
    }
    return out;
}

// ---- lines, boxes, pictures --------------------------------------------------------------

namespace {
// Boxes and pictures may be given by any two opposite corners.
void setCorners(PrintItem &item, int x1, int y1, int x2, int y2)
{
    item.x = qMin(x1, x2);
    item.y = qMin(y1, y2);
    item.w = qAbs(x2 - x1);
    item.h = qAbs(y2 - y1);
}
} // namespace

void PrintDoc::drawLine(int x1, int y1, int x2, int y2)
{
    ensureOpen();
    PrintItem item;
    item.kind = PrintItem::Kind::Line;
    item.style = styleIndex();
    item.x = x1;
    item.y = y1;
    item.w = x2 - x1;
    item.h = y2 - y1;
    item.penWidth = m_penWidth;
    addItem(std::move(item));
}

void PrintDoc::drawBox(int x1, int y1, int x2, int y2)
{
    ensureOpen();
    PrintItem item;
    item.kind = PrintItem::Kind::Box;
    item.style = styleIndex();
    setCorners(item, x1, y1, x2, y2);
    item.penWidth = m_penWidth;
    item.fill = m_brush;
    addItem(std::move(item));
}

void PrintDoc::drawPicture(const QImage &image, int x1, int y1, int x2, int y2)
{
    if (image.isNull())
        return;
    ensureOpen();
    PrintItem item;
    item.kind = PrintItem::Kind::Picture;
    item.style = styleIndex();
    setCorners(item, x1, y1, x2, y2);
    item.image = std::make_shared<const QImage>(image);
    addItem(std::move(item));
}

// ---- text files --------------------------------------------------------------------------

bool PrintDoc::printTextFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("無法開啟 %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString content = utf8(bytes);
    if (utf8.hasError())
        content = Big5::decode(bytes);
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    startDoc();
    const QStringList pagesText = content.split(u'\f');
    for (qsizetype i = 0; i < pagesText.size(); ++i) {
        if (i > 0)
            newPage();
        text(pagesText[i]);
    }
    endDoc();
    return true;
}

bool PrintDoc::pageRange(int &from, int &to) const
{
    if (to <= 0 || to > pageCount())
        to = pageCount();
    from = qMax(1, from);
    if (from > to) {
        m_error = QStringLiteral("沒有可列印的頁面");
        return false;
    }
    return true;
}

void PrintDoc::setPrintSink(PrintSink sink) { printSink() = std::move(sink); }

bool PrintDoc::print(int from, int to)
{
    m_error.clear();
    if (!pageRange(from, to))
        return false;
    if (printSink()) {
        if (printSink()(*this, m_device, from, to))
            return true;
        m_error = QStringLiteral("列印失敗: ") + m_device;
        return false;
    }
    if (m_device.isEmpty()) {
        m_error = QStringLiteral("沒有安裝印表機");
        return false;
    }
    return printToDevice(from, to);
}

} // namespace qv
