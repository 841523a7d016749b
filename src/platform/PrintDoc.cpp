/*
 * Builds a print document as pages of positioned items measured in twips: text runs, table rows,
 * lines, boxes, pictures and barcodes. It hands the finished pages to a print sink or the printer.
 * A flow position (x, y, flow column, line height) advances as text and tables are added. roomFor
 * and breakPage move it to the next column or page, and turnPage draws a form frame's foot and
 * head around each new page while keeping the flow's settings. Tables share a column grid through
 * Block objects: fitFigures widens columns so figures stay whole, takes that room back from
 * wrapping columns, and shrinks the font as a last step, rewriting rows already drawn. Drawing
 * opens the document, and endDoc closes it, draws the last foot and prints unless previewing.
 */
#include "platform/PrintDoc.h"

#include "platform/Big5.h"
#include "platform/LineBreak.h"
#include "platform/PrinterCatalog.h"

#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Padding between a cell's edge and its text, in twips, on each side across (X) and top and bottom
// (Y). Every cell width and height calculation adds twice each.
constexpr int kCellPadX = 50;
constexpr int kCellPadY = 25;
// The width of a column whose description has no digits: 1440 twips, one inch.
constexpr int kDefaultColumnWidth = 1440;
constexpr double kLeastTableFont = 4; // the smallest size a table shrinks to

struct Rules {
    bool top = false, bottom = false, sides = false, cols = false, rows = false;
};

// Maps a table border code to the rules drawn. Codes outside 1..9 draw none. For example, 6 draws
// the top and bottom rules and the lines between columns, but no sides and no lines between rows.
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
    // A lone CR ends a line just as LF does. A text ending in a line end gives an empty last line,
    // and an empty text gives one empty line.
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

// What fitText returns. take and next differ when blanks at the break are dropped from both lines.
struct Fit {
    qsizetype take;  // characters on this line
    qsizetype next;  // where the next line starts
};

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }


// How many ASCII digits from i on.
qsizetype digitsAt(QStringView s, qsizetype i)
{
    qsizetype n = 0;
    while (i + n < s.size() && isAsciiDigit(s[i + n]))
        ++n;
    return n;
}

} // namespace


namespace {

// The longest start of s that fits into avail twips, broken after a blank, at a
// separator or next to an East-Asian character where possible, else anywhere but
// inside a number; at least one character. Only between whole characters as a
// reader sees them: a joined emoji or a letter with its marks is never parted.
Fit fitText(const FontMeasure &m, QStringView s, double avail)
{
    double w = 0;
    // breakAt and breakNext hold the last good break: where the line ends and where the next one
    // starts. looseAt is the last place that only avoids splitting a number, used when no good
    // break exists.
    qsizetype breakAt = -1, breakNext = -1, looseAt = -1;
    // Only the characters up to the line's end are looked at: a long text costs
    // the same per line however much of it follows.
    GraphemeWalk walk(s);
    for (qsizetype i = 0, next = 0; i < s.size(); i = next) {
        next = walk.endOf(i);
        const char32_t c = charAt(s, i);
        const qsizetype len = next - i;
        if (c == ' ') {
            // A blank is its own break: the line ends before it and the next line starts after it.
            breakAt = i;
            breakNext = i + 1;
        } else if (i > 0 && s[i - 1] != u' ' && canBreakBefore(s, i)) {
            // A break before this character, after a separator or next to an East-Asian character.
            // A place right after a blank is left to the blank's own break, which also skips the
            // blank.
            breakAt = i;
            breakNext = i;
        } else if (i > 0 && !cutsNumber(s, i)) {
            // Only the characters up to the line's end are walked, so a long text costs the same
            // per line however much of it follows.
            looseAt = i;
        }
        // A single code unit is measured alone. A longer cluster (a surrogate pair, a joined
        // emoji) is measured as one piece.
        const double cw = len == 1 ? m.advance(c) : m.clusterAdvance(s.mid(i, len));
        // The 0.01-twip allowance keeps rounding in the advances from pushing out a character that
        // just fits.
        if (w + cw > avail + 0.01) {
            // When the overflowing character is a blank, the line ends at it and the run of blanks
            // is skipped rather than carried to the next line.
            if (c == ' ') {
                qsizetype n = i;
                while (n < s.size() && s[n] == u' ')
                    ++n;
                return {i, n};
            }
            // A break at position 0 would give an empty line, so only breaks after it count.
            // Example: "ab cd" with room for four characters sets breakAt 2 and breakNext 3 at the
            // blank. The line is "ab" and the next one starts at "cd".
            if (breakAt > 0) {
                qsizetype n = breakNext;
                while (n < s.size() && s[n] == u' ')
                    ++n;
                return {breakAt, n};
            }
            if (looseAt > 0)
                return {looseAt, looseAt};
            // With nothing to break at, the line takes the characters that fit, or the first one
            // alone when even it is too wide. Every line takes at least one character, so wrapping
            // always moves on.
            const qsizetype take = i > 0 ? i : len;
            return {take, take};
        }
        w += cw;
    }
    return {s.size(), s.size()};
}

} // namespace


// Every source line gives at least one output line. An empty one stays an empty string so blank
// lines keep their place. A negative width counts as 0, where each line takes a single character.
QStringList wrapText(const FontMeasure &m, const QString &text, double width)
{
    QStringList out;
    for (const QString &line : splitLines(text)) {
        QStringView rest(line);
        if (rest.isEmpty())
            out << QString();
        while (!rest.isEmpty()) {
            const Fit fit = fitText(m, rest, qMax(0.0, width));
            out << rest.left(fit.take).toString();
            rest = rest.mid(fit.next);
        }
    }
    return out;
}

// Returns the widest number in text, measured whole. From each digit the run spreads left and
// right over every place cutsNumber forbids breaking, so "1,234.5%" is measured as one run.
// Returns 0 when text has no digit.
double widestDigitRun(const FontMeasure &m, QStringView text)
{
    double best = 0;
    if (std::none_of(text.begin(), text.end(), isDigitChar))
        return 0;
    for (qsizetype i = 0; i < text.size();) {
        if (!isDigitChar(text[i])) {
            ++i;
            continue;
        }
        qsizetype start = i, end = i;
        while (start > 0 && cutsNumber(text, start))
            --start;
        while (end + 1 < text.size() && cutsNumber(text, end + 1))
            ++end;
        best = qMax(best, m.width(text.mid(start, end + 1 - start)));
        // The scan goes on after the run, so each run is measured once.
        i = end + 1;
    }
    return best;
}

namespace {

// Accepts an amount: an optional "(", a sign, NT$ or $, another sign, then digits grouped by
// commas of exactly three with a first group of at most three. After that come an optional
// fraction, %, the closing ")" when one opened, and a trailing 元. The whole text must be used.
// "(NT$1,234.50)" passes, and "12,34" fails at its group of two.
bool isAmount(QStringView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    const bool paren = n > 0 && t[0] == u'(';
    if (paren)
        ++i;
    if (i < n && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    if (t.mid(i).startsWith(u"NT$"))
        i += 3;
    else if (i < n && t[i] == u'$')
        ++i;
    if (i < n && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    const qsizetype d = digitsAt(t, i);
    if (d == 0)
        return false;
    i += d;
    if (i < n && t[i] == u',') {
        if (d > 3)
            return false;
        while (i < n && t[i] == u',') {
            if (digitsAt(t, i + 1) != 3)
                return false;
            i += 4;
        }
    }
    if (i < n && t[i] == u'.') {
        const qsizetype f = digitsAt(t, i + 1);
        if (f == 0)
            return false;
        i += 1 + f;
    }
    if (i < n && t[i] == u'%')
        ++i;
    if (paren) {
        if (i >= n || t[i] != u')')
            return false;
        ++i;
    }
    if (i < n && t[i] == u'元')
        ++i;
    return i == n;
}

// "2026/11/01", "115/11/01", "2026-11-01", "11/05".
bool isDate(QStringView t)
{
    // Dates take 1 to 4 digits, then / or -. Two parts ("11/05") need / and a first part of at
    // most two digits. Three parts need the same separator twice, a first part of at least two
    // digits and last parts of one or two. "2026-11-01" gives a 4, b 2 and c 2.
    const qsizetype a = digitsAt(t, 0);
    if (a < 1 || a > 4 || a >= t.size() || (t[a] != u'/' && t[a] != u'-'))
        return false;
    const QChar sep = t[a];
    const qsizetype b = digitsAt(t, a + 1);
    if (b < 1 || b > 2)
        return false;
    if (a + 1 + b == t.size())
        return sep == u'/' && a <= 2;
    if (t[a + 1 + b] != sep)
        return false;
    const qsizetype c = digitsAt(t, a + 2 + b);
    return a >= 2 && c >= 1 && c <= 2 && a + 2 + b + c == t.size();
}

// "9:05", "23:59:59".
bool isTime(QStringView t)
{
    // Hours of one or two digits, then one or two groups of a colon and exactly two digits, with
    // nothing after. "9:05" passes, while "9:5" and "1:02:03:04" fail.
    const qsizetype h = digitsAt(t, 0);
    if (h < 1 || h > 2)
        return false;
    qsizetype i = h;
    int parts = 0;
    while (i < t.size() && t[i] == u':' && digitsAt(t, i + 1) == 2) {
        i += 3;
        ++parts;
    }
    return parts >= 1 && parts <= 2 && i == t.size();
}

// "AB12345678", "AB-12345678".
bool isInvoiceNumber(QStringView t)
{
    // Two capital ASCII letters, an optional hyphen, exactly eight digits and nothing more. The
    // size test of 10 also keeps t[2] in range.
    if (t.size() < 10 || !(t[0] >= u'A' && t[0] <= u'Z') || !(t[1] >= u'A' && t[1] <= u'Z'))
        return false;
    const qsizetype at = t[2] == u'-' ? 3 : 2;
    return digitsAt(t, at) == 8 && at + 8 == t.size();
}

} // namespace

// Marks text a table cell keeps whole instead of wrapping. Surrounding blanks are ignored, and
// anything over 40 characters is never a figure.
bool isFigureText(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 40)
        return false;
    return isAmount(text) || isDate(text) || isTime(text) || isInvoiceNumber(text);
}

// ---- format strings and table text -------------------------------------------------

int TableFormat::totalWidth() const
{
    int w = 0;
    for (const TableColumn &c : columns)
        w += c.width;
    return w;
}

// Only the text before the first row separator is read, and each of its cells describes one
// column. ~ marks a text column, < ^ > set the alignment until the first digit, and the first run
// of ASCII digits is the width in twips; later digits are ignored. "^1200~" gives a centred text
// column 1200 wide, and ">" alone gives a right-aligned column of the default width.
TableFormat TableFormat::parse(const QString &text, QChar cellSep, QChar rowSep)
{
    TableFormat f;
    const qsizetype end = text.indexOf(rowSep);
    const QString row = end < 0 ? text : text.left(end);
    const QStringList descs = row.split(cellSep);
    for (qsizetype k = 0; k < descs.size(); ++k) {
        const QString desc = descs[k].trimmed();
        // An empty description elsewhere still gives a column of the default width.
        if (desc.isEmpty() && k == descs.size() - 1 && k > 0)
            break; // a separator after the last cell
        // An empty format gives no columns, and addTable then builds default ones.
        if (desc.isEmpty() && descs.size() == 1)
            break; // no format at all
        TableColumn col;
        bool digits = false, done = false;
        int width = 0;
        for (QChar ch : desc) {
            if (ch == u'~') {
                col.text = true;
            } else if (ch == u'<' || ch == u'^' || ch == u'>') {
                if (!digits)
                    col.align = char(ch.unicode());
            } else if (ch.isDigit() && ch.unicode() < 128 && !done) {
                digits = true;
                // Growth stops past seven digits, so a long run stays well inside int.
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

// Gives one row per row separator, split into cells by the cell separator. A separator ending the
// text adds no empty last row, and an empty text gives no rows at all.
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
    // True while rows may still be appended to this table; closeTable clears it.
    bool open = false;
    std::shared_ptr<const TableFormat> headerFormat;
    QList<QStringList> headerRows;
    std::optional<QColor> headerShade;
    // The border code the rows so far were drawn with.
    int border = 0;
    // The table's last drawn row, which markTableEnd gives the bottom rule.
    bool hasLast = false;
    size_t lastPage = 0, lastItem = 0;
    // The next row starts a new run of rows (after a page, column or border change) and takes the
    // top rule when the border has one.
    bool segmentStart = true;
    std::shared_ptr<Block> block;
};

// Rows that keep one column grid: the rows of a table and of the tables of the
// same widths that follow it below.
struct PrintDoc::Block {
    std::vector<int> given;  // the widths as the report wrote them (the block's identity)
    std::vector<int> widths; // the grid in force
    std::vector<int> room;   // per column: what its figures, runs of digits and drawn lines need
    std::vector<char> wraps; // per column: holds wrapping text
    std::vector<char> text;  // per column: a text column (no figures, runs of digits break)
    int version = 0;         // counts changes of the grid
    // A row of the block already drawn, so fitFigures can find its item and place it again when
    // the grid changes.
    struct Placed {
        size_t page, item;
        int hAlign, left, right, lo, hi; // how tableX placed it
    };
    std::vector<Placed> rows;
    size_t page = 0; // where the block's last row stands
    // Together with page, these decide in blockFor whether a later table of the same widths
    // continues this block. It must share the flow column and alignment and start at or below this
    // block's last row.
    int column = 0, bottom = 0, hAlign = 0;
    double fontSize = 0; // the smaller font size the block was fitted with; 0: the document's
    // applyGrid's cache: the last format it adapted, the result, and the grid version it was
    // adapted to.
    std::shared_ptr<const TableFormat> lastGiven, lastApplied;
    int lastVersion = -1;
    int givenTotal() const
    {
        int t = 0;
        for (int w : given)
            t += w;
        return t;
    }
};

namespace {
// One sink for every document; when it is set, print hands the pages to it instead of the printer.
PrintDoc::PrintSink &printSink()
{
    static PrintDoc::PrintSink sink;
    return sink;
}
} // namespace

namespace {
// The metrics that new documents start with. When none were set, the constructor takes
// TextMetrics::fonts().
std::shared_ptr<const TextMetrics> &defaultMetrics()
{
    static std::shared_ptr<const TextMetrics> metrics;
    return metrics;
}
} // namespace

void PrintDoc::setDefaultMetrics(std::shared_ptr<const TextMetrics> metrics) { defaultMetrics() = std::move(metrics); }

// The device starts as the catalog's default printer, with its default paper. With no printer
// m_device stays empty, and print then reports that none is installed.
PrintDoc::PrintDoc(QObject *parent)
    : QObject(parent), m_metrics(defaultMetrics() ? defaultMetrics() : TextMetrics::fonts())
{
    m_device = PrinterCatalog::defaultName();
    if (!m_device.isEmpty())
        m_paper = PrinterCatalog::defaultPaper(m_device);
}

PrintDoc::~PrintDoc() = default;

// A null pointer keeps the current metrics. The cached measure is dropped either way, since it was
// taken from the old metrics.
void PrintDoc::setMetrics(std::shared_ptr<const TextMetrics> metrics)
{
    if (metrics)
        m_metrics = std::move(metrics);
    m_measure = nullptr;
}

QStringList PrintDoc::printers() { return PrinterCatalog::names(); }

// An unknown name is refused and leaves device and paper as they were. A known one also resets the
// paper to that printer's default.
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
    // Millimetres to twips at 1440 per inch and 25.4 mm per inch: A4's 210 mm gives 11906 twips.
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    return QSize(qRound(mm.width() / 25.4 * 1440), qRound(mm.height() / 25.4 * 1440));
}
} // namespace

int PrintDoc::pageWidth() const
{
    const QSize t = portraitTwips(m_paper);
    // Landscape swaps the upright width and height.
    return m_orientation == PageOrientation::Portrait ? t.width() : t.height();
}

int PrintDoc::pageHeight() const
{
    const QSize t = portraitTwips(m_paper);
    return m_orientation == PageOrientation::Portrait ? t.height() : t.width();
}

// Any font change drops the cached style index and measure. The next item then finds or adds its
// style and is measured with the new font.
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

// Column counts are held to 1..8. Leaving a multi-column layout outside an overlay goes on below
// the lowest point any column reached. The x position returns to the left of the current column.
void PrintDoc::setColumns(int n)
{
    n = qBound(1, n, 8);
    if (n != m_columns && m_columns > 1 && m_overlayPage == 0) {
        // Leaving the columns: go on below the longest of them.
        setCurrentY(qMax(m_y, m_flowBottom));
        m_column = 0;
    }
    m_columns = n;
    // An overlay keeps its column, so the column is clamped to the new count.
    if (m_column >= m_columns)
        m_column = m_columns - 1;
    m_x = bounds().left;
}

// column counts from 1 and is held to the columns there are. The flow starts at that column's top
// margin with an empty line.
void PrintDoc::setCurrentColumn(int column)
{
    m_column = qBound(1, column, m_columns) - 1;
    m_y = m_marginTop;
    m_x = bounds().left;
    m_lineHeight = 0;
    m_lineAscent = 0;
    m_lineBaselineItems.clear();
}

// The first character is the cell separator and the second the row separator; a missing one keeps
// its current value.
void PrintDoc::setTableSeparators(const QString &seps)
{
    if (seps.size() >= 1)
        m_cellSep = seps[0];
    if (seps.size() >= 2)
        m_rowSep = seps[1];
}

// m_flowBottom only grows, and only in the page flow; setColumns continues below it when columns
// end. The line under way is dropped, so later text starts a fresh line.
void PrintDoc::setCurrentY(int twips)
{
    m_y = twips;
    if (m_overlayPage == 0)
        m_flowBottom = qMax(m_flowBottom, twips);
    m_lineHeight = 0;
    m_lineAscent = 0;
    m_lineBaselineItems.clear();
}

// The text area splits into equal columns with m_columnSpacing between them, each at least one
// twip wide. A 10000-twip area with two columns and 400 spacing gives columns 4800 wide; the
// second starts 5200 right of the left margin.
PrintDoc::ColumnBounds PrintDoc::bounds() const
{
    const int area = pageWidth() - m_marginLeft - m_marginRight;
    const int colW = qMax(1, (area - m_columnSpacing * (m_columns - 1)) / m_columns);
    const int left = m_marginLeft + m_column * (colW + m_columnSpacing);
    return {left, left + colW, m_marginTop};
}

// A cached pointer into the metrics for the current font; setFont and setMetrics clear it.
const FontMeasure &PrintDoc::measure() const
{
    if (!m_measure)
        m_measure = &m_metrics->measure(m_style.font);
    return *m_measure;
}

// The font's height scaled by the line spacing in percent, at least 1 twip: 240 twips at 150 gives
// 360.
int PrintDoc::lineHeight() const { return qMax(1, measure().height * m_lineSpacing / 100); }

// Returns the index of the current style in m_styles, reusing an equal style or adding it. The
// index is cached until setFont, resumeFlow or fitFigures clear it.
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

// While an overlay is open (m_overlayPage counts from 1) items go to that page; otherwise to the
// last page.
PrintPage &PrintDoc::page()
{
    if (m_overlayPage > 0)
        return m_pages[size_t(m_overlayPage - 1)];
    return m_pages.back();
}

// The first drawing call opens the document. After endDoc, a document with pages takes further
// drawing on its last page, while one without pages starts anew.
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
    // Starting clears all pages and the table, block and frame state, so nothing of an earlier
    // document remains.
    m_pages.clear();
    m_pages.emplace_back();
    m_open = true;
    m_ended = false;
    m_overlayPage = 0;
    m_column = 0;
    m_table.reset();
    m_block.reset();
    m_frame.reset();
    m_frameless = false;
    m_breakWhy = PageBreak::Form;
    m_x = bounds().left;
    m_flowBottom = 0;
    setCurrentY(m_marginTop);
    m_rowsTop = m_marginTop;
    // Pages are counted from 1 in the signals.
    emit newPageStarted(1);
}

void PrintDoc::setPageFrame(PageFrame frame)
{
    // A frame with no head, no foot and no bottom removes any frame.
    if (!frame.head && !frame.foot && frame.bottom <= 0) {
        m_frame.reset();
        return;
    }
    m_frame = std::make_unique<PageFrame>(std::move(frame));
    m_frameless = false;
    // breakPage compares the room below this point with a row's least height to decide whether a
    // page can take the frame.
    m_rowsTop = m_y;
    m_headDrawn = false; // the first page's head may differ from the heads to come
}

// The page flow's settings, kept across a frame's foot and head. The frame's own fonts and tables
// then do not change the rows that go on.
struct PrintDoc::FlowState {
    PrintStyle style;
    int align, spacing, extra, border, pen;
    QRgb brush;
    QChar cellSep, rowSep;
    std::unique_ptr<TableState> table;
    std::shared_ptr<Block> block;
};

// The current table and block move into the kept state, so the frame's drawing starts with none.
std::unique_ptr<PrintDoc::FlowState> PrintDoc::keepFlow()
{
    auto kept = std::make_unique<FlowState>(FlowState {m_style, m_align, m_lineSpacing, m_extraSpacing, m_tableBorder,
                                                       m_penWidth, m_brush, m_cellSep, m_rowSep, std::move(m_table),
                                                       std::move(m_block)});
    return kept;
}

// Restores what keepFlow saved. The current line is dropped, since the flow goes on where the head
// left it.
void PrintDoc::resumeFlow(FlowState &kept)
{
    closeTable(); // the frame's own tables end with it
    m_table = std::move(kept.table);
    m_block = std::move(kept.block);
    setFont(kept.style.font);
    m_style.color = kept.style.color;
    // Reset again because the colour changed after setFont's own reset.
    m_styleIndex = -1;
    m_align = kept.align;
    m_lineSpacing = kept.spacing;
    m_extraSpacing = kept.extra;
    m_tableBorder = kept.border;
    m_penWidth = kept.pen;
    m_brush = kept.brush;
    m_cellSep = kept.cellSep;
    m_rowSep = kept.rowSep;
    m_lineHeight = 0;
    m_lineAscent = 0;
    m_lineBaselineItems.clear();
}

// An explicit page is never reported to the foot as End; that reason is kept for endDoc.
void PrintDoc::newPage(PageBreak why) { turnPage(why == PageBreak::End ? PageBreak::Form : why); }

void PrintDoc::turnPage(PageBreak why, bool frameless)
{
    // No page is turned inside an overlay.
    if (m_overlayPage > 0)
        return;
    ensureOpen();
    // After endDoc, ensureOpen does not reopen a document that has pages, and no page is turned
    // then.
    if (!m_open)
        return;
    // The table's last row on this page takes its bottom rule before the page changes.
    markTableEnd();
    // A form's frame: its foot on the page left, its head on the new one, as
    // the form would draw them; neither breaks a page. A page the flow took
    // without the frame has no foot to draw, and the flow may take another.
    const std::unique_ptr<PageFrame> frame = m_frame && !m_inFrame ? std::make_unique<PageFrame>(*m_frame) : nullptr;
    // The frame is copied, so foot and head run from the copy even if they change m_frame. A turn
    // made inside the frame's own drawing has no frame. The foot goes only on a page that had the
    // head, and the head only on a page not taken without it.
    const bool footHere = frame && !m_frameless;
    const bool headThere = frame && !frameless;
    // Rows that go on keep their settings and table across the frame.
    const std::unique_ptr<FlowState> kept = frame && why == PageBreak::Flow ? keepFlow() : nullptr;
    m_breakWhy = why;
    if (frame)
        m_inFrame = true;
    // m_inFrame is cleared on every way out, exceptions included.
    const auto done = qScopeGuard([&] {
        if (frame)
            m_inFrame = false;
    });
    if (footHere && frame->foot) {
        frame->foot(why);
        // A table drawn by the foot ends on this page with its bottom rule.
        markTableEnd();
    }
    emit pageFinished(pageCount());
    m_pages.emplace_back();
    m_column = 0;
    m_x = bounds().left;
    m_flowBottom = 0;
    setCurrentY(m_marginTop);
    // A page taken without the head is marked, so turning it draws no foot.
    m_frameless = frame && !headThere;
    emit newPageStarted(pageCount());
    if (headThere) {
        if (frame->head)
            frame->head();
        // Rows on this page start below the head.
        m_rowsTop = m_y;
        m_headDrawn = true;
    }
    // Only a break made by the flow kept the settings. After an explicit page the flow goes on
    // with what the foot and head left.
    if (kept)
        resumeFlow(*kept);
}

// The next column is tried first, and only the last column turns the page. need is the least
// height of what is to be placed. When even the room under the head is smaller, the next page is
// taken without the frame.
void PrintDoc::breakPage(int need)
{
    if (m_column + 1 < m_columns) {
        ++m_column;
        m_x = bounds().left;
        setCurrentY(m_marginTop);
        return;
    }
    const bool noRoom = need > 0 && m_frame && !m_inFrame && m_headDrawn && frameBottom() - m_rowsTop < need;
    turnPage(PageBreak::Flow, noRoom);
}

bool PrintDoc::roomFor(int height, int least)
{
    // Overlays, a closed document and the frame's own drawing always report room, so they never
    // break a page.
    if (m_overlayPage > 0 || !m_open || m_inFrame)
        return true;
    if (m_y + height <= bottomLimit())
        return true;
    // Only a flow below its top moves on. At the top an item taller than the room is placed
    // anyway, so the callers' loops end.
    if (m_y > flowTop()) {
        breakPage(least);
        return false;
    }
    // A fresh page whose frame's head leaves no room for a line: nothing is drawn over its foot.
    if (least > 0 && framed() && m_y + least > bottomLimit()) {
        breakPage(least);
        return false;
    }
    return true;
}

// Drops everything without printing or signals; the document may be started again.
void PrintDoc::killDoc()
{
    if (m_overlayPage > 0)
        endOverlay();
    m_table.reset();
    m_block.reset();
    m_frame.reset();
    m_frameless = false;
    m_pages.clear();
    m_open = false;
    m_ended = false;
}

void PrintDoc::endDoc()
{
    if (m_overlayPage > 0)
        endOverlay();
    // A second endDoc returns here, so the pages are not printed twice.
    if (!m_open) {
        if (m_ended)
            return;
        m_pages.clear(); // ended without being started: no pages
    }
    if (m_open && m_frame && m_frame->foot && !m_inFrame) {
        // The closing foot is never drawn over rows that went on without the frame.
        if (m_frameless)
            turnPage(PageBreak::Flow);
        // The last page's foot; the settings it leaves stay, as after any last drawing.
        markTableEnd();
        m_breakWhy = PageBreak::End;
        const PageFrame frame = *m_frame;
        // While the foot draws, roomFor reports room and turnPage draws no frame, so the foot
        // neither breaks a page nor repeats itself.
        m_inFrame = true;
        const auto done = qScopeGuard([&] { m_inFrame = false; });
        // The flow's table ends before the foot, so the foot's rows start a table of their own.
        closeTable();
        frame.foot(PageBreak::End);
    }
    closeTable();
    m_frame.reset();
    m_frameless = false;
    // A document whose only page stayed empty has no pages, and nothing is then signalled or
    // printed.
    if (m_pages.size() == 1 && m_pages.front().items.empty())
        m_pages.clear();
    m_open = false;
    m_ended = true;
    // Brings m_flowBottom up to date and drops the current line.
    setCurrentY(m_y);
    if (!m_pages.empty())
        emit pageFinished(pageCount());
    emit docEnded();
    // In preview the caller decides when to print.
    if (!m_preview && !m_pages.empty())
        print();
}

// Later drawing goes onto an earlier page, counted from 1, over what it holds; a page out of range
// is ignored. overlayStart keeps where the page's first overlay began.
void PrintDoc::startOverlay(int pageNo)
{
    if (pageNo < 1 || pageNo > pageCount())
        return;
    m_overlayPage = pageNo;
    PrintPage &p = page();
    if (p.overlayStart < 0)
        p.overlayStart = int(p.items.size());
    // The current line is dropped, but an overlay leaves m_flowBottom alone.
    setCurrentY(m_y);
}

void PrintDoc::endOverlay() { m_overlayPage = 0; }

// ---- text ------------------------------------------------------------------------------

void PrintDoc::text(const QString &s)
{
    ensureOpen();
    // Text ends the table's run of rows, which takes its bottom rule.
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
    // The line advances by its tallest run, or by the font's line height when nothing was placed,
    // plus the extra spacing.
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
    // Only a taller ascent moves anything; runs with a smaller one are placed lower in placeRun
    // instead.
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
    // m_align packs the horizontal alignment in its remainder by 3 (0 left, 1 centre, 2 right;
    // negative values wrap round) and the vertical mode in its quotient, where 2 shares a
    // baseline. 7 is centred on the baseline.
    const int hAlign = ((m_align % 3) + 3) % 3;
    const bool baseline = m_align / 3 == 2;
    QStringView rest(run);
    while (!rest.isEmpty()) {
        // A new line first makes sure a line fits. When roomFor moved to the next column or page,
        // the loop asks again there.
        if (m_lineHeight == 0 && !roomFor(h, h))
            continue; // moved to the next column or page
        const ColumnBounds b = bounds();
        const int colW = b.right - b.left;
        // Left-aligned text goes on after what the line holds; centred and right-aligned text gets
        // the whole column.
        const double avail = hAlign == 0 ? double(b.right - m_x) : double(colW);
        const Fit fit = fitText(m, rest, qMax(0.0, avail));
        // A run that would be cut after text already on the line starts a line of its own and is
        // fitted again to the whole width.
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
            // Each run sits so its ascent meets the line's baseline. A taller run has already
            // moved the baseline and the earlier runs down.
            item.y = m_y + m_lineAscent - m.ascent;
            m_lineBaselineItems.push_back(page().items.size());
        } else {
            item.y = m_y;
        }
        addItem(std::move(item));
        m_lineHeight = qMax(m_lineHeight, h);
        m_x = x + w;
        rest = rest.mid(fit.next);
        // What is left of the run continues on the next line.
        if (!rest.isEmpty())
            lineBreak();
    }
}

// ---- tables ----------------------------------------------------------------------------

std::shared_ptr<const TableFormat> PrintDoc::formatFor(const QString &text)
{
    // The last parsed format is reused when the text and both separators match. Tables with one
    // format text then share one pointer, which applyGrid's cache relies on.
    if (m_lastFormat && text == m_lastFormatText && m_lastFormatSeps[0] == m_cellSep && m_lastFormatSeps[1] == m_rowSep)
        return m_lastFormat;
    m_lastFormat = std::make_shared<const TableFormat>(TableFormat::parse(text, m_cellSep, m_rowSep));
    m_lastFormatText = text;
    m_lastFormatSeps[0] = m_cellSep;
    m_lastFormatSeps[1] = m_rowSep;
    return m_lastFormat;
}

// The band a table may use: the column itself when the given widths fit in it. A wider table in
// the first or last column may reach to 360 twips from the paper's edge on that side. On a
// one-column page that holds for both edges.
PrintDoc::Band PrintDoc::tableBand(int givenWidth, const ColumnBounds &b) const
{
    if (givenWidth <= b.right - b.left)
        return {b.left, b.right};
    // The report's own columns pass the margins: the outer margins may narrow.
    constexpr int kLeastMargin = 360;
    const int lo = m_column == 0 ? qMin(b.left, kLeastMargin) : b.left;
    const int hi = m_column == m_columns - 1 ? qMax(b.right, pageWidth() - kLeastMargin) : b.right;
    return {lo, hi};
}

namespace {
int placeTable(int hAlign, int left, int right, int lo, int hi, int width)
{
    int x = left;
    if (hAlign == 1)
        x = left + (right - left - width) / 2;
    else if (hAlign == 2)
        x = right - width;
    // The table is pushed back into the band, first off its right end and then off its left. One
    // wider than the band starts at lo and runs past hi.
    if (x + width > hi)
        x = hi - width;
    if (x < lo)
        x = lo;
    return qMax(0, x);
}
} // namespace

int PrintDoc::tableX(int width, int givenWidth) const
{
    const ColumnBounds b = bounds();
    const Band band = tableBand(givenWidth, b);
    return placeTable(((m_align % 3) + 3) % 3, b.left, b.right, band.lo, band.hi, width);
}

// Line ends become LF, and width 0 (a hidden column) leaves the text as it is. A single line that
// fits, or a figure outside a text column, stays whole even past the column. Anything else is
// wrapped to the width less the padding, at least 1 twip. widest receives the widest line.
QString PrintDoc::cellText(const QString &cell, int width, double *widest, bool textColumn) const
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
    if (!s.contains(u'\n')) {
        const double w = m.width(s);
        if (w <= avail || (!textColumn && isFigureText(s))) {
            if (widest)
                *widest = w;
            return s;
        }
    }
    const QStringList out = wrapText(m, s, avail);
    if (widest) {
        double most = 0;
        for (const QString &line : out)
            most = qMax(most, m.width(line));
        *widest = most;
    }
    return out.join(u'\n');
}

std::shared_ptr<PrintDoc::Block> PrintDoc::blockFor(const std::shared_ptr<const TableFormat> &fmt, bool append)
{
    const size_t n = fmt->columns.size();
    // Appending to an open table keeps its block when the column count matches.
    if (append && m_table && m_table->open && m_table->block && m_table->block->given.size() == n)
        return m_table->block;
    const int hAlign = ((m_align % 3) + 3) % 3;
    const size_t pageNo = m_pages.empty() ? 0 : m_pages.size() - 1;
    // A new table reuses the last block when it has the same widths, flow column and alignment and
    // starts at or below that block's last row (a later page counts). Tables of one grid then line
    // up.
    if (!append && m_block && m_overlayPage == 0 && m_block->given.size() == n && m_block->column == m_column
        && m_block->hAlign == hAlign && (pageNo > m_block->page || (pageNo == m_block->page && m_y >= m_block->bottom))) {
        bool same = true;
        for (size_t i = 0; i < n && same; ++i)
            same = m_block->given[i] == fmt->columns[i].width;
        if (same)
            return m_block;
    }
    auto block = std::make_shared<Block>();
    block->given.reserve(n);
    for (const TableColumn &c : fmt->columns)
        block->given.push_back(c.width);
    block->widths = block->given;
    block->room.assign(n, 0);
    block->wraps.assign(n, 0);
    block->text.assign(n, 0);
    block->column = m_column;
    block->hAlign = hAlign;
    block->page = pageNo;
    block->bottom = m_y;
    block->version = -1; // fitted for the first time
    return block;
}

std::shared_ptr<const TableFormat> PrintDoc::applyGrid(Block &block, const std::shared_ptr<const TableFormat> &fmt)
{
    // The cache holds while the format pointer and the grid version are unchanged.
    if (fmt == block.lastGiven && block.lastVersion == block.version)
        return block.lastApplied;
    std::shared_ptr<const TableFormat> out = fmt;
    // Shown columns take the block's widths; hidden ones keep theirs. fmt itself comes back when
    // nothing differs or the column counts do not match.
    if (fmt->columns.size() == block.widths.size()) {
        bool same = true;
        for (size_t i = 0; i < block.widths.size() && same; ++i)
            same = fmt->columns[i].hidden() || fmt->columns[i].width == block.widths[i];
        if (!same) {
            auto f = std::make_shared<TableFormat>(*fmt);
            for (size_t i = 0; i < block.widths.size(); ++i)
                if (!f->columns[i].hidden())
                    f->columns[i].width = block.widths[i];
            out = f;
        }
    }
    block.lastGiven = fmt;
    block.lastApplied = out;
    block.lastVersion = block.version;
    return out;
}

namespace {

// Gives up to amount twips of the columns whose floor lies below their width,
// in proportion to what each can give; returns what was given.
int takeRoom(std::vector<int> &widths, const std::vector<int> &floors, int amount)
{
    // Slack is summed in long long, so many wide columns cannot overflow it.
    long long slack = 0;
    for (size_t i = 0; i < widths.size(); ++i)
        slack += qMax(0, widths[i] - floors[i]);
    if (slack <= 0 || amount <= 0)
        return 0;
    const int give = int(qMin<long long>(amount, slack));
    int given = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        const int s = qMax(0, widths[i] - floors[i]);
        // With slacks of 300 and 100 and 200 to give, the shares are 150 and 50.
        const int part = int(s * (long long)give / slack);
        widths[i] -= part;
        given += part;
    }
    // Rounding down may leave a few twips, which are taken in column order from whatever can still
    // give.
    for (size_t i = 0; i < widths.size() && given < give; ++i)
        if (widths[i] > floors[i]) {
            const int part = qMin(widths[i] - floors[i], give - given);
            widths[i] -= part;
            given += part;
        }
    return given;
}

int sum(const std::vector<int> &v)
{
    int t = 0;
    for (int w : v)
        t += w;
    return t;
}

} // namespace

// Fits the block's grid to rows. Columns widen to what their figures and digit runs need, and the
// extra comes from spare room, then from wrapping columns down to half their width. If the grid
// still passes the band it narrows to two characters, and as a last step the font shrinks. Rows of
// the block already drawn take the new widths.
void PrintDoc::fitFigures(Block &block, const QList<QStringList> &rows, int bodyFrom)
{
    const size_t n = block.given.size();
    // A column under 30 twips counts as hidden and is never widened or narrowed.
    auto hidden = [&](size_t i) { return block.given[i] < 30; };
    // What the cells need at a font: a figure whole, a run of digits unbroken.
    auto needsAt = [&](const FontMeasure &m, std::vector<int> &need, bool markWraps) {
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QStringList &cells = rows[r];
            for (size_t i = 0; i < n && i < size_t(cells.size()); ++i) {
                const QString &cell = cells[qsizetype(i)];
                // Empty cells and text columns need nothing. Only rows from bodyFrom on mark a
                // column as wrapping, so a long heading alone does not make its column give room.
                if (hidden(i) || cell.isEmpty() || block.text[i])
                    continue;
                // A figure needs its whole width plus padding; any other cell needs its widest run
                // of digits.
                if (isFigureText(cell) && !cell.contains(u'\n') && !cell.contains(u'\r')) {
                    need[i] = qMax(need[i], int(std::ceil(m.width(cell))) + 2 * kCellPadX);
                    continue;
                }
                const double run = widestDigitRun(m, cell);
                if (run > 0)
                    need[i] = qMax(need[i], int(std::ceil(run)) + 2 * kCellPadX);
                if (markWraps && r >= bodyFrom && !cell.trimmed().isEmpty())
                    block.wraps[i] = 1;
            }
        }
    };
    // Needs only grow, because they start from the earlier ones.
    std::vector<int> need = block.room;
    needsAt(measure(), need, true);
    const bool first = block.version < 0;
    // When the needs did not grow and the grid was fitted before, the grid stays as it is.
    if (need == block.room && !first)
        return; // nothing new: the grid holds
    block.room = need;

    const int em = measure().height;
    std::vector<int> w = block.widths;
    // deficit is how much the columns were widened in all, to be taken back from others.
    int deficit = 0;
    for (size_t i = 0; i < n; ++i)
        if (!hidden(i) && need[i] > w[i]) {
            deficit += need[i] - w[i];
            w[i] = need[i];
        }
    // Floors of the wrapping columns: half their width first, then two characters.
    std::vector<int> floorHalf(n), floorTwo(n);
    for (size_t i = 0; i < n; ++i) {
        const bool donor = block.wraps[i] && !hidden(i);
        // A wrapping column given 3000 with an em of 240 and no figure need gets floorTwo 580 and
        // floorHalf 1500.
        floorTwo[i] = donor ? qMax(need[i], qMin(block.given[i], 2 * em + 2 * kCellPadX)) : w[i];
        floorHalf[i] = donor ? qMax(floorTwo[i], block.given[i] / 2) : w[i];
    }
    if (deficit > 0) {
        // First the columns' spare room: what they have beyond their widest content
        // (a figure column beyond its figures and headings, a wrapping column beyond
        // its longest line unbroken, but not past its half). A column with nothing
        // in it yet keeps its width for what comes.
        const FontMeasure &m = measure();
        std::vector<int> content = need;
        const auto widen = [&](const QList<QStringList> &list) {
            for (const QStringList &cells : list)
                for (size_t i = 0; i < n && i < size_t(cells.size()); ++i)
                    if (!hidden(i) && w[i] > content[i] && !cells[qsizetype(i)].isEmpty())
                        for (const QString &line : splitLines(cells[qsizetype(i)]))
                            content[i] = qMax(content[i], int(std::ceil(m.width(line))) + 2 * kCellPadX);
        };
        widen(rows);
        if (m_table && m_table->open && m_table->block.get() == &block)
            widen(m_table->headerRows);
        // A column keeps its width when hidden, just widened or still empty. Otherwise it may give
        // down to its widest content, and a wrapping column only down to its half.
        std::vector<int> floorSpare(n);
        for (size_t i = 0; i < n; ++i)
            floorSpare[i] = hidden(i) || need[i] >= w[i] || content[i] == 0 ? w[i]
                            : qMin(w[i], qMax(content[i], block.wraps[i] ? floorHalf[i] : 0));
        deficit -= takeRoom(w, floorSpare, deficit);
        if (deficit > 0)
            takeRoom(w, floorHalf, deficit);
    }
    // The room is the band for the block's given total, so a table given wider than its column may
    // use the outer margins.
    const Band band = tableBand(block.givenTotal(), bounds());
    const int room = band.hi - band.lo;
    if (sum(w) > room)
        takeRoom(w, floorTwo, sum(w) - room);
    // Below this, the rows drawn so far keep their cell lines; only their widths and font size
    // change.
    if (sum(w) > room) {
        // Still too wide: a smaller font for this table, the widths in proportion;
        // rows of the block drawn before take it too (they keep their heights).
        PrintFont f = m_style.font;
        // The first size tried is the font scaled by room over width, rounded down to half a point
        // and never below the least size. 10 points with room 9000 and width 12000 gives 7.5, then
        // 7, 6.5 and so on.
        const double size = f.size;
        // The first step is below the least size when the table is far too wide.
        for (double s = qMax(kLeastTableFont, std::floor(size * room / sum(w) * 2) / 2); s >= kLeastTableFont;
             s -= 0.5) {
            f.size = s;
            const FontMeasure &m = m_metrics->measure(f);
            std::vector<int> needS(n, 0), ws(n), floorS(n);
            needsAt(m, needS, false);
            // Rows already drawn are measured at the new size as well, each at its own size when
            // that is smaller, so their lines still fit the new grid.
            for (const Block::Placed &placed : block.rows) {
                const PrintItem &it = m_pages[placed.page].items[placed.item];
                if (it.kind != PrintItem::Kind::Row || !it.row || size_t(it.row->cells.size()) != n)
                    continue;
                PrintFont rf = style(it.style).font;
                rf.size = qMin(rf.size, s);
                const FontMeasure &rm = m_metrics->measure(rf);
                for (size_t i = 0; i < n; ++i)
                    if (!hidden(i))
                        for (const QString &line : it.row->cells[qsizetype(i)].split(u'\n'))
                            if (!line.isEmpty())
                                needS[i] = qMax(needS[i], int(std::ceil(rm.width(line))) + 2 * kCellPadX);
            }
            for (size_t i = 0; i < n; ++i) {
                // Each shown column scales with the font, but is no narrower than its needs at
                // that size.
                ws[i] = hidden(i) ? block.given[i] : qMax(needS[i], int(block.given[i] * s / size));
                floorS[i] = block.wraps[i] && !hidden(i) ? qMax(needS[i], qMin(ws[i], 2 * m.height + 2 * kCellPadX)) : ws[i];
            }
            if (sum(ws) > room)
                takeRoom(ws, floorS, sum(ws) - room);
            // The first size that fits is taken, and the least size is taken even when the table
            // still does not fit.
            if (sum(ws) <= room || s - 0.5 < kLeastTableFont) {
                w = ws;
                block.room = needS;
                block.fontSize = s;
                for (const Block::Placed &placed : block.rows) {
                    PrintItem &it = m_pages[placed.page].items[placed.item];
                    if (it.kind != PrintItem::Kind::Row || !it.row)
                        continue;
                    PrintStyle st = style(it.style);
                    // Rows drawn at the new size or smaller keep their style.
                    if (st.font.size <= s)
                        continue;
                    st.font.size = s;
                    // The smaller style is found or added. Its index is taken before the push, and
                    // then equals the new element's index.
                    const auto found = std::find(m_styles.begin(), m_styles.end(), st);
                    it.style = int(found - m_styles.begin());
                    if (found == m_styles.end())
                        m_styles.push_back(st);
                    const FontMeasure &rm = m_metrics->measure(st.font);
                    auto row = std::make_shared<TableRow>(*it.row);
                    // Line height and ascent follow the smaller font, so the renderer spaces the
                    // row's lines by it.
                    row->lineHeight = qMax(1, rm.height * m_lineSpacing / 100);
                    row->ascent = rm.ascent;
                    it.row = row;
                }
                m_styleIndex = -1;
                // The current font becomes the smaller one; addTable restores the document's font
                // after its rows.
                setFont(f);
                break;
            }
        }
    }
    // After the first fitting, an unchanged grid leaves drawn rows untouched.
    if (w == block.widths && !first)
        return;
    block.widths = w;
    // The first fitting moves version from -1 to 0. addTable compares versions to see whether the
    // grid changed.
    block.version = first ? 0 : block.version + 1;
    // The rows drawn before take the new grid; heights and text stay as they are.
    for (const Block::Placed &placed : block.rows) {
        // A row whose page or item index no longer exists is skipped.
        if (placed.page >= m_pages.size() || placed.item >= m_pages[placed.page].items.size())
            continue;
        PrintItem &it = m_pages[placed.page].items[placed.item];
        if (it.kind != PrintItem::Kind::Row || !it.row || it.row->format->columns.size() != n)
            continue;
        // Row and format are copied before the change, since other items may share them.
        auto row = std::make_shared<TableRow>(*it.row);
        auto f = std::make_shared<TableFormat>(*it.row->format);
        for (size_t i = 0; i < n; ++i)
            if (!f->columns[i].hidden())
                f->columns[i].width = w[i];
        row->format = f;
        it.row = row;
        it.w = f->totalWidth();
        // The row's x is found again as tableX found it, with the bounds saved then, so the new
        // width moves it as its alignment requires.
        it.x = placeTable(placed.hAlign, placed.left, placed.right, placed.lo, placed.hi, it.w);
    }
}

// Gives the last drawn row its bottom rule when the border has one, and makes the next row begin a
// new segment. With no row drawn since the last end, a call changes nothing.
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

// After this an append starts a new table.
void PrintDoc::closeTable()
{
    markTableEnd();
    if (m_table)
        m_table->open = false;
}

namespace {
// A row laid out but not yet placed, with its cells wrapped and its height known, so place can
// split it over pages.
struct PreparedRow {
    std::shared_ptr<TableRow> row;
    int height = 0;
    bool header = false;
    std::optional<QColor> shade;
};
} // namespace

// Header and body text are split into rows of cells by the document's table separators.
void PrintDoc::addTable(const QString &format, const QString &header, const QString &body, const TableOptions &opt)
{
    addTable(format, splitTableText(header, m_cellSep, m_rowSep), splitTableText(body, m_cellSep, m_rowSep), opt);
}

void PrintDoc::addTable(const QString &format, const QList<QStringList> &headerRows, const QList<QStringList> &bodyRows,
                        const TableOptions &opt)
{
    ensureOpen();
    if (m_lineHeight > 0)
        lineBreak(); // a table starts below text left on the line
    std::shared_ptr<const TableFormat> fmt = formatFor(format);
    if (fmt->columns.empty()) {
        // No usable format: one default-width column per cell of the widest row.
        qsizetype n = 1;
        for (const auto &r : headerRows) n = qMax(n, r.size());
        for (const auto &r : bodyRows) n = qMax(n, r.size());
        auto f = std::make_shared<TableFormat>();
        // With no format and rows of 2 and 3 cells, the table gets three left-aligned columns of
        // 1440.
        f->columns.assign(size_t(n), TableColumn{'<', kDefaultColumnWidth});
        fmt = f;
    }
    // When continuing, the rows join the open table's heading, border run and block instead of
    // starting a new table.
    const bool continuing = opt.append && m_table && m_table->open;
    std::shared_ptr<Block> block = blockFor(fmt, continuing);
    for (size_t i = 0; i < fmt->columns.size() && i < block->text.size(); ++i)
        if (fmt->columns[i].text && !block->text[i])
            block->text[i] = block->wraps[i] = 1; // a text column gives room like any wrapping column
    // The block's font: smaller when the block had to shrink to fit.
    const PrintFont docFont = m_style.font;
    if (block->fontSize > 0 && block->fontSize < docFont.size) {
        PrintFont f = docFont;
        f.size = block->fontSize;
        setFont(f);
    }
    // The version before fitting, to tell whether the grid changed.
    const int version = block->version;
    // Rows appended under the heading already fitted need only their own room.
    if (continuing && block == m_table->block && headerRows == m_table->headerRows)
        fitFigures(*block, bodyRows, 0);
    else
        fitFigures(*block, headerRows + bodyRows, int(headerRows.size()));
    // Rows use the block's grid rather than the widths written in the format.
    fmt = applyGrid(*block, fmt);
    m_block = block;
    if (continuing) {
        m_table->block = block;
        // A changed grid also reaches the kept heading format, so repeated headings line up with
        // the rows.
        if (block->version != version && m_table->headerFormat
            && m_table->headerFormat->columns.size() == block->widths.size())
            m_table->headerFormat = applyGrid(*block, m_table->headerFormat);
        if (m_table->border != m_tableBorder)
            markTableEnd(); // the rows drawn with the old border end there
    }

    const FontMeasure &m = measure();
    const int lineH = lineHeight();
    const int style = styleIndex();
    const int givenWidth = block->givenTotal();
    // Lays out one row: each shown cell is wrapped to its column, and the row is as tall as its
    // cell with the most lines plus padding. Cells of 1 and 3 lines at 240 give 3 × 240 + 50 =
    // 770.
    auto prepare = [&](const std::shared_ptr<const TableFormat> &f, const QStringList &cells, bool isHeader,
                       std::optional<QColor> shade) {
        PreparedRow p;
        auto row = std::make_shared<TableRow>();
        row->format = f;
        row->lineHeight = lineH;
        row->ascent = m.ascent;
        row->givenWidth = givenWidth;
        int lines = 1;
        row->cells.reserve(qsizetype(f->columns.size()));
        for (size_t i = 0; i < f->columns.size(); ++i) {
            const TableColumn &col = f->columns[i];
            const QString raw = i < size_t(cells.size()) ? cells[qsizetype(i)] : QString();
            // Hidden cells stay unwrapped and do not count towards the height.
            if (col.hidden()) {
                row->cells << cellText(raw, 0);
                continue;
            }
            // A drawn cell keeps its lines: no column may narrow below them later, also
            // one that only turns out to wrap with rows that come after (a heading first).
            const bool keep = !raw.isEmpty() && f->columns.size() == block->room.size();
            double widest = 0;
            const bool text = col.text || (i < block->text.size() && block->text[i]);
            const QString t = cellText(raw, col.width, keep ? &widest : nullptr, text);
            lines = qMax(lines, int(t.count(u'\n')) + 1);
            if (keep)
                block->room[i] = qMax(block->room[i], int(std::ceil(widest)) + 2 * kCellPadX);
            row->cells << t;
        }
        p.row = row;
        p.height = lines * lineH + 2 * kCellPadY;
        p.header = isHeader;
        p.shade = shade;
        return p;
    };
    // Adds a prepared row at the flow position and moves the flow down by its height. The row is
    // recorded as the table's last, for its bottom rule, and in the block, so fitFigures can place
    // it again.
    auto emitRow = [&](const PreparedRow &p) {
        const Rules rules = rulesFor(m_table->border);
        PrintItem item;
        item.kind = PrintItem::Kind::Row;
        item.style = style;
        const int width = p.row->format->totalWidth();
        const ColumnBounds b = bounds();
        const Band band = tableBand(givenWidth, b);
        const int hAlign = ((m_align % 3) + 3) % 3;
        item.x = placeTable(hAlign, b.left, b.right, band.lo, band.hi, width);
        item.y = m_y;
        item.w = width;
        item.h = p.height;
        item.penWidth = m_penWidth;
        if (p.shade && p.shade->isValid())
            item.fill = p.shade->rgba();
        quint8 flags = p.header ? PrintItem::Header : 0;
        // The top rule goes on a segment's first row when the border has a top, or on every row
        // when it rules between rows.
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
        // In an overlay the row lands on the overlay page, not on the last one.
        m_table->lastPage = m_overlayPage > 0 ? size_t(m_overlayPage - 1) : m_pages.size() - 1;
        m_table->lastItem = page().items.size() - 1;
        block->rows.push_back({m_table->lastPage, m_table->lastItem, hAlign, b.left, b.right, band.lo, band.hi});
        m_table->segmentStart = false;
        m_y += p.height;
        // blockFor compares a later table against this page and bottom.
        block->page = m_table->lastPage;
        block->bottom = m_y;
        if (m_overlayPage == 0)
            m_flowBottom = qMax(m_flowBottom, m_y);
    };
    auto repeatHeader = [&]() {
        for (const QStringList &h : m_table->headerRows)
            emitRow(prepare(m_table->headerFormat, h, true, m_table->headerShade));
    };
    // The heading's height comes from preparing it again with the current grid.
    auto headingHeight = [&]() {
        int heading = 0;
        for (const QStringList &h : m_table->headerRows)
            heading += prepare(m_table->headerFormat, h, true, m_table->headerShade).height;
        return heading;
    };
    // The first n lines of every cell as a row of its own; p keeps the lines after them.
    auto takeLines = [&](PreparedRow &p, int n) {
        // lines is how many lines the row holds, found from its height. Hidden cells stay whole in
        // the first part.
        const int lineH = p.row->lineHeight;
        const int lines = (p.height - 2 * kCellPadY) / lineH;
        PreparedRow top = p;
        auto head = std::make_shared<TableRow>(*p.row);
        auto rest = std::make_shared<TableRow>(*p.row);
        const auto &cols = p.row->format->columns;
        for (qsizetype i = 0; i < head->cells.size(); ++i) {
            if (size_t(i) < cols.size() && cols[size_t(i)].hidden()) {
                rest->cells[i].clear(); // not drawn: it stays with the row's first part
                continue;
            }
            const QStringList cellLines = head->cells[i].split(u'\n');
            head->cells[i] = cellLines.mid(0, n).join(u'\n');
            rest->cells[i] = cellLines.size() > n ? cellLines.mid(n).join(u'\n') : QString();
        }
        top.row = head;
        top.height = n * lineH + 2 * kCellPadY;
        p.row = rest;
        p.height = qMax(0, lines - n) * lineH + 2 * kCellPadY;
        // The flag tells whether lines remain after the first n.
        return std::pair{top, lines > n};
    };
    // A row where the flow stands: whole where it fits, else on the next page or
    // column (under the table's heading when that is repeated), or, taller than
    // a page, in parts that each take the room that is left.
    auto place = [&](PreparedRow p, bool withHeading) {
        // fresh is true while the flow stands at the top of a column or page.
        bool fresh = m_y <= flowTop();
        // Overlays, a closed document and the frame's own drawing never break; the row goes where
        // the flow stands.
        while (m_overlayPage == 0 && m_open && !m_inFrame && m_y + p.height > bottomLimit()) {
            // The least part of a row: one line and its padding.
            const int partMin = p.row->lineHeight + 2 * kCellPadY;
            const int heading = withHeading ? headingHeight() : 0;
            // A heading that leaves the next page no line of the row is not repeated.
            const bool repeat = heading > 0 && bottomLimit() - flowTop() - heading >= partMin;
            if (p.height > bottomLimit() - flowTop() - (repeat ? heading : 0)) {
                // Taller than a page: the lines that fit here, the rest on the next page.
                const int fit = (bottomLimit() - m_y - 2 * kCellPadY) / p.row->lineHeight;
                // A fresh page too small for a line still takes one, so the row goes on; not
                // under a frame's head that leaves no room, where it would cover the foot.
                if (fit >= 1 || (fresh && !framed())) {
                    // With 2000 twips below the flow and lines of 240, (2000 − 50) / 240 = 8 lines
                    // go here; at least one is taken.
                    const auto [part, more] = takeLines(p, qMax(1, fit));
                    emitRow(part);
                    // When the row ended in this part it is done; otherwise the rest goes on after
                    // the break.
                    if (!more)
                        return;
                }
            } else if (fresh) {
                // A row that fits a page but not this fresh one is drawn here anyway, so the loop
                // ends.
                break;
            }
            // The row moves on, and the table's run on this page ends with its bottom rule.
            markTableEnd();
            breakPage(partMin);
            // Judged again on the page begun: it may go without the frame's head.
            if (heading > 0 && bottomLimit() - flowTop() - heading >= partMin)
                repeatHeader();
            // After the break the flow stands at the top, so a row that still does not fit is
            // split or drawn there.
            fresh = true;
        }
        emitRow(p);
    };
    // Body rows repeat the table's heading after a break.
    auto emitBody = [&](const QStringList &cells) { place(prepare(fmt, cells, false, opt.bodyShade), true); };

    if (continuing) {
        // An append that brings the first heading makes it the one repeated on later pages.
        if (m_table->headerRows.isEmpty() && !headerRows.isEmpty()) {
            m_table->headerRows = headerRows;
            m_table->headerFormat = fmt;
            m_table->headerShade = opt.headerShade;
        }
        // The rows from here on use the current border; the rows of an old one were ended above.
        m_table->border = m_tableBorder;
        for (const QStringList &cells : bodyRows)
            emitBody(cells);
    } else {
        // The previous table ends before this one starts.
        closeTable();
        m_table = std::make_unique<TableState>();
        m_table->open = true;
        m_table->block = block;
        m_table->headerFormat = fmt;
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
        if (!bodyRows.isEmpty()) {
            // A first row taller than a page starts where it is: its first line keeps the heading company.
            const PreparedRow first = prepare(fmt, bodyRows.first(), false, opt.bodyShade);
            // A heading of 600 and a first row of 800 need 1400. When the row is taller than the
            // page less the heading, only its first line and padding are asked for.
            need += first.height > bottomLimit() - flowTop() - need ? first.row->lineHeight + 2 * kCellPadY
                                                                    : first.height;
        }
        // With least 0, the flow moves on only when it is below the top of a page or column.
        if (need > 0)
            roomFor(need, 0);
        // A heading taller than a page goes on over the pages like a row.
        for (const PreparedRow &p : heads)
            place(p, false);
        for (const QStringList &cells : bodyRows)
            emitBody(cells);
    }
    // The document's font returns after a shrunk block's rows.
    if (!(m_style.font == docFont))
        setFont(docFont);
    // The flow goes on at the column's left edge, below the table.
    m_x = bounds().left;
}

// Lists where text stands on a page counted from 1: each text run, and each line of each shown
// cell of a table row. Each entry carries the cell's box, the item's index and the line number.
// Other items are left out.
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
            // A plain run has no cell box and line number 0.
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
                    // Lines follow each other by the row's line height from the top padding.
                    const QRect box(tx, it.y + kCellPadY + int(k) * row.lineHeight, w, qMin(row.lineHeight, m.height));
                    out.push_back({lines[k], box, cell, int(n), int(k)});
                }
            }
            // A hidden column still moves x by its width.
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
    // A line keeps its direction: unlike a box, w and h are the signed distances from the start
    // point.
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
    // A box is filled with the current brush.
    item.fill = m_brush;
    addItem(std::move(item));
}

void PrintDoc::drawPicture(const QImage &image, int x1, int y1, int x2, int y2)
{
    // A null image draws nothing and does not open the document.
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
    // A file that cannot be opened sets the error and starts no document.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("無法開啟 %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The file is read as UTF-8, and as Big5 when that fails; a leading byte-order mark is
    // dropped.
    QString content = utf8(bytes);
    if (utf8.hasError())
        content = Big5::decode(bytes);
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    // This starts a new document, clearing anything drawn before, and each form feed begins a new
    // page.
    startDoc();
    const QStringList pagesText = content.split(u'\f');
    for (qsizetype i = 0; i < pagesText.size(); ++i) {
        if (i > 0)
            newPage();
        text(pagesText[i]);
    }
    // endDoc prints the pages unless the document is in preview.
    endDoc();
    return true;
}

bool PrintDoc::pageRange(int &from, int &to) const
{
    // A to of 0 or past the last page means the last page, and from is at least 1. From 3 with to
    // 0 on a two-page document fails, since 3 > 2; an empty document always fails.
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
    // A sink set by setPrintSink takes the pages instead of the printer, and its false result is
    // reported with the device name.
    if (printSink()) {
        if (printSink()(*this, m_device, from, to))
            return true;
        m_error = QStringLiteral("列印失敗: ") + m_device;
        return false;
    }
    // An empty device means no printer was found at construction and none was set.
    if (m_device.isEmpty()) {
        m_error = QStringLiteral("沒有安裝印表機");
        return false;
    }
    return printToDevice(from, to);
}

} // namespace qv
