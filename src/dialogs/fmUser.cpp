/*
 * Provides a small modal form for adding, editing or deleting an operator, or for setting an
 * operator's password. ShowInput picks the mode from pvType, then shows or hides and fills the
 * boxes and runs exec. Only 確認 lets the typed values back to the caller. The event filter on each
 * box selects its text on focus and checks its length when focus leaves it. Enter and the arrow
 * keys move focus through the filter. A box that fails the check sets m_blockedBox, and while that
 * is set, 確認 and 取消 do nothing.
 */
#include "fmUser.h"

#include "DialogKit.h"
#include "core/basBase.h"
#include "core/basBaseForms.h"
#include "platform/Prompt.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace qv {
namespace {

// Counts code points rather than UTF-16 units, so a character outside the BMP counts once.
int charCount(const QString &s) { return static_cast<int>(s.toUcs4().size()); }

} // namespace

fmUser &fmUser::instance() { return dlg::sharedInstance<fmUser>(); }

fmUser::fmUser()
{
    setObjectName(QStringLiteral("fmUser"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFont(dlg::font(QStringLiteral("新細明體"), 12));
    setFixedSize(dlg::px(4725), dlg::px(2730));

    auto label = [this](const char *name, const QString &text, int y) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(dlg::px(60), dlg::px(y), dlg::px(1950), dlg::px(435));
        return l;
    };
    auto box = [this](const char *name, int y) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setGeometry(dlg::px(2100), dlg::px(y), dlg::px(2535), dlg::px(435));
        t->installEventFilter(this);
        return t;
    };
    m_lblUserID = label("lblUserID", QStringLiteral("作業人員代碼"), 180);
    m_txtUserID = box("txtUserID", 180);
    m_lblPWD = label("lblPWD", QStringLiteral("作業人員的密碼"), 720);
    m_txtPWD = box("txtPWD", 720);
    // The password is never shown on screen.
    m_txtPWD->setEchoMode(QLineEdit::Password);
    m_lblUserName = label("lblUserName", QStringLiteral("作業人員姓名"), 1260);
    m_txtUserName = box("txtUserName", 1260);

    m_cmdOK = new QPushButton(QStringLiteral("確認"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setGeometry(dlg::px(900), dlg::px(1920), dlg::px(1200), dlg::px(555));
    m_cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setGeometry(dlg::px(2625), dlg::px(1920), dlg::px(1200), dlg::px(555));
    for (QPushButton *b : {m_cmdOK, m_cmdCancel}) {
        b->setAutoDefault(false);
    EnterPressesFocusedButton(this);
        b->setFocusPolicy(Qt::StrongFocus);
    }
    setTabOrder(m_txtUserID, m_txtPWD);
    setTabOrder(m_txtPWD, m_txtUserName);
    setTabOrder(m_txtUserName, m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdCancel);

    connect(m_cmdOK, &QPushButton::clicked, this, &fmUser::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &fmUser::cmdCancel_Click);
}

// "P" shows only the password box. "A" starts empty, "U" fills ID and name, and any other type
// locks the boxes for a delete confirmation. All three strings are cleared when the operator does
// not confirm.
bool fmUser::ShowInput(const QString &pvType, QString &pvUserID, QString &pvUserName, QString &pvPWD)
{
    try {
        SetTextLockByTabStop(this);
        ClearInputs(this);
        dlg::centerOnScreen(this);
        // Both flags are reset on each call, so an earlier answer or blocked box cannot carry
        // over.
        m_confirmed = false;
        m_blockedBox = nullptr;

        const bool pwdMode = pvType == QLatin1String("P");
        m_lblPWD->setVisible(pwdMode);
        m_txtPWD->setVisible(pwdMode);
        for (QWidget *w : {static_cast<QWidget *>(m_lblUserID), static_cast<QWidget *>(m_txtUserID),
                           static_cast<QWidget *>(m_lblUserName), static_cast<QWidget *>(m_txtUserName)})
            w->setVisible(!pwdMode);
        if (pwdMode) {
            m_txtUserID->setText(pvUserID);   // hidden, carried through to the answer
            setWindowTitle(QStringLiteral("設定密碼"));
        } else if (pvType == QLatin1String("A")) {
            setWindowTitle(QStringLiteral("新增作業人員"));
        } else if (pvType == QLatin1String("U")) {
            setWindowTitle(QStringLiteral("修改作業人員"));
            m_txtUserID->setText(pvUserID);
            m_txtUserName->setText(pvUserName);
        } else {
            setWindowTitle(QStringLiteral("刪除作業人員"));
            LockInputs(this);
            m_txtUserID->setText(pvUserID);
            m_txtUserName->setText(pvUserName);
        }
        (pwdMode ? m_txtPWD : m_txtUserID)->setFocus();

        exec();

        if (m_confirmed) {
            pvUserID = m_txtUserID->text();
            pvUserName = m_txtUserName->text();
            pvPWD = m_txtPWD->text();
        } else {
            pvUserID.clear();
            pvUserName.clear();
            pvPWD.clear();
        }
        // The typed password does not stay behind in the hidden window.
        m_txtPWD->clear();
        // When preparing the form throws, the strings are left as the caller passed them and the
        // result is false.
        return m_confirmed;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmUser_ShowInput"), e);
        return false;
    }
}

void fmUser::cmdOK_Click()
{
    // While a box is blocked, neither button ends the dialog. The operator must fix the box or use
    // the close box.
    if (m_blockedBox)
        return;
    m_confirmed = true;
    done(Accepted);
}

void fmUser::cmdCancel_Click()
{
    if (m_blockedBox)
        return;
    m_confirmed = false;
    done(Rejected);
}

void fmUser::closeEvent(QCloseEvent *e)
{
    // The close box is 取消, whatever a box holds.
    m_confirmed = false;
    // Clears the block so that the next ShowInput starts free.
    m_blockedBox = nullptr;
    QDialog::closeEvent(e);
}

void fmUser::keyPressEvent(QKeyEvent *e)
{
    // Enter on a focused button presses it (the window's filter); no button answers Esc or Enter by itself.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Only the ID and name boxes are checked. Blank text passes, and so does text up to kMaxChars
// characters. Longer text queues a message and puts focus back on the box. The deferred call runs
// after the focus change and skips the message when the box or the window has gone.
bool fmUser::validateBox(QLineEdit *box)
{
    QString message;
    if (box == m_txtUserID)
        message = QStringLiteral("作業人員代碼不可超過20個字");
    else if (box == m_txtUserName)
        message = QStringLiteral("作業人員姓名不可超過20個字");
    else
        return true;
    // A locked box cannot be shortened, so holding the focus there would trap the operator.
    if (box->isReadOnly())
        return true;
    const QString text = box->text();
    if (text.trimmed().isEmpty() || charCount(text) <= kMaxChars)
        return true;
    // QPointer goes null if the box is destroyed before the deferred call runs.
    QPointer<QLineEdit> target(box);
    QTimer::singleShot(0, this, [this, target, message] {
        if (!target || !isVisible())
            return;
        Prompt::msgBox(message, int(vbCritical) | int(vbOKOnly));
        SelectAllText(target);
        target->setFocus(Qt::OtherFocusReason);
    });
    return false;
}

bool fmUser::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        SelectAllText(box);
        break;
    case QEvent::FocusOut: {
        // The reason decides whether the focus left for another control of this window.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only a move to another control of this window is checked, not a window switch.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !isVisible())
            break;
        try {
            // Only the blocked box can release the block, by passing its own check.
            if (!validateBox(box))
                m_blockedBox = box;
            else if (m_blockedBox == box)
                m_blockedBox = nullptr;
        } catch (const std::exception &e) {
            ShowError(box == m_txtUserID ? QStringLiteral("txtUserID_Validate")
                      : box == m_txtUserName ? QStringLiteral("txtUserName_Validate")
                                             : QStringLiteral("txtPWD_Validate"), e);
        }
        break;
    }
    case QEvent::KeyPress: {
        // Return, Down and Up move the focus through KeyMoveFocus instead of reaching the dialog.
        const int key = VbKeyCode(static_cast<QKeyEvent *>(event)->key());
        if (key == vbKeyReturn || key == vbKeyDown || key == vbKeyUp) {
            KeyMoveFocus(key, box);
            return true;   // Enter inserts nothing and presses no button
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv
