/*
 * Base dialog of the on-screen keypads. It makes the display, offers key and status-bar builders
 * for the subclasses' layouts, and runs one modal entry per call. Subclasses must build the status
 * bar before setTexts, which writes to m_elaMsg. They must also set m_cmdEnter and m_cmdExit
 * before installKeyPreview, which filters only the widgets existing at that moment. Key presses go
 * to the subclass's keyPreview through eventFilter. showKeypad sets caption, prompt, mask and
 * default, runs exec(), and hands the text back only when the enter key set m_confirmed.
 */
#include "KeypadBase.h"

#include "DialogKit.h"
#include "core/basBase.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace qv {
namespace {

const QColor kFormGrey(192, 192, 192);
const QColor kKeyGrey(224, 224, 224);
const QColor kDisplayYellow(255, 255, 128);
const QColor kDisplayCyan(192, 255, 255);

} // namespace

KeypadBase::KeypadBase(QWidget *parent) : QDialog(parent)
{
    // A fixed-size dialog with just a title bar and close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    dlg::setColors(this, kFormGrey);
    setModal(true);

    m_txtDisp = new QLineEdit(this);
    m_txtDisp->setObjectName(QStringLiteral("txtDisp"));
    // The mask shows "*" for every character, as the operators are used to.
    m_txtDisp->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    dlg::setColors(m_txtDisp, kDisplayYellow);
}

void KeypadBase::setTexts(const Texts &t)
{
    m_texts = t;
    m_elaMsg->setText(t.loadPrompt);
}

QPushButton *KeypadBase::makeKey(const QString &name, const QString &caption, int x, int y, int w, int h,
                                 double fontPt, QWidget *parent)
{
    // With no parent given, the key belongs to the dialog itself.
    auto *b = new QPushButton(caption, parent ? parent : this);
    b->setObjectName(name);
    // Sizes are given in twips and turned into pixels by px(); for example 900 twips gives (900 +
    // 7) / 15 = 60 pixels.
    b->setGeometry(dlg::px(x), dlg::px(y), dlg::px(w), dlg::px(h));
    b->setFont(dlg::font(QStringLiteral("Times New Roman"), fontPt, true));
    b->setAutoDefault(false);
    // Keys are reached by clicking; only the display and 確定 are tab stops.
    b->setFocusPolicy(Qt::ClickFocus);
    dlg::setColors(b, kKeyGrey);
    return b;
}

void KeypadBase::makeDigitKeys(int x0, int y0, int key, int gap)
{
    // Origin of column c or row r; for example, with key 900 and gap 60, column 2 starts at x0 +
    // 1920.
    auto cellX = [&](int c) { return x0 + c * (key + gap); };
    auto cellY = [&](int r) { return y0 + r * (key + gap); };
    // Indexes 0 to 9 are the digits, 10 the "00" key.
    m_cmdNum.resize(11);
    for (int d = 1; d <= 9; ++d) {
        // Digit d goes to row 2 - (d - 1) / 3 and column (d - 1) % 3, so 7 lands at row 0, column
        // 0 and 1 at row 2, column 0.
        const int r = 2 - (d - 1) / 3, c = (d - 1) % 3;
        m_cmdNum[d] = makeKey(QStringLiteral("cmdNum_%1").arg(d), QString::number(d), cellX(c), cellY(r), key, key, 24);
    }
    m_cmdNum[0] = makeKey(QStringLiteral("cmdNum_0"), QStringLiteral("0"), cellX(0), cellY(3), key, key, 24);
    m_cmdNum[10] = makeKey(QStringLiteral("cmdNum_10"), QStringLiteral("00"), cellX(1), cellY(3), key, key, 24);
}

void KeypadBase::makeBackKey(int x, int y, int w, int h)
{
    m_cmdBack = makeKey(QStringLiteral("cmdBack"), QString(), x, y, w, h, 18);
    m_cmdBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_cmdBack->setIconSize(QSize(32, 32));
}

void KeypadBase::placeDisplay(int x, int y, int w, int h, double fontPt)
{
    m_txtDisp->setGeometry(dlg::px(x), dlg::px(y), dlg::px(w), dlg::px(h));
    m_txtDisp->setFont(dlg::font(QStringLiteral("Times New Roman"), fontPt, true));
}

void KeypadBase::placeStatusBar(int clientWidth, int clientHeight)
{
    const int h = 450;
    m_elaSBar = new QWidget(this);
    m_elaSBar->setObjectName(QStringLiteral("elaSBar"));
    // The bar takes the bottom 450 twips of the client area; for example, a client height of 4500
    // puts its top at px(4050) = 270 pixels.
    m_elaSBar->setGeometry(0, dlg::px(clientHeight - h), dlg::px(clientWidth), dlg::px(h));
    m_elaMsg = new QLabel(m_elaSBar);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_elaMsg->setGeometry(dlg::px(30), dlg::px(30), dlg::px(clientWidth - 60), dlg::px(h - 60));
    m_elaMsg->setFrameShape(QFrame::Panel);
    m_elaMsg->setFrameShadow(QFrame::Sunken);
    m_elaMsg->setFont(dlg::font(QStringLiteral("細明體"), 15.75));
    // The dialog is fixed to the client size given, so the layout never stretches.
    setFixedSize(dlg::px(clientWidth), dlg::px(clientHeight));
}

void KeypadBase::installKeyPreview()
{
    installEventFilter(this);
    // Only children existing now get the filter, so this must run after every widget is built.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // 確定 is the default button and, with the display, one of the only two tab stops.
    m_cmdEnter->setDefault(true);
    m_cmdEnter->setFocusPolicy(Qt::StrongFocus);
    m_txtDisp->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(m_txtDisp, m_cmdEnter);
    connect(m_cmdEnter, &QPushButton::clicked, this, &KeypadBase::cmdEnter_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &KeypadBase::cmdExit_Click);
}

bool KeypadBase::eventFilter(QObject *watched, QEvent *event)
{
    // Key strokes are previewed only while the keypad is shown; keyPreview returning true consumes
    // them before the focused control sees them.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        try {
            if (keyPreview(static_cast<QKeyEvent *>(event)))
                return true;
        } catch (const std::exception &e) {
            ShowError(QStringLiteral("frmNumKey_Form_KeyPress"), e);
            // A failure inside keyPreview is reported and the key is swallowed.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void KeypadBase::appendText(const QString &s) { m_txtDisp->setText(m_txtDisp->text() + s); }

void KeypadBase::backspace()
{
    const QString t = m_txtDisp->text();
    // An empty display is left as it is.
    if (!t.isEmpty())
        m_txtDisp->setText(t.left(t.size() - 1));
}

void KeypadBase::clearText() { m_txtDisp->clear(); }

void KeypadBase::cmdBack_Click()
{
    try {
        backspace();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmNumKey_cmdBack_Click"), e);
    }
}

void KeypadBase::cmdEnter_Click()
{
    // The flag is set before done(), which ends the exec() in showKeypad.
    m_confirmed = true;
    done(Accepted);
}

void KeypadBase::cmdExit_Click() { done(Rejected); }

void KeypadBase::closeEvent(QCloseEvent *e)
{
    // The close box leaves the keypad like 離開: nothing is handed back.
    m_confirmed = false;
    QDialog::closeEvent(e);
}

bool KeypadBase::ShowInput(QString &pvInputText, const QVariant &pvDefault)
{
    return showKeypad(pvInputText, pvDefault, m_texts.inputCaption, m_texts.inputPrompt, false, false,
                      QStringLiteral("frmNumKey_ShowInput"));
}

bool KeypadBase::ShowInput2(QString &pvInputText, const QString &pvHead, const QVariant &pvDefault)
{
    const bool noHead = pvHead.isEmpty();
    // Without a heading the stock texts are used; with one, the heading serves as both caption and
    // prompt.
    return showKeypad(pvInputText, pvDefault, noHead ? m_texts.headCaption : pvHead,
                      noHead ? m_texts.headPrompt : pvHead, false, true, QStringLiteral("frmNumKey_ShowInput2"));
}

bool KeypadBase::EnterPWD(QString &pvInputText, const QVariant &pvDefault)
{
    return showKeypad(pvInputText, pvDefault, m_texts.pwdCaption, m_texts.pwdPrompt, true, false,
                      QStringLiteral("frmNumKey_EnterPWD"));
}

bool KeypadBase::EnterPWD2(QString &pvInputText, const QString &pvHead)
{
    // No default is shown, and failures are reported under the EnterPWD name.
    return showKeypad(pvInputText, QVariant(), pvHead, pvHead, true, false, QStringLiteral("frmNumKey_EnterPWD"));
}

bool KeypadBase::showKeypad(QString &pvInputText, const QVariant &pvDefault, const QString &caption,
                            const QString &prompt, bool masked, bool handBackStripped, const QString &errName)
{
    bool result = false;
    try {
        setWindowTitle(caption);
        m_elaMsg->setText(prompt);
        // The window is reused, so every call sets the mask and colour it wants.
        m_txtDisp->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
        dlg::setColors(m_txtDisp, masked && m_texts.pwdCyan ? kDisplayCyan : kDisplayYellow);
        // An invalid default gives an empty display.
        m_txtDisp->setText(pvDefault.isValid() ? pvDefault.toString() : QString());
        // Reset before exec(), so only a press of 確定 during this run counts as confirmed.
        m_confirmed = false;
        dlg::placeBottomRight(this);
        m_txtDisp->setFocus();
        // exec() blocks until done() or the close box ends the dialog.
        exec();
        // The display goes back to yellow, so a cyan password colour never shows in a later normal
        // entry.
        dlg::setColors(m_txtDisp, kDisplayYellow);
        const QString text = m_txtDisp->text();
        // A password does not stay behind in the hidden window.
        if (masked)
            m_txtDisp->clear();
        if (m_confirmed) {
            // Only ShowInput2 passes the text through showInput2Result, which subclasses may
            // override; the others hand it back unchanged.
            pvInputText = handBackStripped ? showInput2Result(text) : text;
            result = true;
        }
    } catch (const std::exception &e) {
        ShowError(errName, e);
        result = false;
    }
    return result;
}

} // namespace qv
