#pragma once
// The grid: a table of text cells with fixed (heading) rows and columns, per-row
// marks, data and outline state, per-cell colours and per-column layout. It works
// without any window (hidden work grids are just this model); FlexGridView shows one.

#include "Big5.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace qv {

// Told about changes so a view can follow; nothing is told while drawing is off
// (setRedraw(false)): the listener then gets one reset when drawing comes back.
class FlexGridListener {
public:
    virtual ~FlexGridListener() = default;
    virtual void gridAboutToReset() {}
    virtual void gridReset() {}
    virtual void gridRowsAboutToBeInserted(int first, int last) {}
    virtual void gridRowsInserted() {}
    virtual void gridRowsAboutToBeRemoved(int first, int last) {}
    virtual void gridRowsRemoved() {}
    virtual void gridCellsChanged(int row1, int col1, int row2, int col2) {}
    // Column widths, hidden rows and columns, alignment, colours of the whole grid.
    virtual void gridLayoutChanged() {}
    virtual void gridCurrentChanged() {}
    virtual void gridRedrawChanged(bool on) {}
    virtual void gridTopRowChanged() {}
    // The grid is being destroyed (a form's grid member may go before its view).
    virtual void gridDestroyed() {}
};

class FlexGrid {
public:
    enum SelectionMode { SelectionFree = 0, SelectionByRow = 1, SelectionByColumn = 2, SelectionListBox = 3 };
    enum Align { AlignGeneral = 0, AlignLeft, AlignCenter, AlignRight };
    // When a view paints the selection (and list-box marks) in the selection colours.
    enum Highlight { HighlightNever = 0, HighlightAlways = 1, HighlightWithFocus = 2 };
    // Numbered as the classic grid numbers its sort settings, since callers pass them on.
    enum Sort {
        SortNone = 0,
        SortGenericAscending = 1, SortGenericDescending = 2,
        SortNumericAscending = 3, SortNumericDescending = 4,
        SortStringNoCaseAscending = 5, SortStringNoCaseDescending = 6,
        SortStringAscending = 7, SortStringDescending = 8,
    };

    FlexGrid();
    explicit FlexGrid(int rows, int cols, int fixedRows = 1, int fixedCols = 0);
    ~FlexGrid();
    FlexGrid(const FlexGrid &) = delete;
    FlexGrid &operator=(const FlexGrid &) = delete;

    // Optional name (the control name), for messages and objectName of a view.
    QString name() const { return m_name; }
    void setName(const QString &n) { m_name = n; }

    // --- Shape -----------------------------------------------------------
    int rows() const { return int(m_rows.size()); }
    void setRows(int n);                 // grows with empty rows or cuts from the bottom
    int cols() const { return int(m_cols.size()); }
    void setCols(int n);                 // cells beyond the new count are dropped
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n);            // the grid grows to hold them
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int n);

    // --- Cells -----------------------------------------------------------
    QString textMatrix(int row, int col) const;     // "" outside the grid
    QStringView textView(int row, int col) const;   // valid until the row changes
    void setTextMatrix(int row, int col, const QString &text); // ignored outside the grid
    QString text() const { return textMatrix(m_row, m_col); } // the current cell
    void setText(const QString &t) { setTextMatrix(m_row, m_col, t); }
    // Every cell of a row as one text joined by sep (default: the column separator).
    QString rowText(int row, QChar sep = QChar()) const;
    // Number the text of a cell starts with (blanks skipped; 0 when none), as cells
    // are read wherever a grid cell counts as a number.
    double valueMatrix(int row, int col) const { return numericValue(textView(row, col)); }
    static double numericValue(QStringView text);
    // Sum of valueMatrix over the block (corners in any order, clipped to the grid).
    double sum(int row1, int col1, int row2, int col2) const;

    // Captions "a|b|c" (leading "<" left, "^" centre, ">" right); sets the column
    // count and the captions of row 0, giving the grid one fixed row when it had none.
    // Text after ";" gives the captions of column 0 of rows 1, 2, ...
    void setFormatString(const QString &fmt);
    QString formatString() const { return m_formatString; }

    // Column and row separators of addItem and rowText (default Tab and CR).
    QString clipSeparators() const { return QString(m_colSep) + m_rowSep; }
    void setClipSeparators(const QString &seps);
    QChar colSeparator() const { return m_colSep; }

    // Adds one row from text split at the column separator, cells filled from the
    // left, pieces beyond the column count dropped; at the bottom or at row.
    void addItem(QStringView item, int row = -1);
    void removeItem(int row);
    // Bulk append for loaders: no per-row notification; one insert at the end.
    void appendRows(const QList<QStringList> &rows);
    void appendRow(const QStringList &cells);
    void reserveRows(int n) { m_rows.reserve(size_t(n)); }
    // Empties cell texts and colours (rows and columns stay); fixed cells too unless
    // scrollableOnly.
    void clear(bool scrollableOnly = false);

    // --- Columns ---------------------------------------------------------
    int colWidth(int col) const;                 // twips; -1 = the view's default
    void setColWidth(int col, int twips);
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);
    Align colAlignment(int col) const;
    void setColAlignment(int col, Align a);
    Align fixedAlignment(int col) const;         // of the fixed rows' cells
    void setFixedAlignment(int col, Align a);
    // Numeric type code of a column's data (8, 30, 31 text; 7 date; 0 untyped).
    int colDataType(int col) const;
    void setColDataType(int col, int type);
    // Fits columns col1..col2 (-1: the last) to their widest text, fixed rows included.
    void autoSize(int col1, int col2 = -1);
    QFont font() const { return m_font; }
    void setFont(const QFont &f);
    // Smallest row height in twips (0: the view's own).
    int rowHeightMin() const { return m_rowHeightMin; }
    void setRowHeightMin(int twips);

    // --- Rows ------------------------------------------------------------
    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant &v);
    bool rowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    // False when hidden or under a collapsed outline node.
    bool rowShown(int row) const;
    // rowShown of every row in one pass (1 = shown).
    std::vector<char> shownRows() const;
    // Twips per screen pixel (15 at 96 dots per inch).
    static double twipsPerPixel();

    // --- Outline ---------------------------------------------------------
    // A subtotal row is an outline node; the rows below it, down to the next node of
    // the same or a lower level, are its children.
    bool isSubtotal(int row) const;
    void setIsSubtotal(int row, bool node);
    int rowOutlineLevel(int row) const;
    void setRowOutlineLevel(int row, int level);
    bool isCollapsed(int row) const;
    void setIsCollapsed(int row, bool collapsed);
    void toggleNode(int row) { setIsCollapsed(row, !isCollapsed(row)); }
    // Nodes above the level open, nodes at or below it fold; -1 opens all.
    void outline(int level);

    // --- Colours ---------------------------------------------------------
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &c);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor &c);
    QColor backColorSel() const { return m_backColorSel; }
    void setBackColorSel(const QColor &c);
    QColor backColorFixed() const { return m_backColorFixed; }
    void setBackColorFixed(const QColor &c);
    // A cell's own colours; invalid when it has none (it shows the grid's).
    QColor cellBackColor(int row, int col) const;
    QColor cellForeColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor &c) { setCellBackColor(row, col, row, col, c); }
    void setCellForeColor(int row, int col, const QColor &c) { setCellForeColor(row, col, row, col, c); }
    void setCellBackColor(int row1, int col1, int row2, int col2, const QColor &c);
    void setCellForeColor(int row1, int col1, int row2, int col2, const QColor &c);
    // A colour number of the window system, &HBBGGRR (red in the low byte).
    static QColor fromBgr(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

    // --- Current cell and selection ----------------------------------------
    int row() const { return m_row; }     // -1 when there is none
    int col() const { return m_col; }
    void setRow(int r);
    void setCol(int c);
    void setCurrent(int r, int c);
    int topRow() const { return m_topRow; }
    void setTopRow(int r);
    SelectionMode selectionMode() const { return m_selMode; }
    void setSelectionMode(SelectionMode m);
    Highlight highlight() const { return m_highlight; }
    void setHighlight(Highlight h);
    // In list-box mode every row carries its own mark; in the other modes the
    // selected rows are those of the block from the current cell to (rowSel, colSel).
    bool isSelected(int row) const;
    void setIsSelected(int row, bool sel);
    int selectedRows() const;
    int selectedRow(int index) const;     // ascending row order
    QList<int> selectedRowList() const;
    int rowSel() const { return m_rowSel; }
    int colSel() const { return m_colSel; }
    // Selects a block: in list-box mode marks every row of it.
    void select(int row1, int col1, int row2 = -1, int col2 = -1);

    // --- Sorting and searching -------------------------------------------
    // Sorts rows row1..row2 (default: every row below the fixed rows) by one column,
    // keeping the order of equal rows.
    void sort(int col, Sort how, int row1 = -1, int row2 = -1);
    // First row from startRow whose cell starts with (or equals) text; -1 when none.
    int findRow(const QString &text, int startRow, int col, bool caseSensitive = false, bool fullMatch = false) const;

    // --- Behaviour the view reads ----------------------------------------
    bool editable() const { return m_editable; }
    void setEditable(bool e) { m_editable = e; }
    bool headerClickSort() const { return m_headerSort; }
    void setHeaderClickSort(bool on) { m_headerSort = on; }
    bool autoSearch() const { return m_autoSearch; }
    void setAutoSearch(bool on) { m_autoSearch = on; }

    // Editing a cell (the view's editor and callers alike). canEdit: which cells
    // of an editable grid may be edited (all scrollable cells when unset);
    // commit: gets the typed text before the cell takes it, may change it, and
    // answers false to keep the cell as it was.
    using CanEditHook = std::function<bool(int row, int col)>;
    using CommitHook = std::function<bool(int row, int col, QString &text)>;
    void setEditHooks(CanEditHook canEdit, CommitHook commit);
    bool canEditCell(int row, int col) const;
    // Runs the commit hook and stores the text; false when refused.
    bool editCell(int row, int col, const QString &text);

    // --- Drawing -----------------------------------------------------------
    bool redraw() const { return m_redraw; }
    // Off: changes notify nobody; back on: one reset for everything changed meanwhile.
    void setRedraw(bool on);

    // --- Files -------------------------------------------------------------
    // The grid's own text save: one line per row (fixed rows too unless told), every
    // column, cells joined by sep; a cell holding sep, a quote or a line break is
    // enclosed in quotes with its quotes doubled. Big5, CR LF, replacing the file
    // atomically. Characters that draw nothing are left out; a character without a
    // Big5 form fails the save, the old file kept: error then holds the one message
    // naming every such cell (Big5::missMessage) and refused the cells.
    // shown (when given) gives the text a data cell (row, column, text) is written with:
    // a file may have to show less than the grid on screen.
    using CellText = std::function<QString(int row, int col, const QString &text)>;
    bool saveGrid(const QString &fileName, QChar sep = QLatin1Char(','), bool includeFixed = true,
                  QString *error = nullptr, const CellText &shown = {}, QList<Big5Miss> *refused = nullptr) const;
    // The cells from row firstRow and column firstCol on (data cells as shown gives
    // them) holding characters a Big5 file cannot carry, named as the user finds
    // them: the row by its bill or invoice number (the leftmost column headed
    // 發票號碼, 帳單號碼, ..., or InvNo, CheckNo in any case, in the nearest heading
    // row above it; the fields are named in words), else by its place in the
    // grid; the column by its heading there (or in the last fixed row).
    QList<Big5Miss> big5Misses(int firstRow = 0, int firstCol = 0, const CellText &shown = {}) const;
    // Rows firstRow.. as saveGrid writes them (same quoting, CR LF after each row).
    QString delimitedText(int firstRow, QChar sep = QLatin1Char(',')) const;
    // One cell as saveGrid writes it.
    static void appendDelimitedCell(QString &out, QStringView cell, QChar sep);

    void addListener(FlexGridListener *l);
    void removeListener(FlexGridListener *l);

private:
    struct CellStyle {
        QColor back, fore;
    };
    struct Row {
        QString text;              // cells back to back
        std::vector<int> ends;     // end offset of each stored cell; missing cells are empty
        QVariant data;
        std::unique_ptr<std::vector<CellStyle>> style;
        qint16 level = 0;
        quint8 flags = 0;
    };
    enum RowFlag : quint8 { RowSelected = 1, RowSubtotal = 2, RowCollapsed = 4, RowHiddenFlag = 8 };
    struct Col {
        int width = -1;
        int dataType = 0;
        Align align = AlignGeneral;
        Align fixedAlign = AlignGeneral;
        bool hidden = false;
    };

    static QStringView cellOf(const Row &r, int c);
    static void setCellOf(Row &r, int c, QStringView v);
    void fillRow(Row &r, QStringView item) const;
    void truncateRow(Row &r, int cols) const;
    bool validRow(int r) const { return r >= 0 && r < rows(); }
    bool validCol(int c) const { return c >= 0 && c < cols(); }
    void setOutlineFlag(int row, quint8 flag, bool on);
    CellStyle *styleFor(int row, int col);
    void setBlockColor(int row1, int col1, int row2, int col2, QColor CellStyle::*which, const QColor &c);
    const CellStyle *styleAt(int row, int col) const;
    bool clampCurrent();

    // notifications
    template <typename F> void notify(F f);
    void resetBegin();
    void resetEnd();
    void layoutChanged();
    void cellsChanged(int r1, int c1, int r2, int c2);
    void currentChanged();

    std::vector<Row> m_rows;
    std::vector<Col> m_cols;
    int m_fixedRows = 0, m_fixedCols = 0;
    int m_row = -1, m_col = -1, m_rowSel = -1, m_colSel = -1, m_topRow = 0;
    SelectionMode m_selMode = SelectionFree;
    Highlight m_highlight = HighlightAlways;
    QChar m_colSep = QLatin1Char('\t'), m_rowSep = QLatin1Char('\r');
    QString m_formatString, m_name;
    QColor m_backColor = Qt::white, m_foreColor = Qt::black;
    QColor m_backColorSel = QColor(0, 120, 215), m_backColorFixed = QColor(0xF0, 0xF0, 0xF0);
    QFont m_font;
    bool m_redraw = true, m_dirty = false, m_editable = false, m_headerSort = false, m_autoSearch = false;
    int m_rowHeightMin = 0;
    int m_anyOutline = 0; // rows flagged hidden, node or collapsed may exist
    std::vector<FlexGridListener *> m_listeners;
    CanEditHook m_canEdit;
    CommitHook m_commit;
};

} // namespace qv
