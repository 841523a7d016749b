#pragma once
// The slips of the receipt window: the seating slip, the take-out number slip
// and the pack slip. One pack-slip builder reads the order (head, service-type
// rule, item or grouped query, names, sums, rounding, department sums and the
// delivery customer); the page and the port output differ only in what the
// profile says and in their emitters.

#include "EscSink.h"

#include <QList>
#include <QString>

namespace qv {

class PrintDoc;
struct TM88Settings;

// The slip shows the table in place of the sequence number.
bool slipTableInsteadOfSeq(const TM88Settings &s);

struct PackSlipProfile {
    bool portHead = false;      // the head statement of the port slip (OrderPID first)
    bool grouped = false;       // items summed and listed in menu order
    bool deptSums = false;      // department sums in place of the count line
    bool delivery = false;      // the delivery block is switched on
    QString addr1, addr2;       // what the address parts hold before the lookup
};

struct PackSlipLine {
    QString text;   // decorated name, with "-" and the price caption
    QString remark; // the row remark without "外帶"; empty: not printed
    double qty = 0;
};

struct PackSlipDept {
    QString name;
    double count = 0;
};

struct PackSlip {
    enum Status { Ok, NoHead, NoItems };
    Status status = Ok;
    QString key; // table name "-" sequence
    QString userId, remark, billTime;
    double custTotal = 0, areaNo = 0;
    QList<PackSlipLine> lines;
    int rowCount = 0;
    double portions = 0;
    double amount = 0; // rounded as the amount format says
    QList<PackSlipDept> depts;
    bool delivery = false;
    QString custName, tel, addr1, addr2, custRemark;
};

// Reads the slip of one order. Throws on a failing statement.
PackSlip loadPackSlip(const PackSlipProfile &p, const QString &tblName, const QString &tblSeq,
                      const QString &orderTime);

// The page slip on a started document.
void drawPackSlip(PrintDoc &vsp, const TM88Settings &s, const PackSlip &d, const QString &tblName,
                  const QString &tblSeq, const QString &orderTime, bool orderTotal, bool bell, bool seqRule);
// The port slip after ESC @ and the pause.
void packSlipBytes(PortSink &k, const TM88Settings &s, const PackSlip &d, const QString &tblName,
                   const QString &tblSeq, const QString &orderTime, bool orderTotal, bool seqRule);
// The take-out number slip after ESC @ and the pause.
void toGoSlipBytes(PortSink &k, const QString &tblName, const QString &tblSeq, const QString &orderTime,
                   bool seqRule);

} // namespace qv
