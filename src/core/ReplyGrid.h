#pragma once
// What a store reply needs of a grid: drop the data rows, set the column count,
// add rows. The grid control is reached through FlexGridReply; ReplyTable is a
// plain list of rows.

#include "platform/FlexGrid.h"

#include <QList>
#include <QStringList>

namespace qv {

class ReplyGrid {
public:
    virtual ~ReplyGrid() = default;
    // Remove every data row (the row count becomes the fixed-row count).
    virtual void clearDataRows() = 0;
    virtual void setColumnCount(int columns) = 0;
    virtual void addRow(const QStringList &fields) = 0;
    virtual void addRows(QList<QStringList> &&rows)
    {
        for (const QStringList &r : rows)
            addRow(r);
    }
    // Room for this many more rows, so a large reply is not moved while it loads.
    virtual void reserveMoreRows(int n) {}
    // Rows including the fixed ones.
    virtual int rowCount() const = 0;
    virtual void autoSizeColumns() {}
};

// A grid without a window: rows of text below a number of fixed rows.
class ReplyTable : public ReplyGrid {
public:
    explicit ReplyTable(int fixedRows = 1, int columns = 0) : m_fixedRows(fixedRows), m_columns(columns)
    {
        for (int i = 0; i < fixedRows; ++i)
            m_rows.append(QStringList());
    }
    void clearDataRows() override { m_rows.resize(m_fixedRows); }
    void setColumnCount(int columns) override { m_columns = columns; }
    void addRow(const QStringList &fields) override { m_rows.append(fields); }
    void addRows(QList<QStringList> &&rows) override
    {
        if (m_rows.size() == m_fixedRows && m_fixedRows == 0)
            m_rows = std::move(rows);
        else
            m_rows.append(std::move(rows));
    }
    void reserveMoreRows(int n) override { m_rows.reserve(m_rows.size() + n); }
    int rowCount() const override { return int(m_rows.size()); }

    int fixedRows() const { return m_fixedRows; }
    int columnCount() const { return m_columns; }
    const QList<QStringList> &rows() const { return m_rows; }
    QString text(int row, int col) const { return m_rows.value(row).value(col); }

private:
    int m_fixedRows;
    int m_columns;
    QList<QStringList> m_rows;
};

// The grid control as a reply target.
class FlexGridReply : public ReplyGrid {
public:
    explicit FlexGridReply(FlexGrid &grid) : m_grid(grid) {}
    void clearDataRows() override { m_grid.setRows(m_grid.fixedRows()); }
    void setColumnCount(int columns) override { m_grid.setCols(columns); }
    void addRow(const QStringList &fields) override { m_grid.appendRow(fields); }
    void addRows(QList<QStringList> &&rows) override { m_grid.appendRows(rows); }
    void reserveMoreRows(int n) override { m_grid.reserveRows(m_grid.rows() + n); }
    int rowCount() const override { return m_grid.rows(); }
    void autoSizeColumns() override
    {
        if (m_grid.cols() > 0)
            m_grid.autoSize(0, m_grid.cols() - 1);
    }

private:
    FlexGrid &m_grid;
};

} // namespace qv
