#pragma once
// The letter and digit keypad: on-screen keys A to Z, a few signs and digits,
// over an ordinary editable display.

#include "DialogKit.h"
#include "KeypadBase.h"

namespace qv {

class frmANumKey : public KeypadBase {
    Q_OBJECT
public:
    static frmANumKey &instance();

protected:
    bool keyPreview(QKeyEvent *e) override;
    // A confirmed ShowInput2 entry framed as ";...?" (a card reader's track) comes back without the frame.
    QString showInput2Result(const QString &text) const override;
    bool event(QEvent *e) override;

private:
    friend frmANumKey &dlg::sharedInstance<frmANumKey>();
    frmANumKey();
    // After every key the caret goes to the end and the focus back into the display.
    void backToDisplay();
};

} // namespace qv
