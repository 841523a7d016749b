/*
 * Runs page 9, which keeps a store's operator groups and operators over the store link. loadPage
 * resets both grids and queries the groups when a store is tagged. Clicking a group lists its
 * operators and records the group code in fgUser's Tag; clicking an operator fills the edit boxes.
 * Add, update, delete and password changes send statements with UpdateData and then adjust the
 * grid. cmdAddUserToStore copies the typed operator to stores picked in a dialog through a
 * StoreRound. Plain passwords live in the row data, while the password cell shows only the masked
 * form.
 */
#include "OperatorPages.h"

#include "LiveStatusPage.h"
#include "LoginWait.h"
#include "OperatorSql.h"
#include "PageLoaderSql.h"
#include "StoreListPage.h"
#include "StoreRound.h"
#include "fmQV71SQ.h"

#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/StoreProtocol.h"
#include "core/basSOCKET.h"
#include "dialogs/fmStoreDisp.h"
#include "dialogs/fmUser.h"
#include "dialogs/frmSure.h"
#include "platform/StatusPanel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
// The code passed with every SelectData and UpdateData call of this page.
const QString kOperatorCode = QStringLiteral("04");

// An operator's typed fields a store could not take as typed are refused in
// one box before any store is asked. (The password travels as hex digits.)
void refuseUnsendableOperator(const QString &grp, const QString &id, const QString &name)
{
    // Called in each store-writing path before the wait pointer or busy state is set.
    StoreProtocol::refuseUnsendable(
        {{QStringLiteral("組別"), grp}, {QStringLiteral("使用者代號"), id}, {QStringLiteral("使用者名稱"), name}});
}
} // namespace

OperatorPages::OperatorPages(fmQV71SQ &form) : MainPageGroup(form) {}

// Tag holds the code of the group whose operators are listed; empty means none. Adding, deleting
// and password changes take the group from here, not from txtGrpID.
QString OperatorPages::fgUserTag() const { return fgUser->property("Tag").toString(); }
void OperatorPages::setFgUserTag(const QString &tag) { fgUser->setProperty("Tag", tag); }
// The row data of a user row holds its plain password.
QString OperatorPages::userPassword(int row) const { return fgUser->grid().rowData(row).toString(); }

void OperatorPages::setUserRow(int row, const QString &plain)
{
    FlexGrid &user = fgUser->grid();
    user.setRowData(row, plain);
    // Column 4 gets the masked form from maskedPassword, never the plain text.
    user.setTextMatrix(row, 4, OperatorSql::maskedPassword(plain));
}

// Qt override cursors stack, so each busy(true) must be matched by exactly one busy(false).
void OperatorPages::busy(bool on)
{
    form().setEnabled(!on);
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Runs a change of the operator list with the window disabled; the wait
// pointer, once the change shows it, is taken back whatever happens.
void OperatorPages::changeOperators(const QString &proc, const std::function<void(const std::function<void()> &)> &body)
{
    // The pointer is restored only if the body called wait. Bodies that stop at a message before
    // any store call never show it.
    bool cursor = false;
    const auto wait = [&cursor] {
        if (!cursor) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            cursor = true;
        }
    };
    form().setEnabled(false);
    // An exception from the body is reported, and the window is still re-enabled after it.
    try {
        body(wait);
    } catch (const std::exception &e) {
        ShowError(proc, e);
    }
    form().setEnabled(true);
    if (cursor)
        QApplication::restoreOverrideCursor();
}

void OperatorPages::loadPage(int page, const QString &, const QString &)
{
    // Only page 9 is loaded here; the Setup page built for other indexes has nothing to load.
    if (page != 9)
        return;
    FlexGrid &group = fgGroup->grid();
    // Both grids are cut to their headers before anything is asked, so rows from a store listed
    // earlier never show.
    headerOnly(group, QStringLiteral("組別代碼|名稱"));
    group.autoSize(0, group.cols() - 1);
    FlexGrid &user = fgUser->grid();
    headerOnly(user, QStringLiteral("序號|組別|作業人員代號|姓名|PWD"));
    user.autoSize(0, user.cols() - 1);
    // The hidden column 0 keeps the serial number that cmdUpdateUser addresses.
    user.setColHidden(0, true);
    for (int c = 1; c <= 3; ++c)
        user.setColAlignment(c, FlexGrid::AlignLeft);
    setFgUserTag(QString());

    // Without a store tag, every button that asks the store is disabled and only a message is
    // shown.
    const bool offered = !form().fvStoreTag().isEmpty();
    if (!offered)
        DispElaMsg(form().elaMsg(), QStringLiteral("目前不提供此功能..."));
    for (QPushButton *b : {cmdQryGroup, cmdAddUser, cmdDeleteUser, cmdUpdateUser, cmdSetPassword})
        b->setEnabled(offered);
    if (offered)
        cmdQryGroup_Click();
}

// --- Groups and operators -------------------------------------------------------------

void OperatorPages::cmdQryGroup_Click()
{
    // on records whether busy(true) was reached, so an exception before it does not restore a
    // pointer that was never set.
    bool on = false;
    try {
        fmQV71SQ &f = form();
        DispElaMsg(f.elaMsg(), QStringLiteral("查詢組別中..."));
        busy(on = true);
        FlexGrid &group = fgGroup->grid();
        SelectData(f.fvAPID, LoaderSql::operatorGroups(), group, f.link(), 0, kOperatorCode);
        group.autoSize(0, group.cols() - 1);
        group.setRow(0);
        FlexGrid &user = fgUser->grid();
        // After the groups are reloaded, the operator list and its tag are cleared, since no group
        // is chosen yet. qMax keeps at least the header row.
        user.setRows(qMax(1, user.fixedRows()));
        setFgUserTag(QString());
        f.elaMsg()->setCaption(QString());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdQryGroup_Click"), e);
    }
    if (on)
        busy(false);
}

void OperatorPages::listUsers(const QString &grpId)
{
    fmQV71SQ &f = form();
    FlexGrid &user = fgUser->grid();
    const bool ok = SelectData(f.fvAPID, OperatorSql::users(grpId), user, f.link(), 0, kOperatorCode);
    // No usable reply (a time-out leaves the rows of the group listed before):
    // the list is emptied, so no other group's rows stand under this group's tag.
    if (!ok)
        user.setRows(qMax(1, user.fixedRows()));
    user.autoSize(0, user.cols() - 1);
    user.setColHidden(0, true);
    // The tag is set even when the query failed; in that case the list is left empty under it.
    setFgUserTag(grpId);
    user.setRow(0);
    // The plain password stays in the row data; the cell shows only that one is set.
    for (int r = 1; r < user.rows(); ++r)
        setUserRow(r, OperatorSql::UnCryptPassword(user.textMatrix(r, 4)));
}

void OperatorPages::fgGroup_Click()
{
    busy(true);
    try {
        fmQV71SQ &f = form();
        const FlexGrid &group = fgGroup->grid();
        // Nothing happens without a store tag or when only the header row is present.
        if (!f.fvStoreTag().isEmpty() && group.rows() > 1) {
            const int r = group.row();
            if (r < 1 || r >= group.rows()) {
                DispElaMsg(f.elaMsg(), QStringLiteral("請選擇一個作業組別"));
            } else {
                const QString code = group.textMatrix(r, 0);
                const QString name = group.textMatrix(r, 1);
                // The group code is copied only into an empty box, so a code the user typed is
                // kept.
                if (txtGrpID->text().trimmed().isEmpty())
                    txtGrpID->setText(code);
                DispElaMsg(f.elaMsg(), QStringLiteral("查詢") + name + QStringLiteral("的作業人員"));
                listUsers(code);
                f.elaMsg()->setCaption(QString());
            }
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_fgGroup_Click"), e);
    }
    busy(false);
}

void OperatorPages::fgUser_Click()
{
    try {
        const FlexGrid &user = fgUser->grid();
        // Clicks on the header or on a row outside the data rows are ignored.
        if (user.rows() <= 1)
            return;
        const int r = user.row();
        if (r < 1 || r > user.rows() - 1)
            return;
        txtGrpID->setText(user.textMatrix(r, 1));
        txtUserID->setText(user.textMatrix(r, 2));
        txtUserName->setText(user.textMatrix(r, 3));
        // The password box gets the plain password from the row data, not the masked cell.
        txtPassword->setText(userPassword(r));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_fgUser_Click"), e);
    }
}

void OperatorPages::txtGrpID_DblClick()
{
    try {
        const FlexGrid &group = fgGroup->grid();
        const int r = group.row();
        // A double-click overwrites the box with the selected group's code, unlike a group click,
        // which only fills an empty box.
        if (r >= 1 && r <= group.rows() - 1)
            txtGrpID->setText(group.textMatrix(r, 0));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_txtGrpID_DblClick"), e);
    }
}

// --- Operator maintenance ---------------------------------------------------------------

void OperatorPages::cmdAddUser_Click()
{
    changeOperators(QStringLiteral("fmQV71SQ_cmdAddUser_Click"), [&](const std::function<void()> &wait) {
        fmQV71SQ &f = form();
        // The group is the listed one from the tag, not whatever is typed in txtGrpID.
        const QString grp = fgUserTag();
        if (fgGroup->grid().rows() <= 1) {
            DispElaMsg(f.elaMsg(), QStringLiteral("請先查詢組別"));
        } else if (grp.isEmpty()) {
            DispElaMsg(f.elaMsg(), QStringLiteral("請先選定組別"));
        } else {
            QString id, name, pwd;
            if (fmUser::instance().ShowInput(QStringLiteral("A"), id, name, pwd)) {
                id = id.trimmed();
                name = name.trimmed();
                // Checked here with an empty password; the short insert is sent without one.
                const QString refused = OperatorSql::checkOperator(grp, id, name, QString());
                if (!refused.isEmpty()) {
                    DispElaMsg(f.elaMsg(), refused);
                } else {
                    refuseUnsendableOperator(grp, id, name);
                    // The wait pointer appears only once the input has passed every check, just
                    // before the store is asked.
                    wait();
                    if (UpdateData(f.fvAPID, OperatorSql::shortInsert(grp, id, name, gBase.gsDBNow), {}, f.link(),
                                   kOperatorCode)) {
                        FlexGrid &user = fgUser->grid();
                        // The appended row has no serial number and no password. cmdUpdateUser
                        // refuses it until a new listing brings the store's serial number.
                        user.appendRow({QString(), grp, id, name, QString()});
                        user.setRowData(user.rows() - 1, QString());
                        txtGrpID->setText(grp);
                        txtUserID->setText(id);
                        txtUserName->setText(name);
                        DispElaMsg(f.elaMsg(), QStringLiteral("成功新增作業人員"));
                    } else {
                        DispElaMsg(f.elaMsg(), QStringLiteral("新增作業人員失敗"));
                    }
                }
            }
        }
    });
}

void OperatorPages::cmdUPDID_User_Click()
{
    // on records whether busy(true) was reached, so an exception before it leaves the pointer
    // alone.
    bool on = false;
    try {
        fmQV71SQ &f = form();
        const QString grp = txtGrpID->text().trimmed(), id = txtUserID->text().trimmed(),
                      name = txtUserName->text().trimmed(), pwd = txtPassword->text().trimmed();
        const QString refused = OperatorSql::checkOperator(grp, id, name, pwd);
        if (!refused.isEmpty()) {
            DispElaMsg(f.elaMsg(), refused);
            return;
        }
        refuseUnsendableOperator(grp, id, name);
        busy(on = true);
        // Inserts from the typed boxes, password included. The operator grid is not changed here.
        const bool ok =
            UpdateData(f.fvAPID, OperatorSql::fullInsert(grp, id, name, pwd, gBase.gsDBNow), {}, f.link(), kOperatorCode);
        DispElaMsg(f.elaMsg(), ok ? QStringLiteral("成功新增作業人員") : QStringLiteral("新增作業人員失敗"));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdUPDID_User_Click"), e);
    }
    if (on)
        busy(false);
}

void OperatorPages::cmdUpdateUser_Click()
{
    busy(true);
    try {
        fmQV71SQ &f = form();
        FlexGrid &user = fgUser->grid();
        const int r = user.row();
        // The serial number is read only for a data row, and stays empty otherwise.
        const QString rno = r >= 1 && r < user.rows() ? user.textMatrix(r, 0).trimmed() : QString();
        // A row the store has not numbered yet (just added) has no serial number
        // to address; the statement would end in "Where RNO = ".
        if (r < 1 || r >= user.rows() || !LoaderSql::isSqlNumber(rno)) {
            DispElaMsg(f.elaMsg(), QStringLiteral("請選擇要修改的作業人員"));
        } else {
            const QString grp = txtGrpID->text().trimmed(), id = txtUserID->text().trimmed(),
                          name = txtUserName->text().trimmed(), pwd = txtPassword->text().trimmed();
            refuseUnsendableOperator(grp, id, name);
            const QString refused = OperatorSql::checkOperator(grp, id, name, pwd);
            if (!refused.isEmpty()) {
                DispElaMsg(f.elaMsg(), refused);
            } else if (UpdateData(f.fvAPID, OperatorSql::update(id, name, grp, pwd, gBase.gsDBNow, rno), {}, f.link(),
                                  kOperatorCode)) {
                user.setTextMatrix(r, 2, id);
                user.setTextMatrix(r, 3, name);
                // Re-lists the group typed in txtGrpID, which also moves the tag there if the
                // operator changed group.
                listUsers(grp);
                DispElaMsg(f.elaMsg(), QStringLiteral("成功修改作業人員"));
            } else {
                DispElaMsg(f.elaMsg(), QStringLiteral("修改作業人員失敗"));
            }
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdUpdateUser_Click"), e);
    }
    busy(false);
}

namespace {
// The checks shared by delete and password change; the row, or -1 after a message.
int chosenUserRow(const FlexGrid &group, const FlexGrid &user, const QString &grp, StatusPanel *panel)
{
    // The first check that fails decides the message. For example, with groups queried and a group
    // tagged but only a header in fgUser, the message is "該組目前無作業人員".
    QString refused;
    if (group.rows() <= 1)
        refused = QStringLiteral("請先查詢組別");
    else if (grp.isEmpty())
        refused = QStringLiteral("請先選定組別");
    else if (user.rows() <= 1)
        refused = QStringLiteral("該組目前無作業人員");
    else if (user.row() < 1 || user.row() >= user.rows())
        refused = QStringLiteral("請選擇一位作業人員");
    if (refused.isEmpty())
        return user.row();
    DispElaMsg(panel, refused);
    return -1;
}

// The chosen operator, confirmed in the operator box of mode ("D" delete,
// "P" new password, which comes back in pwd); -1 when refused or cancelled.
int confirmedUserRow(const FlexGrid &group, const FlexGrid &user, const QString &grp, StatusPanel *panel,
                     const QString &mode, QString &pwd)
{
    const int r = chosenUserRow(group, user, grp, panel);
    if (r < 1)
        return -1;
    QString id = user.textMatrix(r, 2), name = user.textMatrix(r, 3);
    // The box gets copies of id and name, so it cannot change the grid cells. The row comes back
    // only when the user confirms.
    return fmUser::instance().ShowInput(mode, id, name, pwd) ? r : -1;
}
} // namespace

void OperatorPages::changeChosenOperator(const QString &proc, const QString &mode,
                                         const std::function<void(const QString &, int, const QString &)> &change)
{
    changeOperators(proc, [&](const std::function<void()> &wait) {
        const QString grp = fgUserTag();
        QString pwd;
        // r below 1 means a refusal message was shown or the box was cancelled; in either case
        // nothing reaches the store.
        const int r = confirmedUserRow(fgGroup->grid(), fgUser->grid(), grp, form().elaMsg(), mode, pwd);
        if (r < 1)
            return;
        // The wait pointer appears only after confirmation, just before the store call.
        wait();
        change(grp, r, pwd);
    });
}

void OperatorPages::cmdDeleteUser_Click()
{
    changeChosenOperator(QStringLiteral("fmQV71SQ_cmdDeleteUser_Click"), QStringLiteral("D"),
                         [&](const QString &grp, int r, const QString &) {
        fmQV71SQ &f = form();
        FlexGrid &user = fgUser->grid();
        // The operator is addressed by group and the id in column 2. The row is removed only after
        // the store accepts the delete.
        if (UpdateData(f.fvAPID, OperatorSql::remove(grp, user.textMatrix(r, 2)), {}, f.link(), kOperatorCode)) {
            user.removeItem(r);
            DispElaMsg(f.elaMsg(), QStringLiteral("成功刪除作業人員"));
        } else {
            DispElaMsg(f.elaMsg(), QStringLiteral("刪除作業人員失敗"));
        }
    });
}

void OperatorPages::cmdSetPassword_Click()
{
    changeChosenOperator(QStringLiteral("fmQV71SQ_cmdSetPassword_Click"), QStringLiteral("P"),
                         [&](const QString &grp, int r, const QString &pwd) {
        fmQV71SQ &f = form();
        const QString id = fgUser->grid().textMatrix(r, 2);
        // The new password from the box is checked against kMaxPasswordChars before it is sent.
        if (pwd.size() > OperatorSql::kMaxPasswordChars) {
            DispElaMsg(f.elaMsg(), QStringLiteral("密碼長度不可超過10個字元"));
        } else if (UpdateData(f.fvAPID, OperatorSql::setPassword(pwd, gBase.gsDBNow, grp, id), {}, f.link(),
                              kOperatorCode)) {
            // The row holds the password the store now has, so a later row
            // click and 修改 write this one, not the one it replaced.
            setUserRow(r, pwd);
            txtPassword->setText(pwd);
            DispElaMsg(f.elaMsg(), QStringLiteral("成功設定密碼"));
        } else {
            DispElaMsg(f.elaMsg(), QStringLiteral("無法設定密碼"));
        }
    });
}

// --- Copy to stores -------------------------------------------------------------------------

void OperatorPages::cmdAddUserToStore_Click()
{
    fmQV71SQ &f = form();
    const QString grp = txtGrpID->text().trimmed(), id = txtUserID->text().trimmed(),
                  name = txtUserName->text().trimmed(), pwd = txtPassword->text().trimmed();
    const QString refused = OperatorSql::checkOperator(grp, id, name, pwd);
    if (!refused.isEmpty()) {
        DispElaMsg(f.elaMsg(), refused);
        return;
    }
    // A second store round is refused while one is running. The guard marks the window busy for
    // the rest of this method.
    if (f.storeWorkBusy())
        return;
    const fmQV71SQ::StoreWorkGuard guard(f);
    f.setEnabled(false);
    try {
        refuseUnsendableOperator(grp, id, name);
        f.readCommonPassword();
        // The rounds take their stores from the store list grid and the port number fvPortNo.
        const QList<RoundStore> stores = StoreRound::storesOf(f.storeList().fgIP->grid(), f.fvPortNo);
        // The picker shows names only; addresses and passwords stay in the store grid.
        fmStoreDisp picker(&f);
        FlexGrid &list = picker.fgList();
        // The picker has one column under the header 店名, so data row i shows stores[i-1].
        list.setRows(1);
        list.setCols(1);
        list.setFixedRows(1);
        list.setFormatString(QStringLiteral("店名"));
        for (const RoundStore &s : stores)
            list.appendRow({s.name});
        if (picker.SelectStore()) {
            StoreRoundPlan plan;
            // Marked rows map back to stores by row - 1; rows outside 1..stores.size() are
            // skipped.
            for (int row : picker.markedRows())
                if (row >= 1 && row <= stores.size())
                    plan.stores << stores.at(row - 1);
            plan.sharedPassword = f.fvTCPVNCPwd;
            // The login wait comes from page 2's txtTrySec box; for example, "2.5" gives 25
            // tenths.
            plan.loginWaitTenths = LoginWaitTenths(f.liveStatus().txtTrySec->text());
            plan.drop = StoreRoundPlan::Drop::AfterEachStore;
            plan.reconnectChosen = true;
            // The callback returns true on every path, including a refused login and a failed
            // insert.
            StoreRound(f).run(plan, [&](int, const RoundStore &store, const RoundLogin &login) {
                if (!login.accepted()) {
                    gADO.gvMsg = store.name + QStringLiteral("連線失敗");
                    frmSure::instance().SHOWMSG(gADO.gvMsg, QStringLiteral("訊息視窗"), QStringLiteral("N"));
                    return true;
                }
                // Built after the login: the "now" of this store's own database kind.
                const QString sql = OperatorSql::fullInsert(grp, id, name, pwd, gBase.gsDBNow);
                if (UpdateData(f.fvAPID, sql, {}, f.link(), kOperatorCode)) {
                    gADO.gvMsg = store.name + QStringLiteral("成功新增作業人員");
                    DispElaMsg(f.elaMsg(), gADO.gvMsg);
                } else {
                    gADO.gvMsg = store.name + QStringLiteral("新增作業人員失敗");
                    frmSure::instance().SHOWMSG(gADO.gvMsg, QStringLiteral("訊息視窗"), QStringLiteral("N"));
                }
                return true;
            });
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdAddUserToStore_Click"), e);
    }
    // The window is re-enabled whatever happened in the round.
    f.setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// --- Page ------------------------------------------------------------------------------------

bool OperatorPages::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on txtGrpID is consumed here, so the box does not also handle it itself.
    if (watched == txtGrpID && event->type() == QEvent::MouseButtonDblClick) {
        txtGrpID_DblClick();
        return true;
    }
    return MainPageGroup::eventFilter(watched, event);
}

QWidget *OperatorPages::buildPage(int index)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_%1").arg(index));
    auto *lay = new QVBoxLayout(page);
    // Index 9 builds the operator page; any other index gets a page holding only a Setup label.
    if (index == 9) {
        auto *bar = new QHBoxLayout;
        cmdQryGroup = button(page, QStringLiteral("cmdQryGroup"), QStringLiteral("查詢"));
        cmdAddUser = button(page, QStringLiteral("cmdAddUser"), QStringLiteral("新增作業人員"));
        cmdDeleteUser = button(page, QStringLiteral("cmdDeleteUser"), QStringLiteral("刪除人員"));
        cmdUpdateUser = button(page, QStringLiteral("cmdUpdateUser"), QStringLiteral("修改人員姓名"));
        cmdSetPassword = button(page, QStringLiteral("cmdSetPassword"), QStringLiteral("改密碼"));
        for (QWidget *w : std::initializer_list<QWidget *>{cmdQryGroup, cmdAddUser, cmdDeleteUser, cmdUpdateUser, cmdSetPassword})
            bar->addWidget(w);
        bar->addStretch();
        lay->addLayout(bar);
        auto *grids = new QHBoxLayout;
        fgGroup = grid(page, QStringLiteral("fgGroup"));
        fgUser = grid(page, QStringLiteral("fgUser"));
        grids->addWidget(fgGroup, 1);
        grids->addWidget(fgUser, 2);

        auto *edit = new QGridLayout;
        txtGrpID = textBox(page, QStringLiteral("txtGrpID"));
        txtUserID = textBox(page, QStringLiteral("txtUserID"));
        txtUserName = textBox(page, QStringLiteral("txtUserName"));
        txtPassword = textBox(page, QStringLiteral("txtPassword"));
        txtPassword->setEchoMode(QLineEdit::Password);
        // The filter lets a double-click on the box copy the selected group's code.
        txtGrpID->installEventFilter(this);
        // Each entry becomes a label in column 0 and its box in column 1, one row apiece in this
        // order.
        const struct {
            const char *name, *caption;
            QLineEdit *box;
        } boxes[] = {{"lblGrpID", "組別", txtGrpID},
                     {"lblUserID", "代號", txtUserID},
                     {"lblUserName", "名稱", txtUserName},
                     {"lblPassword", "密碼", txtPassword}};
        int row = 0;
        for (const auto &b : boxes) {
            // The captions are narrow UTF-8 literals, so they are decoded with fromUtf8.
            edit->addWidget(label(page, QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), row, 0);
            edit->addWidget(b.box, row++, 1);
        }
        cmdUPDID_User = button(page, QStringLiteral("cmdUPDID_User"), QStringLiteral("新增作業人員"));
        cmdAddUserToStore = button(page, QStringLiteral("cmdAddUserToStore"), QStringLiteral("新增人員到各分店"));
        // Both buttons span the two columns below the boxes. The stretch row after them keeps the
        // block at the top.
        edit->addWidget(cmdUPDID_User, row++, 0, 1, 2);
        edit->addWidget(cmdAddUserToStore, row++, 0, 1, 2);
        edit->setRowStretch(row, 1);
        grids->addLayout(edit, 1);
        lay->addLayout(grids, 1);

        connect(cmdQryGroup, &QPushButton::clicked, this, &OperatorPages::cmdQryGroup_Click);
        connect(cmdAddUser, &QPushButton::clicked, this, &OperatorPages::cmdAddUser_Click);
        connect(cmdDeleteUser, &QPushButton::clicked, this, &OperatorPages::cmdDeleteUser_Click);
        connect(cmdUpdateUser, &QPushButton::clicked, this, &OperatorPages::cmdUpdateUser_Click);
        connect(cmdSetPassword, &QPushButton::clicked, this, &OperatorPages::cmdSetPassword_Click);
        connect(cmdUPDID_User, &QPushButton::clicked, this, &OperatorPages::cmdUPDID_User_Click);
        connect(cmdAddUserToStore, &QPushButton::clicked, this, &OperatorPages::cmdAddUserToStore_Click);
        // Lambdas drop the cell arguments of cellClicked; each handler reads the grid's current
        // row itself.
        connect(fgGroup, &FlexGridView::cellClicked, this, [this] { fgGroup_Click(); });
        connect(fgUser, &FlexGridView::cellClicked, this, [this] { fgUser_Click(); });
    } else {
        lay->addWidget(label(page, QStringLiteral("lblSetup"), QStringLiteral("Setup")));
        lay->addStretch();
    }
    return page;
}

} // namespace qv
