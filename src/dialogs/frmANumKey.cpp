/*
 * The letter and digit keypad, one shared instance: the constructor lays out thirty letter and
 * sign keys in a six-by-five block, a lone "+" key, the digit block and a side column of back,
 * exit and confirm keys, and wires each edit key so it changes the display and then hands the
 * focus back to it. keyPreview takes only Enter and calls cmdEnter_Click. Window activation puts
 * the focus in the display. showInput2Result strips a ";...?" frame from a confirmed ShowInput2
 * entry.
 */
#include "frmANumKey.h"

#include "DialogKit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

frmANumKey &frmANumKey::instance() { return dlg::sharedInstance<frmANumKey>(); }

frmANumKey::frmANumKey()
{
    setObjectName(QStringLiteral("frmANumKey"));
    // The display sits 60 in from the right edge: x = 10530 - 5955 - 60 = 4515.
    const int clientW = 10530, clientH = 6015;
    placeDisplay(clientW - 5955 - 60, 30, 5955, 675, 24);

    // Letters and signs, six to a row on the left; "+" stands alone beside the display.
    static const char *const captions[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K",
                                           "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
                                           "W", "X", "Y", "Z", "%", "/", ".", "-", "+"};
    auto *vsElastic1 = new QWidget(this);
    vsElastic1->setObjectName(QStringLiteral("vsElastic1"));
    const int aKey = 885, aGap = 60, top = 800;
    // The block is 6 * 885 + 5 * 60 = 5610 wide and 5 * 885 + 4 * 60 = 4665 high, and the keys
    // inside it are placed relative to its corner.
    vsElastic1->setGeometry(dlg::px(60), dlg::px(top), dlg::px(6 * aKey + 5 * aGap), dlg::px(5 * aKey + 4 * aGap));
    for (int i = 1; i <= 31; ++i) {
        QPushButton *b;
        if (i <= 30) {
            // Row and column come from the key's index: i = 14 ("N") gives r = 2, c = 1, so the
            // key lands at (945, 1890) inside the block.
            const int r = (i - 1) / 6, c = (i - 1) % 6;
            b = makeKey(QStringLiteral("cmdAlpha_%1").arg(i), QString::fromLatin1(captions[i - 1]),
                        c * (aKey + aGap), r * (aKey + aGap), aKey, aKey, 21.75, vsElastic1);
        } else {
            // Key 31 has no parent block, so it is placed on the dialog itself at (60, 30), as
            // tall as the display (675).
            b = makeKey(QStringLiteral("cmdAlpha_%1").arg(i), QString::fromLatin1(captions[i - 1]), 60, 30, aKey, 675,
                        21.75);
        }
        // The key's own caption is appended, so the captions table and the key order must stay in
        // step.
        connect(b, &QPushButton::clicked, this, [this, b] {
            appendText(b->text());
            backToDisplay();
        });
    }

    // 7 8 9 / 4 5 6 / 1 2 3 / 0 00 清除
    const int key = 1000, gap = 100, x0 = 60 + 6 * aKey + 5 * aGap + 130;
    // x0 = 60 + 5610 + 130 = 5800, so cellX(2) = 8000 and cellY(3) = 800 + 3300 = 4100.
    auto cellX = [&](int c) { return x0 + c * (key + gap); };
    auto cellY = [&](int r) { return top + r * (key + gap); };
    // The loop below connects m_cmdNum[0] to m_cmdNum[10], so the digit keys must exist before it
    // runs.
    makeDigitKeys(x0, top, key, gap);
    m_cmdDel = makeKey(QStringLiteral("cmdDel"), QStringLiteral("清除"), cellX(2), cellY(3), key, key, 18);

    // colX = cellX(3) = 9100; a 1000-wide key there ends at 10100, inside the 10530 client width.
    const int colX = cellX(3);
    makeBackKey(colX, cellY(0), key, key);
    m_cmdExit = makeKey(QStringLiteral("cmdExit"), QStringLiteral("離開"), colX, cellY(1), key, key, 18);
    // The confirm key is 2055 high, so it covers both row 2 (from 3000) and row 3 and ends at
    // 5055.
    m_cmdEnter = makeKey(QStringLiteral("cmdEnter"), QStringLiteral("確定"), colX, cellY(2), 1035, 2055, 18);
    placeStatusBar(clientW, clientH);

    for (int i = 0; i <= 10; ++i)
        connect(m_cmdNum[i], &QPushButton::clicked, this, [this, i] {
            // Index 10 is the double-zero key and appends "00".
            appendText(i == 10 ? QStringLiteral("00") : QString::number(i));
            backToDisplay();
        });
    connect(m_cmdDel, &QPushButton::clicked, this, [this] {
        clearText();
        backToDisplay();
    });
    connect(m_cmdBack, &QPushButton::clicked, this, [this] {
        cmdBack_Click();
        backToDisplay();
    });
    installKeyPreview();

    Texts t;
    t.loadPrompt = QStringLiteral("英文/數字輸入視窗");
    t.inputCaption = QStringLiteral("英文數字輸入視窗");
    t.inputPrompt = QString();
    t.headCaption = QStringLiteral("英文數字輸入視窗");
    t.headPrompt = QString();
    t.pwdCaption = QStringLiteral("密碼輸入視窗");
    t.pwdPrompt = QStringLiteral("請輸入密碼..");
    t.pwdCyan = false;
    setTexts(t);
}

QString frmANumKey::showInput2Result(const QString &text) const
{
    // The size test needs at least one character inside the frame: ";1234?" gives "1234", while
    // ";?" is returned unchanged.
    if (text.size() > 2 && text.startsWith(u';') && text.endsWith(u'?'))
        return text.mid(1, text.size() - 2);
    return text;
}

void frmANumKey::backToDisplay()
{
    // A key click can leave the focus elsewhere; with the caret moved to the end, typing on the
    // keyboard continues after the last character.
    m_txtDisp->setCursorPosition(m_txtDisp->text().size());
    m_txtDisp->setFocus();
}

bool frmANumKey::keyPreview(QKeyEvent *e)
{
    // Only Enter belongs to the window; every other key edits the display as usual
    // (Esc leaves, as on the digit pad, through the dialog's own handling).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        cmdEnter_Click();
        // Returning true consumes Enter, so the display never receives it.
        return true;
    }
    return false;
}

bool frmANumKey::event(QEvent *e)
{
    // m_txtDisp is checked because this runs for every event the window gets, including any that
    // arrive before the display exists.
    if (e->type() == QEvent::WindowActivate && m_txtDisp)
        m_txtDisp->setFocus();
    return KeypadBase::event(e);
}

} // namespace qv
