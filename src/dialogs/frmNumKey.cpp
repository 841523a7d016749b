/*
 * Builds the shared numeric keypad on the keypad base: a read-only display, eleven digit keys
 * (index 10 is 00), a point key and a column of back, clear, exit and enter keys. On-screen clicks
 * append through appendText. Physical keys go through keyPreview once installKeyPreview has run,
 * so typing never edits the display directly. The constructor ends by handing setTexts the
 * captions and prompts for the number and password uses.
 */
#include "frmNumKey.h"

#include "DialogKit.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

frmNumKey &frmNumKey::instance() { return dlg::sharedInstance<frmNumKey>(); }

frmNumKey::frmNumKey()
{
    setObjectName(QStringLiteral("frmNumKey"));
    const int clientW = 4935, clientH = 6015;
    placeDisplay(30, 30, 4875, 765, 36);
    m_txtDisp->setReadOnly(true);   // typed keys reach the text only through the key preview

    // 7 8 9 / 4 5 6 / 1 2 3 / 0 00 .
    const int key = 1000, gap = 170, x0 = 200, y0 = 965;
    // Left edge of grid column c. Keys are 1000 wide with 170 gaps, so cellX(2) = 200 + 2 × 1170 =
    // 2540, which is where the point key goes.
    auto cellX = [&](int c) { return x0 + c * (key + gap); };
    makeDigitKeys(x0, y0, key, gap);
    auto *cmdDot = makeKey(QStringLiteral("cmdDot"), QStringLiteral("."), cellX(2), y0 + 3 * (key + gap), key, key, 24);

    // The function column sits at cellX(3) = 3710. Its keys step down by 795 + 60 = 855, so 確定
    // starts at 965 + 3 × 855 = 3530 and is drawn taller (1515) and a little wider (1035) than the
    // rest.
    const int colX = cellX(3), fnH = 795, fnGap = 60;
    makeBackKey(colX, y0, key, fnH);
    m_cmdDel = makeKey(QStringLiteral("cmdDel"), QStringLiteral("清除"), colX, y0 + (fnH + fnGap), key, fnH, 18);
    m_cmdExit = makeKey(QStringLiteral("cmdExit"), QStringLiteral("離開"), colX, y0 + 2 * (fnH + fnGap), key, fnH, 18);
    m_cmdEnter = makeKey(QStringLiteral("cmdEnter"), QStringLiteral("確定"), colX, y0 + 3 * (fnH + fnGap), 1035, 1515, 18);
    placeStatusBar(clientW, clientH);

    // Indices 0 to 10 cover the eleven digit keys; i is captured by value so each key keeps its
    // own index.
    for (int i = 0; i <= 10; ++i)
        connect(m_cmdNum[i], &QPushButton::clicked, this, [this, i] { cmdNum_Click(i); });
    connect(cmdDot, &QPushButton::clicked, this, [this] { appendText(QStringLiteral(".")); });
    connect(m_cmdBack, &QPushButton::clicked, this, &frmNumKey::cmdBack_Click);
    connect(m_cmdDel, &QPushButton::clicked, this, [this] { clearText(); });
    installKeyPreview();

    Texts t;
    t.loadPrompt = QStringLiteral("數字輸入視窗");
    t.inputCaption = QStringLiteral("數字輸入視窗");
    t.inputPrompt = QStringLiteral("請輸入數字..");
    t.headCaption = QStringLiteral("數字輸入視窗");
    t.headPrompt = QStringLiteral("數字輸入視窗");
    t.pwdCaption = QStringLiteral("密碼輸入視窗");
    t.pwdPrompt = QStringLiteral("請輸入密碼");
    t.pwdCyan = true;
    setTexts(t);
}

void frmNumKey::cmdNum_Click(int index)
{
    appendText(index == 10 ? QStringLiteral("00") : QString::number(index));
    // Focus moves to 確定 after each digit, so a Space press then presses that key.
    m_cmdEnter->setFocus();
}

// Returns true when the key is consumed here. Enter, Esc, Delete and Backspace map to the keypad's
// own actions before any text is looked at.
bool frmNumKey::keyPreview(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmdEnter_Click();
        return true;
    case Qt::Key_Escape:
        cmdExit_Click();
        return true;
    case Qt::Key_Delete:
        clearText();
        return true;
    case Qt::Key_Backspace:
        backspace();
        return true;
    default:
        break;
    }
    // Only a single-character text is judged further; modifier keys give empty text and pass on
    // unhandled.
    const QString t = e->text();
    if (t.size() != 1)
        return false;
    const QChar ch = t.at(0);
    if (ch >= u'0' && ch <= u'9') {
        appendText(t);
        return true;
    }
    // Lower-case n stands for the point on keyboards whose keypad sends it.
    if (ch == u'.' || ch == u'n') {
        appendText(QStringLiteral("."));
        return true;
    }
    // The minus sign is appended as typed, with no check on where it lands.
    if (ch == u'-') {
        appendText(QStringLiteral("-"));
        return true;
    }
    // Other characters never reach the display; Space still presses a focused key.
    return ch != u' ' && ch.isPrint();
}

} // namespace qv
