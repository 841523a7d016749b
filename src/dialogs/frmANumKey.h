#pragma once
// The letter and digit keypad: on-screen keys A to Z, a few signs and digits,
// over an ordinary editable display.

#include "KeypadBase.h"

namespace qv {

class frmANumKey : public KeypadBase {
    Q_OBJECT
public:
    static frmANumKey &instance();

    // Each returns true when the entry was confirmed; only then is pvInputText written.
    bool ShowInput(QString &pvInputText, const QVariant &pvDefault = QVariant());
    // A confirmed entry framed as ";...?" (a card reader's track) comes back without the frame.
    bool ShowInput2(QString &pvInputText, const QString &pvHeader, const QVariant &pvDefault = QVariant());
    bool EnterPWD(QString &pvInputText, const QVariant &pvDefault = QVariant());

protected:
    bool keyPreview(QKeyEvent *e) override;
    QString showInput2Result(const QString &text) const override;
    bool event(QEvent *e) override;

private:
    frmANumKey();
    // After every key the caret goes to the end and the focus back into the display.
    void backToDisplay();
};

} // namespace qv
