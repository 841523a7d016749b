#pragma once
// What the two on-screen keypads share: the display, the prompt line, the
// function keys, the confirmed flag and the three ways of asking.

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class KeypadBase : public QDialog {
    Q_OBJECT
public:
    QLineEdit *txtDisp() const { return m_txtDisp; }

    // Each returns true when the entry was confirmed; only then is pvInputText written.
    bool ShowInput(QString &pvInputText, const QVariant &pvDefault = QVariant());
    bool ShowInput2(QString &pvInputText, const QString &pvHead, const QVariant &pvDefault = QVariant());
    bool EnterPWD(QString &pvInputText, const QVariant &pvDefault = QVariant());
    // A password under a heading of the caller's (caption and prompt), typed masked.
    bool EnterPWD2(QString &pvInputText, const QString &pvHead);

protected:
    explicit KeypadBase(QWidget *parent = nullptr);

    // Texts of one keypad.
    struct Texts {
        QString loadPrompt;        // prompt line when the window loads
        QString inputCaption;      // ShowInput
        QString inputPrompt;
        QString headCaption;       // ShowInput2 without a heading
        QString headPrompt;
        QString pwdCaption;        // EnterPWD
        QString pwdPrompt;
        bool pwdCyan = false;      // EnterPWD shows the display on light cyan
    };
    void setTexts(const Texts &t);

    // The text handed back by ShowInput2 (the letter pad strips a card-reader frame).
    virtual QString showInput2Result(const QString &text) const { return text; }

    // Building blocks for the subclasses' layouts.
    QPushButton *makeKey(const QString &name, const QString &caption, int x, int y, int w, int h,
                         double fontPt, QWidget *parent = nullptr);
    // The digit block 7 8 9 / 4 5 6 / 1 2 3 / 0 00 into m_cmdNum: square keys of
    // `key` twips, `gap` apart, from (x0, y0).
    void makeDigitKeys(int x0, int y0, int key, int gap);
    // m_cmdBack: an arrow, no caption.
    void makeBackKey(int x, int y, int w, int h);
    void placeDisplay(int x, int y, int w, int h, double fontPt);
    void placeStatusBar(int clientWidth, int clientHeight);
    // Key preview: every key stroke reaches keyPreview() before the focused control.
    void installKeyPreview();
    virtual bool keyPreview(QKeyEvent *e) = 0;

    // Editing at the end of the display.
    void appendText(const QString &s);
    void backspace();
    void clearText();
    // The back key: one character off, a failure reported.
    void cmdBack_Click();

    void cmdEnter_Click();
    void cmdExit_Click();

    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QLineEdit *m_txtDisp = nullptr;
    QWidget *m_elaSBar = nullptr;
    QLabel *m_elaMsg = nullptr;
    QPushButton *m_cmdBack = nullptr;
    QPushButton *m_cmdDel = nullptr;
    QPushButton *m_cmdExit = nullptr;
    QPushButton *m_cmdEnter = nullptr;
    QList<QPushButton *> m_cmdNum;   // index 0 to 10

private:
    bool showKeypad(QString &pvInputText, const QVariant &pvDefault, const QString &caption,
                    const QString &prompt, bool masked, bool handBackStripped, const QString &errName);

    Texts m_texts;
    bool m_confirmed = false;
};

} // namespace qv
