// The connection-password change of page 0 (OperatorPages::cmdSetPWD_Click).
// The settings file names the password every store logs in with and the one
// that opens the administrator lock, so it is written only once every store
// has taken the new one; otherwise the stores that took it are set back.

#include "OperatorPages.h"

#include "LiveStatusPage.h"
#include "OperatorSql.h"
#include "PasswordJournal.h"
#include "StoreListPage.h"
#include "StoreRound.h"
#include "bmQV71SQ.h"
#include "fmQV71SQ.h"

#include "core/StoreLink.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basSOCKET.h"
#include "dialogs/frmMsg.h"
#include "dialogs/frmNumKey.h"
#include "dialogs/frmSure.h"
#include "platform/Big5.h"
#include "platform/DisabledWidgets.h"
#include "platform/FlexGrid.h"
#include "platform/IniFile.h"
#include "platform/ProgramEnd.h"

#include <QApplication>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QScopeGuard>

#include <functional>

namespace qv {

namespace {

const QString kSection = QStringLiteral("PARAM");
const QString kKey = QStringLiteral("TCP_VNC_PWD");
const QString kTitle = QStringLiteral("變更密碼");
constexpr int kWaitTenths = 70;

// Writes the password to the settings file and reads it back.
bool storeSetting(const QString &password)
{
    bool ok = false;
    const QString stored = EncryptForIni(password, &ok);
    if (!ok || !IniFile::write(gBase.gsIniFile, kSection, kKey, stored))
        return false;
    return DecryptFromIni(GetIni(gBase.gsIniFile, kSection, kKey)) == password;
}

// The password the settings file holds ("" when it holds none).
QString settingPassword()
{
    const QString stored = GetIni(gBase.gsIniFile, kSection, kKey);
    return stored.isEmpty() ? QString() : DecryptFromIni(stored);
}

void showList(const QString &msg, const QStringList &lines, const QString &buttons, bool *answer = nullptr)
{
    frmSure &sure = frmSure::instance();
    sure.fgList().setRows(0);
    for (const QString &l : lines)
        sure.AddLine(l);
    sure.SetList(0, 1, 12);
    // Only 確定 goes on; 取消 or a list closed unanswered stops.
    const bool yes = sure.ASK(msg, kTitle, buttons) == frmSure::Answer::OK;
    // The rows are this list's alone: the window's next question shows none of them.
    sure.ClearMsgFrom();
    if (answer)
        *answer = yes;
}

// The stores of the store list as last read or saved (the live-status grid),
// each on the port of its own row: two rows of one name are two stores.
QList<RoundStore> listedStores(fmQV71SQ &f)
{
    const FlexGrid &list = f.liveStatus().fgStore->grid();
    QList<RoundStore> stores;
    for (int r = 1; r < list.rows(); ++r) {
        RoundStore s;
        s.name = list.textMatrix(r, 0);
        s.host = list.textMatrix(r, 1).trimmed();
        s.password = list.textMatrix(r, 2);
        s.port = StoreLink::portFor(list.textMatrix(r, 5), f.fvPortNo);
        stores << s;
    }
    return stores;
}

// Whether two store-list addresses are one: blanks around an address or the
// letter case of a host name change no place, and an IP address is compared
// as an address.
bool sameHost(const QString &hostA, const QString &hostB)
{
    const QString a = hostA.trimmed(), b = hostB.trimmed();
    const QHostAddress ipA(a), ipB(b);
    if (!ipA.isNull() && !ipB.isNull())
        return ipA.isEqual(ipB);
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool sameName(const QString &a, const QString &b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// A store as said in the recovery's list: its name, and where it is while the
// administrator lock shows addresses (the port only when it is not the usual one).
QString storeSaid(const fmQV71SQ &f, const QString &name, const QString &host, quint16 port)
{
    if (!f.adminOpen())
        return name;
    QString at = host.trimmed();
    if (port != f.fvPortNo.trimmed().toUShort())
        at += u':' + QString::number(port);
    return name + u' ' + at;
}

// A record that cannot be read whole is said once, with its path, the stores
// it still names and what to do, and moved out of the way (kept, not deleted).
void setAsideUnreadable(const QString &why, const QStringList &named)
{
    const QString at = PasswordJournal::path();
    const QString moved = PasswordJournal::setAside();
    QString msg = QStringLiteral("上次變更連線密碼的記錄無法完整讀取(%1): %2\r\n").arg(why, at);
    if (!named.isEmpty())
        msg += QStringLiteral("記錄中讀得到的分店：") + named.join(QStringLiteral("、")) + QStringLiteral("\r\n");
    msg += moved.isEmpty() ? QStringLiteral("記錄無法移開, 請將它移出此資料夾.\r\n")
                           : QStringLiteral("記錄已移至 ") + moved + QStringLiteral(", 不再處理.\r\n");
    msg += QStringLiteral("各分店的連線密碼可能不一致: 請逐店連線確認, 無法登入的分店請在該店把連線密碼設為本機設定檔的密碼.");
    WriteLog(QStringLiteral("變更連線密碼: ") + QString(msg).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    frmSure::instance().SHOWMSG(msg, kTitle, QStringLiteral("N"));
}

// UPDPWD on the logged-in store; the reply, or nothing when none came.
std::optional<StoreReply> sendUpdPwd(StoreLink &link, const QString &password)
{
    gTCP.gbTCPReply = false;
    gTCP.gsTCPCode.clear();
    StoreReply reply;
    const StoreLink::Outcome out = link.request(QStringLiteral("QV71"), QStringLiteral("UPDPWD"), QStringLiteral("00"),
                                                OperatorSql::updatePwdData(password), kWaitTenths, &reply);
    gTCP.gbTCPReply = false;
    if (out != StoreLink::Outcome::Reply)
        return std::nullopt;
    return reply;
}

// While the stores change, every other window (the invoice window, a report
// beside it) is set aside: an action started there could open a box, and the
// change could not go on until that box was answered. The main window is
// held by the rounds themselves.
class OtherWindowsAside : public DisabledWidgets {
public:
    explicit OtherWindowsAside(const QWidget &main) : DisabledWidgets(othersThan(main)) {}

private:
    static QList<QWidget *> othersThan(const QWidget &main)
    {
        QList<QWidget *> others;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &main && w->isVisible())
                others << w;
        return others;
    }
};

} // namespace

void OperatorPages::cmdSetPWD_Click()
{
    fmQV71SQ &f = form();
    if (f.storeWorkBusy())
        return;
    const fmQV71SQ::StoreWorkGuard guard(f);
    try {
        // A change cut before is finished first: a new change must never take
        // the place of a record whose stores do not yet hold the settings' password.
        if (PasswordJournal::exists() && !settleCutChange(true))
            return;
        const QString oldPwd = settingPassword();
        frmNumKey &pad = frmNumKey::instance();
        QString newPwd, again;
        // An empty entry counts as leaving: an empty setting would send every
        // store's own password, which the stores would no longer have.
        if (!pad.EnterPWD2(newPwd, QStringLiteral("輸入4-8碼數字")) || newPwd.isEmpty()) {
            return;
        }
        if (newPwd.size() > 8) {
            gADO.gvMsg = QStringLiteral("連線密碼不能超過8碼");
            frmMsg::instance().SHOWMSG(gADO.gvMsg, 20);
            return;
        }
        // The stores are sent it in Big5, so a character Big5 lacks could reach
        // none of them as typed. Said without its code: the password is a secret.
        if (!Big5::encodeChecked(newPwd).ok()) {
            gADO.gvMsg = QStringLiteral("連線密碼含有 Big5 沒有的字, 分店無法接受, 密碼未變更");
            frmMsg::instance().SHOWMSG(gADO.gvMsg, 20);
            return;
        }
        if (!pad.EnterPWD2(again, QStringLiteral("再輸入一次新密碼"))) {
            return;
        }
        if (again != newPwd) {
            gADO.gvMsg = QStringLiteral("兩次輸入的密碼不一致");
            frmMsg::instance().SHOWMSG(gADO.gvMsg, 20);
            return;
        }
        const QString updated = QStringLiteral("本機連線密碼(也是管理密碼)已更新");
        const QString notWritten = QStringLiteral("連線密碼無法寫入設定檔, 密碼未變更");
        auto localOnly = [&]() {
            if (storeSetting(newPwd))
                return true;
            frmSure::instance().SHOWMSG(notWritten, kTitle, QStringLiteral("N"));
            return false;
        };

        bool endProgram = true;
        if (gBase.gsCustName == QLatin1String("Norvale")) {
            if (!localOnly()) {
                return;
            }
            frmSure::instance().SHOWMSG(updated, QString(), QStringLiteral("N"));
        } else if (const frmSure::Answer a = frmSure::instance().ASK(
                       updated + QStringLiteral("要直接修改各分店的連線密碼嗎?"), kTitle, QStringLiteral("Y"), nullptr,
                       QStringLiteral("是"), QStringLiteral("不要"));
                   a == frmSure::Answer::Closed) {
            // Closed unanswered (its close box, or a signal): neither answer
            // runs, so the settings file and every store keep the old password.
            return;
        } else if (a == frmSure::Answer::Cancel) {
            if (!localOnly()) {
                return;
            }
        } else {
            // Never cut between two stores: a store left with the new password
            // while the settings file keeps the old one could no longer be
            // reached. The ways out are refused until the change and its
            // setting back are done.
            const ProgramEnd::Hold hold(QStringLiteral("正在變更各分店的連線密碼, 完成後才能結束程式."));
            const OtherWindowsAside aside(f);
            endProgram = changeAtStores(oldPwd, newPwd);
        }
        if (endProgram) {
            gADO.gvMsg = QStringLiteral("作業完成, 程式將自動結束, 請重新進入.");
            frmMsg::instance().SHOWMSG(gADO.gvMsg);
            f.cmdClose_Click();
            EndProgram(0);
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdSetPWD_Click"), e);
    }
}

bool OperatorPages::changeAtStores(const QString &oldPwd, const QString &newPwd)
{
    fmQV71SQ &f = form();
    StoreRoundPlan plan;
    plan.stores = listedStores(f);
    // No store: only this computer changes, and the program goes on.
    if (plan.stores.isEmpty()) {
        if (!storeSetting(newPwd))
            frmSure::instance().SHOWMSG(QStringLiteral("連線密碼無法寫入設定檔, 密碼未變更"), kTitle, QStringLiteral("N"));
        return false;
    }
    plan.sharedPassword = oldPwd;
    plan.loginWaitTenths = kWaitTenths;
    plan.drop = StoreRoundPlan::Drop::BeforeNextStore;
    const QString header = QStringLiteral("分店\t連線狀態");
    auto failText = [](const RoundLogin &l) { return l.text.isEmpty() ? QStringLiteral("連線失敗") : l.text; };

    // Test pass.
    QStringList lines{header};
    int ok = 0, failed = 0;
    StoreRound(f).run(plan, [&](int, const RoundStore &s, const RoundLogin &login) {
        if (login.accepted()) {
            ++ok;
            lines << s.name + QStringLiteral("\t連線成功");
        } else {
            ++failed;
            lines << s.name + u'\t' + failText(login);
        }
        return true;
    });
    if (failed > 0) {
        gADO.gvMsg = QStringLiteral("連線測試結果：\r\n成功連線：%1\r\n連線失敗：%2\r\n要進行修改各分店的密碼嗎?").arg(ok).arg(failed);
        bool go = false;
        showList(gADO.gvMsg, lines, QStringLiteral("Y"), &go);
        if (!go)
            return true;
    }

    // The record of the change, written before the first store changes: a
    // kill between two stores is found and finished at the next start.
    if (PasswordJournal::exists()) {
        frmSure::instance().SHOWMSG(QStringLiteral("上次變更連線密碼的記錄仍在: ") + PasswordJournal::path()
                                        + QStringLiteral(", 密碼未變更"),
                                    kTitle, QStringLiteral("N"));
        return false;
    }
    PasswordJournal journal;
    journal.oldPassword = oldPwd;
    journal.newPassword = newPwd;
    for (const RoundStore &s : plan.stores)
        journal.stores << PasswordJournal::Store{s.name, s.host, s.port, s.password, PasswordJournal::Holds::Old};
    if (!journal.save()) {
        frmSure::instance().SHOWMSG(QStringLiteral("變更記錄無法寫入: ") + PasswordJournal::path()
                                        + QStringLiteral(", 密碼未變更"),
                                    kTitle, QStringLiteral("N"));
        return false;
    }

    // Change pass. What each store logged in with, to set it back if need be.
    enum class Took { No, Yes, Unknown };
    QList<Took> took(plan.stores.size(), Took::No);
    lines = QStringList{header};
    ok = failed = 0;
    StoreRound(f).run(plan, [&](int i, const RoundStore &s, const RoundLogin &login) {
        QString status;
        if (!login.accepted()) {
            ++failed;
            status = failText(login);
        } else if (const auto reply = sendUpdPwd(f.link(), newPwd)) {
            if (reply->code == QLatin1String("00")) {
                ++ok;
                took[i] = Took::Yes;
                journal.stores[i].holds = PasswordJournal::Holds::New;
                journal.save();
                status = QStringLiteral("變更密碼成功");
            } else {
                ++failed;
                status = reply->data.isEmpty() ? QStringLiteral("作業失敗") : reply->data;
            }
        } else {
            ++failed;
            took[i] = Took::Unknown;
            journal.stores[i].holds = PasswordJournal::Holds::Unknown;
            journal.save();
            status = QStringLiteral("作業逾時");
        }
        lines << s.name + u'\t' + status;
        return true;
    });

    QString note;
    if (failed == 0) {
        if (storeSetting(newPwd)) {
            PasswordJournal::remove();
            gADO.gvMsg = QStringLiteral("變更密碼結果：\r\n成功：%1\r\n失敗：%2\r\n").arg(ok).arg(failed);
            showList(gADO.gvMsg, lines, QStringLiteral("N"));
            return true;
        }
        note = QStringLiteral("連線密碼無法寫入設定檔, 各分店的密碼已設回原密碼.\r\n");
    }

    // Set back every store that took the new password or whose answer was lost
    // (a login with the new password tells), to the password it logged in with.
    StoreRoundPlan back = plan;
    back.stores.clear();
    QList<int> backIndex;
    for (int i = 0; i < plan.stores.size(); ++i)
        if (took[i] != Took::No) {
            back.stores << plan.stores.at(i);
            backIndex << i;
        }
    back.sharedPassword = newPwd;
    back.drop = StoreRoundPlan::Drop::AfterEachStore;
    journal.aim = PasswordJournal::Aim::Old;
    journal.save();
    QStringList notBack;
    int restored = 0;
    StoreRound(f).run(back, [&](int j, const RoundStore &s, const RoundLogin &login) {
        const int i = backIndex.at(j);
        const QString loginPwd = oldPwd.isEmpty() ? s.password : oldPwd;
        QString status;
        if (login.accepted()) {
            const auto reply = sendUpdPwd(f.link(), loginPwd);
            status = reply && reply->code == QLatin1String("00") ? QStringLiteral("已還原") : QStringLiteral("還原失敗");
        } else if (took[i] == Took::Unknown && login.outcome == RoundLogin::Refused) {
            status = QStringLiteral("作業逾時"); // it never took the new password
        } else {
            status = QStringLiteral("還原失敗");
        }
        if (status == QStringLiteral("還原失敗")) {
            notBack << s.name;
        } else {
            if (status == QStringLiteral("已還原"))
                ++restored;
            journal.stores[i].holds = PasswordJournal::Holds::Old;
            journal.save();
        }
        lines[i + 1] = s.name + u'\t' + status;
        return true;
    });
    if (!notBack.isEmpty()) {
        // The record stays: the next start sets them back.
        note += QStringLiteral("下列分店未能設回原密碼：") + notBack.join(QStringLiteral("、"))
                + QStringLiteral("\r\n下次啟動時再設回.\r\n");
        WriteLog(QStringLiteral("變更連線密碼: 下列分店未能設回原密碼: ") + notBack.join(QStringLiteral(", ")));
    } else {
        PasswordJournal::remove();
    }
    // The stores that took the new password were set back: no store changed,
    // so no success count is reported.
    gADO.gvMsg = QStringLiteral("變更密碼結果：未變更\r\n已設回原密碼：%1\r\n失敗：%2\r\n").arg(restored).arg(failed) + note;
    showList(gADO.gvMsg, lines, QStringLiteral("N"));
    return true;
}

void OperatorPages::finishCutChange()
{
    if (!PasswordJournal::exists())
        return;
    fmQV71SQ &f = form();
    if (f.storeWorkBusy() || ProgramEnd::asksNothing())
        return;
    const fmQV71SQ::StoreWorkGuard guard(f);
    settleCutChange(false);
}

bool OperatorPages::settleCutChange(bool beforeNewChange)
{
    if (ProgramEnd::asksNothing())
        return false;
    QString unreadable;
    QStringList named;
    std::optional<PasswordJournal> found = PasswordJournal::load(&unreadable, &named);
    if (!found) {
        if (unreadable.isEmpty())
            return true;
        setAsideUnreadable(unreadable, named);
        return false;
    }
    fmQV71SQ &f = form();
    // A store's refusal is part of the result (it may hold the other
    // password), said in the list at the end, never in a box of its own. The
    // window is held meanwhile; the status line says why 結束 waits.
    const auto endWait = [&f] {
        f.setQryRunning(false);
        f.setWaitNote(QString());
    };
    f.setQryRunning(true);
    f.setWaitNote(QStringLiteral("正在完成上次中斷的連線密碼變更, 完成後才能結束程式."));
    auto quiet = qScopeGuard(endWait);
    PasswordJournal &j = *found;
    const auto toNew = [&j] { return j.aim == PasswordJournal::Aim::New; };
    const auto to = [&](int i) { return toNew() ? j.newPassword : j.oldOf(i); };
    const auto from = [&](int i) { return toNew() ? j.oldOf(i) : j.newPassword; };

    // A record's store is the store list's row at its address and port,
    // whatever the row is called now; it is reached as the row writes it.
    // Failing that, the one row of its own name (blanks and letter case
    // aside) at a place no store of the record and no other row has is the
    // store the list moved there: first at its address on another port
    // (stores may share an address, so the address alone tells none), then
    // at any address (one rewritten, or localhost written as 127.0.0.1). One
    // found no way was taken out: it is sent nothing and let go. A list that
    // could not be read whole takes none out, and the record's addresses
    // stand. A row the record does not know is sent nothing either.
    const bool listRead = f.storeList().listRead();
    const QList<RoundStore> listed = listedStores(f);
    QList<int> rowOf(j.stores.size(), -1);
    QList<bool> known(listed.size(), false);
    for (int i = 0; i < j.stores.size(); ++i)
        for (int k = 0; k < listed.size(); ++k)
            if (listed[k].port == j.stores[i].port && sameHost(listed[k].host, j.stores[i].host)) {
                if (rowOf[i] < 0)
                    rowOf[i] = k;
                known[k] = true;
            }
    // A place another row lists too is that row's store's as much: the
    // record's store is not sought there, and nothing is sent there.
    const auto placeShared = [&](int k) {
        for (int other = 0; other < listed.size(); ++other)
            if (other != k && listed[other].port == listed[k].port && sameHost(listed[other].host, listed[k].host))
                return true;
        return false;
    };
    const auto findMoved = [&](bool atItsAddress) {
        const auto movedHere = [&](int i, int k) {
            return rowOf[i] < 0 && !known[k] && (!atItsAddress || sameHost(listed[k].host, j.stores[i].host))
                   && sameName(listed[k].name, j.stores[i].name) && !placeShared(k);
        };
        QList<int> moved(j.stores.size(), -1);
        for (int i = 0; i < j.stores.size(); ++i)
            for (int k = 0; k < listed.size(); ++k) {
                if (!movedHere(i, k))
                    continue;
                int claims = 0;
                for (int other = 0; other < j.stores.size(); ++other)
                    claims += movedHere(other, k) ? 1 : 0;
                // Two rows, or two stores, that fit alike tell nothing.
                moved[i] = moved[i] == -1 && claims == 1 ? k : -2;
            }
        for (int i = 0; i < j.stores.size(); ++i)
            if (moved[i] >= 0) {
                rowOf[i] = moved[i];
                known[moved[i]] = true;
            }
    };
    findMoved(true);
    findMoved(false);
    QList<RoundStore> at;
    QList<int> kept, removed;
    for (int i = 0; i < j.stores.size(); ++i) {
        const PasswordJournal::Store &s = j.stores.at(i);
        RoundStore where{s.name, s.host, s.port, QString()};
        if (listRead && rowOf[i] >= 0)
            where = listed.at(rowOf[i]);
        (listRead && rowOf[i] < 0 ? removed : kept) << i;
        at << where;
    }
    // A store found at another place is recorded there: a start after this
    // one finds it at its address, whatever row of its name comes meanwhile.
    bool placed = false;
    for (int i : std::as_const(kept))
        if (listRead && (at[i].port != j.stores[i].port || !sameHost(at[i].host, j.stores[i].host))) {
            j.stores[i].host = at[i].host;
            j.stores[i].port = at[i].port;
            placed = true;
        }
    if (placed)
        j.save();

    // The settings file as the record left it holds the old or the new
    // password; any other was set since the cut, by hand: it is told, never
    // overwritten, and no store is sent a password for it.
    const QString setting = settingPassword();
    const bool settingKept = setting == j.oldPassword || setting == j.newPassword;

    // What each store did in this run.
    enum class Did { Nothing, Changed, AlreadyThere, NoAnswer, RefusedBoth, RefusedChange, ChangeUnanswered, Agrees, RefusesSetting };
    QList<Did> did(j.stores.size(), Did::Nothing);
    const auto roundOf = [&](const QList<int> &which, const std::function<QString(int)> &password,
                             const std::function<void(int, const RoundLogin &)> &visit) {
        StoreRoundPlan plan;
        for (int i : which)
            plan.stores << RoundStore{at[i].name, at[i].host, at[i].port, password(i)};
        plan.loginWaitTenths = kWaitTenths;
        plan.drop = StoreRoundPlan::Drop::AfterEachStore;
        if (!plan.stores.isEmpty())
            StoreRound(f).run(plan, [&](int k, const RoundStore &, const RoundLogin &l) {
                visit(which.at(k), l);
                return true;
            });
    };
    // Each store not yet done logs in with the password it is to leave and
    // takes the other; one that refuses it is tried with the other, which it
    // may hold already (its answer was lost, or the record was not yet written).
    const auto pass = [&](const QList<int> &which) {
        QList<int> refused;
        roundOf(which, from, [&](int i, const RoundLogin &login) {
            if (login.outcome == RoundLogin::Refused) {
                refused << i;
                return;
            }
            if (!login.accepted()) {
                did[i] = Did::NoAnswer;
                return;
            }
            // It holds the password it logged in with.
            j.stores[i].holds = toNew() ? PasswordJournal::Holds::Old : PasswordJournal::Holds::New;
            if (const auto reply = sendUpdPwd(f.link(), to(i))) {
                const bool took = reply->code == QLatin1String("00");
                if (took)
                    j.stores[i].holds = j.target();
                did[i] = took ? Did::Changed : Did::RefusedChange;
            } else {
                j.stores[i].holds = PasswordJournal::Holds::Unknown;
                did[i] = Did::ChangeUnanswered;
            }
            j.save();
        });
        roundOf(refused, to, [&](int i, const RoundLogin &login) {
            if (login.accepted()) {
                j.stores[i].holds = j.target();
                did[i] = Did::AlreadyThere;
            } else if (login.outcome == RoundLogin::Refused) {
                // It holds neither: done under no aim until it takes one again.
                j.stores[i].holds = PasswordJournal::Holds::Unknown;
                did[i] = Did::RefusedBoth;
            } else {
                did[i] = Did::NoAnswer;
                return;
            }
            j.save();
        });
    };

    bool turnedBack = false;
    if (settingKept) {
        QList<int> pending;
        for (int i : std::as_const(kept))
            if (!j.done(i))
                pending << i;
        pass(pending);
        // A store that answered and would not take the new password keeps the
        // old one: as the change itself does then, every store goes back to
        // the old password, and the settings file with them.
        if (toNew() && did.contains(Did::RefusedChange) && !ProgramEnd::asksNothing()) {
            j.aim = PasswordJournal::Aim::Old;
            j.save();
            turnedBack = true;
            QList<int> back;
            for (int i : std::as_const(kept))
                if (!j.done(i) && did[i] != Did::NoAnswer && did[i] != Did::RefusedBoth)
                    back << i;
            pass(back);
        }
    } else {
        // Only asked whether it takes the settings' password (an empty setting:
        // its own of the store list).
        roundOf(kept, [&](int i) { return setting.isEmpty() ? at[i].password : setting; },
                [&](int i, const RoundLogin &login) {
            did[i] = login.accepted() ? Did::Agrees : login.outcome == RoundLogin::Refused ? Did::RefusesSetting : Did::NoAnswer;
        });
    }
    // Cut by the end: the record holds what is known; the next start goes on.
    if (ProgramEnd::asksNothing())
        return false;

    // The settings file follows the stores: once a store holds the new
    // password, so does the settings file (a store not reached keeps the
    // record and is tried again at the next start); going back, it holds the
    // old one again.
    bool holdsNew = false;
    for (int i : std::as_const(kept))
        holdsNew = holdsNew || j.stores.at(i).holds == PasswordJournal::Holds::New;
    QString settingNow = setting;
    bool settingFailed = false;
    const QString aimed = toNew() ? j.newPassword : j.oldPassword;
    if (settingKept && !kept.isEmpty() && setting != aimed && (!toNew() || holdsNew)) {
        settingFailed = !storeSetting(aimed);
        if (!settingFailed) {
            settingNow = aimed;
            f.fvTCPVNCPwd = aimed;
        }
    }
    bool agree = !settingFailed && (kept.isEmpty() || !settingKept || settingNow == aimed);
    for (int i : std::as_const(kept))
        agree = agree && (settingKept ? j.done(i) : did[i] == Did::Agrees);

    // Rows and notes name a store with its place where the lock shows it: a
    // store let go, one the record does not know, and one whose name another
    // row shares. The log never holds an address.
    QList<int> unknownRows;
    for (int k = 0; k < listed.size(); ++k)
        if (!known[k])
            unknownRows << k;
    QHash<QString, int> nameCount;
    for (int i = 0; i < j.stores.size(); ++i)
        ++nameCount[(removed.contains(i) ? j.stores.at(i).name : at[i].name).trimmed()];
    for (int k : std::as_const(unknownRows))
        ++nameCount[listed.at(k).name.trimmed()];
    const auto said = [&](const QString &name, const QString &host, quint16 port, bool withPlace) {
        return withPlace || nameCount.value(name.trimmed()) > 1 ? storeSaid(f, name, host, port) : name;
    };
    QStringList lines{QStringLiteral("分店\t連線密碼")}, logged, letGo, letGoLogged, unknown, unknownLogged;
    int onNew = 0, onOld = 0, unsure = 0;
    for (int i = 0; i < j.stores.size(); ++i) {
        const PasswordJournal::Store &s = j.stores.at(i);
        QString status = s.holds == PasswordJournal::Holds::New   ? QStringLiteral("新密碼")
                         : s.holds == PasswordJournal::Holds::Old ? QStringLiteral("原密碼")
                                                                  : QStringLiteral("未確認");
        const bool gone = removed.contains(i);
        const RoundStore &where = gone ? RoundStore{s.name, s.host, s.port, QString()} : at[i];
        const QString shown = said(where.name, where.host, where.port, gone);
        if (gone) {
            letGo << shown;
            letGoLogged << where.name;
            status += QStringLiteral("(已不在分店清單, 不再處理)");
        } else {
            (s.holds == PasswordJournal::Holds::New ? onNew : s.holds == PasswordJournal::Holds::Old ? onOld : unsure)++;
            switch (did[i]) {
            case Did::Changed: status += toNew() ? QStringLiteral("(本次變更)") : QStringLiteral("(本次設回)"); break;
            case Did::NoAnswer: status += QStringLiteral("(無法連線)"); break;
            case Did::RefusedBoth: status += QStringLiteral("(新舊密碼都被拒絕)"); break;
            case Did::RefusedChange: status += QStringLiteral("(拒絕變更密碼)"); break;
            case Did::ChangeUnanswered: status += QStringLiteral("(變更未回覆)"); break;
            case Did::Agrees: status = QStringLiteral("設定檔的密碼"); break;
            case Did::RefusesSetting: status += QStringLiteral("(不接受設定檔的密碼)"); break;
            default: break;
            }
        }
        lines << shown + u'\t' + status;
        logged << where.name + u'=' + status;
    }
    for (int k : std::as_const(unknownRows)) {
        const RoundStore &l = listed.at(k);
        const QString status = QStringLiteral("未變更(不在上次的變更中)");
        unknown << said(l.name, l.host, l.port, true);
        unknownLogged << l.name;
        lines << unknown.last() + u'\t' + status;
        logged << l.name + u'=' + status;
    }

    // The record goes once every store it names holds the settings' password;
    // until then it keeps what it knows, less the stores let go (said once, here).
    if (agree) {
        PasswordJournal::remove();
    } else if (!removed.isEmpty()) {
        for (int k = int(removed.size()) - 1; k >= 0; --k)
            j.stores.removeAt(removed.at(k));
        j.save();
    }

    gADO.gvMsg = QStringLiteral("上次變更密碼未完成, 續行結果：\r\n新密碼：%1\r\n原密碼：%2\r\n未確認：%3\r\n")
                     .arg(onNew)
                     .arg(onOld)
                     .arg(unsure);
    const QString settingSaid = !settingKept ? QStringLiteral("上次變更中斷後已修改, 未覆寫")
                                : settingFailed ? (setting == j.newPassword ? QStringLiteral("無法寫入, 仍為新密碼")
                                                                            : QStringLiteral("無法寫入, 仍為原密碼"))
                                : settingNow == j.newPassword ? QStringLiteral("新密碼")
                                                              : QStringLiteral("原密碼");
    gADO.gvMsg += QStringLiteral("本機設定檔：") + settingSaid + QStringLiteral("\r\n");
    QStringList notes;
    if (turnedBack)
        notes << QStringLiteral("有分店拒絕變更密碼, 各分店設回原密碼; 要變更請重新執行變更連線密碼.");
    if (!settingKept)
        notes << QStringLiteral("本機設定檔的連線密碼與上次變更的記錄不符, 未覆寫, 也未變更任何分店的密碼.")
              << (agree ? QStringLiteral("各分店都已接受設定檔的密碼.")
                        : QStringLiteral("請把設定檔的連線密碼改回, 或在不接受的分店把密碼設為設定檔的密碼."));
    QStringList notesLogged = notes;
    const QString letGoNote = QStringLiteral("已不在分店清單, 不再處理：");
    const QString unknownNote =
        QStringLiteral("不在上次的變更中, 密碼未變更(無法登入時, 請在該店把連線密碼設為本機設定檔的密碼)：");
    if (!letGo.isEmpty()) {
        notes << letGoNote + letGo.join(QStringLiteral("、"));
        notesLogged << letGoNote + letGoLogged.join(QStringLiteral("、"));
    }
    if (!unknown.isEmpty()) {
        notes << unknownNote + unknown.join(QStringLiteral("、"));
        notesLogged << unknownNote + unknownLogged.join(QStringLiteral("、"));
    }
    QStringList after;
    if (!agree)
        after << QStringLiteral("未完成的分店下次啟動時再處理.");
    if (!agree && beforeNewChange)
        after << QStringLiteral("上次的變更完成之前, 不能再變更連線密碼.");
    notes << after;
    notesLogged << after;
    for (const QString &n : std::as_const(notes))
        gADO.gvMsg += n + QStringLiteral("\r\n");
    WriteLog(QStringLiteral("變更連線密碼: 上次變更未完成, 續行結果: ") + logged.join(QStringLiteral(", "))
             + QStringLiteral("; 本機設定檔: ") + settingSaid + (notesLogged.isEmpty() ? QString() : QStringLiteral("; "))
             + notesLogged.join(QStringLiteral(" ")));
    // The work is done: the note goes before the list, which only reports.
    quiet.dismiss();
    endWait();
    showList(gADO.gvMsg, lines, QStringLiteral("N"));
    return agree;
}

} // namespace qv
