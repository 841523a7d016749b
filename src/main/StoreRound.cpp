/*
 * Runs a round over stores on the window's one StoreLink. run records the window in a process-wide
 * set and disables it. For each store it closes any open link, logs in through visitLogin, passes
 * the outcome to the caller's Visit and may drop the link. visitLogin copies the store into the
 * form's connection fields, makes its grid row current and sorts the login into one of four
 * outcomes. finish restores the starting row and the enabled state, removes the window from the
 * set and may connect again.
 */
#include "StoreRound.h"

#include "StoreListPage.h"
#include "fmQV71SQ.h"

#include "core/StoreLink.h"
#include "core/basSOCKET.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSet>

namespace qv {

namespace {
// Windows with a round under way; a second round of the same window is refused.
QSet<const fmQV71SQ *> &activeRounds()
{
    // A function-local static, keyed by the window's address; an entry is added only in run and
    // removed only in finish.
    static QSet<const fmQV71SQ *> s;
    return s;
}
} // namespace

bool StoreRound::running(const fmQV71SQ &form) { return activeRounds().contains(&form); }

QList<RoundStore> StoreRound::storesOf(const FlexGrid &ip, const QString &defaultPort)
{
    QList<RoundStore> out;
    // Row 0 is the header row, so a grid with just that row gives an empty list.
    for (int r = 1; r < ip.rows(); ++r) {
        RoundStore s;
        s.name = ip.textMatrix(r, 0);
        s.host = ip.textMatrix(r, 1).trimmed();
        s.password = ip.textMatrix(r, 2);
        s.port = StoreLink::portFor(ip.textMatrix(r, 5), defaultPort);
        s.ipRow = r;
        out << s;
    }
    return out;
}

RoundLogin StoreRound::visitLogin(const RoundStore &store, const StoreRoundPlan &plan)
{
    fmQV71SQ &f = m_form;
    StoreLink &link = f.link();
    // The range check means an ipRow of -1, or a row past the end, leaves the current row alone.
    if (store.ipRow >= 1 && store.ipRow < f.storeList().fgIP->grid().rows())
        f.storeList().fgIP->grid().setRow(store.ipRow);
    f.fvLoginPwd = plan.sharedPassword.isEmpty() ? store.password : plan.sharedPassword;
    f.fvHostIP = store.host;
    f.fvStoreName = store.name;
    f.lblHead(0)->setText(store.name);

    RoundLogin login;
    bool refused = false;
    // Connected before connectToStore so that a refusal sent during the wait is caught. The lambda
    // writes through references to locals, so it is disconnected at the end before they go away.
    const QMetaObject::Connection watch = QObject::connect(&link, &StoreLink::loginRefused, &link, [&](const QString &text) {
        refused = true;
        login.text = text;
    });
    // Cleared so that no reply code or data from an earlier store is left lying around for this
    // login.
    gTCP.gsTCPCode.clear();
    gTCP.gsTCPData.clear();
    link.connectToStore(store.host, store.port, f.fvAPID, f.fvLoginPwd);
    const bool in = link.waitForLogin(plan.loginWaitTenths) && link.isLoggedIn();
    QObject::disconnect(watch);
    // Order of precedence: a login wins, then the program's end (even if a refusal also came),
    // then a refusal, and otherwise no answer.
    login.outcome = in ? RoundLogin::Accepted
                    : link.cancelled() ? RoundLogin::Cancelled
                    : refused ? RoundLogin::Refused
                              : RoundLogin::NoAnswer;
    // On acceptance no refusal text is passed on.
    if (in)
        login.text.clear();
    return login;
}

bool StoreRound::run(const StoreRoundPlan &plan, const Visit &visit)
{
    fmQV71SQ &f = m_form;
    // A second round of the same window returns false before anything is changed.
    if (running(f))
        return false;
    activeRounds().insert(&f);
    // Taken before the visits move the current row, so finish can restore it.
    const int chosenRow = f.storeList().fgIP->grid().row();
    const bool wasEnabled = f.isEnabled();
    f.setEnabled(false);
    // Lets the disabled window repaint before the logins block.
    QCoreApplication::processEvents();
    try {
        for (int i = 0; i < plan.stores.size() && !ProgramEnd::ending(); ++i) {
            const RoundStore &store = plan.stores.at(i);
            // Closes a link left open by the previous store under Drop::BeforeNextStore, or one
            // the operator opened before the round.
            if (f.link().isConnected() || f.link().isLoggedIn()) {
                f.cmdClose_Click();
                QCoreApplication::processEvents();
            }
            const RoundLogin login = visitLogin(store, plan);
            // A cancelled login ends the round without calling visit for that store.
            if (login.outcome == RoundLogin::Cancelled)
                break;
            const bool goOn = visit(i, store, login);
            // The drop happens even when visit returned false, before the break.
            if (plan.drop == StoreRoundPlan::Drop::AfterEachStore) {
                f.cmdClose_Click();
                QCoreApplication::processEvents();
            }
            if (!goOn)
                break;
        }
    } catch (...) {
        finish(chosenRow, wasEnabled, false);
        throw;
    }
    // The round reconnects only when the plan asks for it and the program is not ending.
    finish(chosenRow, wasEnabled, plan.reconnectChosen && !ProgramEnd::ending());
    return true;
}

void StoreRound::finish(int chosenRow, bool wasEnabled, bool reconnect)
{
    fmQV71SQ &f = m_form;
    // The link is closed unconditionally, also when AfterEachStore already dropped it.
    f.cmdClose_Click();
    FlexGrid &ip = f.storeList().fgIP->grid();
    if (chosenRow >= 1 && chosenRow < ip.rows())
        ip.setRow(chosenRow);
    f.setEnabled(wasEnabled);
    // The window leaves the set before the reconnect, so running() is already false by then.
    activeRounds().remove(&f);
    if (reconnect) {
        f.cmdConnect_Click();
        QCoreApplication::processEvents();
    }
}

} // namespace qv
