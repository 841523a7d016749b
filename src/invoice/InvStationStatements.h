#pragma once
// The A4 statements of one roll, one station and one store: the triplicate list
// of a number range for the tax office, the entertainment-tax application of
// station WS01, the daily report with entertainment tax, the food and
// room-charge lists, and the department store's invoice list. Each builder
// draws the whole report on a PrintDoc (document started and ended here),
// hands the rows that can be saved to a mirror sink, and lets a database
// failure throw to the caller.

#include "InvRollList.h"
#include "InvoiceKit.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace qv {

class Database;
class PrintDoc;

namespace inv {

// --- Triplicate list of a number range (A4, two text columns) ------------------------------

struct RollA4Inputs {
    QString first, last; // the roll's numbers, checked by the caller
    QDate period;        // its ROC year and month go into the title
    SellerHead seller;
};

class InvRollListA4 {
public:
    InvRollListA4(Database &db, PrintDoc &vsp, MirrorSink mirror);
    void build(const RollA4Inputs &in);

    static const QString &title();

private:
    void head(const RollA4Inputs &in, bool first);
    Database &m_db;
    PrintDoc &m_vsp;
    MirrorSink m_mirror;
};

// --- Entertainment-tax monthly application (station WS01) ---------------------------------

struct EntApplicationInputs {
    QDate dateB, dateE;
    SellerHead seller;
    QList<QPair<QString, QString>> blank; // data rows of the blank-invoice grid
};

class InvEntApplication {
public:
    InvEntApplication(Database &db, PrintDoc &vsp);
    void build(const EntApplicationInputs &in);

    static const QString &dayFormat();
    static const QString &headings();
    // "空白發票#AB00000101 - AB00000150#張數#50;", or "" when a cell is empty.
    static QString blankRow(const QString &first, const QString &last);

private:
    Database &m_db;
    PrintDoc &m_vsp;
};

// --- Daily invoice report with entertainment tax ---------------------------------------------

class InvEntDayReport {
public:
    InvEntDayReport(Database &db, PrintDoc &vsp);
    // day: "YYYY/MM/DD"; withCheckNo: the third column shows the bill number.
    void build(const QString &day, bool withCheckNo);

    static QString listSql(const QString &day);
    static QString cardSql(const QString &checkNo);
    // The last cell: a remark "C/N:..." longer than its mark, else "卡號:" and the
    // card number when the bill was paid by credit card, else "".
    static QString cardText(const QString &remark, const QString &dscp, const QString &custNo);

private:
    Database &m_db;
    PrintDoc &m_vsp;
};

// --- Food and room-charge lists ---------------------------------------------------------------

class InvRoomMonthList {
public:
    InvRoomMonthList(Database &db, PrintDoc &vsp);
    // Business days from dateB to dateE; both are printed as given.
    void build(const QVariant &dateB, const QVariant &dateE);

private:
    Database &m_db;
    PrintDoc &m_vsp;
};

class InvRoomDayList {
public:
    InvRoomDayList(Database &db, PrintDoc &vsp);
    void build(const QVariant &opDate);

    static QString listSql(const QVariant &opDate);

private:
    Database &m_db;
    PrintDoc &m_vsp;
};

// --- Department-store invoice list --------------------------------------------------------------

struct StoreListInputs {
    QDate dateB, dateE;
    QString posId;   // only this station's invoices
    QString storeNo; // the second column of every line
};

class InvStoreList {
public:
    InvStoreList(Database &db, PrintDoc &vsp, MirrorSink mirror);
    void build(const StoreListInputs &in);

    static QString listSql(const StoreListInputs &in);
    static QString countSql(const QString &checkNo);
    static QString discountSql(const QString &checkNo);
    // The bill serial: CheckNo from its seventh character, a leading non-digit
    // dropped, its leading digits; "0000" pads and cuts nothing.
    static QString serial(const QString &checkNo);
    static const QString &layout();
    static const QString &headings();

private:
    Database &m_db;
    PrintDoc &m_vsp;
    MirrorSink m_mirror;
};

} // namespace inv
} // namespace qv
