/*
 * Bridges a FlexGrid to a Qt table view and carries changes both ways. FlexGridModel listens to
 * the grid and turns its notifications into Qt model begin/end calls and signals. When the grid
 * has fixed rows, it shows grid row 0 as the horizontal heading and moves every other row up by
 * one. FlexGridView shows a given grid or one it owns, and reapplies layout and the current cell
 * when the model signals. It feeds clicks, current moves, selections, typed search, heading sorts
 * and edits back to the grid, with m_syncing breaking the loop between the two directions. Once
 * the grid is destroyed, the model resets to empty and the view drops its pointer, which is why
 * nearly every path checks for null.
 */
#include "FlexGridView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace qv {

// --- model ------------------------------------------------------------------

FlexGridModel::FlexGridModel(FlexGrid *grid, QObject *parent) : QAbstractTableModel(parent), m_grid(grid)
{
    // The counts are taken before listening, so rowCount and columnCount already match the grid
    // when the view first asks.
    recount();
    m_grid->addListener(this);
}

FlexGridModel::~FlexGridModel()
{
    // gridDestroyed has nulled m_grid when the grid went first, so a destroyed grid is not touched
    // here.
    if (m_grid)
        m_grid->removeListener(this);
}

void FlexGridModel::gridDestroyed()
{
    // The reset brackets the change to zero rows and columns so attached views drop their indexes;
    // gridGone then lets the view forget its own pointer.
    beginResetModel();
    m_grid = nullptr;
    m_rows = m_cols = m_headerRows = 0;
    endResetModel();
    emit gridGone();
}

void FlexGridModel::recount()
{
    if (!m_grid)
        return;
    // Only one heading row is mapped, however many fixed rows the grid has. For example, fixedRows
    // 2 and rows 10 give headerRows 1 and m_rows 9, and grid row 1 shows as model row 0, styled as
    // fixed in data.
    m_headerRows = m_grid->fixedRows() > 0 ? 1 : 0;
    // The max keeps the count at zero when a grid with fixed rows has no rows at all.
    m_rows = std::max(0, m_grid->rows() - m_headerRows);
    m_cols = m_grid->cols();
}

int FlexGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int FlexGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

Qt::Alignment FlexGridModel::alignmentOf(FlexGrid::Align a, int row, int col) const
{
    switch (a) {
    case FlexGrid::AlignLeft: return Qt::AlignLeft | Qt::AlignVCenter;
    case FlexGrid::AlignCenter: return Qt::AlignCenter;
    case FlexGrid::AlignRight: return Qt::AlignRight | Qt::AlignVCenter;
    case FlexGrid::AlignGeneral: break;
    }
    // General: numbers to the right, text to the left.
    bool ok = false;
    // The text is trimmed and stripped of commas before parsing, so "1,234.5" aligns right and
    // "abc" aligns left.
    m_grid->textView(row, col).trimmed().toString().remove(u',').toDouble(&ok);
    return (ok ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant FlexGridModel::data(const QModelIndex &index, int role) const
{
    const int r = gridRow(index.row());
    const int c = index.column();
    // While drawing is off the grid may have changed under the counts we reported.
    if (!m_grid || !index.isValid() || r >= m_grid->rows() || c >= m_grid->cols())
        return {};
    // A cell counts as fixed below grid row 0 too, such as grid row 1 when fixedRows is 2.
    const bool fixed = r < m_grid->fixedRows() || c < m_grid->fixedCols();
    // A hidden column keeps its text from every reader of the view, not only the
    // eye: screen readers, copy, type-ahead and editors all ask here.
    const bool concealed = m_grid->colHidden(c);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (concealed)
            return {};
        return m_grid->textMatrix(r, c);
    case Qt::TextAlignmentRole:
        if (concealed)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return QVariant::fromValue(alignmentOf(fixed ? m_grid->fixedAlignment(c) : m_grid->colAlignment(c), r, c));
    case Qt::BackgroundRole: {
        // Background precedence is the cell's own colour, then the fixed colour, then the list-box
        // mark (only while marks are shown), then the grid default.
        QColor own = m_grid->cellBackColor(r, c);
        if (own.isValid())
            return own;
        if (fixed)
            return m_grid->backColorFixed();
        if (m_marksShown && m_grid->selectionMode() == FlexGrid::SelectionListBox && m_grid->isSelected(r))
            return m_grid->backColorSel();
        return m_grid->backColor();
    }
    case Qt::ForegroundRole: {
        QColor own = m_grid->cellForeColor(r, c);
        if (own.isValid())
            return own;
        // Marked rows get white text only in their non-fixed cells, matching the selection
        // background chosen above.
        if (!fixed && m_marksShown && m_grid->selectionMode() == FlexGrid::SelectionListBox && m_grid->isSelected(r))
            return QColor(Qt::white);
        return m_grid->foreColor();
    }
    case Qt::FontRole:
        return m_grid->font();
    default:
        return {};
    }
}

bool FlexGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only EditRole writes reach the grid, and never into a hidden column; the grid's editCell
    // result is what the view gets back.
    if (!m_grid || role != Qt::EditRole || !index.isValid() || m_grid->colHidden(index.column()))
        return false;
    return m_grid->editCell(gridRow(index.row()), index.column(), value.toString());
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Without a heading row, for vertical headers, or past the last column, Qt's default section
    // numbering is used.
    if (!m_grid || o != Qt::Horizontal || m_headerRows == 0 || section >= m_grid->cols())
        return QAbstractTableModel::headerData(section, o, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_grid->textMatrix(0, section);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(m_grid->fixedAlignment(section), 0, section));
    case Qt::FontRole:
        return m_grid->font();
    default:
        return {};
    }
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int r = gridRow(index.row());
    // A hidden cell is never typed over unseen.
    if (m_grid && !m_grid->colHidden(index.column()) && m_grid->canEditCell(r, index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

void FlexGridModel::setMarksShown(bool shown)
{
    if (m_marksShown == shown)
        return;
    m_marksShown = shown;
    // Only the two colour roles are announced, over the whole table; an empty table needs no
    // repaint signal.
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void FlexGridModel::gridAboutToReset() { beginResetModel(); }

// gridAboutToReset opened the reset, so the counts are renewed before it is closed. The view then
// reapplies layout and the current cell.
void FlexGridModel::gridReset()
{
    recount();
    endResetModel();
    emit appearanceChanged();
    emit gridCurrentMoved();
}

void FlexGridModel::gridRowsAboutToBeInserted(int first, int last)
{
    // Grid rows are mapped with the heading offset in force now; the counts change only in
    // gridRowsInserted, between begin and end as Qt requires.
    beginInsertRows({}, modelRow(first), modelRow(last));
}

void FlexGridModel::gridRowsInserted()
{
    recount();
    endInsertRows();
}

void FlexGridModel::gridRowsAboutToBeRemoved(int first, int last)
{
    // Same pairing as insertion: begin with the old counts, then recount before endRemoveRows.
    beginRemoveRows({}, modelRow(first), modelRow(last));
}

void FlexGridModel::gridRowsRemoved()
{
    recount();
    endRemoveRows();
}

void FlexGridModel::gridCellsChanged(int row1, int col1, int row2, int col2)
{
    // A change touching the heading row refreshes the heading, clipped to the existing columns.
    if (row1 < m_headerRows && m_cols > 0)
        emit headerDataChanged(Qt::Horizontal, std::max(0, col1), std::min(col2, m_cols - 1));
    // Grid rows are clamped to the model. For example, rows 0..5 with headerRows 1 give a = 0 and
    // b = min(m_rows - 1, 4). The dataChanged signal is sent only when col2 lies inside the table.
    const int a = std::max(0, modelRow(row1)), b = std::min(m_rows - 1, modelRow(row2));
    if (a <= b && col1 <= col2 && col2 < m_cols)
        emit dataChanged(index(a, col1), index(b, col2));
}

void FlexGridModel::gridLayoutChanged()
{
    // Layout changes can affect any role of any cell, so everything and the whole heading are
    // announced before the view reapplies its layout.
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
    if (m_cols > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    emit appearanceChanged();
}

void FlexGridModel::gridCurrentChanged() { emit gridCurrentMoved(); }
void FlexGridModel::gridRedrawChanged(bool on) { emit redrawSwitched(on); }
void FlexGridModel::gridTopRowChanged() { emit topRowMoved(); }

// --- view -------------------------------------------------------------------

namespace {

// Paints the selection only while the view's highlight setting lets it.
class HighlightDelegate : public QStyledItemDelegate {
public:
    explicit HighlightDelegate(FlexGridView *view) : QStyledItemDelegate(view), m_view(view) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Unselected cells, or any cell while the highlight is shown, paint normally.
        if (!(option.state & QStyle::State_Selected) || m_view->highlightShown()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The Selected state is stripped only for painting; the selection model still holds the
        // selection.
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
    }

private:
    FlexGridView *m_view;
};

} // namespace

FlexGridView::FlexGridView(FlexGrid *grid, QWidget *parent) : QTableView(parent)
{
    if (!grid) {
        // Without a grid the view makes one it owns in m_own; m_grid points to it either way.
        m_own = std::make_unique<FlexGrid>(2, 2, 1, 0);
        grid = m_own.get();
    }
    m_grid = grid;
    // The grid's name is used only when no object name was set on the view.
    if (objectName().isEmpty() && !grid->name().isEmpty())
        setObjectName(grid->name());
    m_model = new FlexGridModel(grid, this);
    setModel(m_model);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    setItemDelegate(new HighlightDelegate(this));

    connect(m_model, &FlexGridModel::gridGone, this, [this] { m_grid = nullptr; });
    connect(m_model, &FlexGridModel::appearanceChanged, this, &FlexGridView::applyLayout);
    connect(m_model, &FlexGridModel::gridCurrentMoved, this, &FlexGridView::applyCurrent);
    // While the grid's redraw is off, the view stops painting. Switching it back on reapplies the
    // layout that applyLayout skipped meanwhile.
    connect(m_model, &FlexGridModel::redrawSwitched, this, [this](bool on) {
        if (!m_grid)
            return;
        setUpdatesEnabled(on);
        if (on)
            applyLayout();
    });
    connect(m_model, &FlexGridModel::topRowMoved, this, [this] {
        if (!m_grid)
            return;
        // A top row on the heading maps to -1 and is ignored.
        const int r = m_model->modelRow(m_grid->topRow());
        if (r >= 0 && r < m_model->rowCount())
            scrollTo(m_model->index(r, 0), QAbstractItemView::PositionAtTop);
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &FlexGridView::onHeadingClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        emit cellDoubleClicked(m_model->gridRow(i.row()), i.column());
    });
    // The font is adopted before the layout so that column widths are measured in the font that is
    // drawn.
    adoptFont();
    applyLayout();
    applyCurrent();
}

void FlexGridView::adoptFont()
{
    if (!m_grid)
        return;
    const QFont own = m_grid->font();
    // A grid font with resolved attributes that differ from the one this view gave was set by the
    // program, so it is left alone.
    if (own.resolveMask() != 0 && (!m_givenFont || own != *m_givenFont))
        return; // set by the program: the grid keeps it
    // Once given, nothing is done while the grid already uses the view's current font; otherwise,
    // after a FontChange, the new view font is recorded and passed on.
    if (m_givenFont && own == font())
        return;
    m_givenFont = font();
    m_grid->setFont(*m_givenFont);
}

void FlexGridView::changeEvent(QEvent *e)
{
    // The base class runs first, so font() already holds the new font when adoptFont reads it.
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        adoptFont();
}

FlexGridView::~FlexGridView()
{
    // The model unhooks itself from the grid; when the grid is ours it must outlive it.
    setModel(nullptr);
    delete m_model;
    m_model = nullptr;
}

void FlexGridView::applySelectionMode()
{
    if (!m_grid)
        return;
    switch (m_grid->selectionMode()) {
    case FlexGrid::SelectionListBox:
        // List-box mode keeps Qt's selection off; marks are toggled in mouseReleaseEvent and
        // painted through the model's colour roles.
        setSelectionMode(QAbstractItemView::NoSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        break;
    case FlexGrid::SelectionByRow:
        setSelectionMode(QAbstractItemView::ContiguousSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        break;
    case FlexGrid::SelectionByColumn:
        setSelectionMode(QAbstractItemView::ContiguousSelection);
        setSelectionBehavior(QAbstractItemView::SelectColumns);
        break;
    case FlexGrid::SelectionFree:
        setSelectionMode(QAbstractItemView::ContiguousSelection);
        setSelectionBehavior(QAbstractItemView::SelectItems);
        break;
    }
}

bool FlexGridView::highlightShown() const
{
    if (!m_grid)
        return true;
    switch (m_grid->highlight()) {
    case FlexGrid::HighlightNever: return false;
    // With this setting the answer changes with focus, which is why focusInEvent and focusOutEvent
    // call applyHighlight.
    case FlexGrid::HighlightWithFocus: return hasFocus();
    case FlexGrid::HighlightAlways: break;
    }
    return true;
}

void FlexGridView::applyHighlight()
{
    m_model->setMarksShown(highlightShown());
    // The viewport repaint lets the delegate redraw the selection under the new setting.
    viewport()->update();
}

void FlexGridView::focusInEvent(QFocusEvent *e)
{
    QTableView::focusInEvent(e);
    applyHighlight();
}

void FlexGridView::focusOutEvent(QFocusEvent *e)
{
    QTableView::focusOutEvent(e);
    applyHighlight();
}

void FlexGridView::setFitsColumns(bool on)
{
    m_fitsColumns = on;
    updateGeometry();
}

int FlexGridView::columnsWidth() const
{
    // The width is the frame on both sides, the scroll bar's hint, the row heading if shown, and
    // each shown column. For example, frame 1, scroll bar 15 and columns of 100 and 80 give 197.
    int w = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    if (!verticalHeader()->isHidden())
        w += verticalHeader()->sizeHint().width();
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!isColumnHidden(c))
            w += columnWidth(c);
    return w;
}

QSize FlexGridView::sizeHint() const
{
    QSize s = QTableView::sizeHint();
    // Fitting only widens the hint, never narrows it below Qt's own.
    if (m_fitsColumns)
        s.setWidth(std::max(s.width(), columnsWidth()));
    return s;
}

QSize FlexGridView::minimumSizeHint() const
{
    QSize s = QTableView::minimumSizeHint();
    if (m_fitsColumns)
        s.setWidth(std::max(s.width(), columnsWidth()));
    return s;
}

void FlexGridView::applyLayout()
{
    // Layout is skipped while the grid's redraw is off; redrawSwitched(true) calls it again.
    if (!m_grid || !m_grid->redraw())
        return;
    applySelectionMode();
    m_model->setMarksShown(highlightShown());
    horizontalHeader()->setVisible(m_model->headerRows() > 0);
    const double tpp = FlexGrid::twipsPerPixel();
    const int minRow = int(std::lround(m_grid->rowHeightMin() / tpp));
    // Rows are the font height plus 6 pixels, or the grid's minimum height converted from twips,
    // whichever is taller.
    verticalHeader()->setDefaultSectionSize(std::max(QFontMetrics(m_grid->font()).height() + 6, minRow));
    const QFontMetrics fm(m_grid->font());
    for (int c = 0; c < m_grid->cols(); ++c) {
        setColumnHidden(c, m_grid->colHidden(c));
        const int w = m_grid->colWidth(c);
        // A width of zero or more is in twips and is converted at twipsPerPixel. A negative width
        // sizes the column to its heading text plus 16, at least 50 pixels: a 40-pixel heading
        // gives 56, a 20-pixel one gives 50.
        if (w >= 0)
            setColumnWidth(c, int(std::lround(w / tpp)));
        else
            setColumnWidth(c, std::max(50, fm.horizontalAdvance(m_grid->textMatrix(0, c)) + 16));
    }
    const std::vector<char> shown = m_grid->shownRows();
    bool anyHidden = std::find(shown.begin(), shown.end(), 0) != shown.end();
    // Rows are walked only when some row is hidden now or was hidden last time, so rows hidden
    // earlier are shown again and grids that never hide rows skip the loop.
    if (anyHidden || m_hadHiddenRows) {
        for (int r = 0; r < m_model->rowCount(); ++r) {
            const int g = m_model->gridRow(r);
            // Rows past the end of shownRows stay visible.
            setRowHidden(r, g < int(shown.size()) && !shown[size_t(g)]);
        }
    }
    m_hadHiddenRows = anyHidden;
    if (m_fitsColumns)
        updateGeometry();
}

void FlexGridView::applyCurrent()
{
    // m_syncing stops setCurrentIndex below from writing back into the grid through currentChanged
    // and selectionChanged.
    if (!m_grid || m_syncing || !m_grid->redraw())
        return;
    m_syncing = true;
    const int r = m_model->modelRow(m_grid->row());
    const int c = std::max(0, m_grid->col());
    if (r < 0 || r >= m_model->rowCount() || c >= m_model->columnCount()) {
        // A current row on the heading maps to -1 and falls here, clearing the selection.
        selectionModel()->clear();
    } else {
        const QModelIndex i = m_model->index(r, c);
        // In list-box mode only the current index moves; NoUpdate leaves the selection alone.
        QItemSelectionModel::SelectionFlags f = QItemSelectionModel::NoUpdate;
        if (m_grid->selectionMode() != FlexGrid::SelectionListBox) {
            f = QItemSelectionModel::ClearAndSelect;
            if (m_grid->selectionMode() == FlexGrid::SelectionByRow)
                f |= QItemSelectionModel::Rows;
        }
        selectionModel()->setCurrentIndex(i, f);
        const int rs = m_model->modelRow(m_grid->rowSel());
        // A range is selected only when the grid's selection row differs from the current row. For
        // example, r 2, rs 5, c 3 and cs 1 select rows 2 to 5 and columns 1 to 3.
        if (m_grid->selectionMode() != FlexGrid::SelectionListBox && rs >= 0 && rs != r && rs < m_model->rowCount()) {
            const int cs = std::max(0, m_grid->colSel());
            QItemSelection sel(m_model->index(std::min(r, rs), std::min(c, cs)),
                               m_model->index(std::max(r, rs), std::max(c, cs)));
            QItemSelectionModel::SelectionFlags sf = QItemSelectionModel::ClearAndSelect;
            if (m_grid->selectionMode() == FlexGrid::SelectionByRow)
                sf |= QItemSelectionModel::Rows;
            selectionModel()->select(sel, sf);
        }
    }
    m_syncing = false;
}

void FlexGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!m_grid || m_syncing || !current.isValid())
        return;
    m_syncing = true;
    // The move reaches the grid in grid coordinates, under m_syncing so the grid's
    // gridCurrentChanged does not loop back through applyCurrent.
    m_grid->setCurrent(m_model->gridRow(current.row()), current.column());
    m_syncing = false;
}

void FlexGridView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (!m_grid || m_syncing || m_grid->selectionMode() == FlexGrid::SelectionListBox)
        return;
    const QModelIndexList idx = selectionModel()->selectedIndexes();
    const QModelIndex cur = currentIndex();
    if (idx.isEmpty() || !cur.isValid())
        return;
    // The grid takes a rectangle, so the bounding box of the selected cells is used.
    int top = idx[0].row(), bottom = top, left = idx[0].column(), right = left;
    for (const QModelIndex &i : idx) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, i.column());
        right = std::max(right, i.column());
    }
    // The current cell is one corner; the selection runs to the opposite one.
    const int otherRow = cur.row() == top ? bottom : top;
    const int otherCol = cur.column() == left ? right : left;
    m_syncing = true;
    m_grid->select(m_model->gridRow(cur.row()), cur.column(), m_model->gridRow(otherRow), otherCol);
    m_syncing = false;
}

void FlexGridView::mouseReleaseEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    QTableView::mouseReleaseEvent(e);
    if (!m_grid || !i.isValid() || e->button() != Qt::LeftButton)
        return;
    const int r = m_model->gridRow(i.row());
    // In list-box mode a left click toggles the mark of the clicked row, except on fixed rows;
    // cellClicked is emitted for any left click on a cell.
    if (m_grid->selectionMode() == FlexGrid::SelectionListBox && r >= m_grid->fixedRows())
        m_grid->setIsSelected(r, !m_grid->isSelected(r));
    emit cellClicked(r, i.column());
}

void FlexGridView::onHeadingClicked(int section)
{
    emit headingClicked(section);
    if (!m_grid || !m_grid->headerClickSort())
        return;
    // Clicking the same column again flips the order, and a new column starts ascending: column 2
    // sorts ascending, again descending, then column 3 ascending.
    m_sortDescending = (section == m_sortCol) ? !m_sortDescending : false;
    m_sortCol = section;
    m_grid->sort(section, m_sortDescending ? FlexGrid::SortGenericDescending : FlexGrid::SortGenericAscending);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(section, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    emit afterSort(section);
}

void FlexGridView::keyPressEvent(QKeyEvent *e)
{
    // The event is ignored first so that an accept by a keyDown receiver can be seen and ends
    // handling.
    e->ignore();
    emit keyDown(e);
    if (e->isAccepted())
        return;
    const QString t = e->text();
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Search takes printable text without Ctrl, Alt or Meta (Shift is allowed) and never while
    // editing.
    if (m_grid && m_grid->autoSearch() && plain && !t.isEmpty() && t[0].isPrint() && state() != EditingState) {
        // Keys within the timeout extend the text: "a" then "b" within 2000 ms search "ab", and a
        // later key starts over.
        if (!m_lastKey.isValid() || m_lastKey.elapsed() > m_searchTimeout)
            m_search.clear();
        m_lastKey.start();
        m_search += t;
        const int col = std::max(0, m_grid->col());
        // Searching a hidden column would tell its text by where the row moves.
        const int r = m_grid->colHidden(col) ? -1 : m_grid->findRow(m_search, m_grid->fixedRows(), col);
        if (r >= 0) {
            m_grid->setCurrent(r, col);
            scrollTo(m_model->index(m_model->modelRow(r), col));
        }
        // The key is consumed even when no row matches, so it never reaches the table's own key
        // handling.
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void FlexGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The index is taken before the editor closes, and afterEdit is emitted whatever the hint,
    // including for an edit that was dropped.
    const QModelIndex i = currentIndex();
    QTableView::closeEditor(editor, hint);
    if (m_grid && i.isValid())
        emit afterEdit(m_model->gridRow(i.row()), i.column());
}

} // namespace qv
