#pragma once
// The head-office edit mode of the checks grid (fg1) and the invoice grid
// (fgINV): one past business day's OCHECK or INVOICE records of the shared
// database in the grid, yellow and editable. Every accepted cell is written at
// once (that field and UpdDate, keyed by the head-office RNo) as long as the
// field still holds the value the grid shows; otherwise the row is read again.
// Plain class: the window hands it the grid and forwards the keys.

#include "core/basADODB.h"
#include "platform/FlexGrid.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv {

class HQEditMode {
public:
    enum Kind { Checks, Invoices };

    HQEditMode(Kind kind, FlexGrid &grid);
    ~HQEditMode();
    HQEditMode(const HQEditMode &) = delete;
    HQEditMode &operator=(const HQEditMode &) = delete;

    Kind kind() const { return m_kind; }
    bool active() const { return m_active; }

    // The statement of the day (one bound date) and of one record (bound RNo).
    static QString daySql(Kind kind);
    static QString rowSql(Kind kind);
    static QString table(Kind kind);
    // The columns of the grid in edit mode, as the statement names them.
    static QStringList fields(Kind kind);
    // RNo, the computed Amt and UpdDate (stamped on every write) stay as read.
    static bool isReadOnly(const QString &field);
    static bool isNumeric(const QString &field);
    static bool isInteger(const QString &field);
    static bool isDate(const QString &field);
    // The audit action of the kind: "帳單修改" or "發票修改".
    static QString auditAction(Kind kind);

    // Loads the day's records from gcnHQ into the grid and makes it editable.
    // An invalid day selects nothing (the grid is then empty and editable).
    // Throws (DbError) before the grid is touched when the database refuses.
    void open(const QDate &day);
    // Back to the store's look: not editable, white, row selection as before.
    void end();

    // The RNo of a grid row; 0 when the row has none.
    qint64 keyOf(int row) const;
    int column(const QString &field) const;
    // Re-reads one record into its row; false when the record is gone (the
    // row is then removed). Throws on a database failure.
    bool reloadRow(int row);

    // The grid's commit hook: writes one field and its audit row together.
    // False keeps the cell. A database failure is said with whether the
    // change was stored; the row then shows what the database holds.
    bool commitEdit(int row, int col, QString &text);

    // The invoice number change on the invoice grid in edit mode: the number
    // must be 10 characters; the change and its audit row are stored together
    // when exactly one record changed, and the row is re-read. A database
    // failure is said, with whether the change was stored (Failed).
    enum class InvNoResult { NotInvoices, NoRow, WrongLength, Changed, NotChanged, Failed };
    InvNoResult changeInvNo(int row, const QString &newNo);

private:
    void reloadQuietly(int row);
    // Says a change that failed, with whether it was stored; entered: the
    // value written, which the row holds if the change was stored.
    void sayFailure(int row, const QString &proc, const StoredChange &done, const QString &change, const QString &entered);
    QString checkedValue(const QString &field, const QString &text, bool &ok, QString &refusal) const;
    // Whether a field's text as the database gives it is the value entered.
    static bool holdsEntered(const QString &field, const QString &held, const QString &entered);

    Kind m_kind;
    FlexGrid &m_grid;
    bool m_active = false;
    QColor m_oldBack;
    FlexGrid::SelectionMode m_oldSelection = FlexGrid::SelectionFree;
    // Changes whose commit may or may not have been stored, by (RNo, field):
    // the value written. The row shows what was read before; should the
    // database hold this value, the change was the user's own, not another's.
    // Forgotten once the row is read again.
    QHash<QPair<qint64, QString>, QString> m_unsure;
};

} // namespace qv
