#pragma once
// The sales declaration files of the invoice window, without the window:
// the monthly declaration file (81-byte records), the fixed-width export
// "RINV" (357-byte records), the CSV export and the fee day list. The window
// gathers its inputs (dates, blank-invoice ranges), implements
// DeclarationAsker with its dialogs and calls these; statements run on gcnHQ.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {
class Recordset;
}

namespace qv::inv {

// The questions and messages of the files. The window implements it with the
// Prompt seam (message, input and file boxes) and its dialogs (pick list,
// keypad, calendar, message window, status panel).
class DeclarationAsker {
public:
    virtual ~DeclarationAsker() = default;
    // Message box with the application title; style as Prompt::msgBox.
    virtual int msgBox(const QString &text, int style) = 0;
    // Input box with the application title and no default: "" when cancelled.
    virtual QString inputBox(const QString &prompt) = 0;
    // Save dialog: the chosen path, or "" when cancelled.
    virtual QString saveFile(const QString &startPath, const QString &filter) = 0;
    // The message window (frmSure) with its OK button alone.
    virtual void sureOK(const QString &text, const QString &title) = 0;
    // The pick list of tracks (code, invoice count), larger count first:
    // false when no row was chosen.
    virtual bool pickTrack(const QList<QPair<QString, int>> &tracks, QString &track) = 0;
    // The numeric keypad with a header: false when cancelled.
    virtual bool numKeypad(const QString &header, QString &text) = 0;
    // The status panel (with that many beeps); lets the window's pending events run.
    virtual void status(const QString &text, int beeps = 0) = 0;
    // Busy: hourglass, the window's buttons disabled while a run lets events through.
    virtual void setBusy(bool busy) = 0;
};

// The tracks as a row set (InvMC, InvCount) in the given order, for the pick list.
Recordset trackRows(const QList<QPair<QString, int>> &tracks);

// A blank-invoice range of the grid: first and last number.
using BlankRange = QPair<QString, QString>;

// The shared number helpers of the files, on exact hundredths.
// Int(x / 1.05 + 0.5): the net of a tax-inclusive amount.
qint64 netOfTotal(double total);
// x / 1.05 rounded half to even.
double salesOfAmount(double amount);

// --- Monthly sales declaration file (81-byte records) -----------------------
class MonthDeclarationFile {
public:
    explicit MonthDeclarationFile(DeclarationAsker &asker) : m_ask(asker) {}
    // The whole run for the period; every outcome is told through the asker.
    // True when a file was written. Errors are shown as messages naming the
    // procedure; the file is then left as it was.
    bool run(const QDate &dateB, const QDate &dateE, const QList<BlankRange> &blanks);
    // The summary of the last written file ("" when none).
    const QString &summary() const { return m_summary; }
    const QString &path() const { return m_path; }

private:
    DeclarationAsker &m_ask;
    QString m_summary;
    QString m_path;
};

// The buttons' date check: false, with "結束日期比開始日期大, 請檢查" on the
// status panel, when the end date lies before the start date.
bool DatesInOrder(DeclarationAsker &asker, const QDate &dateB, const QDate &dateE);

// --- "月發票轉檔": the choice and the fixed-width export ----------------------
enum class MonthFileVariant { TUVA, MERO, Unknown };
MonthFileVariant monthFileVariant(const QString &writeInvoice);
// The voucher date proposed for the picker: the last day of the end date's month.
QDate proposedVoucherDate(const QDate &dateE);
// The registry folder of the last export ("HS_FilePath"), and its fallback.
QString exportFolder();

class ExportFileTUVA {
public:
    explicit ExportFileTUVA(DeclarationAsker &asker) : m_ask(asker) {}
    // False when nothing was written (the caller shows "發票檔案轉出失敗").
    bool run(const QDate &dateB, const QDate &dateE, const QDate &voucher, QString &path);
    const QString &summary() const { return m_summary; }

private:
    DeclarationAsker &m_ask;
    QString m_summary;
};

class ExportFileMERO {
public:
    explicit ExportFileMERO(DeclarationAsker &asker) : m_ask(asker) {}
    bool run(const QDate &dateB, const QDate &dateE, QString &path);
    const QString &summary() const { return m_summary; }
    // The main track of the period: most invoices; on a tie the track that sorts first.
    static QString mainTrack(const QDate &dateB, const QDate &dateE);

private:
    DeclarationAsker &m_ask;
    QString m_summary;
};

// The button "月發票轉檔" after its date check: by the WriteInvoice setting,
// asks the voucher date (pickDate: false when the calendar closed without
// one) and runs the writer, then tells the outcome. True when a file was written.
bool RunMonthFile(DeclarationAsker &asker, const QString &writeInvoice, const QDate &dateB, const QDate &dateE,
                  const std::function<bool(const QDate &proposal, QDate &picked)> &pickDate);

// --- Fee day list ---------------------------------------------------------------
class FeeDayList {
public:
    explicit FeeDayList(DeclarationAsker &asker) : m_ask(asker) {}
    // opDateText as typed in the business-date box. The rows (heading first,
    // ten fields each) are built for the window's work grid even when the
    // save dialog is then cancelled. True when a file was written.
    bool run(const QString &opDateText);
    const QList<QStringList> &rows() const { return m_rows; }

private:
    DeclarationAsker &m_ask;
    QList<QStringList> m_rows;
};

} // namespace qv::inv
