#pragma once
// A round over a list of stores on the window's one store link: one store at
// a time, connect, log in, hand the outcome to the caller's work, drop. The
// queries and the password and operator actions that visit every store differ
// only in the plan they pass and in their per-store work.
//
// While a round runs the main window is disabled (its lamps, mode label and
// status panel still show the progress), so no page switch, connect or other
// query can use the link meanwhile. The round sets no all-store running flag:
// a store's error reply keeps its message box. On every way out, an exception
// of the per-store work included, the round drops the connection, makes the
// store grid's row of before current again and enables the window again; the
// exception then goes on to the caller, which reports it under its own name.

#include <QList>
#include <QString>

#include <functional>

namespace qv {

class FlexGrid;
class fmQV71SQ;

// One store to visit.
struct RoundStore {
    QString name;
    QString host;
    quint16 port = 0;
    QString password;   // the store's own connection password
    int ipRow = -1;     // fgIP row made current while the store is visited; -1 leaves the row alone
};

// How a store answered the login.
struct RoundLogin {
    // Cancelled: the program is ending; the store was not (or no longer) asked.
    enum Outcome { Accepted, Refused, NoAnswer, Cancelled };
    Outcome outcome = NoAnswer;
    QString text;       // the store's refusal text (may be empty)
    bool accepted() const { return outcome == Accepted; }
};

struct StoreRoundPlan {
    enum class Drop {
        AfterEachStore,   // the connection is dropped as soon as a store's work is done
        BeforeNextStore,  // it stays open until the next store (or the end of the round)
    };
    QList<RoundStore> stores;
    QString sharedPassword;   // not empty: every store logs in with it instead of its own
    int loginWaitTenths = 70; // login wait per store, in tenths of a second
    Drop drop = Drop::AfterEachStore;
    bool reconnectChosen = false; // at the end, connect again to the store chosen in fgIP (no wait)
};

class StoreRound {
public:
    // The work for one store: its index in the plan, the store and its login
    // outcome. Returning false ends the round after this store.
    using Visit = std::function<bool(int index, const RoundStore &store, const RoundLogin &login)>;

    explicit StoreRound(fmQV71SQ &form) : m_form(form) {}

    // Visits the plan's stores in order. False, with nothing done, when another
    // round of the same window still runs; true otherwise. Once the program
    // is ending the round stops before its next store; a store whose login
    // wait the end cut is not handed to the work. At the end the
    // connection is dropped, the fgIP row of the start is current again and,
    // when the plan asks for it and the round was not stopped by an exception
    // or by the program's end, the window connects to that store again.
    bool run(const StoreRoundPlan &plan, const Visit &visit);

    // True while a round of this window runs.
    static bool running(const fmQV71SQ &form);

    // The stores of a store-list grid, rows 1 to the last: column 0 name,
    // 1 address, 2 own password, 5 remark (a four-digit remark is the port,
    // otherwise defaultPort). ipRow is the grid row.
    static QList<RoundStore> storesOf(const FlexGrid &ip, const QString &defaultPort);

private:
    RoundLogin visitLogin(const RoundStore &store, const StoreRoundPlan &plan);
    void finish(int chosenRow, bool wasEnabled, bool reconnect);

    fmQV71SQ &m_form;
};

} // namespace qv
