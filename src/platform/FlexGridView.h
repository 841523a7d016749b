#pragma once
// The grid on screen: a table view over a FlexGrid. Row 0 of a grid with fixed rows
// is the heading; a click on a heading can sort, typing can search the current
// column, list-box mode marks rows by click.

#include "FlexGrid.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTableView>

#include <optional>

namespace qv {

// Adapter from FlexGrid to Qt's item models. Row r of the model is grid row
// r + 1 when the grid has fixed rows (grid row 0 is the horizontal heading).
class FlexGridModel : public QAbstractTableModel, private FlexGridListener {
    Q_OBJECT
public:
    explicit FlexGridModel(FlexGrid *grid, QObject *parent = nullptr);
    ~FlexGridModel() override;

    FlexGrid *grid() const { return m_grid; }
    int headerRows() const { return m_headerRows; }
    int gridRow(int modelRow) const { return modelRow + m_headerRows; }
    int modelRow(int gridRow) const { return gridRow - m_headerRows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Whether list-box marks show in the selection colours (the view follows the grid's
    // highlight setting and its own focus).
    void setMarksShown(bool shown);

signals:
    void appearanceChanged();
    void gridCurrentMoved();
    void redrawSwitched(bool on);
    void topRowMoved();
    void gridGone();

private:
    void gridAboutToReset() override;
    void gridReset() override;
    void gridRowsAboutToBeInserted(int first, int last) override;
    void gridRowsInserted() override;
    void gridRowsAboutToBeRemoved(int first, int last) override;
    void gridRowsRemoved() override;
    void gridCellsChanged(int row1, int col1, int row2, int col2) override;
    void gridLayoutChanged() override;
    void gridCurrentChanged() override;
    void gridRedrawChanged(bool on) override;
    void gridTopRowChanged() override;
    void gridDestroyed() override;
    void recount();
    Qt::Alignment alignmentOf(FlexGrid::Align a, int row, int col) const;

    FlexGrid *m_grid;
    int m_rows = 0, m_cols = 0, m_headerRows = 0;
    bool m_marksShown = true;
};

class FlexGridView : public QTableView {
    Q_OBJECT
public:
    // Shows grid (not owned) or, without one, a grid of its own.
    explicit FlexGridView(FlexGrid *grid = nullptr, QWidget *parent = nullptr);
    ~FlexGridView() override;

    // The grid shown; a view whose grid was destroyed shows nothing and must not be asked.
    FlexGrid &grid() { return *m_grid; }
    const FlexGrid &grid() const { return *m_grid; }
    bool hasGrid() const { return m_grid != nullptr; }
    FlexGridModel *gridModel() const { return m_model; }

    // Milliseconds after which typed search text is forgotten (2000).
    void setSearchTimeout(int ms) { m_searchTimeout = ms; }
    QString searchText() const { return m_search; }

    // True when the selection is painted now: always, never, or while the view has
    // the focus, as the grid's highlight setting says.
    bool highlightShown() const;
    // A view that fits its columns asks its layout for room for every shown column
    // whole, the row heading and the vertical scroll bar (off: the view's own size).
    void setFitsColumns(bool on);
    bool fitsColumns() const { return m_fitsColumns; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Before the grid handles a key; a receiver that accepts the event stops it there.
    void keyDown(QKeyEvent *e);
    void cellClicked(int row, int col);        // grid coordinates
    void cellDoubleClicked(int row, int col);
    void headingClicked(int col);
    void afterEdit(int row, int col);
    void afterSort(int col);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    // A grid without a font of its own draws in the view's font: it takes that
    // font, so that widths measured on the grid are those of the drawn text.
    void adoptFont();
    void applyLayout();
    void applyCurrent();
    void applySelectionMode();
    void onHeadingClicked(int section);
    void applyHighlight();

    std::unique_ptr<FlexGrid> m_own;
    FlexGrid *m_grid;
    FlexGridModel *m_model;
    bool m_syncing = false;
    bool m_hadHiddenRows = false;
    int m_sortCol = -1;
    bool m_sortDescending = false;
    QString m_search;
    QElapsedTimer m_lastKey;
    int m_searchTimeout = 2000;
    std::optional<QFont> m_givenFont; // the font this view gave its grid
    bool m_fitsColumns = false;
    int columnsWidth() const;
};

} // namespace qv
