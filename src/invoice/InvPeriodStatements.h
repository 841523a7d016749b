#pragma once
// The period statements of the invoice window: the monthly invoice list per
// station and day, the monthly tax check, the triplicate detail list (50 lines
// a page with its usage box) and the triplicate summary per register. Each
// builder draws on a PrintDoc (document started and ended here), mirrors the
// rows that can be saved, and lets a database failure throw to the caller.

#include "InvStatements.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

class Database;
class PrintDoc;

namespace inv {

// --- Monthly invoice list -----------------------------------------------------------------

struct MonthListInputs {
    QVariant dateB, dateE;   // business days, inclusive
    bool taxFreeSum = false; // print the tax-free and taxable totals
};

class InvMonthList {
public:
    InvMonthList(Database &db, PrintDoc &vsp, MirrorSink mirror);
    void build(const MonthListInputs &in);

    static const QString &dayFormat();
    static const QString &titleRow();

private:
    void blockTotals(const QString &station, qint64 voids, double amount, int points);
    Database &m_db;
    PrintDoc &m_vsp;
    MirrorSink m_mirror;
};

// --- Monthly tax check -------------------------------------------------------------------

struct TaxCheckInputs {
    QString startText, endText; // stored "YYYY/MM/DD" of the two boxes ("" when no date)
    QString captions[4];        // payment kinds 1 to 4
};

class InvTaxCheck {
public:
    InvTaxCheck(Database &db, PrintDoc &vsp, MirrorSink mirror);
    void build(const TaxCheckInputs &in);

    // "<store>_月稅額檢查表_YYYYMM.pdf"
    static QString docName(const QString &storeName, const QString &startText);
    static QString tableFormat(const QString captions[4]);
    static QString checkSql(const QDate &day);
    static QString businessSql(const QDate &day);
    static QString totalSql(const QDate &day);
    static QString privateSql(const QDate &day);

private:
    Database &m_db;
    PrintDoc &m_vsp;
    MirrorSink m_mirror;
};

// --- Triplicate invoice detail list ----------------------------------------------------------

class InvDetailList3 {
public:
    InvDetailList3(Database &db, PrintDoc &vsp, MirrorSink mirror);
    // False when the period has no invoice (nothing drawn, document not started).
    bool build(const QString &dateB, const QString &dateE);

    static QString listSql(const QString &dateB, const QString &dateE);
    static QString trackSql(const QString &dateB, const QString &dateE);
    static const QString &detailFormat();
    static const QString &captionRow();
    // "CD/AB/": each track of the period put in front of those read before it.
    static QString trackText(Database &db, const QString &dateB, const QString &dateE);
    // The head of one page. A run hands in the tracks and seller values it
    // read once; a head of its own reads them. What cannot be read throws:
    // no page goes without its head.
    static void head(Database &db, PrintDoc &vsp, const MirrorSink &mirror, const QString &dateB,
                     const QString &dateE, int page, const QString *tracks = nullptr,
                     const SellerHead *seller = nullptr);

private:
    struct Figures {
        qint64 used = 0, voids = 0;
        double bizSales = 0, bizTax = 0, nbSales = 0, nbTax = 0;
    };
    void usageBox();
    void captions();
    Database &m_db;
    PrintDoc &m_vsp;
    MirrorSink m_mirror;
    Figures m_page, m_period;
    QString m_tracks;
    SellerHead m_seller;
};

// --- Triplicate summary per register ---------------------------------------------------------

struct SumList3Inputs {
    QDate dateB, dateE;
    QString typedB, typedE; // the boxes' texts, printed as typed
};

class InvSumList3 {
public:
    InvSumList3(Database &db, PrintDoc &vsp);
    void build(const SumList3Inputs &in);

    static QString registerSql(const QDate &dateB, const QDate &dateE);
    static QString detailSql(const QDate &dateB, const QDate &dateE, const QString &pos);
    static QString voidSql(const QDate &dateB, const QDate &dateE, const QString &pos);

    // Each kind's sum is its taxable sales (net), their tax and its tax-free sales (free).
    struct Block {
        double bizSum = 0, bizNet = 0, bizTax = 0, bizFree = 0;
        double nbSum = 0, nbNet = 0, nbTax = 0, nbFree = 0;
        qint64 bizCount = 0, nbCount = 0, voids = 0;
    };
    // A valid invoice as the summary reads it: amount, buyer number and what its bill's 'NT' sum leaves for it.
    struct Valid {
        double amount = 0;
        QString bno;
        double ntSum = 0;
    };
    // One register's figures from its valid invoices.
    static Block figures(const QList<Valid> &valid, qint64 voids);
    static QStringList blockLines(const Block &b);

private:
    Database &m_db;
    PrintDoc &m_vsp;
};

} // namespace inv
} // namespace qv
