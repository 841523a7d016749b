/*
 * Fills grids from queries on gADO.gcnHQ, or from a recordset the caller holds. FGLoad,
 * FGLoad_NoRedraw and FGLoadRST clear the grid and add every record through appendRecords, which
 * adds rows in blocks and tags each new row with kLoadedRowData. FGLoadRow instead puts the
 * records in place of the current row, one addItem each. Redraw is switched off while rows go in.
 */
#include "basADOFGLoad.h"

#include "basADODB.h"
#include "basBase.h"

namespace qv {
namespace {

constexpr int kLoadedRowData = 9;

QStringList rowCells(const Recordset &rs)
{
    QStringList cells;
    const int n = rs.fieldCount();
    cells.reserve(n);
    for (int i = 0; i < n; ++i)
        cells << rs.text(i);
    return cells;
}

// Appends the remaining records in blocks (one insert notice per block) and
// tags the new rows; returns the number of records.
int appendRecords(FlexGrid &fg, Recordset &rs)
{
    int n = 0;
    QList<QStringList> block;
    block.reserve(4096);
    // Room grows by doubling: the grid's own reserve per block would copy
    // every row again for each block.
    int room = fg.rows();
    auto flush = [&] {
        if (block.isEmpty())
            return;
        const int first = fg.rows();
        if (first + int(block.size()) > room) {
            room = std::max(2 * room, first + int(block.size()));
            fg.reserveRows(room);
        }
        fg.appendRows(block);
        for (int r = first; r < fg.rows(); ++r)
            fg.setRowData(r, kLoadedRowData);
        block.clear();
    };
    while (!rs.eof()) {
        block << rowCells(rs);
        ++n;
        if (block.size() == 4096)
            flush();
        rs.moveNext();
    }
    flush();
    return n;
}

} // namespace

// Maps a field's Qt meta type to the numeric type code the grid keeps per column (setColDataType);
// any type not listed gives 12.
int fieldTypeCode(const Recordset &rs, int field)
{
    switch (rs.fieldMetaType(field)) {
    case QMetaType::QString:
    case QMetaType::QChar: return 202;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: return 3;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return 20;
    case QMetaType::Double:
    case QMetaType::Float: return 5;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: return 135;
    case QMetaType::Bool: return 11;
    case QMetaType::QByteArray: return 205;
    default: return 12; // variant
    }
}

bool FGLoad(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount)
{
    Recordset rs;
    // finish runs on both the normal and the failure path; it selects row 1 when at least one row
    // follows row 0.
    auto finish = [&] {
        rs.close();
        pFG.setRedraw(true);
        if (pFG.rows() >= 2)
            pFG.setRow(1);
    };
    try {
        rs = gADO.gcnHQ.query(pvSQL);
        pFG.setRedraw(false);
        // Data rows are cleared but the fixed rows stay. The column count changes only when
        // records come back, so an empty result keeps the old columns.
        pFG.setRows(pFG.fixedRows());
        bool result = false;
        if (!rs.eof()) {
            pFG.setCols(rs.fieldCount());
            const int n = appendRecords(pFG, rs);
            // The count is the records plus one, so 3 records give 4.
            if (pvRecCount)
                *pvRecCount = n + 1;
            result = true;
        }
        finish();
        return result;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("FGLoad") + QStringLiteral("\r\n") + QStringLiteral("pvSQL:") + pvSQL, e);
        finish();
        return false;
    }
}

bool FGLoadRST(FlexGrid &pFG, Recordset &pRST, int *pvRecCount)
{
    bool result = false;
    try {
        if (pRST.isOpen() && !pRST.eof()) {
            pFG.setRedraw(false);
            // Row 0 becomes the heading row, filled with the field names, and each column gets its
            // type code. pRST is left open for its owner.
            pFG.setRows(1);
            pFG.setCols(pRST.fieldCount());
            for (int i = 0; i < pRST.fieldCount(); ++i) {
                pFG.setColDataType(i, fieldTypeCode(pRST, i));
                pFG.setTextMatrix(0, i, pRST.fieldName(i));
            }
            const int n = appendRecords(pFG, pRST);
            if (pvRecCount)
                *pvRecCount = n;
            result = true;
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("FGLoadRST"), e);
        result = false;
    }
    pFG.setRedraw(true);
    return result;
}

bool FGLoadRow(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount)
{
    if (pFG.row() < 0)
        return false;
    Recordset rs;
    try {
        rs = gADO.gcnHQ.query(pvSQL);
        pFG.setRedraw(false);
        bool result = false;
        if (!rs.eof()) {
            int r = pFG.row();
            // The records take the place of the current row.
            pFG.removeItem(r);
            int n = 0;
            const QChar sep = pFG.colSeparator();
            while (!rs.eof()) {
                pFG.addItem(rowCells(rs).join(sep), r);
                pFG.setRowData(r, kLoadedRowData);
                ++r;
                ++n;
                rs.moveNext();
            }
            if (pvRecCount)
                *pvRecCount = n;
            // Example: with row 5 current and 3 records, rows 5 to 7 hold the records and row 7
            // becomes current. With no records the current row is not removed.
            pFG.setRow(r - 1);
            result = true;
        }
        rs.close();
        pFG.setRedraw(true);
        return result;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("basADOFG_FGLoadRow"), e);
        rs.close();
        pFG.setRedraw(true);
        return false;
    }
}

// Unlike FGLoad, nothing is caught here, so a failing query throws to the caller. The grid drops
// to one row before the empty check, so an empty result still empties it.
bool FGLoad_NoRedraw(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount)
{
    Recordset rs = gADO.gcnHQ.query(pvSQL);
    pFG.setRows(1);
    if (rs.eof())
        return false;
    pFG.setRedraw(false);
    const int n = appendRecords(pFG, rs);
    if (pvRecCount)
        *pvRecCount = n + 1;
    pFG.setRedraw(true);
    return true;
}

} // namespace qv
