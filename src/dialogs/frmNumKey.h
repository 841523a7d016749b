#pragma once
// The digit keypad: large on-screen keys for entering a number or a code.

#include "KeypadBase.h"

namespace qv {

class frmNumKey : public KeypadBase {
    Q_OBJECT
public:
    // The shared window, created on first use and afterwards only hidden.
    static frmNumKey &instance();

    // Each returns true when the entry was confirmed; only then is pvInputText written.
    bool ShowInput(QString &pvInputText, const QVariant &pvDefault = QVariant());
    bool ShowInput2(QString &pvInputText, const QString &pvHead, const QVariant &pvDefault = QVariant());
    bool EnterPWD(QString &pvInputText, const QVariant &pvDefault = QVariant());

protected:
    bool keyPreview(QKeyEvent *e) override;

private:
    frmNumKey();
    void cmdNum_Click(int index);
    void cmdBack_Click();
};

} // namespace qv
