#pragma once
// The digit keypad: large on-screen keys for entering a number or a code.

#include "DialogKit.h"
#include "KeypadBase.h"

namespace qv {

class frmNumKey : public KeypadBase {
    Q_OBJECT
public:
    // The shared window, created on first use and afterwards only hidden.
    static frmNumKey &instance();

protected:
    bool keyPreview(QKeyEvent *e) override;

private:
    friend frmNumKey &dlg::sharedInstance<frmNumKey>();
    frmNumKey();
    void cmdNum_Click(int index);
};

} // namespace qv
