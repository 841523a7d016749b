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
#include "platform/DisabledWidgets.h"
#include "platform/FlexGrid.h"
#include "platform/IniFile.h"
#include "platform/ProgramEnd.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>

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

void showList(const QString &msg, const QStringList &lines, const QString &buttons, bool *answer = nullptr)
{
    frmSure &sure = frmSure::instance();
    sure.fgList().setRows(0);
    for (const QString &l : lines)
        sure.AddLine(l);
    sure.SetList(0, 1, 12);
    // Only 確定 goes on; 取消 or a list closed unanswered stops.
    const bool yes = sure.ASK(msg, kTitle, buttons) == frmSure::Answer::OK;
    if (answer)
        *answer = yes;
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
        const QString stored = GetIni(gBase.gsIniFile, kSection, kKey);
        const QString oldPwd = stored.isEmpty() ? QString() : DecryptFromIni(stored);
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
    const FlexGrid &list = f.liveStatus().fgStore->grid();
    const FlexGrid &ip = f.storeList().fgIP->grid();
    StoreRoundPlan plan;
    for (int r = 1; r < list.rows(); ++r) {
        RoundStore s;
        s.name = list.textMatrix(r, 0);
        s.host = list.textMatrix(r, 1).trimmed();
        s.password = list.textMatrix(r, 2);
        QString remark;
        for (int i = 1; i < ip.rows(); ++i)
            if (ip.textMatrix(i, 0) == s.name) {
                remark = ip.textMatrix(i, 5);
                break;
            }
        s.port = StoreLink::portFor(remark, f.fvPortNo);
        plan.stores << s;
    }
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
    QString unreadable;
    std::optional<PasswordJournal> found = PasswordJournal::load(&unreadable);
    if (!found) {
        if (!unreadable.isEmpty()) {
            const QString msg = QStringLiteral("上次變更連線密碼的記錄無法讀取, 各分店的密碼可能不一致: ") + unreadable;
            WriteLog(QStringLiteral("變更連線密碼: ") + msg);
            frmSure::instance().SHOWMSG(msg, kTitle, QStringLiteral("N"));
        }
        return;
    }
    fmQV71SQ &f = form();
    if (f.storeWorkBusy() || ProgramEnd::asksNothing())
        return;
    const fmQV71SQ::StoreWorkGuard guard(f);
    // A store's refusal is part of the result (it may hold the other
    // password), said in the list at the end, never in a box of its own.
    f.setQryRunning(true);
    const auto quiet = qScopeGuard([&f] { f.setQryRunning(false); });
    PasswordJournal &j = *found;
    const bool toNew = j.aim == PasswordJournal::Aim::New;
    const auto to = [&](int i) { return toNew ? j.newPassword : j.oldOf(i); };
    const auto from = [&](int i) { return toNew ? j.oldOf(i) : j.newPassword; };

    // Each store not yet done logs in with the password it is to leave and
    // takes the other; one that refuses it is tried with the other, which it
    // may hold already (its answer was lost, or the record was not yet written).
    QList<int> refused, unreached, changedNow;
    const auto roundOf = [&](const QList<int> &which, bool withTarget, const StoreRound::Visit &visit) {
        StoreRoundPlan plan;
        for (int i : which) {
            const PasswordJournal::Store &s = j.stores.at(i);
            plan.stores << RoundStore{s.name, s.host, s.port, withTarget ? to(i) : from(i)};
        }
        plan.loginWaitTenths = kWaitTenths;
        plan.drop = StoreRoundPlan::Drop::AfterEachStore;
        if (!plan.stores.isEmpty())
            StoreRound(f).run(plan, [&](int k, const RoundStore &s, const RoundLogin &l) { return visit(which.at(k), s, l); });
    };
    QList<int> pending;
    for (int i = 0; i < j.stores.size(); ++i)
        if (!j.done(i))
            pending << i;
    roundOf(pending, false, [&](int i, const RoundStore &, const RoundLogin &login) {
        if (login.outcome == RoundLogin::Refused) {
            refused << i;
        } else if (!login.accepted()) {
            unreached << i;
        } else if (const auto reply = sendUpdPwd(f.link(), to(i))) {
            if (reply->code == QLatin1String("00")) {
                j.stores[i].holds = j.target();
                changedNow << i;
            } else {
                unreached << i; // it would not take it: tried again next time
            }
            j.save();
        } else {
            j.stores[i].holds = PasswordJournal::Holds::Unknown;
            j.save();
            unreached << i;
        }
        return true;
    });
    roundOf(refused, true, [&](int i, const RoundStore &, const RoundLogin &login) {
        if (login.accepted()) {
            j.stores[i].holds = j.target();
            j.save();
        } else {
            unreached << i;
        }
        return true;
    });
    // Cut by the end: the record holds what is known; the next start goes on.
    if (ProgramEnd::asksNothing())
        return;

    // The settings file follows the stores: once a store holds the new
    // password, so does the settings file (a store not reached keeps the
    // record and is tried again at the next start).
    bool holdsNew = false;
    for (const PasswordJournal::Store &s : j.stores)
        holdsNew = holdsNew || s.holds == PasswordJournal::Holds::New;
    bool settingNew = false, settingFailed = false;
    if (toNew && holdsNew) {
        settingNew = storeSetting(j.newPassword);
        settingFailed = !settingNew;
        if (settingNew)
            f.readCommonPassword();
    }
    const bool over = j.allDone() && !settingFailed;
    if (over)
        PasswordJournal::remove();

    QStringList lines{QStringLiteral("分店\t連線密碼")}, logged;
    int onNew = 0, onOld = 0, unsure = 0;
    for (int i = 0; i < j.stores.size(); ++i) {
        const PasswordJournal::Store &s = j.stores.at(i);
        QString status = s.holds == PasswordJournal::Holds::New   ? QStringLiteral("新密碼")
                         : s.holds == PasswordJournal::Holds::Old ? QStringLiteral("原密碼")
                                                                  : QStringLiteral("未確認");
        (s.holds == PasswordJournal::Holds::New ? onNew : s.holds == PasswordJournal::Holds::Old ? onOld : unsure)++;
        if (changedNow.contains(i))
            status += toNew ? QStringLiteral("(本次變更)") : QStringLiteral("(本次設回)");
        else if (unreached.contains(i))
            status += QStringLiteral("(無法連線)");
        lines << s.name + u'\t' + status;
        logged << s.name + u'=' + status;
    }
    gADO.gvMsg = QStringLiteral("上次變更密碼未完成, 續行結果：\r\n新密碼：%1\r\n原密碼：%2\r\n未確認：%3\r\n")
                     .arg(onNew)
                     .arg(onOld)
                     .arg(unsure);
    const QString setting = settingNew ? QStringLiteral("新密碼")
                            : settingFailed ? QStringLiteral("無法寫入, 仍為原密碼")
                                            : QStringLiteral("原密碼");
    gADO.gvMsg += QStringLiteral("本機設定檔：") + setting + QStringLiteral("\r\n");
    if (!over)
        gADO.gvMsg += QStringLiteral("未完成的分店下次啟動時再處理.\r\n");
    WriteLog(QStringLiteral("變更連線密碼: 上次變更未完成, 續行結果: ") + logged.join(QStringLiteral(", "))
             + QStringLiteral("; 本機設定檔: ") + setting + (over ? QString() : QStringLiteral("; 下次啟動時再處理")));
    showList(gADO.gvMsg, lines, QStringLiteral("N"));
}

} // namespace qv
