#pragma once
// The operator dialog: code, name and password of one operator of a store's
// POS system, asked for adding, changing, deleting or setting a password.

#include "DialogKit.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class fmUser : public QDialog {
    Q_OBJECT
public:
    static fmUser &instance();

    // pvType "P" sets a password, "A" adds, "U" changes, anything else confirms a deletion.
    // True after 確認: the three arguments receive the boxes' texts. Otherwise all three are emptied.
    bool ShowInput(const QString &pvType, QString &pvUserID, QString &pvUserName, QString &pvPWD);

    // Codes and names longer than this are refused when the focus leaves their box.
    static constexpr int kMaxChars = 20;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    friend fmUser &dlg::sharedInstance<fmUser>();
    fmUser();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The check made when the focus leaves a box; false keeps the focus in the box.
    bool validateBox(QLineEdit *box);

    QLabel *m_lblUserID, *m_lblPWD, *m_lblUserName;
    QLineEdit *m_txtUserID, *m_txtPWD, *m_txtUserName;
    QPushButton *m_cmdOK, *m_cmdCancel;
    bool m_confirmed = false;
    // A box whose text failed its check: the buttons stay dead until it passes.
    QLineEdit *m_blockedBox = nullptr;
};

} // namespace qv
