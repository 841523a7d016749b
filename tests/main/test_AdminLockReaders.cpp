// What the administrator lock keeps from the eye (the stores' addresses and
// connection passwords) no screen reader reads either: the whole window is read
// through the accessibility interface after a query of every store.
#include "StoreRoundFixture.h"

#include "core/basBase.h"
#include "main/LiveStatusPage.h"
#include "support/AccessibleTexts.h"
#include "support/QStringPrinter.h"

#include <QTest>

using namespace qv;

namespace {

class AdminLockReaders : public qvtest::StoreRoundTest, public ::testing::WithParamInterface<const char *> {
protected:
    struct Store {
        QString name, password;
        std::unique_ptr<qvtest::StoreSimProcess> sim;
        quint16 port = 0;
    };

    // Stores that each take their own password, or with shared (the settings' own
    // password, which also opens the lock) all take that one.
    void openOnStores(const QString &shared = {})
    {
        const QString sql = qvtest::sourceText("db/schema_sqlite.sql") + qvtest::sourceText("db/seed_base.sql")
                            + "\nINSERT OR REPLACE INTO xxPARAM (ParamID, ParamValue) VALUES ('OPDate', '2026/11/30');\n";
        const QStringList names{QStringLiteral("台北信義店"), QStringLiteral("台中公益店"), QStringLiteral("高雄夢時代店")};
        QStringList rows;
        for (int i = 0; i < names.size(); ++i) {
            auto s = std::make_unique<Store>();
            s->name = names[i];
            s->password = shared.isEmpty() ? QStringLiteral("Kq%1w%2").arg(i + 3).arg(71 * (i + 1)) : shared;
            s->sim = std::make_unique<qvtest::StoreSimProcess>();
            s->port = startStore(*s->sim, sql, {"--password", s->password, "--tag", QStringLiteral("S0%1").arg(i + 1)});
            ASSERT_NE(s->port, 0);
            rows << QStringLiteral("%1,127.0.0.1,%2,,,%3").arg(s->name, s->password).arg(s->port);
            stores.push_back(std::move(s));
        }
        QStringList ini{"ConnectTimeOut=5"};
        if (!shared.isEmpty())
            ini << QStringLiteral("TCP_VNC_PWD=%1").arg(Encrypt(shared));
        dir->writeIni(ini);
        writeStoreList(rows);
        open();
        setTrySec("2");
    }

    // The secrets the lock hides, each with the texts of the window that hold it.
    QStringList leaks(const qvtest::AccessibleReading &read) const
    {
        QStringList out;
        QStringList secrets{QStringLiteral("127.0.0.1")};
        for (const auto &s : stores)
            secrets << s->password;
        secrets.removeDuplicates();
        for (const QString &secret : secrets)
            for (const QString &t : read.holding(secret))
                out << secret + QStringLiteral(" in \"") + t + u'"';
        return out;
    }

    std::vector<std::unique_ptr<Store>> stores;
};

} // namespace

// After a query of every store on 多店現況, the whole window read as a screen reader
// reads it, on each page: the store names and figures are there, no address and
// no password. With the lock open the store list shows them, and the reading
// holds them (so the reading reaches those cells); closed again, they are gone.
// Stores each with a password of its own, or all with the settings' own password.
TEST_P(AdminLockReaders, NoTextOfTheWindowHoldsWhatTheLockHides)
{
    openOnStores(QString::fromUtf8(GetParam()));
    w->show();
    ASSERT_FALSE(w->adminOpen());
    w->liveStatus().cmdQry_Click();
    const FlexGrid &list = w->liveStatus().fgList->grid();
    ASSERT_EQ(list.rows(), 5);
    // The query logged in: the list holds what the reading must not give.
    EXPECT_EQ(list.textMatrix(1, LiveStatus::ColPwd), stores[0]->password);
    EXPECT_EQ(list.textMatrix(1, LiveStatus::ColStatus), "營業日:2026/11/30");

    for (int page : {int(fmQV71SQ::PageLiveStatus), int(fmQV71SQ::PageSetup)}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(w->selectPage(page));
        const qvtest::AccessibleReading read = qvtest::readAccessible(w.get());
        EXPECT_EQ(leaks(read), QStringList());
        EXPECT_GE(read.cells, 3 * 2);
        for (const auto &s : stores)
            EXPECT_FALSE(read.holding(s->name).isEmpty()) << s->name.toStdString();
        EXPECT_FALSE(read.holding(QStringLiteral("營業日:2026/11/30")).isEmpty());
    }

    w->MgtSet(QStringLiteral("OPEN"));
    const qvtest::AccessibleReading open = qvtest::readAccessible(w.get());
    for (const auto &s : stores)
        EXPECT_FALSE(open.holding(s->password).isEmpty()) << s->password.toStdString();
    EXPECT_FALSE(open.holding(QStringLiteral("127.0.0.1")).isEmpty());

    w->MgtSet(QStringLiteral("LOCK"));
    EXPECT_EQ(leaks(qvtest::readAccessible(w.get())), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Passwords, AdminLockReaders, ::testing::Values("", "Wv38kq"));
