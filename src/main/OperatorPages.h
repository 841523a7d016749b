#pragma once
// Operators, groups and passwords: the operator page (9), the administrator
// page Setup (10), the connection-password change of page 0 and the copy of
// an operator to chosen stores.

#include "MainPageGroup.h"

#include <functional>

class QLineEdit;

namespace qv {

class OperatorPages : public MainPageGroup {
    Q_OBJECT
public:
    explicit OperatorPages(fmQV71SQ &form);

    QList<int> pages() const override { return {9, 10}; }
    QWidget *buildPage(int page) override;
    void loadPage(int page, const QString &opDate, const QString &storeName) override;

    // Lists the connected store's operator groups in fgGroup and empties fgUser.
    void cmdQryGroup_Click();
    void fgGroup_Click();
    void fgUser_Click();
    void txtGrpID_DblClick();
    void cmdAddUser_Click();
    void cmdUPDID_User_Click();
    void cmdUpdateUser_Click();
    void cmdDeleteUser_Click();
    void cmdSetPassword_Click();
    // Page 0: a new connection password, here and at every store.
    void cmdSetPWD_Click();
    // At start: a change of the connection password that a kill cut off
    // (its record is found beside the settings file) is finished, or its
    // stores and the settings file set to agree, and the user is told which
    // store holds which password and what each did. A store that cannot be
    // reached keeps the record for the next start.
    void finishCutChange();
    // Adds the operator of the edit boxes to the stores marked in a picker.
    void cmdAddUserToStore_Click();

    // fgUser's tag: the group chosen in fgGroup (kept as the widget's "Tag" property).
    QString fgUserTag() const;
    void setFgUserTag(const QString &tag);
    // The plain password of an fgUser row (kept as row data; the cell shows a mask).
    QString userPassword(int row) const;

    FlexGridView *fgGroup = nullptr, *fgUser = nullptr;
    QPushButton *cmdQryGroup = nullptr, *cmdAddUser = nullptr, *cmdDeleteUser = nullptr, *cmdUpdateUser = nullptr,
                *cmdSetPassword = nullptr, *cmdUPDID_User = nullptr, *cmdAddUserToStore = nullptr;
    QLineEdit *txtGrpID = nullptr, *txtUserID = nullptr, *txtUserName = nullptr, *txtPassword = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // finishCutChange's work, also run before a new change: true once no
    // record stands. A record that cannot be read whole is said and set aside.
    bool settleCutChange(bool beforeNewChange);
    // Lists the operators of a group into fgUser (fgGroup_Click steps 8 to 10).
    void listUsers(const QString &grpId);
    void setUserRow(int row, const QString &plain);
    void busy(bool on);
    void changeOperators(const QString &proc, const std::function<void(const std::function<void()> &)> &body);
    // A change to the operator chosen in fgUser, once the operator box of mode
    // ("D", "P") confirmed it: change gets the group, the row and the box's password.
    void changeChosenOperator(const QString &proc, const QString &mode,
                              const std::function<void(const QString &grp, int row, const QString &pwd)> &change);
    // The two passes over the stores and the settings write; true when the
    // program is to end afterwards.
    bool changeAtStores(const QString &oldPwd, const QString &newPwd);
};

} // namespace qv
