#pragma once
// The order and kitchen tickets written as ESC/POS bytes to a printer port.
// One writer serves them all: a port check, the opening (ESC @, the pause,
// ESC a 0), the ticket built in a PortSink from the order tables and sent
// whole, the port closed on every way out. What differs between the tickets
// is data: their reporter, feeds and the way item names are decorated.

#include "EscSink.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace qv {

class FlexGrid;
class StatusPanel;
struct TM88Settings;

// One row of a query, field names in lower case, every value as text.
using DbRow = QHash<QString, QString>;
// Every row of a statement on the shared connection.
QList<DbRow> readRows(const QString &sql);

// What the tickets read and write of the receipt window.
struct TicketContext {
    const TM88Settings &s;
    QString &fvTicketNo;
    QString &fvOrderTimeHM;
    QVariant &KPortSlipNo;
    FlexGrid &fgTmp;
    StatusPanel *elaMsg = nullptr;
};

// The differences between the port tickets that are not layout.
struct PortTicketKind {
    QString procName;
    bool silent; // LogError (error file only) instead of ShowError
};

// The shared frame of a port ticket: the port check, opening, the printer's
// initialisation and the whole ticket sent at the end; the port closes with it.
class PortRun {
public:
    explicit PortRun(PortTicketKind kind) : m_kind(std::move(kind)) {}
    // The whole call: the port checked (false, nothing opened, when it is not
    // usable), opened, then body; a run-time error fails the run, false.
    bool write(const QString &port, const std::function<bool()> &body);
    // Only LPTn / COMn that answer are used; anything else is refused before
    // opening ("連接埠無法使用:" + name).
    bool check(const QString &name);
    void open(const QString &name);
    // ESC @, the half-second pause, events; these may go before the ticket is built.
    void init();
    void send(PortSink &sink);
    // Closes the port and reports the failure (LogError or ShowError).
    void fail(const std::exception &e);

private:
    PortTicketKind m_kind;
    PrinterPort m_port;
};

// How a ticket kind prints an item name.
struct NameStyle {
    QString setPart;      // prefix of "S2" / "SX"
    QString addOnOpen;    // prefix of "A1" / "AN" / "T1" / "TN"
    QString addOnClose;   // suffix of the add-ons
};
QString decorateName(const QString &name, const QString &type, const NameStyle &style);

// A quantity or amount as a plain number ("2", "0.5", "-1").
QString plainNumber(double v);
// A number right-aligned in a field of w bytes; a wider one prints whole.
QString padLeftWhole(const QString &text, int w);
QString padRightWhole(const QString &text, int w);

bool TM_LPTorder(TicketContext &c, const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvLPTport,
                 const QVariant &pvCopy, const QVariant &pvOrderDate);
bool TM_LPTKPort(TicketContext &c, const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvKPort,
                 const QVariant &pvLPTport, const QVariant &pvPrintList, const QVariant &pvPrintItem);
bool TM_LptKLIST(TicketContext &c, const QVariant &pvOrderPID, const QVariant &pvOrderTime,
                 const QVariant &pvLPTport);

// Folds the add-on lines ("A1", "T1") of an order into the scratch grid: one
// row per item that has add-ons (cells 0-4 as the sorted order ticket reads
// them; cell 5 the item's grouping key). A read that fails throws: no ticket
// prints without its add-ons.
void GetA1T1Remark(TicketContext &c, const QVariant &orderPID, const QVariant &orderDate, const QVariant &orderTime);
// The grouping key of an item row: the columns the sorted order ticket sums over.
QString orderGroupKey(const DbRow &row, bool withItemCode);

} // namespace qv
