#pragma once
// The A4 cash-register invoice detail list, 50 invoices a page, in its two
// forms: with period totals (PrintINVDetail) and with running daily totals
// (PrintINVDetailD). The forms differ only by the profile's data.

#include "InvoiceKit.h"

#include <QString>
#include <QVariant>

namespace qv {

class Database;
class PrintDoc;

namespace inv {

struct InvDetailProfile {
    QString procName;          // error reports
    int fgCols = 15;           // ResetPage column count of the preview
    bool mirrorTitleFirst;     // the title mirrored once before the first head
    bool rocDateCell;          // third cell: ROC InvDate (else FileDate with time)
    int cardNoFrom;            // 1-based start of the card number in Remark
    bool headingsEveryPage;    // column headings mirrored on every page (else the first only)
    bool runningTax;           // non-business tax of the total row from the running sums
    QString totalLabel;        // "本期總計" / "本日總計"
    QString lastHeadings;      // the headings row above the totals after the last invoice

    static const InvDetailProfile &period(); // PrintINVDetail
    static const InvDetailProfile &daily();  // PrintINVDetailD
};

struct InvDetailInputs {
    QString title = QStringLiteral("收銀機統一發票明細表");
    QVariant dateB;
    QVariant dateE;            // invalid: the single day dateB
    bool withCheckNo = false;
    bool noPageBreak = false;
    qint64 blankCount = 0;     // from the blank-invoice grid
    SellerHead seller;
};

// Runs the query on db and draws the whole report on vsp (document started and
// ended here). Throws on a database failure; the caller reports it.
class InvDetailReport {
public:
    InvDetailReport(Database &db, PrintDoc &vsp, MirrorSink mirror);
    void build(const InvDetailProfile &profile, const InvDetailInputs &in);

    // The statements of one report.
    static QString listSql(const QVariant &dateB, const QVariant &dateE);
    static QString iaSql(const QVariant &opDate, const QString &checkNo);
    static QString splitSql(const QVariant &opDate, const QString &checkNo);
    static QString countSql(const QVariant &opDate, const QString &checkNo);

private:
    struct Sums {
        qint64 used = 0, voids = 0;
        double bizGross = 0, bizTax = 0, nbGross = 0, nbUntaxed = 0, cash = 0, card = 0;
    };
    void endPage(bool last);
    void newPage();
    void columnHeadings(bool mirrorIt);
    void totals(bool last);
    double firstNumber(const QString &sql, const QString &field, bool *found = nullptr);

    Database &m_db;
    PrintDoc &m_vsp;
    MirrorSink m_mirror;
    const InvDetailProfile *m_p = nullptr;
    const InvDetailInputs *m_in = nullptr;
    QString m_format;
    Sums m_page, m_run;
    double m_periodNbSales = 0, m_periodNbTax = 0;
    qint64 m_blank = 0;
    int m_lines = 0;
};

} // namespace inv
} // namespace qv
