#pragma once
// The main window over one store service on a four-digit port (the store list
// names it 台北信義店, business date 2026/11/03), and the requests it received.

#include "MainWindowFixture.h"

#include <QLineEdit>

namespace qvtest {

class OneStoreTest : public MainWindowTest {
protected:
    // The service answers to 8527; the store list's row gives password.
    void startStore(const QString &initSql, QStringList args = {}, const QString &password = QStringLiteral("8527"))
    {
        sim.setInitSql(initSql);
        args << "--password" << "8527";
        startOnFourDigitPort(sim, args);
        ASSERT_NE(sim.port(), 0);
        openWith(QStringLiteral("台北信義店,127.0.0.1,%1,,,%2").arg(password).arg(sim.port()));
    }
    void openWith(const QString &storeRow)
    {
        dir->writeIni(QStringList{"APID=QX99", "TAB_INV=Y"} + extraIni);
        writeStoreList({storeRow});
        open();
        prompt.clear();
        grid("fgIP").setRow(1);
        find<QLineEdit>("txtOpDate")->setText(QStringLiteral("2026/11/03"));
    }
    // Requests after the login, each with its ETX.
    QList<QByteArray> requests() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : sim.requestLog().split('\x03')) {
            if (r.isEmpty() || r.mid(4, 6) == "TCPCNT")
                continue;
            out << r + '\x03';
        }
        return out;
    }

    StoreSimProcess sim;
    QStringList extraIni; // further settings lines for the next startStore
};

} // namespace qvtest
