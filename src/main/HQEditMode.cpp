/*
 * Lets the head office edit one day's checks (OCHECK) or invoices (INVOICE) in the head-office
 * database gcnHQ through a page's grid. open reads the day's rows into the grid with the field
 * names as heading row and installs edit hooks; each edited cell goes through commitEdit, which
 * checks the value, rereads the field under a row lock and writes it with an audit row through
 * StoreWithAPLog. m_unsure keeps, per RNo and field, a value whose storing was never confirmed, so
 * a later edit can tell the user's own change from someone else's. commitEdit and changeInvNo do
 * nothing until open has run; end restores the grid's look.
 */
#include "HQEditMode.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "platform/Clock.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"

namespace qv {

namespace {

// The column order matches fields(kind) position by position, which lets readRows fill the grid by
// index and lets the heading name each cell's field; Amt is computed as InvAmt - SCharge.
QString selectPart(HQEditMode::Kind kind)
{
    if (kind == HQEditMode::Checks)
        return QStringLiteral("SELECT ") + QStringLiteral("  OPDate, CheckDate, ShiftID,")
               + QStringLiteral("  CheckNo, BillTime, CustTotal, OrderAmt,") + QStringLiteral("  Service, Tax, Discount, CheckAmt,")
               + QStringLiteral("  CashAmt, PayType, CustNo, UserID,") + QStringLiteral("  Remark, POSID, FileDate,")
               + QStringLiteral("  UpdDate, RNo ") + QStringLiteral("  From OCHECK");
    return QStringLiteral(" SELECT RNo, DelMark, InvNo, BNo,CheckNo, ") + QStringLiteral(" InvMonth, InvDate, InvType,")
           + QStringLiteral(" (InvAmt - SCharge) as Amt, SCharge, InvAmt,") + QStringLiteral("  UserID,")
           + QStringLiteral(" Remark , POSID, FileDate, UpdDate") + QStringLiteral(" FROM INVOICE");
}

// Rows of a record set in the order of the statement's columns.
QList<QStringList> readRows(Recordset &rs, int cols)
{
    // Reads every remaining row; cell c of each row is the statement's column c.
    QList<QStringList> rows;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList cells;
        cells.reserve(cols);
        for (int c = 0; c < cols; ++c)
            cells << rs.text(c);
        rows << cells;
    }
    return rows;
}

// A null value of string type, bound wherever Null is meant.
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }

void refuse(const QString &text) { Prompt::msgBox(text, vbExclamation); }

} // namespace

HQEditMode::HQEditMode(Kind kind, FlexGrid &grid) : m_kind(kind), m_grid(grid) {}

// The hooks capture this, so an active mode removes them before it is destroyed.
HQEditMode::~HQEditMode()
{
    if (m_active)
        m_grid.setEditHooks(nullptr, nullptr);
}

QString HQEditMode::daySql(Kind kind)
{
    return selectPart(kind) + QStringLiteral("  WHERE OPDate  = ?")
           + (kind == Checks ? QStringLiteral("  ORDER BY CheckNo") : QStringLiteral("  ORDER BY InvNo"));
}

QString HQEditMode::rowSql(Kind kind) { return selectPart(kind) + QStringLiteral("  WHERE RNo = ?"); }

QString HQEditMode::table(Kind kind) { return kind == Checks ? QStringLiteral("OCHECK") : QStringLiteral("INVOICE"); }

QStringList HQEditMode::fields(Kind kind)
{
    if (kind == Checks)
        return {"OPDate", "CheckDate", "ShiftID", "CheckNo", "BillTime", "CustTotal", "OrderAmt", "Service", "Tax", "Discount",
                "CheckAmt", "CashAmt", "PayType", "CustNo", "UserID", "Remark", "POSID", "FileDate", "UpdDate", "RNo"};
    return {"RNo", "DelMark", "InvNo", "BNo", "CheckNo", "InvMonth", "InvDate", "InvType", "Amt", "SCharge", "InvAmt", "UserID",
            "Remark", "POSID", "FileDate", "UpdDate"};
}

// RNo is the key, Amt is computed and UpdDate is stamped by each write in commitEdit, so none of
// them is edited.
bool HQEditMode::isReadOnly(const QString &field)
{
    return field == QLatin1String("RNo") || field == QLatin1String("Amt") || field == QLatin1String("UpdDate");
}

// CustTotal is the one whole-number field; the other numeric fields accept decimals.
bool HQEditMode::isInteger(const QString &field) { return field == QLatin1String("CustTotal"); }

bool HQEditMode::isNumeric(const QString &field)
{
    static const QStringList numbers{"CustTotal", "OrderAmt", "Service", "Tax", "Discount", "CheckAmt", "CashAmt",
                                     "SCharge", "InvAmt"};
    return numbers.contains(field);
}

bool HQEditMode::isDate(const QString &field)
{
    static const QStringList dates{"OPDate", "CheckDate", "InvDate", "FileDate", "UpdDate"};
    return dates.contains(field);
}

QString HQEditMode::auditAction(Kind kind) { return kind == Checks ? QStringLiteral("帳單修改") : QStringLiteral("發票修改"); }

void HQEditMode::open(const QDate &day)
{
    const QStringList names = fields(m_kind);
    // The day is bound as text with a midnight time; an invalid day binds Null.
    const QVariant bind = day.isValid() ? QVariant(day.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 00:00:00"))
                                        : nullText();
    // Read fully before the grid is touched, so a failing query leaves the grid as it was.
    Recordset rs = gADO.gcnHQ.query(daySql(m_kind), {bind});
    const QList<QStringList> rows = readRows(rs, int(names.size()));
    rs.close();

    // Only the first open saves the look: a second open while active would otherwise save the edit
    // colours as the ones to restore.
    if (!m_active) {
        m_oldBack = m_grid.backColor();
        m_oldSelection = m_grid.selectionMode();
    }
    m_grid.setRedraw(false);
    // The store's layout is replaced: one heading row of field names, no fixed columns and every
    // column shown.
    m_grid.setRows(1);
    m_grid.setFixedRows(1);
    m_grid.setFixedCols(0);
    m_grid.setCols(int(names.size()));
    for (int c = 0; c < names.size(); ++c) {
        m_grid.setTextMatrix(0, c, names.at(c));
        m_grid.setColHidden(c, false);
    }
    m_grid.appendRows(rows);
    m_unsure.clear(); // every row now shows what the database holds
    m_grid.autoSize(0, m_grid.cols() - 1);
    m_grid.setBackColor(FlexGrid::fromBgr(0x80FFFF));
    m_grid.setSelectionMode(FlexGrid::SelectionFree);
    m_grid.setEditable(true);
    // Every column except the read-only ones may be edited; the commit hook may change text to
    // what was stored.
    m_grid.setEditHooks([this](int, int col) { return !isReadOnly(m_grid.textMatrix(0, col)); },
                        [this](int row, int col, QString &text) { return commitEdit(row, col, text); });
    m_grid.setRedraw(true);
    m_active = true;
}

void HQEditMode::end()
{
    if (!m_active)
        return;
    m_active = false;
    m_grid.setEditHooks(nullptr, nullptr);
    m_grid.setEditable(false);
    m_grid.setBackColor(m_oldBack);
    m_grid.setSelectionMode(m_oldSelection);
}

int HQEditMode::column(const QString &field) const { return int(fields(m_kind).indexOf(field)); }

// 0 stands for no usable key: a row outside the data rows or an RNo cell that is not a number.
qint64 HQEditMode::keyOf(int row) const
{
    if (row < m_grid.fixedRows() || row >= m_grid.rows())
        return 0;
    bool ok = false;
    const qint64 key = m_grid.textMatrix(row, column(QStringLiteral("RNo"))).trimmed().toLongLong(&ok);
    return ok ? key : 0;
}

bool HQEditMode::reloadRow(int row)
{
    const qint64 key = keyOf(row);
    // The query runs before anything is dropped, so a failing reread keeps the row's unsure
    // entries.
    Recordset rs = gADO.gcnHQ.query(rowSql(m_kind), {key});
    const QList<QStringList> rows = readRows(rs, int(fields(m_kind).size()));
    // Every unsure entry of this key goes, since the row is about to show what the database holds.
    for (auto it = m_unsure.begin(); it != m_unsure.end();)
        it = it.key().first == key ? m_unsure.erase(it) : std::next(it);
    // No row came back: the record is gone, so its grid row is removed and false tells the caller
    // the row no longer exists.
    if (rows.isEmpty()) {
        m_grid.removeItem(row);
        return false;
    }
    for (int c = 0; c < rows.first().size(); ++c)
        m_grid.setTextMatrix(row, c, rows.first().at(c));
    return true;
}

bool HQEditMode::holdsEntered(const QString &field, const QString &held, const QString &entered)
{
    // Both empty counts as holding; only one of them empty does not.
    if (held.trimmed().isEmpty() || entered.isEmpty())
        return held.trimmed().isEmpty() && entered.isEmpty();
    // Numbers compare by value: held "100.00" and entered "100" match.
    if (isNumeric(field)) {
        bool a = false, b = false;
        const double h = held.trimmed().toDouble(&a), e = entered.toDouble(&b);
        return a && b && h == e;
    }
    if (isDate(field)) {
        // Dates compare as parsed date-times; other text must match exactly.
        const QDateTime h = ToDate(held), e = ToDate(entered);
        return h.isValid() && h == e;
    }
    return held == entered;
}

// Returns the value to write and sets ok false with a refusal text when it does not fit the field.
// Numbers come back trimmed: " 12 " for CustTotal becomes "12", while "1.5" is refused as not an
// integer. Dates are rewritten in ToText's form; other text keeps its spaces.
QString HQEditMode::checkedValue(const QString &field, const QString &text, bool &ok, QString &refusal) const
{
    ok = true;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    if (isNumeric(field)) {
        bool isNumber = false;
        if (isInteger(field))
            t.toLongLong(&isNumber);
        else
            t.toDouble(&isNumber);
        if (!isNumber) {
            ok = false;
            refusal = isInteger(field) ? QStringLiteral("此欄位只能輸入整數: ") + field
                                       : QStringLiteral("此欄位只能輸入數字: ") + field;
        }
        return t;
    }
    if (isDate(field)) {
        const QDateTime d = ToDate(t);
        if (!d.isValid()) {
            ok = false;
            refusal = QStringLiteral("此欄位只能輸入日期: ") + field;
            return t;
        }
        return ToText(d);
    }
    return text;
}

bool HQEditMode::commitEdit(int row, int col, QString &text)
{
    // Only data rows of an active mode, whose heading names an editable field, are written.
    if (!m_active || row < m_grid.fixedRows() || row >= m_grid.rows())
        return false;
    const QString field = m_grid.textMatrix(0, col);
    const QStringList names = fields(m_kind);
    if (!names.contains(field) || isReadOnly(field))
        return false;
    const QString old = m_grid.textMatrix(row, col);
    bool ok = true;
    QString refusal;
    const QString value = checkedValue(field, text, ok, refusal);
    if (!ok) {
        refuse(refusal);
        return false;
    }
    const qint64 key = keyOf(row);
    // An earlier change of this field whose outcome was unknown: the row may
    // not show what the database holds, so even the value shown is written.
    const auto unsure = m_unsure.constFind({key, field});
    // An unchanged value with no unsure change needs no write; with an unsure change it goes on,
    // so the stored state is checked.
    if (value == old && unsure == m_unsure.constEnd()) {
        text = old;
        return true;
    }
    // A row without a numeric RNo cannot be addressed in the table.
    if (key <= 0)
        return false;

    Database &cn = gADO.gcnHQ;
    const QString tbl = table(m_kind);
    // An emptied number or date is Null; an emptied text stays text.
    // (A null QString would reach the database as Null: the empty text is spelled out.)
    QVariant bound = value.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(value);
    if (value.isEmpty() && (isNumeric(field) || isDate(field)))
        bound = nullText();
    else if (isNumeric(field))
        bound = isInteger(field) ? QVariant(value.toLongLong()) : QVariant(value.toDouble());
    // One stamp is written as UpdDate and put into the grid if the row cannot be read again.
    const QString stamp = Clock::now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    // The field is read under a row lock, so nobody changes it between the check and the write.
    QString read = QStringLiteral("SELECT ") + field + QStringLiteral(" FROM ") + tbl;
    // The lock hint depends on the server: a table hint for SQL Server, FOR UPDATE for PostgreSQL,
    // none for any other kind.
    if (cn.kind() == DbKind::SqlServer)
        read += QStringLiteral(" WITH (UPDLOCK, ROWLOCK)");
    read += QStringLiteral(" WHERE RNo = ?");
    if (cn.kind() == DbKind::PostgreSQL)
        read += QStringLiteral(" FOR UPDATE");
    const QString proc = QStringLiteral("fmQV71SQ_") + m_grid.name() + QStringLiteral("_AfterEdit");
    const QString change = field + QStringLiteral(": ") + old + QStringLiteral(" -> ") + value + QStringLiteral(" (RNo=")
                         + QString::number(key) + u')';
    enum { Written, Changed, Gone, Held } outcome = Written;
    QString from = old; // what the database holds before the change
    // Each std::nullopt return leaves the row unwritten, with outcome saying why; after the UPDATE
    // the returned row describes the change for the audit log.
    const StoredChange done = StoreWithAPLog([&]() -> std::optional<APLogRow> {
        Recordset rs = cn.query(read, {key});
        if (rs.eof()) {
            outcome = Gone;
            return std::nullopt;
        }
        // Example: an earlier 400 -> 500 with unknown outcome left "500" for this RNo and field
        // while the grid still shows 400. If the database now holds 500, that is the user's change
        // and from becomes 500; any other value means someone else changed it.
        if (const QString held = rs.text(0); held != old) {
            // The user's own change, stored after all, is nobody else's.
            if (unsure == m_unsure.constEnd() || !holdsEntered(field, held, *unsure)) {
                outcome = Changed;
                return std::nullopt;
            }
            from = held;
        }
        // Continuing the example: entering 500 again finds 500 already held, so nothing is written
        // and the row is reread.
        if (unsure != m_unsure.constEnd() && holdsEntered(field, from, value)) {
            outcome = Held;
            return std::nullopt;
        }
        rs.close();
        cn.execute(QStringLiteral("UPDATE ") + tbl + QStringLiteral(" SET ") + field + QStringLiteral(" = ?, UpdDate = ? WHERE RNo = ?"),
                   {bound, stamp, key});
        return APLogRow{ProgramInfo::name(), auditAction(m_kind), field + QStringLiteral(":") + from + QStringLiteral("->改為:") + value,
                        QStringLiteral("RNo=") + QString::number(key)};
    });
    // A failure with unknown outcome records the entered value as unsure for this key and field.
    if (done.failure) {
        if (done.stored == StoredChange::Stored::Unknown)
            m_unsure.insert({key, field}, value);
        sayFailure(row, proc, done, change, value);
        return false;
    }
    if (outcome == Held) {
        // Nothing to store: the database holds the value entered already.
        text = value;
        try {
            if (!reloadRow(row))
                return false;
            text = m_grid.textMatrix(row, col);
        } catch (const std::exception &) {
        }
        return true;
    }
    // Not stored and no failure: the record was Gone or Changed.
    if (done.stored != StoredChange::Stored::Yes) {
        refuse(outcome == Gone ? QStringLiteral("此筆資料已被刪除, 無法修改.")
                               : QStringLiteral("此筆資料已被他人修改, 已重新讀取, 請重新輸入."));
        try {
            // Shows the database's current row, so the user enters again against it.
            reloadRow(row);
        } catch (const std::exception &e) {
            ShowError(proc, e);
        }
        return false;
    }
    // Stored: the row shows what the database now holds (UpdDate, the computed Amt).
    try {
        // A row gone between the write and the reread is removed, and false is returned.
        if (!reloadRow(row))
            return false;
        text = m_grid.textMatrix(row, col);
    } catch (const std::exception &) {
        // The row could not be read again, but the change is stored.
        text = value;
        m_grid.setTextMatrix(row, column(QStringLiteral("UpdDate")), stamp);
        sayFailure(row, proc, {StoredChange::Stored::Yes, std::current_exception()}, change, value);
    }
    return true;
}

// Replaces the invoice number of one row and stamps the user and the database's own time as
// UpdDate; unlike commitEdit there is no locked read, the UPDATE goes straight to the row by RNo.
HQEditMode::InvNoResult HQEditMode::changeInvNo(int row, const QString &newNo)
{
    // Only the head-office layout carries the head-office key and the number in column 2.
    if (m_kind != Invoices || !m_active)
        return InvNoResult::NotInvoices;
    if (row < 1 || row >= m_grid.rows())
        return InvNoResult::NoRow;
    // Only the length is checked: exactly 10 characters.
    if (newNo.size() != 10)
        return InvNoResult::WrongLength;
    const qint64 key = keyOf(row);
    if (key <= 0)
        return InvNoResult::NoRow;
    const QString proc = QStringLiteral("fmQV71SQ_cmdUpdateInvNo_Click");
    const QString old = m_grid.textMatrix(row, column(QStringLiteral("InvNo")));
    const QString change = QStringLiteral("發票號碼 ") + old + QStringLiteral(" -> ") + newNo + QStringLiteral(" (RNo=")
                         + QString::number(key) + u')';
    const StoredChange done = StoreWithAPLog([&]() -> std::optional<APLogRow> {
        const qint64 n = gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET InvNo = ?") + QStringLiteral(" , UserID = ?")
                                                + QStringLiteral(" , UpdDate = ") + gADO.gsDBNow + QStringLiteral(" WHERE RNo = ?"),
                                            {newNo, gBase.gsUserID, key});
        // Any count other than one row, such as 0 for a deleted record, is treated as not stored.
        if (n != 1)
            return std::nullopt;
        return APLogRow{ProgramInfo::name(), auditAction(Invoices), QStringLiteral("原號碼:") + old + QStringLiteral("->改為:") + newNo,
                        QVariant()};
    });
    if (done.failure) {
        // Kept under the field name InvNo, the same key commitEdit forms for that column, so a
        // later edit of the cell recognises the number.
        if (done.stored == StoredChange::Stored::Unknown)
            m_unsure.insert({key, QStringLiteral("InvNo")}, newNo);
        sayFailure(row, proc, done, change, newNo);
        return InvNoResult::Failed;
    }
    if (done.stored != StoredChange::Stored::Yes) {
        // The record is gone: the grid shows that too.
        reloadQuietly(row);
        return InvNoResult::NotChanged;
    }
    try {
        reloadRow(row);
    } catch (const std::exception &) {
        // The reread failed after storing: the grid shows the entered number and user, as written.
        m_grid.setTextMatrix(row, column(QStringLiteral("InvNo")), newNo);
        m_grid.setTextMatrix(row, column(QStringLiteral("UserID")), gBase.gsUserID);
        sayFailure(row, proc, {StoredChange::Stored::Yes, std::current_exception()}, change, newNo);
    }
    return InvNoResult::Changed;
}

void HQEditMode::reloadQuietly(int row)
{
    try {
        reloadRow(row);
    } catch (const std::exception &) {
        // The row keeps what was read before, which the database still holds.
    }
}

// Builds one error message saying whether the change was stored, not stored or of unknown outcome,
// followed by the cause.
void HQEditMode::sayFailure(int row, const QString &proc, const StoredChange &done, const QString &change,
                             const QString &entered)
{
    // Nothing stored: the row shows what the database holds, read quietly, as
    // the failure is what is said.
    if (done.stored == StoredChange::Stored::No)
        reloadQuietly(row);
    const QString crlf = QStringLiteral("\r\n");
    Failure f{errInvalidCall, QString()};
    // The database's trouble, told after what became of the change, with one
    // advice that fits it: only a change that was not stored is to be made
    // again. Any other failure in its own words.
    const bool again = done.stored == StoredChange::Stored::No;
    QString cause;
    try {
        // Rethrown only to sort the failure by type; a failure of any other kind keeps the
        // invalid-call number and an empty cause.
        std::rethrow_exception(done.failure);
    } catch (const DbError &d) {
        cause = troubleCause(d, again);
        f.number = errDatabase;
        f.oncePerAction = !cause.isEmpty();
        f.ending = d.trouble() == DbTrouble::Ending;
        if (cause.isEmpty())
            cause = QStringLiteral("資料庫的訊息: ") + serverWords(d);
    } catch (const std::exception &e) {
        f = Failure::from(e);
        cause = f.description;
    } catch (...) {
    }
    switch (done.stored) {
    case StoredChange::Stored::Yes:
        f.description = QStringLiteral("修改已儲存: ") + change + QStringLiteral(". 但無法重新讀取這筆資料, 表格顯示的是輸入的值;")
                      + QStringLiteral(" 不必重新輸入, 資料庫恢復後按 Ctrl+F5 即可讀取.") + crlf + crlf + cause;
        break;
    case StoredChange::Stored::No:
        f.description = QStringLiteral("修改沒有儲存: ") + change + QStringLiteral(". 資料庫維持原狀, 也沒有留下修改記錄.") + crlf + crlf
                      + cause;
        break;
    // Unknown outcome: the message tells the user to compare the cell after Ctrl+F5 with the value
    // entered.
    default:
        f.description = QStringLiteral("無法確定修改是否已儲存: ") + change
                      + QStringLiteral(". 連線在確認儲存時中斷, 資料庫的回覆沒有收到. 資料庫恢復後請按 Ctrl+F5 重新讀取:"
                                       " 這一格若是 ")
                      + entered + QStringLiteral(" 就是已儲存, 不必重新輸入; 若不是, 就是沒有儲存, 需要時再輸入一次.") + crlf + crlf
                      + cause;
        break;
    }
    ShowError(proc, f);
}

} // namespace qv
