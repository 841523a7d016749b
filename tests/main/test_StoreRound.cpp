// The round over the stores of a list against real sockets: a store that
// accepts, one that refuses the login, a closed port and a listener that
// never answers.
#include "StoreRoundFixture.h"

#include "core/AppError.h"
#include "core/StoreLink.h"
#include "main/LiveStatusPage.h"
#include "main/LoginWait.h"
#include "main/StoreRound.h"
#include "support/QStringPrinter.h"

#include <QElapsedTimer>

using namespace qv;

namespace {

struct Seen {
    int index;
    QString name;
    RoundLogin::Outcome outcome;
    QString text;
    int ipRow;
    bool windowEnabled;
    bool running;
    QString lamps;
    qint64 elapsedMs; // since the visit before
};

class Round : public qvtest::StoreRoundTest {
protected:
    void SetUp() override
    {
        StoreRoundTest::SetUp();
        portA = startStore(simA, {}, {"--password", "8527", "--log-secrets"});
        portB = startStore(simB, {}, {"--password", "8527", "--log-secrets"});
        ASSERT_NE(portA, 0);
        ASSERT_NE(portB, 0);
        closedPort = closedFourDigitPort();
        listenSilently();
        // Store B has no port in its remark: it is reached on PORTNO.
        dir->writeIni({QStringLiteral("PORTNO=%1").arg(portB)});
        writeStoreList({QStringLiteral("A店,127.0.0.1,8527,,,%1").arg(portA), QStringLiteral("B店,127.0.0.1,2222,,,"),
                        QStringLiteral("C店,127.0.0.1,3333,,,%1").arg(closedPort),
                        QStringLiteral("D店,127.0.0.1,4444,,, %1 ").arg(silent.serverPort())});
        open();
        prompt.clear();
    }

    StoreRoundPlan plan(const QString &shared = {}, const QString &trySec = QStringLiteral("0.3"))
    {
        StoreRoundPlan p;
        p.stores = StoreRound::storesOf(grid("fgIP"), w->fvPortNo);
        p.sharedPassword = shared;
        p.loginWaitTenths = LoginWaitTenths(trySec);
        return p;
    }

    // Runs a round that records every visit.
    QList<Seen> runRecorded(const StoreRoundPlan &p)
    {
        QList<Seen> seen;
        QElapsedTimer t;
        t.start();
        StoreRound round(*w);
        EXPECT_TRUE(round.run(p, [&](int i, const RoundStore &s, const RoundLogin &login) {
            seen << Seen{i,         s.name,      login.outcome,
                         login.text, grid("fgIP").row(), w->isEnabled(),
                         StoreRound::running(*w), lamps(), t.restart()};
            return true;
        }));
        return seen;
    }

    qvtest::StoreSimProcess simA, simB;
    quint16 portA = 0, portB = 0, closedPort = 0;
};

} // namespace

TEST_F(Round, VisitsEveryStoreInOrderWithItsOwnPassword)
{
    grid("fgIP").setRow(2);
    const QList<Seen> seen = runRecorded(plan());
    ASSERT_EQ(seen.size(), 4);
    const QStringList names{"A店", "B店", "C店", "D店"};
    const RoundLogin::Outcome outcomes[] = {RoundLogin::Accepted, RoundLogin::Refused, RoundLogin::NoAnswer,
                                            RoundLogin::NoAnswer};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].index, i);
        EXPECT_EQ(seen[i].name, names[i]);
        EXPECT_EQ(seen[i].outcome, outcomes[i]);
        EXPECT_EQ(seen[i].ipRow, i + 1); // the store's row is current while it is visited
        EXPECT_FALSE(seen[i].windowEnabled);
        EXPECT_TRUE(seen[i].running);
    }
    EXPECT_EQ(seen[0].lamps, "G--");           // lamps follow the link while the window is disabled
    EXPECT_EQ(seen[1].text, "密碼錯誤");
    EXPECT_EQ(seen[2].text, QString());
    // The refusal keeps its message box: the round sets no all-store running flag.
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages()[0].text, "密碼錯誤");

    // Each store got one login, with its own password, on the port of its remark or PORTNO.
    EXPECT_EQ(requestsOf(simA), QList<QByteArray>{qvtest::wire("QV71", "TCPCNT", "00", "8527")});
    EXPECT_EQ(requestsOf(simB), QList<QByteArray>{qvtest::wire("QV71", "TCPCNT", "00", "2222")});
    EXPECT_EQ(silent.accepted(), 1); // a remark with blanks around still names the port

    // A box of 0.3 waits three tenths for the silent store, not the seven seconds of a 0.
    EXPECT_GE(seen[3].elapsedMs, 280);
    EXPECT_LT(seen[3].elapsedMs, 5000);

    // Afterwards: no connection, the chosen row again, the window usable.
    EXPECT_EQ(lamps(), "--E");
    EXPECT_FALSE(w->link().isConnected());
    EXPECT_EQ(grid("fgIP").row(), 2);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(StoreRound::running(*w));
}

TEST_F(Round, ASharedPasswordServesEveryStore)
{
    const QList<Seen> seen = runRecorded(plan(QStringLiteral("8527")));
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0].outcome, RoundLogin::Accepted);
    EXPECT_EQ(seen[1].outcome, RoundLogin::Accepted);
    EXPECT_EQ(requestsOf(simB), QList<QByteArray>{qvtest::wire("QV71", "TCPCNT", "00", "8527")});
    EXPECT_EQ(w->fvLoginPwd, "8527");
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(Round, AnErrorInTheWorkDropsTheConnectionAndRestoresTheChosenRow)
{
    grid("fgIP").setRow(3);
    StoreRoundPlan p = plan(QStringLiteral("8527"));
    p.reconnectChosen = true; // not after an error
    QStringList visited;
    StoreRound round(*w);
    EXPECT_THROW(round.run(p,
                           [&](int, const RoundStore &s, const RoundLogin &) -> bool {
                               visited << s.name;
                               if (s.name == QStringLiteral("B店"))
                                   throw AppError(errTypeMismatch, QStringLiteral("型態不符合"));
                               return true;
                           }),
                 AppError);
    EXPECT_EQ(visited, (QStringList{"A店", "B店"}));
    EXPECT_EQ(lamps(), "--E");
    EXPECT_FALSE(w->link().isConnected());
    EXPECT_EQ(grid("fgIP").row(), 3);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(StoreRound::running(*w));
    EXPECT_EQ(silent.accepted(), 0);

    // The next round runs as usual.
    EXPECT_EQ(runRecorded(plan(QStringLiteral("8527"))).size(), 4);
}

TEST_F(Round, StopsWhenTheWorkSaysSoAndReconnectsToTheChosenStore)
{
    grid("fgIP").setRow(1);
    StoreRoundPlan p = plan(QStringLiteral("8527"));
    p.drop = StoreRoundPlan::Drop::BeforeNextStore;
    p.reconnectChosen = true;
    QStringList visited;
    bool secondRound = true;
    StoreRound round(*w);
    ASSERT_TRUE(round.run(p, [&](int, const RoundStore &s, const RoundLogin &) {
        visited << s.name;
        // A second round of the same window while this one runs is refused.
        secondRound = StoreRound(*w).run(p, [](int, const RoundStore &, const RoundLogin &) { return true; });
        return s.name != QStringLiteral("B店");
    }));
    EXPECT_EQ(visited, (QStringList{"A店", "B店"}));
    EXPECT_FALSE(secondRound);
    // At the end the window connects to the chosen store again, without waiting.
    EXPECT_EQ(w->fvStoreName, "A店");
    EXPECT_TRUE(w->link().waitForLogin(50));
    EXPECT_EQ(lamps(), "G--");
    EXPECT_EQ(requestsOf(simA).size(), 2);
}

TEST_F(Round, AnEmptyListVisitsNothing)
{
    StoreRoundPlan p;
    int visits = 0;
    EXPECT_TRUE(StoreRound(*w).run(p, [&](int, const RoundStore &, const RoundLogin &) { return ++visits > 0; }));
    EXPECT_EQ(visits, 0);
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(Round, TheAutomaticStatusQueryWaitsForTheRound)
{
    LiveStatusPage &live = w->liveStatus();
    int ticks = -1, runs = -1;
    bool enabled = true;
    ASSERT_TRUE(StoreRound(*w).run(plan(QStringLiteral("8527")), [&](int, const RoundStore &, const RoundLogin &) {
        live.TimerAutoQuery_Timer();
        ticks = live.timerTicks();
        runs = live.queryRuns();
        enabled = w->isEnabled();
        return false;
    }));
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(enabled); // the tick did not enable the window under the round
}
