#pragma once
// The print and preview control: a document of retained pages laid out in twips
// (1/1440 inch) from the page's top-left corner. Report builders draw on it with
// the classic page-control vocabulary (paragraphs, text at the current position,
// tables from format strings, lines, boxes, pictures, new pages); when the
// document ends, the page count is final and listeners may draw over finished
// pages (page headers and footers). The pages are then rendered by QPainter (the
// preview widget, CUPS printers, PDF) or dumped as text for tests.
//
// Layout rules of this engine:
// - Line height = natural height of the font × line spacing / 100; a line break
//   (paragraph end or CR LF) adds the extra spacing below the line.
// - Text wraps at the right edge of the text column (after a blank or between
//   East-Asian characters); a text that does not fit behind what is already on
//   the line starts a line of its own. Pages and columns break when a line or a
//   table row would cross the bottom margin. Drawing over a finished page never
//   breaks; drawing after the end of a document goes on its last page.
// - Tables: a table with a heading row starts on a new page when the heading and
//   its first row do not fit. Rows added with the append option continue the last
//   table; when they break to a new page or column, the table's heading rows (or,
//   if it had none, the heading passed with the appended rows) are repeated.
//   A row taller than a page starts where it is and goes on over the next pages:
//   each part holds the lines of every cell that fit above the bottom margin.
//   A heading that would leave a part no line of room is not repeated; a heading
//   taller than a page goes on over the next pages like such a row.
// - Forms that draw their own page frame (a box, a head block, a closing text)
//   set it as the document's page frame: from then on every page break, the
//   form's own newPage() as well as a table or row that goes on, draws the
//   frame's foot on the page it leaves and its head on the new one, endDoc
//   draws the last page's foot, and the flow ends above the frame's bottom.
//   The head and the foot break no page. After the form's own break the head's
//   settings stand, as the form drew them; a table or row that goes on keeps
//   its own. A head that leaves no room for a line of what goes on (taller than
//   the room above the frame's bottom) gets no line drawn over it or the foot:
//   the flow goes on over pages of its own between the margins, without the
//   frame, as long as the head drawn last leaves no room; the last page's foot
//   then comes on a framed page of its own.
// - Leaving two text columns goes on below the longer column.
// - Alignment codes: code % 3 gives left, centre, right; codes 6 to 8 share the
//   baseline of the line, the others its top. Text with a centre or right code
//   is placed between the column edges; a left code places it at the current X.
//   Tables are placed between the column edges by the same codes.
// - Table cells have 50 twips of padding left and right and 25 above and below;
//   a column narrower than 30 twips is hidden: its cell keeps its text but is not
//   drawn and does not count for the row height. A column without width is 1440
//   twips wide; cells beyond the format's columns are dropped.
// - A figure is what forms show as a number: an amount (sign, $, thousands
//   commas, decimals, %, 元), a count, a date, a time, a bill number (digits) or an
//   invoice number (two capital letters and eight digits). A figure never wraps:
//   a column too narrow for it takes the spare room of the other columns (their
//   width beyond their widest content), then the room of the columns that hold
//   wrapping text, and only then does the table grow. Any other text wraps, at a
//   blank, a separator (- / , : ;), before a bracket or next to an East-Asian
//   character, never inside a run of digits or letters (full-width ones too); a
//   column keeps room for the longest run of digits of its texts.
// - A text column (marked '~' in the format: names, remarks, codes, addresses)
//   holds text whatever it holds: no figure in it, no room kept for its runs of
//   digits. A run that fits a line of the column stays whole, a longer one
//   breaks at the column's edge.
// - A table wider than its text column fits itself to the printable width: when
//   the report's own widths already pass the margins, it may use the margins down
//   to 360 twips from the paper's edge; then its wrapping columns narrow (to two
//   characters); then the table takes a smaller font (down to 4 pt, the least step).
// - Rows of one block keep one column grid: rows appended to a table, and a table
//   that follows below rows of the same column widths (as the report wrote them)
//   in the same text column. When a row needs a wider column, every row of the
//   block drawn before takes the new grid too (rows keep their heights and text);
//   no column narrows below a line already drawn in it (a heading drawn before
//   the rows that turn its column into a wrapping one keeps its width).
// - Table border codes: 0 none, 1 rule below the table, 2 rule above it, 3 both,
//   4 a box around it, 5 column lines, 6 column lines with rules above and below,
//   7 every cell ruled, 8 box with column lines, 9 box with row lines; other
//   codes draw nothing. A change of the border code within a table closes the
//   rows drawn with the old code as their table's end would (a ruled row keeps its
//   bottom line whatever row follows it).
// - Barcodes are items of their own (symbology, data, frame): the bars are
//   encoded when the item is added and stretched over the frame when drawn.

#include "platform/TextMetrics.h"
#include "platform/LineBreak.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPageSize>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace qv {

enum class PageOrientation { Portrait, Landscape };

struct TableColumn {
    char align = '<'; // '<' left, '^' centre, '>' right
    int width = 0;    // twips
    bool text = false; // '~': names, remarks, codes, addresses; nothing in it is a figure
    bool hidden() const { return width < 30; }
};

// The column layout of a table format string such as "<1500#>1300;".
struct TableFormat {
    std::vector<TableColumn> columns;
    int totalWidth() const;
    // Reads the first row of the format: per cell an optional alignment mark,
    // an optional text mark '~' and a width in twips; blanks are ignored, a
    // missing row separator is fine.
    static TableFormat parse(const QString &text, QChar cellSep, QChar rowSep);
};

// Rows of a table text, each a list of cells; a final row separator is optional.
QList<QStringList> splitTableText(const QString &text, QChar cellSep, QChar rowSep);

struct TableRow {
    std::shared_ptr<const TableFormat> format;
    QStringList cells; // one per column; '\n' where a cell's text breaks
    int lineHeight = 0;
    int ascent = 0;
    int givenWidth = 0; // the table's width as the report's format gave it
};

enum class BarcodeSymbology : quint8 { Code39 };
// The name a page dump shows ("code39").
QString barcodeSymbologyName(BarcodeSymbology symbology);

// The bars of an encoded symbol, each a rectangle within the unit square
// (0,0)-(1,1) that the item's frame stretches to its size.
struct BarcodeBars {
    BarcodeSymbology symbology = BarcodeSymbology::Code39;
    std::vector<QRectF> bars;
    // The symbol for data, without a human-readable line; empty with the reason
    // in error when the symbology cannot carry the data.
    static BarcodeBars encode(BarcodeSymbology symbology, const QString &data, QString *error = nullptr);
    // Characters Code 39 carries: digits, upper-case letters, blank and - . $ / + %.
    static bool code39CanCarry(const QString &data);
};

struct PrintStyle {
    PrintFont font;
    QRgb color = 0xff000000;
    bool operator==(const PrintStyle &o) const = default;
};

// One thing drawn on a page.
struct PrintItem {
    enum class Kind : quint8 { Text, Line, Box, Picture, Row, Barcode };
    enum RowFlag : quint8 { Top = 1, Bottom = 2, Left = 4, Right = 8, Cols = 16, Header = 32 };
    Kind kind = Kind::Text;
    quint8 flags = 0;  // Row: RowFlag bits
    int style = 0;     // PrintDoc::style(): font and colour (text, rows), pen (lines, boxes)
    int x = 0, y = 0;  // top-left; a line runs from (x, y) to (x + w, y + h)
    int w = 0, h = 0;
    int ascent = 0;    // Text: baseline below y
    int penWidth = 0;  // lines, boxes, table rules
    QRgb fill = 0;     // boxes, rows: background when alpha is not 0
    QString text;
    std::shared_ptr<const TableRow> row;
    std::shared_ptr<const QImage> image;
    std::shared_ptr<const BarcodeBars> barcode; // Barcode: text holds the data
};

// A run of text where it lands on a page: a text item, or one line of a table
// cell, measured with the document's metrics.
struct PlacedText {
    QString text;
    QRect box;      // x, top of the line, measured width, the font's height (at most the line's)
    QRect cell;     // the table cell that holds the line; empty for a text item
    int item = 0;   // index of the item on its page
    int line = 0;   // line of the cell
};

// True for a cell text that forms show as a number and that must not be broken:
// an amount ("1,234", "-12.50", "(1,200)", "15%", "$30", "-4,321,987元"), a count or
// bill number ("202611050001"), a date ("2026/11/01", "11/05"), a time ("23:59:59")
// or an invoice number ("AB12345678"). Names, codes, remarks and addresses are not,
// even when they hold digits ("Coca-Cola-330ml", "C/N:4567").
bool isFigureText(QStringView text);

// The widest run of digits in text (with its thousands commas, decimals, and the
// / and : of dates and times), in twips; 0 when text has no digit.
double widestDigitRun(const FontMeasure &m, QStringView text);

// Text broken into the lines a text run of that font takes in a column of width
// twips: at CR LF, then by the rules text wraps by.
QStringList wrapText(const FontMeasure &m, const QString &text, double width);

struct PrintPage {
    std::vector<PrintItem> items;
    int overlayStart = -1; // index of the first item drawn over the finished page
};

struct TableOptions {
    std::optional<QColor> headerShade;
    std::optional<QColor> bodyShade;
    bool append = false; // the body rows continue the table added last

    // Rows that continue the table added last.
    static TableOptions appending()
    {
        TableOptions o;
        o.append = true;
        return o;
    }
};

// Why a page ends: the form starts a new page (newPage()); the flow goes on
// over the next page (a table or row that reached the bottom, or a form's
// newPage(PageBreak::Flow) for rows that go on); the document ends (endDoc()).
enum class PageBreak { Form, Flow, End };

// The frame a form draws on each of its pages.
struct PageFrame {
    // Draws the frame and head block of a new page; leaves the current Y where
    // the flow goes on.
    std::function<void()> head;
    // Draws the foot (closing text) of a page as it ends, the last one too.
    std::function<void(PageBreak)> foot;
    // The lowest Y the flow may reach on a page (the top of the closing text or
    // the frame's bottom); 0 or below: the bottom margin.
    int bottom = 0;
};

class PrintDoc : public QObject {
    Q_OBJECT
public:
    explicit PrintDoc(QObject *parent = nullptr);
    ~PrintDoc() override;

    // Measurement rule; font metrics by default. Set before drawing.
    void setMetrics(std::shared_ptr<const TextMetrics> metrics);
    // The rule new documents start with (tests: the fixed rule for documents a
    // window creates); null goes back to font metrics.
    static void setDefaultMetrics(std::shared_ptr<const TextMetrics> metrics);
    const TextMetrics &metrics() const { return *m_metrics; }

    // Printers: the current one is the system default on a new document.
    static QStringList printers();
    QString device() const { return m_device; }
    // Chooses a printer by its exact name and takes its paper; false (nothing
    // changed) when no printer has that name.
    bool setDevice(const QString &exactName);
    bool preview() const { return m_preview; }
    void setPreview(bool on) { m_preview = on; }
    QString docName() const { return m_docName; }
    void setDocName(const QString &name) { m_docName = name; }

    // Paper and orientation; page width and height follow the orientation.
    QPageSize paperSize() const { return m_paper; }
    void setPaperSize(const QPageSize &size);
    PageOrientation orientation() const { return m_orientation; }
    void setOrientation(PageOrientation o) { m_orientation = o; }
    int pageWidth() const;
    int pageHeight() const;

    int marginLeft() const { return m_marginLeft; }
    int marginTop() const { return m_marginTop; }
    int marginRight() const { return m_marginRight; }
    int marginBottom() const { return m_marginBottom; }
    void setMarginLeft(int twips) { m_marginLeft = twips; }
    void setMarginTop(int twips) { m_marginTop = twips; }
    void setMarginRight(int twips) { m_marginRight = twips; }
    void setMarginBottom(int twips) { m_marginBottom = twips; }
    // A form's fixed lowest Y (its frame's foot) on this paper: where a shorter
    // paper ends first, its printable bottom, so the foot and what stands on it
    // still print.
    int bottomOnPaper(int fixedY) const { return qMin(fixedY, pageHeight() - m_marginBottom); }

    PrintFont font() const { return m_style.font; }
    void setFont(const PrintFont &f);
    void setFontName(const QString &name);
    void setFontSize(double points);
    void setFontBold(bool on);
    void setFontItalic(bool on);
    void setFontUnderline(bool on);
    QColor textColor() const { return QColor::fromRgba(m_style.color); }
    void setTextColor(const QColor &c) { m_style.color = c.rgba(); m_styleIndex = -1; }

    int textAlign() const { return m_align; }
    void setTextAlign(int code) { m_align = code; }
    int lineSpacing() const { return m_lineSpacing; }     // percent
    void setLineSpacing(int percent) { m_lineSpacing = percent > 0 ? percent : 100; }
    int extraSpacing() const { return m_extraSpacing; }   // twips after a line break
    void setExtraSpacing(int twips) { m_extraSpacing = twips; }

    int columns() const { return m_columns; }
    void setColumns(int n);
    int currentColumn() const { return m_column + 1; }     // 1-based
    // Moves to the top of that text column on the current page.
    void setCurrentColumn(int column);
    int columnSpacing() const { return m_columnSpacing; }
    void setColumnSpacing(int twips) { m_columnSpacing = twips; }

    int tableBorder() const { return m_tableBorder; }
    void setTableBorder(int code) { m_tableBorder = code; }
    // Two characters: cell separator, then row separator ("#;" or "|;").
    QString tableSeparators() const { return QString(m_cellSep) + m_rowSep; }
    void setTableSeparators(const QString &seps);
    QChar cellSeparator() const { return m_cellSep; }
    QChar rowSeparator() const { return m_rowSep; }

    int penWidth() const { return m_penWidth; }
    void setPenWidth(int twips) { m_penWidth = qMax(0, twips); }
    // Fill of later boxes; an invalid colour leaves them hollow.
    void setBrushColor(const QColor &c) { m_brush = c.isValid() ? c.rgba() : 0; }

    int currentX() const { return m_x; }
    int currentY() const { return m_y; }
    void setCurrentX(int twips) { m_x = twips; }
    void setCurrentY(int twips);

    // Document.
    void startDoc();
    void newPage(PageBreak why = PageBreak::Form);
    void endDoc(); // emits docEnded() with the page count final
    // The frame of the document's pages, set once the first page's head is drawn
    // (the current Y is where the flow starts on a page): from then on the frame
    // draws the foot of every page, the last one at endDoc, and the head of every
    // new page. An empty frame, startDoc, endDoc and killDoc drop it.
    void setPageFrame(PageFrame frame);
    // While a frame's head or foot is drawn: why the page breaks (Form: the
    // form's own newPage; Flow: rows that go on; End: the document ends).
    PageBreak pageBreak() const { return m_breakWhy; }
    // Drops the document being drawn: no pages are left to print or show.
    void killDoc();
    bool isDrawing() const { return m_open; }
    bool isEnded() const { return m_ended; }
    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_overlayPage > 0 ? m_overlayPage : int(m_pages.size()); }

    void text(const QString &s);      // at the current position, no line break of its own
    void paragraph(const QString &s); // the text, then a line break
    void addTable(const QString &format, const QString &header, const QString &body, const TableOptions &opt = {});
    // The same table with its rows given cell by cell: each cell prints as it is,
    // so a separator character in a name or remark stays in its cell.
    void addTable(const QString &format, const QList<QStringList> &header, const QList<QStringList> &body,
                  const TableOptions &opt = {});
    void drawLine(int x1, int y1, int x2, int y2);
    void drawBox(int x1, int y1, int x2, int y2);
    void drawPicture(const QImage &image, int x1, int y1, int x2, int y2);
    // A barcode symbol in the frame (any two opposite corners). False, with
    // nothing drawn and the reason in lastError(), when the symbology cannot
    // carry the data.
    bool drawBarcode(BarcodeSymbology symbology, const QString &data, int x1, int y1, int x2, int y2);
    // A symbol that takes a line of the current font, like a paragraph printed
    // in a barcode font: at the current position, one em high and one em wide
    // per character (Code 39 counts its start and stop characters); then the
    // position goes to the start of the next line.
    bool barcodeParagraph(BarcodeSymbology symbology, const QString &data);

    // Drawing over a finished page (1-based) after endDoc.
    void startOverlay(int page);
    void endOverlay();

    // Lays out a text file (UTF-8, else Big5) as a document of its own.
    bool printTextFile(const QString &path);

    // Pages.
    const std::vector<PrintPage> &pages() const { return m_pages; }
    const PrintStyle &style(int index) const { return m_styles[size_t(index)]; }

    // Every run of text on a page (1-based), in item order: what a reader sees and
    // where, for checks that nothing overlaps or runs out of its cell.
    std::vector<PlacedText> placedText(int page) const;

    // Text dump of every page (tests compare it with golden files).
    QString dump() const;
    QString dumpPage(int page) const;

    // Renders a page (1-based) on a painter whose unit is one twip.
    void renderPage(int page, QPainter &painter) const;
    QImage pageImage(int page, double dpi) const;
    // Pages from..to (1-based, to 0 = last) on a printer or a PDF file.
    bool printTo(QPrinter &printer, int from = 1, int to = 0) const;
    bool exportPdf(const QString &path, int from = 1, int to = 0) const;
    // Pages from..to on the current device (through the print sink when set).
    bool print(int from = 1, int to = 0);
    QString lastError() const { return m_error; }

    // Replaces real printing (tests, capture): gets the document, device and range.
    using PrintSink = std::function<bool(const PrintDoc &, const QString &device, int from, int to)>;
    static void setPrintSink(PrintSink sink);

    // The printer dialog: the operator chooses a printer (or a PDF file, in the
    // system dialog) and pages from..to print there. False when cancelled or failed.
    bool printWithDialog(QWidget *parent, int from = 1, int to = 0);
    // Replaces the printer dialog (tests): gets the printers and the current one,
    // returns the chosen name, "" for cancel; printing then goes through print().
    using PrinterChooser = std::function<QString(const QStringList &printers, const QString &current)>;
    static void setPrinterChooser(PrinterChooser chooser);
    // The page set-up dialog: paper and orientation. False when cancelled.
    bool pageSetupDialog(QWidget *parent);

    // &HBBGGRR colour values of the classic API.
    static QColor bgrColor(quint32 bgr) { return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff); }

signals:
    void newPageStarted(int page);
    void pageFinished(int page); // the page holds everything but its overlays
    void docEnded();

private:
    struct ColumnBounds { int left, right, top; };
    ColumnBounds bounds() const;
    // The page carries the form's frame (not a page the flow took without it).
    bool framed() const { return m_frame && !m_frameless; }
    // The lowest Y of the flow on a page under the frame.
    int frameBottom() const
    {
        const int margin = pageHeight() - m_marginBottom;
        return m_frame && m_frame->bottom > 0 ? qMin(margin, m_frame->bottom) : margin;
    }
    int bottomLimit() const { return framed() ? frameBottom() : pageHeight() - m_marginBottom; }
    // Where the flow starts on a fresh page or column.
    int flowTop() const { return framed() && m_column == 0 ? m_rowsTop : bounds().top; }
    const FontMeasure &measure() const;
    int lineHeight() const;
    int styleIndex();
    PrintPage &page();
    void ensureOpen();
    void addItem(PrintItem item);
    // Next column or new page; the new page goes without the frame when the
    // head the engine drew last left less than `need` (a line) of room.
    void breakPage(int need = 0);
    // A new page, through the form's frame when one is set (frameless: a page
    // the flow takes without it).
    void turnPage(PageBreak why, bool frameless = false);
    // The settings and table of a flow that goes on over a frame's foot and head.
    struct FlowState;
    std::unique_ptr<FlowState> keepFlow();
    void resumeFlow(FlowState &kept);
    // Breaks when height does not fit from here; false when it broke. A fresh
    // page whose frame leaves less than `least` (a line; 0: no check) of room
    // breaks too.
    bool roomFor(int height, int least);
    void placeRun(const QString &run);
    void lineBreak();
    void shiftBaseline(int newAscent);
    QStringList wrap(const QString &s, int firstWidth, int width) const;
    // tables
    struct TableState;
    void closeTable();
    void markTableEnd();
    void placeRow(const TableFormat &fmt, std::shared_ptr<const TableFormat> shared, const QStringList &cells,
                  bool header, std::optional<QColor> shade);
    std::shared_ptr<const TableFormat> formatFor(const QString &text);
    struct Band { int lo, hi; };
    // Where a table of that width may stand: the text column, or, for a table the
    // report made wider than the column, the column widened into the margins.
    Band tableBand(int givenWidth, const ColumnBounds &b) const;
    int tableX(int width, int givenWidth) const;
    // The cell's text broken into lines for the column; widest gets the widest line.
    // A text column's cell breaks a run of digits that is wider than a line.
    QString cellText(const QString &cell, int width, double *widest = nullptr, bool textColumn = false) const;
    struct Block;
    // The block the next table joins (the open one, or a new one).
    std::shared_ptr<Block> blockFor(const std::shared_ptr<const TableFormat> &fmt, bool append);
    // Fits the block's grid to rows: figures and runs of digits get their room,
    // taken from the wrapping columns first; the table stays within its band,
    // with a smaller font as the last step. Rows already drawn take the new grid.
    void fitFigures(Block &block, const QList<QStringList> &rows, int bodyFrom);
    // The format with the block's widths (its own alignments kept).
    std::shared_ptr<const TableFormat> applyGrid(Block &block, const std::shared_ptr<const TableFormat> &fmt);
    // Clamps from..to to the document (to <= 0 or past the end: the last page);
    // false, with the error set, when no page is left.
    bool pageRange(int &from, int &to) const;
    bool printToDevice(int from, int to);

    std::shared_ptr<const TextMetrics> m_metrics;
    mutable const FontMeasure *m_measure = nullptr;
    QString m_device;
    bool m_preview = true;
    QString m_docName;
    QPageSize m_paper{QPageSize::A4};
    PageOrientation m_orientation = PageOrientation::Portrait;
    int m_marginLeft = 1440, m_marginTop = 1440, m_marginRight = 1440, m_marginBottom = 1440;
    PrintStyle m_style;
    int m_styleIndex = -1;
    std::vector<PrintStyle> m_styles;
    int m_align = 0;
    int m_lineSpacing = 100;
    int m_extraSpacing = 0;
    int m_columns = 1, m_column = 0, m_columnSpacing = 360;
    int m_tableBorder = 7;
    QChar m_cellSep = u'|', m_rowSep = u';';
    int m_penWidth = 10;
    QRgb m_brush = 0;
    int m_x = 0, m_y = 0;
    int m_flowBottom = 0; // lowest point the flow reached on this page
    // the line being filled by text runs
    int m_lineHeight = 0;   // 0: nothing placed on this line yet
    int m_lineAscent = 0;
    std::vector<size_t> m_lineBaselineItems;
    std::vector<PrintPage> m_pages;
    bool m_open = false, m_ended = false;
    int m_overlayPage = 0;
    std::unique_ptr<TableState> m_table;
    std::unique_ptr<PageFrame> m_frame;
    bool m_inFrame = false; // a frame's head or foot is being drawn: no page breaks
    int m_rowsTop = 0;      // where the frame's head left the flow
    bool m_headDrawn = false; // the engine drew the frame's head (m_rowsTop is where it ended)
    bool m_frameless = false; // this page goes on without the frame
    PageBreak m_breakWhy = PageBreak::Form;
    std::shared_ptr<Block> m_block; // the block of the table drawn last
    QString m_lastFormatText;
    QChar m_lastFormatSeps[2];
    std::shared_ptr<const TableFormat> m_lastFormat;
    mutable QString m_error;
};

} // namespace qv
