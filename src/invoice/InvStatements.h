#pragma once
// The A4 invoice statements of the invoice window: the daily invoice report,
// the monthly two-part invoice statement for the tax filing, the daily list of
// card-paid invoices and the card-type statement. Each builder draws the whole
// report on a PrintDoc (document started and ended here) and hands rows that
// can be saved to a mirror sink; a database failure throws to the caller.

#include "InvoiceKit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qv {

class Database;
class PrintDoc;

namespace inv {

// --- Report kit -------------------------------------------------------------------------

// A date as "YYYY/MM/DD" ("" when it is no date).
QString dateText(const QVariant &v);

// The serial of an invoice number: the value of the text after the two track letters.
double invSerial(const QString &invNo);

// A closing block that stands `above` twips over the bottom margin of the last
// page: moves `down` twips, starts a page when the block would not fit, and
// returns the block's top, to which the caller sets each of its columns.
int placeClosingBlock(PrintDoc &vsp, int down = 900, int above = 2600);

struct DupNo {
    QString invNo;
    qint64 count = 0;
};

// The issued numbers of one station's day as runs, "AB00000001-00000050".
// When the issued count equals the span of minNo..maxNo the range is one run;
// otherwise the sorted numbers (asked for only then) are split where a serial
// does not follow the previous one by exactly 1, a repeat included. Each
// duplicate adds a line "重號:<no>X<count>!!". Lines are joined by CR LF.
QString rangeText(const QString &minNo, const QString &maxNo, qint64 issuedCount,
                  const std::function<QStringList()> &sortedNos, const QList<DupNo> &dups = {});

// The same runs without repeat notes: the number-range cell of the monthly list.
QString runText(const QString &minNo, const QString &maxNo, qint64 issuedCount,
                const std::function<QStringList()> &sortedNos);

// What the per-station day statements of a report select: one station or all,
// the service-charge sum, valid invoices only, the voided amounts.
struct StationDayProfile {
    QString station;          // "" every station
    bool sumSCharge = false;  // grouped rows also sum SCharge
    bool validOnly = false;   // grouped rows leave voided invoices out
    bool voidAmounts = true;  // the void statement also selects InvAmt

    static const StationDayProfile &monthList();     // every station, voids included
    static const StationDayProfile &entertainment(); // station WS01 only
    static const StationDayProfile &roomCharge();    // valid invoices with their service charge
};

// The statements of one station's business days: grouped by station and day
// over a period, then, per day (text "YYYY/MM/DD", matched on InvDate), the
// voided numbers, the invoice count and the numbers. The day's tax-free part is
// the report kit's (dayTaxFree).
struct StationDaySql {
    static QString grouped(const StationDayProfile &p, const QVariant &dateB, const QVariant &dateE);
    static QString voids(const StationDayProfile &p, const QString &day, const QString &pos);
    static QString count(const QString &day, const QString &pos);
    static QString numbers(const QString &day, const QString &pos);
};

// Puts another company title into gsCustName (which the preview frame prints)
// and gives the old one back when it goes out of scope, on every way out.
class CustNameGuard {
public:
    explicit CustNameGuard(const QString &title);
    ~CustNameGuard();
    CustNameGuard(const CustNameGuard &) = delete;
    CustNameGuard &operator=(const CustNameGuard &) = delete;

private:
    QString m_old;
};

// --- Daily invoice report ------------------------------------------------------------------

struct DayReportInputs {
    QVariant opDate;  // "YYYY/MM/DD"
    QVariant dateE;   // invalid: the day opDate alone
    bool withCheckNo = false;
    bool noPageBreak = false;
    SellerHead seller;
};

class InvDayReport {
public:
    InvDayReport(Database &db, PrintDoc &vsp, MirrorSink mirror);
    void build(const DayReportInputs &in);

    // "20261105發票日報表", with a range "20261105-1107發票日報表".
    static QString title(const QVariant &opDate, const QVariant &dateE);
    static QString listSql(const QVariant &opDate, const QVariant &dateE);
    static QString splitSql(const QVariant &opDate, const QString &checkNo);

private:
    void pageHead(const MirrorSink &mirror); // on the current page, numbered as it
    Database &m_db;
    PrintDoc &m_vsp;
    MirrorSink m_mirror;
    const DayReportInputs *m_in = nullptr;
    QString m_format, m_headings;
};

// --- Monthly two-part invoice statement ---------------------------------------------------------

struct MonthReportInputs {
    QVariant dateB, dateE;                  // business days, inclusive
    SellerHead seller;
    QList<QPair<QString, QString>> blank;   // rows of the blank-invoice grid
    std::function<void(const QString &)> status; // status panel (lets events run)
};

class InvMonthReport {
public:
    InvMonthReport(Database &db, PrintDoc &vsp, MirrorSink mirror);
    void build(const MonthReportInputs &in);

    static QString s1(const QVariant &dateB, const QVariant &dateE);
    static QString s2(const QString &day, const QString &pos);
    static QString s4(const QString &day, const QString &pos);
    static QString s5(const QString &day, const QString &pos);
    static QString s6(const QString &day, const QString &pos);
    // "中華民國113年1-3月"
    static QString periodText(const QVariant &dateB, const QVariant &dateE);

private:
    struct Section {
        QString pos, track;
        qint64 issued = 0, voids = 0;
        double amount = 0;
    };
    void summary(const Section &s, int points);
    Database &m_db;
    PrintDoc &m_vsp;
    MirrorSink m_mirror;
};

// --- Daily list of card-paid invoices -------------------------------------------------------------

struct CardListInputs {
    QString opDate;          // the business-date box as typed
    bool remarkColumn = false; // gvCardTypeSum "Y": the remark instead of the card text
};

class InvCardList {
public:
    InvCardList(Database &db, PrintDoc &vsp);
    void build(const CardListInputs &in);

    static QString listSql(const QVariant &opDate);
    static QString billSql(const QString &checkNo);

private:
    Database &m_db;
    PrintDoc &m_vsp;
};

// --- Card-type statement -------------------------------------------------------------------------

struct CardTypeInputs {
    QVariant dateB, dateE;
    bool byPos = false;
    QString posId;
};

class CardTypeSum {
public:
    CardTypeSum(Database &db, PrintDoc &vsp);
    void build(const CardTypeInputs &in);

    // The fee rate: the number at the start of the card kind's description.
    static double rateOf(const QString &dscp);
    // Int(amount × rate + 0.5), the product taken to a millionth first so a
    // product such as 16.5 does not fall to 16.4999….
    static double fee(double amount, double rate);
    static QString kindSql();
    static QString daySql(const CardTypeInputs &in, const QString &code);

private:
    Database &m_db;
    PrintDoc &m_vsp;
};

} // namespace inv
} // namespace qv
